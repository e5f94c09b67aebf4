// The OpenGL entry points, the shader preamble and the driver set-up before a context is made, in
// one place for every GL user in the engine: libepoxy on the desktop (OpenGL 3.3 core or OpenGL ES
// 3.0), emscripten's WebGL 2 (OpenGL ES 3.0) in the browser. Engine implementation files only; game
// code never sees GL.
#pragma once

#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif

#include <string>

namespace platform::gl {

/// True when the current context is OpenGL ES (or WebGL 2), false for desktop OpenGL.
bool IsEs();

/// The lines every shader starts with for the current context: "#version 330 core" on desktop GL,
/// "#version 300 es" with high float and int precision on OpenGL ES and WebGL 2.
std::string ShaderPreamble();

/// Compiles `preamble + vs` and `preamble + fs` and links them into a program. Returns the program,
/// or 0 with what the compiler or linker said appended to *error (if given); nothing is left behind
/// on failure.
GLuint BuildProgram(const std::string& preamble, const char* vs, const char* fs, std::string* error);

/// What the GL driver needs before SDL's video starts (GlSurface calls it). Desktop: Mesa's
/// software rasteriser gets half the cores, at most 8 (`LP_NUM_THREADS`, unless the user set it).
/// Browser: SDL must not yield inside a swap or a delay (the web runtime yields once per frame).
void PrepareDriver();

}  // namespace platform::gl
