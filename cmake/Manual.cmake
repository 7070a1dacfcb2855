# The manual: the man page, stamped with the project's version, and for Windows, which has no
# man, a page of its own that speaks of cmd, PowerShell and the regional settings, rendered as
# plain text with CR LF line ends (PRIMERANGE_MANUAL_TEXT).
if(WIN32)
    set(manual_source ${PROJECT_SOURCE_DIR}/doc/windows/primerange.1.in)
else()
    set(manual_source ${PROJECT_SOURCE_DIR}/man/primerange.1.in)
endif()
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
