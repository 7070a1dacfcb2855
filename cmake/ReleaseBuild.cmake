# The build a release archive is made of, the same on every system: Release, without debug
# information and without the builder's paths, so that two builds of one commit, in any two
# directories, give the same executable byte for byte. The symbol table stays, for addr2line.
#
# PRIMERANGE_RELEASE_ARCHIVE turns it on (Packaging.cmake then makes the archive); every other
# build is left as its preset made it.
option(PRIMERANGE_RELEASE_ARCHIVE
       "Make this build's release archive (a Release build, static on Linux)" OFF)

# The settings every release archive's build is configured with; the package preset gives the
# same to its own tree, which the check below holds it to.
set(PRIMERANGE_RELEASE_SETTINGS -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF
                                -DPRIMERANGE_STATIC=ON -DPRIMERANGE_RELEASE_ARCHIVE=ON)

# Sets out to the tool's own targets that target links, target included, found by following
# LINK_LIBRARIES; imported and interface libraries are left out, as they compile nothing.
function(primerange_linked_targets target out)
    set(found ${${out}})
    if(NOT TARGET ${target} OR ${target} IN_LIST found)
        return()
    endif()
    get_target_property(imported ${target} IMPORTED)
    get_target_property(type ${target} TYPE)
    if(imported OR type STREQUAL "INTERFACE_LIBRARY")
        return()
    endif()
    list(APPEND found ${target})
    get_target_property(libraries ${target} LINK_LIBRARIES)
    if(libraries)
        foreach(library IN LISTS libraries)
            primerange_linked_targets(${library} found)
        endforeach()
    endif()
    set(${out} ${found} PARENT_SCOPE)
endfunction()

# Makes the release archive ARCHIVE (a file name) of another system in this build's archive
# directory, from the build tree SYSTEM below this one, cross-built with TOOLCHAIN (a file of
# cmake/) and the release settings, in the target package_SYSTEM. Its name goes into
# PRIMERANGE_ARCHIVES, for SHA256SUMS.
function(primerange_release_tree system toolchain archive)
    include(ExternalProject)
    set(tree ${PROJECT_BINARY_DIR}/${system})
    ExternalProject_Add(build_${system}
        SOURCE_DIR ${PROJECT_SOURCE_DIR}
        BINARY_DIR ${tree}
        CMAKE_ARGS --toolchain ${PROJECT_SOURCE_DIR}/cmake/${toolchain}
                   ${PRIMERANGE_RELEASE_SETTINGS}
                   -DPRIMERANGE_ARCHIVE_DIRECTORY=${PRIMERANGE_ARCHIVE_DIRECTORY}
                   -DPRIMERANGE_ARCHIVE_CHECKSUMS=OFF
                   -DPRIMERANGE_WERROR=${PRIMERANGE_WERROR}
        BUILD_COMMAND ""
        INSTALL_COMMAND "")
    # Brings the tree up to date, which makes its archive.
    add_custom_target(package_${system} ALL
        COMMAND ${CMAKE_COMMAND} --build ${tree}
        COMMENT "Making the release archive ${archive} in ${tree}"
        VERBATIM)
    add_dependencies(package_${system} build_${system})
    set_property(GLOBAL APPEND PROPERTY PRIMERANGE_ARCHIVES ${archive})
    set_property(GLOBAL APPEND PROPERTY PRIMERANGE_ARCHIVE_TARGETS package_${system})
endfunction()

if(NOT PRIMERANGE_RELEASE_ARCHIVE)
    return()
endif()
if(NOT CMAKE_BUILD_TYPE STREQUAL "Release" OR NOT PRIMERANGE_STATIC OR BUILD_TESTING)
    message(FATAL_ERROR "A release archive is made from a Release build without tests, linked "
                        "statically (configure with ${PRIMERANGE_RELEASE_SETTINGS})")
endif()

primerange_linked_targets(primerange release_targets)
foreach(target IN LISTS release_targets)
    # The sources' and the build tree's paths are the builder's, not the program's: a
    # compiler's mention of a file (as assert makes) names it from the top of the sources.
    # Remapped last-first, so the build tree inside the sources is found before them.
    target_compile_options(${target} PRIVATE -g0 -ffile-prefix-map=${PROJECT_SOURCE_DIR}/=
                                             -ffile-prefix-map=${PROJECT_BINARY_DIR}/=)
endforeach()
