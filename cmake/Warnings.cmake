# Warning flags, set per target so that third-party code is never held to them.

# The code uses GCC's and Clang's attributes and builtins (gnu::target, __builtin_cpu_supports,
# __builtin_return_address), and these flags are theirs.
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "^(GNU|Clang)$")
    message(FATAL_ERROR "primerange builds with GCC or Clang only; "
                        "${CMAKE_CXX_COMPILER_ID} is not supported")
endif()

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
