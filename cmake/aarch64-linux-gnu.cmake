# Cross-compiling for Linux on arm64 with Debian's g++-aarch64-linux-gnu, running what is built
# under qemu-aarch64 (qemu-user-static). GoogleTest comes from Debian's arm64 package
# (libgtest-dev:arm64, after dpkg --add-architecture arm64), in the multiarch directories.
#
# The test programs are linked dynamically against the cross compiler's arm64 libraries, which
# the emulator loads from their root; the tool itself is linked statically where a preset asks
# for it (PRIMERANGE_STATIC), as the release archive's is.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

# The cross compiler's own root, and the multiarch directories below / for arm64 packages.
set(CMAKE_FIND_ROOT_PATH /usr/aarch64-linux-gnu /)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Without the emulator the programs can still be built, not run.
find_program(PRIMERANGE_QEMU_AARCH64 qemu-aarch64-static qemu-aarch64 NO_CACHE)
if(PRIMERANGE_QEMU_AARCH64)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${PRIMERANGE_QEMU_AARCH64} -L /usr/aarch64-linux-gnu)
endif()
