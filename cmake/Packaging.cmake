# What an installation holds and the release archive CPack makes of it:
# primerange-<version>-<system>.zip on Windows (win64 or win32), .tar.gz elsewhere
# (linux-x86_64), each with the executable, README, LICENSE and the manual.
#
# On Windows everything lies side by side, as a user unpacks and starts it, with CR LF line
# ends, the manual as text and the executable stripped (the archive may be made from a test
# build's tree); elsewhere in the usual directories, the man page for man.
if(WIN32)
    if(CMAKE_SIZEOF_VOID_P EQUAL 8)
        set(PRIMERANGE_PACKAGE_SYSTEM win64)
    else()
        set(PRIMERANGE_PACKAGE_SYSTEM win32)
    endif()
    # The Windows user's own README, plain ASCII text that cmd's type and Notepad both show,
    # not the one of the sources.
    configure_file(${PROJECT_SOURCE_DIR}/doc/windows/README.txt ${PROJECT_BINARY_DIR}/doc/README.txt
                   @ONLY NEWLINE_STYLE CRLF)
    configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_BINARY_DIR}/doc/LICENSE.txt @ONLY
                   NEWLINE_STYLE CRLF)
    install(TARGETS primerange RUNTIME DESTINATION .)
    install(FILES ${PROJECT_BINARY_DIR}/doc/README.txt ${PROJECT_BINARY_DIR}/doc/LICENSE.txt
                  ${PRIMERANGE_MANUAL_TEXT}
            DESTINATION .)
    set(CPACK_GENERATOR ZIP)
    set(CPACK_STRIP_FILES ON)
else()
    string(TOLOWER "${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR}" PRIMERANGE_PACKAGE_SYSTEM)
    install(TARGETS primerange RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    install(FILES ${PROJECT_BINARY_DIR}/man/primerange.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    # The user's README, not the build instructions of the sources, and the result file's
    # policy that the manual points to.
    configure_file(${PROJECT_SOURCE_DIR}/doc/linux/README.md ${PROJECT_BINARY_DIR}/doc/README.md
                   @ONLY)
    install(FILES ${PROJECT_BINARY_DIR}/doc/README.md doc/result-file.md LICENSE
            DESTINATION ${CMAKE_INSTALL_DOCDIR})
    set(CPACK_GENERATOR TGZ)
endif()

set(CPACK_PACKAGE_VENDOR "the primerange developers")
set(CPACK_PACKAGE_FILE_NAME ${PROJECT_NAME}-${PROJECT_VERSION}-${PRIMERANGE_PACKAGE_SYSTEM})
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)
set(CPACK_SOURCE_GENERATOR "")
include(CPack)
