# With PRIMERANGE_WINDOWS_PACKAGES a build for this machine also makes the release archives of
# both Windows widths, into this build's archive directory; this build's own archive comes from
# Packaging.cmake as usual. So one configure preset drives every release archive.
#
# Each Windows archive is made from a Windows build tree of its own below this tree,
# cross-built with the release archives' settings (ReleaseBuild.cmake), the same as every
# other archive's. Without mingw-w64 the Windows archives are left out with one message that
# names the packages they need.
option(PRIMERANGE_WINDOWS_PACKAGES "Also make the Windows release archives (needs mingw-w64)"
       OFF)
if(NOT PRIMERANGE_WINDOWS_PACKAGES OR WIN32)
    return()
endif()

set(windows_packages_needed g++-mingw-w64-x86-64 g++-mingw-w64-i686 groff-base zip)
find_program(PRIMERANGE_MINGW64_CXX x86_64-w64-mingw32-g++-posix)
find_program(PRIMERANGE_MINGW32_CXX i686-w64-mingw32-g++-posix)
find_program(PRIMERANGE_WINDOWS_GROFF groff)
find_program(PRIMERANGE_WINDOWS_ZIP zip)
if(NOT PRIMERANGE_MINGW64_CXX OR NOT PRIMERANGE_MINGW32_CXX OR NOT PRIMERANGE_WINDOWS_GROFF
   OR NOT PRIMERANGE_WINDOWS_ZIP)
    list(JOIN windows_packages_needed " " packages)
    message(WARNING "The Windows release archives are left out, only this machine's is made: "
                    "they need the packages ${packages}")
    return()
endif()

include(ExternalProject)

# Configures the tree below this one, then builds it, which makes its archive.
function(primerange_windows_package system toolchain)
    set(tree ${PROJECT_BINARY_DIR}/${system})
    ExternalProject_Add(build_${system}
        SOURCE_DIR ${PROJECT_SOURCE_DIR}
        BINARY_DIR ${tree}
        CMAKE_ARGS --toolchain ${PROJECT_SOURCE_DIR}/cmake/${toolchain}
                   ${PRIMERANGE_RELEASE_SETTINGS}
                   -DPRIMERANGE_ARCHIVE_DIRECTORY=${PRIMERANGE_ARCHIVE_DIRECTORY}
                   -DPRIMERANGE_ARCHIVE_CHECKSUMS=OFF
                   -DPRIMERANGE_WERROR=${PRIMERANGE_WERROR}
        BUILD_COMMAND ""
        INSTALL_COMMAND "")
    add_custom_target(package_${system} ALL
        COMMAND ${CMAKE_COMMAND} --build ${tree}
        COMMENT "Making the ${system} release archive in ${tree}"
        VERBATIM)
    add_dependencies(package_${system} build_${system})
    set_property(GLOBAL APPEND PROPERTY PRIMERANGE_ARCHIVES
                 ${PROJECT_NAME}-${PROJECT_VERSION}-${system}.zip)
    set_property(GLOBAL APPEND PROPERTY PRIMERANGE_ARCHIVE_TARGETS package_${system})
endfunction()

primerange_windows_package(win64 mingw-w64-x86_64.cmake)
primerange_windows_package(win32 mingw-w64-i686.cmake)
