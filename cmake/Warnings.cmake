# Warning flags, set per target so that third-party code is never held to them.

function(primerange_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wconversion
                                             -Wsign-conversion -Wold-style-cast)
    if(PRIMERANGE_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()

# Test code uses GoogleTest's macros, which trip the conversion warnings on their own.
function(primerange_test_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow)
    if(PRIMERANGE_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()
