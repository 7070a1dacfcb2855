# The Windows executable carries its product name, version and description as a version
# resource, made from project() like every other mention of the version.
if(WIN32)
    enable_language(RC)
    configure_file(${CMAKE_CURRENT_LIST_DIR}/VersionInfo.rc.in
                   ${PROJECT_BINARY_DIR}/VersionInfo.rc @ONLY)
    target_sources(primerange PRIVATE ${PROJECT_BINARY_DIR}/VersionInfo.rc)
endif()
