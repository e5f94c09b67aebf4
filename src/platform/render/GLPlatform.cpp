// Context kind and shader preamble.
#include "platform/render/GLPlatform.h"

#include <cstring>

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

}  // namespace platform::gl
