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

include(ExternalProject)
set(arm64_tree ${PROJECT_BINARY_DIR}/linux-aarch64)
ExternalProject_Add(build_linux_aarch64
    SOURCE_DIR ${PROJECT_SOURCE_DIR}
    BINARY_DIR ${arm64_tree}
    CMAKE_ARGS --toolchain ${PROJECT_SOURCE_DIR}/cmake/aarch64-linux-gnu.cmake
               ${PRIMERANGE_RELEASE_SETTINGS}
               -DPRIMERANGE_ARCHIVE_DIRECTORY=${PRIMERANGE_ARCHIVE_DIRECTORY}
               -DPRIMERANGE_ARCHIVE_CHECKSUMS=OFF
               -DPRIMERANGE_WERROR=${PRIMERANGE_WERROR}
    BUILD_COMMAND ""
    INSTALL_COMMAND "")

# Brings the tree up to date, which makes its archive.
add_custom_target(package_linux_aarch64 ALL
    COMMAND ${CMAKE_COMMAND} --build ${arm64_tree}
    COMMENT "Making the Linux arm64 release archive in ${arm64_tree}"
    VERBATIM)
add_dependencies(package_linux_aarch64 build_linux_aarch64)
set_property(GLOBAL APPEND PROPERTY PRIMERANGE_ARCHIVES
             ${PROJECT_NAME}-${PROJECT_VERSION}-linux-aarch64.tar.gz)
set_property(GLOBAL APPEND PROPERTY PRIMERANGE_ARCHIVE_TARGETS package_linux_aarch64)
