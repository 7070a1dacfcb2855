# Fails when a tracked C++ source of the repository differs from what clang-format makes of it.
# Run by the clang_format test: cmake -DSOURCE_DIR=<repository> -DGIT=<git>
#                                     -DCLANG_FORMAT=<clang-format> -P CheckFormat.cmake
include(${CMAKE_CURRENT_LIST_DIR}/TrackedSources.cmake)
primerange_tracked_sources(sources)
execute_process(COMMAND ${CLANG_FORMAT} --dry-run -Werror ${sources}
                WORKING_DIRECTORY ${SOURCE_DIR}
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "sources differ from their clang-format form: run clang-format -i on them")
endif()
