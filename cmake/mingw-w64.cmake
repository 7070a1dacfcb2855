# What the mingw-w64 toolchains of both widths share: Debian's cross compilers for the target
# that the including file names, and every program the build or CTest runs going through Wine.
#
# The including file sets CMAKE_SYSTEM_PROCESSOR, PRIMERANGE_MINGW_TARGET (the compilers' target
# triplet), PRIMERANGE_WINE_LOADER (the Wine loader's file name) and PRIMERANGE_WINE_ARCH (the
# architecture of the Wine prefix that runs the programs), and may set
# PRIMERANGE_MINGW_LINKER_FLAGS to the width's own linker flags.
#
# The posix thread model of the compiler gives std::thread; the runtime is linked statically,
# so that the programs need no DLL beside them. Every program runs in a Wine prefix of the
# build tree's own (see wine-run.sh), so that builds of both widths never share one.
set(CMAKE_SYSTEM_NAME Windows)

set(CMAKE_C_COMPILER ${PRIMERANGE_MINGW_TARGET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${PRIMERANGE_MINGW_TARGET}-g++-posix)
set(CMAKE_RC_COMPILER ${PRIMERANGE_MINGW_TARGET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${PRIMERANGE_MINGW_TARGET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The programs call Windows Vista's functions (slim reader/writer locks,
# GetFinalPathNameByHandleW), so their headers ask for Windows 6.0, which an older Windows then
# refuses to start instead of failing on a missing entry point. The header's time stamp stays
# zero, so that two builds of one commit give the same executable.
set(primerange_windows_version
    -Wl,--major-subsystem-version,6,--minor-subsystem-version,0
    -Wl,--major-os-version,6,--minor-os-version,0 -Wl,--no-insert-timestamp)
list(JOIN primerange_windows_version " " primerange_windows_version)

# Set, not appended to: CMake reads a toolchain file more than once.
set(CMAKE_EXE_LINKER_FLAGS_INIT "${PRIMERANGE_MINGW_LINKER_FLAGS} ${primerange_windows_version} \
-static -static-libgcc -static-libstdc++")

# Debian puts the Wine loaders beside their server, outside the search path. Without Wine the
# programs can still be built, not run.
find_program(PRIMERANGE_WINE ${PRIMERANGE_WINE_LOADER} HINTS /usr/lib/wine NO_CACHE)
if(PRIMERANGE_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR
        ${CMAKE_CURRENT_LIST_DIR}/wine-run.sh ${CMAKE_BINARY_DIR}/wine-prefix
        ${PRIMERANGE_WINE_ARCH} ${PRIMERANGE_WINE})
endif()
