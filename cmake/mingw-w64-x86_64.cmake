# Cross-compiling for 64-bit Windows with Debian's mingw-w64 (g++-mingw-w64-x86-64), running
# what is built under 64-bit Wine (wine64).
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(PRIMERANGE_MINGW_TARGET x86_64-w64-mingw32)
set(PRIMERANGE_WINE_LOADER wine64)
set(PRIMERANGE_WINE_ARCH win64)

include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
