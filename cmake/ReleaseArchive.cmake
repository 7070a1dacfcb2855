# Makes a build tree's release archive, the same bytes from every clean build of one commit:
# what the tree installs, under one folder NAME, every entry dated at the last commit (or at
# SOURCE_DATE_EPOCH where the builder sets it), in the order of the names, owned by 0:0 in a
# .tar.gz, with mode 755 for folders and the executable and 644 for the rest, and nothing of the
# builder's own (no user, no local time zone, no time of packing).
# Usage: cmake -DBUILD=TREE -DSOURCE=SOURCES -DNAME=FOLDER -DFORMAT=tgz|zip -DSTRIP=ON|OFF
#              -DDESTINATION=DIRECTORY -DGIT=PATH (-DTAR=PATH -DGZIP=PATH | -DZIP=PATH)
#              -P ReleaseArchive.cmake
# Writes DESTINATION/NAME.tar.gz or NAME.zip; fails when any step does, leaving no archive.

# run(WHAT COMMAND...): runs a step, failing the script with its output when it fails.
function(run what)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE output
                    ERROR_VARIABLE output)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "Cannot ${what} (${status}): ${output}")
    endif()
endfunction()

if(DEFINED ENV{SOURCE_DATE_EPOCH})
    set(epoch $ENV{SOURCE_DATE_EPOCH})
else()
    execute_process(COMMAND ${GIT} -C ${SOURCE} log -1 --format=%ct RESULT_VARIABLE status
                    OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "${SOURCE} is no git checkout: set SOURCE_DATE_EPOCH to the "
                            "sources' time to date the archive's entries")
    endif()
endif()
if(NOT epoch MATCHES "^[0-9]+$")
    message(FATAL_ERROR "The archive's date, ${epoch}, is no count of seconds")
endif()

set(stage ${BUILD}/release-archive)
file(REMOVE_RECURSE ${stage})
file(REMOVE ${DESTINATION}/${NAME}.tar.gz ${DESTINATION}/${NAME}.zip)
set(strip "")
if(STRIP)
    set(strip --strip)
    # strip dates a Windows executable's header anew, at this time unless told the sources'.
    set(ENV{SOURCE_DATE_EPOCH} ${epoch})
endif()
run("install ${BUILD} into ${stage}/${NAME}"
    ${CMAKE_COMMAND} --install ${BUILD} --prefix ${stage}/${NAME} ${strip})

# The builder's umask and clock are no part of the archive.
file(GLOB_RECURSE entries LIST_DIRECTORIES true RELATIVE ${stage} ${stage}/*)
set(files "")
foreach(entry IN LISTS entries)
    if(IS_DIRECTORY ${stage}/${entry} OR entry MATCHES "(/bin/primerange|\\.exe)$")
        set(mode OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ
                 WORLD_EXECUTE)
    else()
        set(mode OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
    endif()
    file(CHMOD ${stage}/${entry} PERMISSIONS ${mode})
    if(NOT IS_DIRECTORY ${stage}/${entry})
        list(APPEND files ${entry})
    endif()
endforeach()
run("date the archive's entries" ${CMAKE_COMMAND} -E chdir ${stage} touch -h -d @${epoch} ${entries})

file(MAKE_DIRECTORY ${DESTINATION})
if(FORMAT STREQUAL "zip")
    # -X leaves out the owner and the extra time stamps, -D the folder entries; a zip's times
    # are local, so the local time is UTC's.
    run("zip ${NAME}" ${CMAKE_COMMAND} -E chdir ${stage} ${CMAKE_COMMAND} -E env TZ=UTC
        ${ZIP} -X -D -9 -q ${NAME}.zip ${files})
    file(RENAME ${stage}/${NAME}.zip ${DESTINATION}/${NAME}.zip)
else()
    # gzip -n keeps the packing time and the file name out of its header.
    execute_process(
        COMMAND ${TAR} --sort=name --format=gnu --owner=0 --group=0 --numeric-owner
                --mtime=@${epoch} -C ${stage} -cf - ${NAME}
        COMMAND ${GZIP} -n -9
        OUTPUT_FILE ${stage}/${NAME}.tar.gz
        RESULTS_VARIABLE statuses
        ERROR_VARIABLE output)
    if(NOT statuses STREQUAL "0;0")
        message(FATAL_ERROR "Cannot pack ${NAME} (${statuses}): ${output}")
    endif()
    file(RENAME ${stage}/${NAME}.tar.gz ${DESTINATION}/${NAME}.tar.gz)
endif()
