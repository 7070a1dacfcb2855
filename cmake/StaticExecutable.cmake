# With PRIMERANGE_STATIC the tool is linked statically (glibc, libstdc++ and libgcc), so that
# one executable runs on every distribution of its processor, needing nothing but the kernel.
# The release archives use it; the development builds stay dynamic, to build and start quickly
# with the machine's own libraries.
#
# Where the toolchain can, the static executable is position-independent (-static-pie): it is
# then loaded at a random address, and its addresses are offsets from its first byte, so that
# the offset a failure report prints is the one addr2line reads. Elsewhere it is a plain static
# executable, whose offsets addr2line reads only with its load address added.
option(PRIMERANGE_STATIC "Link the tool statically, with the C and C++ libraries" OFF)
include(${CMAKE_CURRENT_LIST_DIR}/ReleaseBuild.cmake)
if(NOT PRIMERANGE_STATIC OR WIN32)
    return()
endif()

include(CheckCXXSourceCompiles)
set(CMAKE_REQUIRED_FLAGS -fPIE)
set(CMAKE_REQUIRED_LINK_OPTIONS -static-pie)
check_cxx_source_compiles("int main() { return 0; }" PRIMERANGE_HAVE_STATIC_PIE)
unset(CMAKE_REQUIRED_FLAGS)
unset(CMAKE_REQUIRED_LINK_OPTIONS)

if(NOT PRIMERANGE_HAVE_STATIC_PIE)
    message(STATUS "The toolchain links no static-pie executable: the tool is linked -static, "
                   "and addr2line needs its load address added to an offset")
    target_link_options(primerange PRIVATE -static)
    return()
endif()
primerange_linked_targets(primerange static_targets)
set_target_properties(${static_targets} PROPERTIES POSITION_INDEPENDENT_CODE ON)
target_link_options(primerange PRIVATE -static-pie)
