# Writes SHA256SUMS in the archives' directory, one "<sum>  <name>" line an archive in the order
# of their names, as sha256sum writes and checks it.
# Usage: cmake -DDIRECTORY=PATH -DARCHIVES=NAME|NAME... -P ArchiveChecksums.cmake
# Fails when an archive is missing; a failed write fails the script by itself.
string(REPLACE "|" ";" archives "${ARCHIVES}")
list(SORT archives)
set(sums "")
foreach(archive IN LISTS archives)
    if(NOT EXISTS ${DIRECTORY}/${archive})
        message(FATAL_ERROR "No release archive ${DIRECTORY}/${archive} to sum")
    endif()
    file(SHA256 ${DIRECTORY}/${archive} sum)
    string(APPEND sums "${sum}  ${archive}\n")
endforeach()
file(WRITE ${DIRECTORY}/SHA256SUMS.part "${sums}")
file(RENAME ${DIRECTORY}/SHA256SUMS.part ${DIRECTORY}/SHA256SUMS)
