# GLUT on Windows is freeglut linked statically, so the programs need no DLL
# beside them. freeglut's own package file carries what a static link needs:
# FREEGLUT_STATIC defined before its header, and opengl32, winmm and gdi32 on
# the link line. Provides GLUT::GLUT like CMake's FindGLUT does elsewhere.
find_package(FreeGLUT CONFIG QUIET)

if(TARGET FreeGLUT::freeglut_static AND NOT TARGET GLUT::GLUT)
    add_library(GLUT::GLUT INTERFACE IMPORTED)
    target_link_libraries(GLUT::GLUT INTERFACE FreeGLUT::freeglut_static)
endif()

include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(GLUT
    REQUIRED_VARS FreeGLUT_CONFIG
    VERSION_VAR FreeGLUT_VERSION)
