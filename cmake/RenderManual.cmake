# Renders a man page as plain text with CR LF line ends: no escape sequences, no overstriking.
# Usage: cmake -DGROFF=PATH -DINPUT=PAGE -DOUTPUT=TEXT -P RenderManual.cmake
# Fails when groff fails or says anything; a failed write fails the script by itself.
execute_process(
    COMMAND ${GROFF} -man -Tascii -P-c -P-b -P-u -P-o -ww ${INPUT}
    OUTPUT_VARIABLE text
    ERROR_VARIABLE complaints
    RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT complaints STREQUAL "")
    message(FATAL_ERROR "groff could not render ${INPUT} (${status}): ${complaints}")
endif()
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${OUTPUT}.part "${text}")
file(RENAME ${OUTPUT}.part ${OUTPUT})
