# With PRIMERANGE_WINDOWS_PACKAGES a build for this machine also makes the release archives of
# both Windows widths, into this build's packages/ directory; this build's own archive comes
# from CPack as usual. So one configure preset drives all three release archives.
#
# Each Windows archive is made from a Windows build tree: the one PRIMERANGE_WIN64_BUILD or
# PRIMERANGE_WIN32_BUILD names, where one is already built (as .ci/run's Windows test builds
# are), else one of its own below this tree, cross-built without tests. Without mingw-w64 the
# Windows archives are left out with one message that names the packages they need.
option(PRIMERANGE_WINDOWS_PACKAGES "Also make the Windows release archives (needs mingw-w64)"
       OFF)
set(PRIMERANGE_WIN64_BUILD "" CACHE PATH
    "A configured Windows x86-64 build tree to make that archive from, instead of a new one")
set(PRIMERANGE_WIN32_BUILD "" CACHE PATH
    "A configured Windows x86 build tree to make that archive from, instead of a new one")
if(NOT PRIMERANGE_WINDOWS_PACKAGES OR WIN32)
    return()
endif()

set(windows_packages_needed g++-mingw-w64-x86-64 g++-mingw-w64-i686 groff-base)
find_program(PRIMERANGE_MINGW64_CXX x86_64-w64-mingw32-g++-posix)
find_program(PRIMERANGE_MINGW32_CXX i686-w64-mingw32-g++-posix)
find_program(PRIMERANGE_WINDOWS_GROFF groff)
if(NOT PRIMERANGE_MINGW64_CXX OR NOT PRIMERANGE_MINGW32_CXX OR NOT PRIMERANGE_WINDOWS_GROFF)
    list(JOIN windows_packages_needed " " packages)
    message(WARNING "The Windows release archives are left out, only this machine's is made: "
                    "they need the packages ${packages}")
    return()
endif()

include(ExternalProject)

# Brings tree up to date, then makes the archive from it.
function(primerange_windows_archive system tree)
    add_custom_target(package_${system} ALL
        COMMAND ${CMAKE_COMMAND} --build ${tree}
        COMMAND ${CMAKE_CPACK_COMMAND} --config ${tree}/CPackConfig.cmake
                -B ${PROJECT_BINARY_DIR}/packages
        COMMENT "Making the ${system} release archive from ${tree}"
        VERBATIM)
endfunction()

function(primerange_windows_package system toolchain existing)
    if(existing)
        if(NOT EXISTS ${existing}/CPackConfig.cmake)
            message(FATAL_ERROR "${existing} is no configured Windows build tree")
        endif()
        primerange_windows_archive(${system} ${existing})
        return()
    endif()
    set(tree ${PROJECT_BINARY_DIR}/${system})
    ExternalProject_Add(build_${system}
        SOURCE_DIR ${PROJECT_SOURCE_DIR}
        BINARY_DIR ${tree}
        CMAKE_ARGS --toolchain ${PROJECT_SOURCE_DIR}/cmake/${toolchain}
                   -DCMAKE_BUILD_TYPE=Release
                   -DBUILD_TESTING=OFF
                   -DPRIMERANGE_WERROR=${PRIMERANGE_WERROR}
        BUILD_COMMAND ""
        INSTALL_COMMAND "")
    primerange_windows_archive(${system} ${tree})
    add_dependencies(package_${system} build_${system})
endfunction()

primerange_windows_package(win64 mingw-w64-x86_64.cmake "${PRIMERANGE_WIN64_BUILD}")
primerange_windows_package(win32 mingw-w64-i686.cmake "${PRIMERANGE_WIN32_BUILD}")
