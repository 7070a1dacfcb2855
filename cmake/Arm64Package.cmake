# With PRIMERANGE_ARM64_PACKAGE an x86-64 Linux build also makes the Linux arm64 release archive
# (primerange-<version>-linux-aarch64.tar.gz, its executable static too) into this build's
# packages/ directory, so that the package preset makes every archive.
#
# The archive is made from the arm64 build tree PRIMERANGE_ARM64_BUILD names, where one is
# already built (as .ci/run's arm64 test build is), else from one of its own below this tree,
# cross-built without tests. Without the cross compiler it is left out with one message that
# names the package it needs.
option(PRIMERANGE_ARM64_PACKAGE
       "Also make the Linux arm64 release archive (needs g++-aarch64-linux-gnu)" OFF)
set(PRIMERANGE_ARM64_BUILD "" CACHE PATH
    "A configured Linux arm64 build tree to make that archive from, instead of a new one")
if(NOT PRIMERANGE_ARM64_PACKAGE OR NOT CMAKE_SYSTEM_NAME STREQUAL "Linux" OR CMAKE_CROSSCOMPILING)
    return()
endif()

find_program(PRIMERANGE_AARCH64_CXX aarch64-linux-gnu-g++)
if(NOT PRIMERANGE_AARCH64_CXX)
    message(WARNING "The Linux arm64 release archive is left out: it needs the package "
                    "g++-aarch64-linux-gnu")
    return()
endif()

set(arm64_tree ${PRIMERANGE_ARM64_BUILD})
if(arm64_tree)
    if(NOT EXISTS ${arm64_tree}/CPackConfig.cmake)
        message(FATAL_ERROR "${arm64_tree} is no configured Linux arm64 build tree")
    endif()
else()
    include(ExternalProject)
    set(arm64_tree ${PROJECT_BINARY_DIR}/linux-aarch64)
    ExternalProject_Add(build_linux_aarch64
        SOURCE_DIR ${PROJECT_SOURCE_DIR}
        BINARY_DIR ${arm64_tree}
        CMAKE_ARGS --toolchain ${PROJECT_SOURCE_DIR}/cmake/aarch64-linux-gnu.cmake
                   -DCMAKE_BUILD_TYPE=Release
                   -DBUILD_TESTING=OFF
                   -DPRIMERANGE_STATIC=ON
                   -DPRIMERANGE_WERROR=${PRIMERANGE_WERROR}
        BUILD_COMMAND ""
        INSTALL_COMMAND "")
endif()

# Brings the tree up to date, then makes the archive from it.
add_custom_target(package_linux_aarch64 ALL
    COMMAND ${CMAKE_COMMAND} --build ${arm64_tree} --target primerange
    COMMAND ${CMAKE_CPACK_COMMAND} --config ${arm64_tree}/CPackConfig.cmake
            -B ${PROJECT_BINARY_DIR}/packages
    COMMENT "Making the Linux arm64 release archive from ${arm64_tree}"
    VERBATIM)
if(TARGET build_linux_aarch64)
    add_dependencies(package_linux_aarch64 build_linux_aarch64)
endif()
