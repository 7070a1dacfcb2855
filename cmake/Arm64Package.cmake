# With PRIMERANGE_ARM64_PACKAGE an x86-64 Linux build also makes the Linux arm64 release archive
# (primerange-<version>-linux-aarch64.tar.gz, its executable static too) into this build's
# archive directory, so that the package preset makes every archive.
#
# The archive is made from an arm64 build tree of its own below this tree, cross-built with the
# release archives' settings (ReleaseBuild.cmake), the same as every other archive's. Without
# the cross compiler it is left out with one message that names the package it needs.
option(PRIMERANGE_ARM64_PACKAGE
       "Also make the Linux arm64 release archive (needs g++-aarch64-linux-gnu)" OFF)
if(NOT PRIMERANGE_ARM64_PACKAGE OR NOT CMAKE_SYSTEM_NAME STREQUAL "Linux" OR CMAKE_CROSSCOMPILING)
    return()
endif()

find_program(PRIMERANGE_AARCH64_CXX aarch64-linux-gnu-g++)
if(NOT PRIMERANGE_AARCH64_CXX)
    message(WARNING "The Linux arm64 release archive is left out: it needs the package "
                    "g++-aarch64-linux-gnu")
    return()
endif()

primerange_release_tree(linux-aarch64 aarch64-linux-gnu.cmake
                        ${PROJECT_NAME}-${PROJECT_VERSION}-linux-aarch64.tar.gz)
