# What an installation holds, and with PRIMERANGE_RELEASE_ARCHIVE the release archive made of
# it: primerange-<version>-<system>.zip on Windows (win64 or win32), .tar.gz elsewhere
# (linux-x86_64, linux-aarch64), each with the executable, README, LICENSE and the manual,
# made by ReleaseArchive.cmake into PRIMERANGE_ARCHIVE_DIRECTORY.
#
# On Windows everything lies side by side, as a user unpacks and starts it, with CR LF line
# ends, the manual as text and the executable stripped; elsewhere in the usual directories, the
# man page for man. An archive's README tells its user how to run and install what they
# unpacked; an installation from the sources has none, the sources' README being the one.
set(PRIMERANGE_ARCHIVE_DIRECTORY ${PROJECT_BINARY_DIR}/packages CACHE PATH
    "Where the release archive goes")
if(WIN32)
    if(CMAKE_SIZEOF_VOID_P EQUAL 8)
        set(PRIMERANGE_PACKAGE_SYSTEM win64)
    else()
        set(PRIMERANGE_PACKAGE_SYSTEM win32)
    endif()
    set(PRIMERANGE_ARCHIVE_NAME ${PROJECT_NAME}-${PROJECT_VERSION}-${PRIMERANGE_PACKAGE_SYSTEM})
    # The Windows user's own README, plain ASCII text that cmd's type and Notepad both show,
    # not the one of the sources.
    configure_file(${PROJECT_SOURCE_DIR}/doc/windows/README.txt ${PROJECT_BINARY_DIR}/doc/README.txt
                   @ONLY NEWLINE_STYLE CRLF)
    configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_BINARY_DIR}/doc/LICENSE.txt @ONLY
                   NEWLINE_STYLE CRLF)
    install(TARGETS primerange RUNTIME DESTINATION .)
    install(FILES ${PROJECT_BINARY_DIR}/doc/README.txt ${PROJECT_BINARY_DIR}/doc/LICENSE.txt
                  ${PRIMERANGE_MANUAL_TEXT}
            DESTINATION .)
    set(archive_format zip)
    set(archive_strip ON)
else()
    string(TOLOWER "${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR}" PRIMERANGE_PACKAGE_SYSTEM)
    set(PRIMERANGE_ARCHIVE_NAME ${PROJECT_NAME}-${PROJECT_VERSION}-${PRIMERANGE_PACKAGE_SYSTEM})
    # The processor as the README names it to its user.
    if(CMAKE_SYSTEM_PROCESSOR STREQUAL "aarch64")
        set(PRIMERANGE_PACKAGE_PROCESSOR "arm64 (aarch64)")
    elseif(CMAKE_SYSTEM_PROCESSOR STREQUAL "x86_64")
        set(PRIMERANGE_PACKAGE_PROCESSOR "x86-64")
    else()
        set(PRIMERANGE_PACKAGE_PROCESSOR "${CMAKE_SYSTEM_PROCESSOR}")
    endif()
    install(TARGETS primerange RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    install(FILES ${PROJECT_BINARY_DIR}/man/primerange.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    # The result file's policy, which the manual points to.
    install(FILES doc/result-file.md LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})
    if(PRIMERANGE_RELEASE_ARCHIVE)
        configure_file(${PROJECT_SOURCE_DIR}/doc/linux/README.md
                       ${PROJECT_BINARY_DIR}/doc/README.md @ONLY)
        install(FILES ${PROJECT_BINARY_DIR}/doc/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
    endif()
    set(archive_format tgz)
    set(archive_strip OFF)
endif()

if(NOT PRIMERANGE_RELEASE_ARCHIVE)
    return()
endif()

find_package(Git REQUIRED)
if(archive_format STREQUAL "zip")
    find_program(PRIMERANGE_ZIP zip REQUIRED)
    set(archive_tools -DZIP=${PRIMERANGE_ZIP})
else()
    find_program(PRIMERANGE_TAR tar REQUIRED)
    find_program(PRIMERANGE_GZIP gzip REQUIRED)
    set(archive_tools -DTAR=${PRIMERANGE_TAR} -DGZIP=${PRIMERANGE_GZIP})
endif()
add_custom_target(release_archive ALL
    COMMAND ${CMAKE_COMMAND} -DBUILD=${PROJECT_BINARY_DIR} -DSOURCE=${PROJECT_SOURCE_DIR}
            -DNAME=${PRIMERANGE_ARCHIVE_NAME} -DFORMAT=${archive_format}
            -DSTRIP=${archive_strip} -DDESTINATION=${PRIMERANGE_ARCHIVE_DIRECTORY}
            -DGIT=${GIT_EXECUTABLE} ${archive_tools}
            -P ${CMAKE_CURRENT_LIST_DIR}/ReleaseArchive.cmake
    COMMENT "Making the release archive ${PRIMERANGE_ARCHIVE_NAME}"
    VERBATIM)
add_dependencies(release_archive primerange)
if(TARGET manual_text)
    add_dependencies(release_archive manual_text)
endif()

# SHA256SUMS beside the archives, for `sha256sum -c SHA256SUMS`: of this build's archive and of
# every archive a module adds to PRIMERANGE_ARCHIVES (with its target in
# PRIMERANGE_ARCHIVE_TARGETS), written once all are made. A build that makes its archive for
# another's directory leaves the sums to that one.
option(PRIMERANGE_ARCHIVE_CHECKSUMS "Write SHA256SUMS of the release archives" ON)
set_property(GLOBAL APPEND PROPERTY PRIMERANGE_ARCHIVES
             ${PRIMERANGE_ARCHIVE_NAME}.${archive_format})
set_property(GLOBAL APPEND PROPERTY PRIMERANGE_ARCHIVE_TARGETS release_archive)

function(primerange_archive_checksums)
    get_property(archives GLOBAL PROPERTY PRIMERANGE_ARCHIVES)
    get_property(targets GLOBAL PROPERTY PRIMERANGE_ARCHIVE_TARGETS)
    string(REPLACE ".tgz" ".tar.gz" archives "${archives}")
    # One argument on every generator's command line.
    string(REPLACE ";" "|" archives "${archives}")
    add_custom_target(release_checksums ALL
        COMMAND ${CMAKE_COMMAND} -DDIRECTORY=${PRIMERANGE_ARCHIVE_DIRECTORY}
                "-DARCHIVES=${archives}" -P ${PROJECT_SOURCE_DIR}/cmake/ArchiveChecksums.cmake
        COMMENT "Writing SHA256SUMS of the release archives"
        VERBATIM)
    add_dependencies(release_checksums ${targets})
endfunction()
if(PRIMERANGE_ARCHIVE_CHECKSUMS)
    cmake_language(DEFER CALL primerange_archive_checksums)
endif()
