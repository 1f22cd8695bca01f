# Header-only libraries from Debian live in the host's /usr/include, which the
# cross compiler does not search (and must not: the host's C library headers
# are there too). stlview_host_header_folder(TARGET SCOPE FOLDER) shows it the
# one folder /usr/include/FOLDER, through a link in a build-tree folder of its
# own, as a system include of TARGET.
function(stlview_host_header_folder target scope folder)
    find_path(hostFolder_${folder} ${folder} PATHS /usr/include NO_DEFAULT_PATH
        NO_CMAKE_FIND_ROOT_PATH REQUIRED)
    set(linkFolder ${PROJECT_BINARY_DIR}/host-headers/${folder})
    if(NOT EXISTS ${linkFolder}/${folder})
        file(MAKE_DIRECTORY ${linkFolder})
        file(CREATE_LINK ${hostFolder_${folder}}/${folder} ${linkFolder}/${folder} SYMBOLIC)
    endif()
    target_include_directories(${target} SYSTEM ${scope} ${linkFolder})
endfunction()
