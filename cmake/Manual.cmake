# The manual: the man page, stamped with the project's version, and for Windows, which has no
# man, a page of its own that speaks of cmd, PowerShell and the regional settings, rendered as
# plain text with CR LF line ends (PRIMERANGE_MANUAL_TEXT).
#
# The man page tells how the copy it came with was installed and how to remove it: from the
# release archive (the README beside it has the lines) or, in every other build, from the
# sources with cmake --install.
if(WIN32)
    set(manual_source ${PROJECT_SOURCE_DIR}/doc/windows/primerange.1.in)
else()
    set(manual_source ${PROJECT_SOURCE_DIR}/man/primerange.1.in)
endif()
if(PRIMERANGE_RELEASE_ARCHIVE)
    set(PRIMERANGE_MANUAL_INSTALLED "into\n.I ~/.local\nas the archive's README tells")
    set(PRIMERANGE_MANUAL_GOT_IT "unpacked it")
    set(PRIMERANGE_MANUAL_UNINSTALL
        "rm \\-f ~/.local/bin/primerange ~/.local/bin/vorantek30_dos_lumbra.txt\n"
        "rm \\-f ~/.local/share/man/man1/primerange.1\n"
        "rm \\-f ~/.local/share/doc/primerange/*")
else()
    set(PRIMERANGE_MANUAL_INSTALLED
        "from the sources with\n.B \"cmake \\-\\-install build/release \\-\\-prefix ~/.local\"")
    set(PRIMERANGE_MANUAL_GOT_IT "built it")
    set(PRIMERANGE_MANUAL_UNINSTALL
        "xargs \\-d \\(aq\\en\\(aq rm \\-f \\-\\- < build/release/install_manifest.txt\n"
        "rm \\-f ~/.local/bin/vorantek30_dos_lumbra.txt")
endif()
string(JOIN "" PRIMERANGE_MANUAL_UNINSTALL ${PRIMERANGE_MANUAL_UNINSTALL})
configure_file(${manual_source} ${PROJECT_BINARY_DIR}/man/primerange.1 @ONLY)

if(WIN32)
    find_program(PRIMERANGE_GROFF groff REQUIRED)
    set(PRIMERANGE_MANUAL_TEXT ${PROJECT_BINARY_DIR}/man/primerange.txt)
    add_custom_command(
        OUTPUT ${PRIMERANGE_MANUAL_TEXT}
        COMMAND ${CMAKE_COMMAND} -DGROFF=${PRIMERANGE_GROFF}
                -DINPUT=${PROJECT_BINARY_DIR}/man/primerange.1
                -DOUTPUT=${PRIMERANGE_MANUAL_TEXT} -P ${CMAKE_CURRENT_LIST_DIR}/RenderManual.cmake
        DEPENDS ${PROJECT_BINARY_DIR}/man/primerange.1 ${CMAKE_CURRENT_LIST_DIR}/RenderManual.cmake
        COMMENT "Rendering the manual as text"
        VERBATIM)
    add_custom_target(manual_text ALL DEPENDS ${PRIMERANGE_MANUAL_TEXT})
endif()
