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
