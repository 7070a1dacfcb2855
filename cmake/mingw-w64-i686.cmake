# Cross-compiling for 32-bit Windows with Debian's mingw-w64 (g++-mingw-w64-i686), running what
# is built under 32-bit Wine (wine32:i386) in a 32-bit prefix.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(PRIMERANGE_MINGW_TARGET i686-w64-mingw32)
set(PRIMERANGE_WINE_LOADER wine)
set(PRIMERANGE_WINE_ARCH win32)

# The programs may use the whole 4 GiB that 64-bit Windows gives a 32-bit process, not 2 GiB.
set(PRIMERANGE_MINGW_LINKER_FLAGS "-Wl,--large-address-aware")

include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
