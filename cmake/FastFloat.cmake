# fast_float (libfast-float-dev), header-only: FastFloat::fast_float. The
# native build takes it from its package. The Windows cross build searches
# only the target's roots and must never see the host's /usr/include as a
# whole (its C library headers are the host's), so there the one folder is
# copied into the build tree and that copy alone is exposed.
find_package(FastFloat CONFIG QUIET)
if(NOT TARGET FastFloat::fast_float)
    set(hostFastFloatHeaders /usr/include/fast_float)
    if(NOT EXISTS ${hostFastFloatHeaders}/fast_float.h)
        message(FATAL_ERROR "fast_float is missing: install libfast-float-dev")
    endif()
    set(fastFloatIncludeDirectory ${PROJECT_BINARY_DIR}/fast_float-include)
    file(COPY ${hostFastFloatHeaders} DESTINATION ${fastFloatIncludeDirectory})
    add_library(FastFloat::fast_float INTERFACE IMPORTED)
    target_include_directories(FastFloat::fast_float INTERFACE ${fastFloatIncludeDirectory})
endif()
