# With PRIMERANGE_STATIC the tool is linked statically (glibc, libstdc++ and libgcc), so that
# one executable runs on every distribution of its processor, needing nothing but the kernel.
# The release archives use it; the development builds stay dynamic, to build and start quickly
# with the machine's own libraries.
option(PRIMERANGE_STATIC "Link the tool statically, with the C and C++ libraries" OFF)
if(PRIMERANGE_STATIC AND NOT WIN32)
    target_link_options(primerange PRIVATE -static)
endif()
