# Fails when a layer can reach a header of a layer above it (rtl < prime < run), in two ways:
# - a tracked source of a layer names a header of a layer above, or climbs out of its folder
#   with "..";
# - a probe compiled with a layer's own include path finds a header of a layer above, or misses
#   one of its own or of a layer below.
# Run by the layer_order test: cmake -DSOURCE_DIR=<repository> -DGIT=<git> -DCOMPILER=<c++>
#     -DVIEWS=<folder of each layer's include path, <layer>.includes> -DWORK=<scratch folder>
#     -P CheckLayerOrder.cmake
cmake_minimum_required(VERSION 3.25)

set(layers rtl prime run)
set(probe_header_rtl rtl/StringList.h)
set(probe_header_prime prime/IsPrime.h)
set(probe_header_run run/RunSequence.h)

include(${CMAKE_CURRENT_LIST_DIR}/TrackedSources.cmake)

# The layers above layer, as a list.
function(layers_above layer variable)
    list(FIND layers ${layer} rank)
    math(EXPR next "${rank} + 1")
    list(LENGTH layers count)
    set(above "")
    if(next LESS count)
        list(SUBLIST layers ${next} -1 above)
    endif()
    set(${variable} "${above}" PARENT_SCOPE)
endfunction()

function(check_sources offenders_variable)
    primerange_tracked_sources(sources)
    set(offenders "")
    foreach(source IN LISTS sources)
        if(NOT source MATCHES "^(rtl|prime|run)/")
            continue()
        endif()
        layers_above(${CMAKE_MATCH_1} above)
        set(forbidden "\\.\\.")
        foreach(higher IN LISTS above)
            string(APPEND forbidden "|${higher}/")
        endforeach()
        primerange_offending_includes(${source} "${forbidden}" offenders)
    endforeach()
    set(${offenders_variable} "${offenders}" PARENT_SCOPE)
endfunction()

# Compiles a file that includes header with layer's include path; gives whether it compiled,
# and the compiler's complaint when it did not.
function(probe layer header compiled_variable complaint_variable)
    file(READ ${VIEWS}/${layer}.includes directories)
    list(TRANSFORM directories PREPEND "-I")
    string(MAKE_C_IDENTIFIER "${layer}_sees_${header}" name)
    set(probe_file ${WORK}/${name}.cpp)
    file(WRITE ${probe_file} "#include \"${header}\"\n")
    execute_process(COMMAND ${COMPILER} -std=c++20 -fsyntax-only ${directories} ${probe_file}
                    RESULT_VARIABLE status ERROR_VARIABLE complaint OUTPUT_QUIET)
    if(status EQUAL 0)
        set(${compiled_variable} TRUE PARENT_SCOPE)
    else()
        set(${compiled_variable} FALSE PARENT_SCOPE)
    endif()
    set(${complaint_variable} "${complaint}" PARENT_SCOPE)
endfunction()

function(check_probes offenders_variable)
    set(offenders "")
    foreach(layer IN LISTS layers)
        layers_above(${layer} above)
        foreach(other IN LISTS layers)
            set(header ${probe_header_${other}})
            probe(${layer} ${header} compiled complaint)
            if(other IN_LIST above)
                if(compiled)
                    list(APPEND offenders "${layer} finds ${header} of the layer above it")
                elseif(NOT complaint MATCHES "${header}.*(No such file|not found)")
                    list(APPEND offenders "${layer} fails on ${header} otherwise:\n${complaint}")
                endif()
            elseif(NOT compiled)
                list(APPEND offenders "${layer} cannot include ${header}:\n${complaint}")
            endif()
        endforeach()
    endforeach()
    set(${offenders_variable} "${offenders}" PARENT_SCOPE)
endfunction()

file(MAKE_DIRECTORY ${WORK})
check_sources(source_offenders)
check_probes(probe_offenders)
set(offenders ${source_offenders} ${probe_offenders})
if(offenders)
    list(JOIN offenders "\n  " shown)
    message(FATAL_ERROR "a layer reaches above itself (rtl < prime < run):\n  ${shown}")
endif()
