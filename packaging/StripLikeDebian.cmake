# Run by CPack on the staged files before it makes the packages: strips them
# as Debian's dh_strip does. CPack's own stripping leaves the .comment and
# .note sections in programs and the debug information in static libraries.
file(GLOB_RECURSE staged LIST_DIRECTORIES false "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
foreach(file IN LISTS staged)
    if(IS_SYMLINK "${file}")
        continue()
    endif()
    # Scripts (stlmesh-batch) have nothing to strip.
    file(READ "${file}" magic LIMIT 4 HEX)
    if(NOT file MATCHES "\\.a$" AND NOT magic STREQUAL "7f454c46")
        continue()
    endif()
    if(file MATCHES "\\.a$")
        set(options --strip-debug --enable-deterministic-archives)
    elseif(file MATCHES "/bin/[^/]*$" OR file MATCHES "\\.so(\\.[0-9]+)*$")
        set(options --strip-unneeded)
    else()
        continue()
    endif()
    execute_process(COMMAND "${CPACK_STRIP_PROGRAM}" ${options}
        --remove-section=.comment --remove-section=.note "${file}"
        RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "could not strip ${file}")
    endif()
endforeach()
