// SDL windows and GL contexts.
#include "platform/runtime/GlSurface.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/render/GLPlatform.h"

namespace platform {

namespace {

bool IsStandInDriver(const char* name) {
  return name &&
         (std::strcmp(name, "offscreen") == 0 || std::strcmp(name, "dummy") == 0 || std::strcmp(name, "evdev") == 0);
}

// Creates a context of the given profile; nullptr when the driver refuses it.
SDL_GLContext TryContext(SDL_Window* w, bool es) {
  // SDL reads these attributes when it creates the context, so they must be set first; a second
  // try overwrites the values of the first.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, es ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, es ? 0 : 3);
  return SDL_GL_CreateContext(w);
}

}  // namespace

// Shared by both public factories. Each failure after SDL's video is up releases what was acquired
// so far, in reverse order; on success the window and context pass to the returned object.
std::unique_ptr<GlSurface> GlSurface::Create(const GlSurfaceOptions& o, bool offscreen, std::string* error) {
  auto fail = [&](std::string msg) -> std::unique_ptr<GlSurface> {
    if (error) *error = std::move(msg);
    return nullptr;
  };
  gl::PrepareDriver();  // thread count of the software rasteriser, SDL hints of the browser
  // A running video subsystem keeps its driver, so the offscreen hint is used only when video is
  // still down; otherwise the init below just adds a reference.
  const bool videoWasUp = SDL_WasInit(SDL_INIT_VIDEO) != 0;
  const char* requested = std::getenv("SDL_VIDEODRIVER");
  if (offscreen && !videoWasUp) {
    // Headless pixels: SDL's offscreen driver renders through EGL with no display server.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    const int rc = SDL_InitSubSystem(SDL_INIT_VIDEO);
    // Reset before the result is checked, so the hint does not outlive this call on either path.
    SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    if (rc != 0)
      return fail(std::string("SDL's offscreen video driver is unavailable (") + SDL_GetError() +
                  "); headless pixels need Mesa's EGL (libegl1, libgl1-mesa-dri) or a display (xvfb-run)");
  } else if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    return fail(std::string("no display available: ") + SDL_GetError());
  }
  const char* driver = SDL_GetCurrentVideoDriver();
  // SDL may fall back to a driver that shows nothing. With SDL_VIDEODRIVER unset or empty,
  // "offscreen" fails here; with SDL_VIDEODRIVER=offscreen it is accepted.
  if (!offscreen && IsStandInDriver(driver) && !(requested && *requested)) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return fail("no display available (SDL found no X11 or Wayland display; DISPLAY is " +
                std::string(std::getenv("DISPLAY") ? "set but unreachable" : "not set") + ")");
  }

  // Clears attributes left by an earlier surface. The buffer sizes must be set before the window
  // exists, because its pixel format may be chosen at creation.
  SDL_GL_ResetAttributes();
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);

  Uint32 flags = SDL_WINDOW_OPENGL;
  if (o.resizable) flags |= SDL_WINDOW_RESIZABLE;
  if (o.highDpi) flags |= SDL_WINDOW_ALLOW_HIGHDPI;
  if (o.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  flags |= (o.visible && !offscreen) ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN;
  SDL_Window* w =
      SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width, o.height, flags);
  if (!w) {
    // The error text is copied before the cleanup, whose own SDL calls could replace it.
    std::string msg = std::string("cannot open a window: ") + SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return fail(msg);
  }
  // TRUBELIX_GLES=1 asks for OpenGL ES 3.0 first (to check the shaders on the phones' API).
  const char* preferEs = std::getenv("TRUBELIX_GLES");
  // Unset, empty and "0" all mean desktop GL first.
  bool es = preferEs && *preferEs && std::strcmp(preferEs, "0") != 0;
  SDL_GLContext ctx = TryContext(w, es);
  if (!ctx) {
    // Flipping `es` keeps it equal to the profile tried last, so `gles_` below records the one
    // that worked: unset tries 3.3 then ES 3.0, "1" the reverse.
    es = !es;
    ctx = TryContext(w, es);
  }
  if (!ctx) {
    std::string msg = std::string("cannot create an OpenGL 3.3 or OpenGL ES 3.0 context: ") + SDL_GetError();
    SDL_DestroyWindow(w);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return fail(msg);
  }
  // The swap interval applies to the current context, so this comes before setting it.
  SDL_GL_MakeCurrent(w, ctx);
  // The constructor is private, which rules out std::make_unique.
  std::unique_ptr<GlSurface> s(new GlSurface());
  s->window_ = w;
  s->context_ = ctx;
  s->gles_ = es;
  // True only if vsync was asked for and SDL accepted it; the desktop loop does its own pacing as
  // well.
  s->vsync_ = o.vsync && SDL_GL_SetSwapInterval(1) == 0;
  if (!o.vsync) SDL_GL_SetSwapInterval(0);
  return s;
}

std::unique_ptr<GlSurface> GlSurface::CreateWindow(const GlSurfaceOptions& options, std::string* error) {
  return Create(options, false, error);
}

std::unique_ptr<GlSurface> GlSurface::CreateOffscreen(int width, int height, std::string* error) {
  GlSurfaceOptions o;
  o.width = width;
  o.height = height;
  o.visible = false;
  o.resizable = false;
  o.highDpi = false;
  o.vsync = false;
  return Create(o, true, error);
}

GlSurface::~GlSurface() {
  // The context goes before the window it was created for.
  if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
  if (window_) SDL_DestroyWindow(static_cast<SDL_Window*>(window_));
  // SDL's video stays up until the process ends: quitting it unloads the GL driver, whose own
  // allocations would then read as leaks to the sanitizers; a later surface reuses it.
}

void GlSurface::MakeCurrent() {
  SDL_GL_MakeCurrent(static_cast<SDL_Window*>(window_), static_cast<SDL_GLContext>(context_));
}
void GlSurface::Swap() { SDL_GL_SwapWindow(static_cast<SDL_Window*>(window_)); }

glm::ivec2 GlSurface::drawableSize() const {
  int w = 0, h = 0;
  // With high DPI at scale 2, a 540x960 window reports 1080x1920 here, while windowSize() still
  // gives 540x960.
  SDL_GL_GetDrawableSize(static_cast<SDL_Window*>(window_), &w, &h);
  return {w, h};
}

glm::ivec2 GlSurface::windowSize() const {
  int w = 0, h = 0;
  SDL_GetWindowSize(static_cast<SDL_Window*>(window_), &w, &h);
  return {w, h};
}

void GlSurface::SetFullscreen(bool on) {
  // Desktop fullscreen keeps the display's mode; 0 returns to a normal window.
  SDL_SetWindowFullscreen(static_cast<SDL_Window*>(window_), on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

bool GlSurface::fullscreen() const {
  return (SDL_GetWindowFlags(static_cast<SDL_Window*>(window_)) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

bool GlSurface::minimized() const {
  // Hidden counts too, so a surface created invisible also reports true.
  return (SDL_GetWindowFlags(static_cast<SDL_Window*>(window_)) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) != 0;
}

std::string GlSurface::driver() const {
  const char* d = SDL_GetCurrentVideoDriver();
  // SDL returns null when video is not initialised, and a std::string must not be built from null.
  return d ? d : "";
}

int GlSurface::refreshRate() const {
  SDL_DisplayMode mode;
  const int index = SDL_GetWindowDisplayIndex(static_cast<SDL_Window*>(window_));
  // SDL reports a rate of 0 when it is unspecified, so that case falls through to 60 like a failed
  // query.
  if (index >= 0 && SDL_GetCurrentDisplayMode(index, &mode) == 0 && mode.refresh_rate > 0) return mode.refresh_rate;
  return 60;
}

uint32_t GlSurface::windowId() const { return SDL_GetWindowID(static_cast<SDL_Window*>(window_)); }

}  // namespace platform
