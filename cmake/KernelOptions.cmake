# The compile options of the kernels' sources, the product's in prime/ and the per-number forms in
# reference/ alike, so that the forms the benchmarks set side by side are compiled the same way.

# primerange_kernel_options(SOURCES <sources> X86_VECTOR <sources>): gives the kernel sources of
# the calling folder their options; X86_VECTOR names those of them with x86 vector code.
function(primerange_kernel_options)
    cmake_parse_arguments(ARG "" "" "SOURCES;X86_VECTOR" ${ARGN})
    # The kernels are written for the loop unrolling and vectorisation of -O3, and at -O2 run at
    # a quarter of the speed; an optimised build of any kind gives them -O3.
    set_property(SOURCE ${ARG_SOURCES}
                 APPEND PROPERTY COMPILE_OPTIONS $<$<NOT:$<CONFIG:Debug>>:-O3>)
    # Win64 GCC cannot align the stack for 32- or 64-byte spills: unaligned moves make each safe.
    if(MINGW)
        set_property(SOURCE ${ARG_X86_VECTOR}
                     APPEND PROPERTY COMPILE_OPTIONS -Wa,-muse-unaligned-vector-move)
    endif()
endfunction()
