// Context kind, shader preamble and driver set-up: what differs between desktop GL and WebGL 2.
#include "platform/render/GLPlatform.h"

#ifdef __EMSCRIPTEN__
#include <SDL.h>
#else
#include <algorithm>
#include <cstdlib>
#include <thread>
#endif

namespace platform::gl {

bool IsEs() {
#ifdef __EMSCRIPTEN__
  return true;
#else
  return !epoxy_is_desktop_gl();
#endif
}

std::string ShaderPreamble() {
  return IsEs() ? "#version 300 es\nprecision highp float;\nprecision highp int;\n" : "#version 330 core\n";
}

namespace {

GLuint CompileShader(GLenum type, const std::string& src, std::string* error) {
  GLuint s = glCreateShader(type);
  const char* p = src.c_str();
  glShaderSource(s, 1, &p, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetShaderInfoLog(s, sizeof(log), nullptr, log);
    if (error) *error += std::string(type == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log;
    glDeleteShader(s);
    return 0;
  }
  return s;
}

}  // namespace

GLuint BuildProgram(const std::string& preamble, const char* vs, const char* fs, std::string* error) {
  const GLuint v = CompileShader(GL_VERTEX_SHADER, preamble + vs, error);
  const GLuint f = CompileShader(GL_FRAGMENT_SHADER, preamble + fs, error);
  if (!v || !f) {
    glDeleteShader(v);
    glDeleteShader(f);
    return 0;
  }
  const GLuint p = glCreateProgram();
  glAttachShader(p, v);
  glAttachShader(p, f);
  glLinkProgram(p);
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetProgramInfoLog(p, sizeof(log), nullptr, log);
    if (error) *error += std::string("link: ") + log;
    glDeleteProgram(p);
    return 0;
  }
  return p;
}

void PrepareDriver() {
#ifdef __EMSCRIPTEN__
  SDL_SetHint(SDL_HINT_EMSCRIPTEN_ASYNCIFY, "0");
#else
  // Mesa's software rasteriser starts a thread per core by default; a frame of this size has too
  // little work for that many, and on a busy machine they mostly wait for each other. Read when the
  // driver loads, so set before video starts. Hardware drivers ignore it.
  const unsigned cores = std::thread::hardware_concurrency();
  setenv("LP_NUM_THREADS", std::to_string(std::clamp(cores / 2, 1u, 8u)).c_str(), 0);
#endif
}

}  // namespace platform::gl
