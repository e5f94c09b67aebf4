// The OpenGL entry points and the shader preamble, in one place for every GL user in the engine:
// libepoxy on the desktop (OpenGL 3.3 core or OpenGL ES 3.0), emscripten's WebGL 2 (OpenGL ES 3.0)
// in the browser. Engine implementation files only; game code never sees GL.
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

}  // namespace platform::gl
