#pragma once
// OpenGL for the renderer and the window: libepoxy's loader on the desktop (OpenGL 3.3 core
// or ES 3.0, found at run time), the browser's WebGL 2 (OpenGL ES 3.0) on the web. Include
// this instead of a GL header, and before any header that could pull in the system's own.
#if defined(__EMSCRIPTEN__)
#include <GLES3/gl3.h>
// Desktop GL's names the renderer uses only when it runs on desktop GL, so those branches
// still compile.
#ifndef GL_PROGRAM_POINT_SIZE
#define GL_PROGRAM_POINT_SIZE 0x8642
#endif
#else
#include <epoxy/gl.h>
#endif
