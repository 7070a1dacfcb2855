# Fails when a tracked C++ source outside the run-time layer and its tests includes one of the
# layer's per-system headers (rtl/posix/, rtl/windows/): the rest of the program sees only the
# portable headers, so that adding a system never touches it. The test programs named below
# drive the Windows system directly and may include its one door to <windows.h>.
# Run by the private_headers test: cmake -DSOURCE_DIR=<repository> -DGIT=<git>
#                                        -P CheckPrivateHeaders.cmake
cmake_minimum_required(VERSION 3.25)

set(allowed_places "^(rtl|tests/rtl)/")
set(allowed_programs tests/e2e/windows/FailureProbe.cpp tests/e2e/windows/launch.cpp)

include(${CMAKE_CURRENT_LIST_DIR}/TrackedSources.cmake)
primerange_tracked_sources(sources)

set(offenders "")
foreach(source IN LISTS sources)
    if(source MATCHES "${allowed_places}" OR source IN_LIST allowed_programs)
        continue()
    endif()
    primerange_offending_includes(${source} "(rtl/)?(posix|windows)/" offenders)
endforeach()
if(offenders)
    list(JOIN offenders "\n  " shown)
    message(FATAL_ERROR "per-system headers of the run-time layer included outside it:\n  ${shown}")
endif()
