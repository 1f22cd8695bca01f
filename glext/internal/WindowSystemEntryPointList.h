// The window system's extension entry points, written once as data, in the
// form of GlEntryPointList.h. GLEXT_EXTENSIONS_STRING(type, name) names the
// entry point that returns the window system's own extension string; the
// registry looks it up itself and it guards no group.
//
// On WGL the three groups are the WGL extensions themselves. On GLX each WGL
// group maps onto the GLX extension that does the same job, with the same
// number of entry points in the same roles:
//   WGL_ARB_create_context -> GLX_ARB_create_context (context with attributes)
//   WGL_ARB_pixel_format   -> GLX_SGIX_fbconfig: query a config's integer
//                             attribute, choose configs, and get the visual a
//                             window needs for a config (GLX has no float
//                             attributes, so that third role differs)
//   WGL_EXT_swap_control   -> GLX_EXT_swap_control: set the interval; reading
//                             it back is glXQueryDrawable with
//                             GLX_SWAP_INTERVAL_EXT, the extension's getter
// The loader fetches groups in the order of the sorted extension list, so
// where these groups stand in the table does not matter; "GLX_" sorts before
// "GL_" ('X' < '_') and "WGL_" after it.
//
// The includer defines all three macros; no include guard on purpose.

#if defined(_WIN32)

GLEXT_EXTENSIONS_STRING(PFNWGLGETEXTENSIONSSTRINGARBPROC, wglGetExtensionsStringARB)

GLEXT_GROUP("WGL_ARB_create_context")
GLEXT_ENTRY_POINT(PFNWGLCREATECONTEXTATTRIBSARBPROC, wglCreateContextAttribsARB)
GLEXT_GROUP("WGL_ARB_pixel_format")
GLEXT_ENTRY_POINT(PFNWGLGETPIXELFORMATATTRIBIVARBPROC, wglGetPixelFormatAttribivARB)
GLEXT_ENTRY_POINT(PFNWGLGETPIXELFORMATATTRIBFVARBPROC, wglGetPixelFormatAttribfvARB)
GLEXT_ENTRY_POINT(PFNWGLCHOOSEPIXELFORMATARBPROC, wglChoosePixelFormatARB)
GLEXT_GROUP("WGL_EXT_swap_control")
GLEXT_ENTRY_POINT(PFNWGLSWAPINTERVALEXTPROC, wglSwapIntervalEXT)
GLEXT_ENTRY_POINT(PFNWGLGETSWAPINTERVALEXTPROC, wglGetSwapIntervalEXT)

#else

GLEXT_EXTENSIONS_STRING(decltype(&glXQueryExtensionsString), glXQueryExtensionsString)

GLEXT_GROUP("GLX_ARB_create_context")
GLEXT_ENTRY_POINT(PFNGLXCREATECONTEXTATTRIBSARBPROC, glXCreateContextAttribsARB)
GLEXT_GROUP("GLX_EXT_swap_control")
GLEXT_ENTRY_POINT(PFNGLXSWAPINTERVALEXTPROC, glXSwapIntervalEXT)
GLEXT_ENTRY_POINT(PFNGLXQUERYDRAWABLEPROC, glXQueryDrawable)
GLEXT_GROUP("GLX_SGIX_fbconfig")
GLEXT_ENTRY_POINT(PFNGLXGETFBCONFIGATTRIBSGIXPROC, glXGetFBConfigAttribSGIX)
GLEXT_ENTRY_POINT(PFNGLXCHOOSEFBCONFIGSGIXPROC, glXChooseFBConfigSGIX)
GLEXT_ENTRY_POINT(PFNGLXGETVISUALFROMFBCONFIGSGIXPROC, glXGetVisualFromFBConfigSGIX)

#endif
