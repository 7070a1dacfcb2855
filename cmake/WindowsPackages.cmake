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

primerange_release_tree(win64 mingw-w64-x86_64.cmake ${PROJECT_NAME}-${PROJECT_VERSION}-win64.zip)
primerange_release_tree(win32 mingw-w64-i686.cmake ${PROJECT_NAME}-${PROJECT_VERSION}-win32.zip)
