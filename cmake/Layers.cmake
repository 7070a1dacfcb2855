# The layers' order, rtl < prime < run, kept by what each layer's sources can find: every layer
# has a directory of its own in the build tree holding one link, <layer>/ to its folder, and
# only that directory goes on its targets' include path. A layer sees its own headers as
# "<layer>/X.h" and those of the layers it links, which are the ones below it; a header of a
# layer above is not found, and the build fails where it is included.
function(primerange_layer target layer)
    set(view ${PROJECT_BINARY_DIR}/layers/${layer})
    if(NOT IS_SYMLINK ${view}/${layer})
        file(MAKE_DIRECTORY ${view})
        file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${layer} ${view}/${layer} SYMBOLIC)
    endif()
    target_include_directories(${target} PUBLIC ${view})
endfunction()
