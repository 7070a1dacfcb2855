# The tracked C++ sources and their includes, for the checks of the sources' form.

# primerange_tracked_sources(<variable>): the C++ sources git tracks in SOURCE_DIR, as a list of
# paths relative to it, found with the git at GIT. Stops the check when there are none.
function(primerange_tracked_sources variable)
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
    set(${variable} "${sources}" PARENT_SCOPE)
endfunction()

# primerange_offending_includes(<source> <pattern> <offenders>): appends "<source>: <lines>" to
# the list offenders when source, relative to SOURCE_DIR, has #include lines whose quoted or
# bracketed name starts with what the regular expression pattern matches.
function(primerange_offending_includes source pattern offenders_variable)
    file(STRINGS ${SOURCE_DIR}/${source} includes
         REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<](${pattern})")
    if(includes)
        set(offenders ${${offenders_variable}})
        list(APPEND offenders "${source}: ${includes}")
        set(${offenders_variable} "${offenders}" PARENT_SCOPE)
    endif()
endfunction()
