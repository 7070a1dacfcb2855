# With PRIMERANGE_WINDOWS_PACKAGES a build for this machine also cross-builds both Windows
# widths (without tests) in build trees of its own below this one, and each makes its release
# archive as its last step, into this build's packages/ directory; this build's own archive
# comes from CPack as usual. So one configure preset drives all three release archives.
option(PRIMERANGE_WINDOWS_PACKAGES "Also build the Windows release archives (needs mingw-w64)"
       OFF)
if(NOT PRIMERANGE_WINDOWS_PACKAGES OR WIN32)
    return()
endif()

include(ExternalProject)

function(primerange_windows_package system toolchain)
    ExternalProject_Add(package_${system}
        SOURCE_DIR ${PROJECT_SOURCE_DIR}
        BINARY_DIR ${PROJECT_BINARY_DIR}/${system}
        CMAKE_ARGS --toolchain ${PROJECT_SOURCE_DIR}/cmake/${toolchain}
                   -DCMAKE_BUILD_TYPE=Release
                   -DBUILD_TESTING=OFF
                   -DPRIMERANGE_WERROR=${PRIMERANGE_WERROR}
        BUILD_ALWAYS ON
        INSTALL_COMMAND "")
    ExternalProject_Add_Step(package_${system} archive
        COMMAND ${CMAKE_CPACK_COMMAND} --config <BINARY_DIR>/CPackConfig.cmake
                -B ${PROJECT_BINARY_DIR}/packages
        COMMENT "Making the ${system} release archive"
        DEPENDEES build
        DEPENDERS install
        ALWAYS ON)
endfunction()

primerange_windows_package(win64 mingw-w64-x86_64.cmake)
primerange_windows_package(win32 mingw-w64-i686.cmake)
