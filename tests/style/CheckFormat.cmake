# Fails when a tracked C++ source of the repository differs from what clang-format makes of it.
# Run by the clang_format test: cmake -DSOURCE_DIR=<repository> -DGIT=<git>
#                                     -DCLANG_FORMAT=<clang-format> -P CheckFormat.cmake
execute_process(COMMAND ${GIT} ls-files -- "*.cpp" "*.h"
                WORKING_DIRECTORY ${SOURCE_DIR}
                OUTPUT_VARIABLE sources OUTPUT_STRIP_TRAILING_WHITESPACE
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "cannot list the tracked sources of ${SOURCE_DIR}")
endif()
string(REPLACE "\n" ";" sources "${sources}")
if(NOT sources)
    message(FATAL_ERROR "no tracked C++ source in ${SOURCE_DIR}")
endif()
execute_process(COMMAND ${CLANG_FORMAT} --dry-run -Werror ${sources}
                WORKING_DIRECTORY ${SOURCE_DIR}
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "sources differ from their clang-format form: run clang-format -i on them")
endif()
