# The manual: the man page, stamped with the project's version, and for Windows, which has no
# man, the same page rendered as plain text with CR LF line ends (PRIMERANGE_MANUAL_TEXT).
configure_file(${PROJECT_SOURCE_DIR}/man/primerange.1.in ${PROJECT_BINARY_DIR}/man/primerange.1
               @ONLY)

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
