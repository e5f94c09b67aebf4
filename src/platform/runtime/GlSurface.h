// GlSurface: an SDL window (or SDL's offscreen surface) with a current OpenGL context.
// OpenGL 3.3 core is asked first, OpenGL ES 3.0 second (first with TRUBELIX_GLES=1). SDL stays
// private to the implementation.
#pragma once

#include <memory>
#include <string>

#include "platform/core/Math.h"

namespace platform {

struct GlSurfaceOptions {
  int width = 540;
  int height = 960;
  std::string title = "Trubelix";
  bool fullscreen = false;  // desktop-sized borderless fullscreen
  bool resizable = true;
  bool highDpi = true;  // drawable in physical pixels where the display scales
  bool vsync = true;
  bool visible = true;
};

class GlSurface {
 public:
  /// A window on the system's display (X11 or Wayland). Fails, with a message in *error, when no
  /// display is reachable; SDL's stand-in drivers (offscreen, dummy) do not count as a display unless
  /// SDL_VIDEODRIVER asks for them.
  static std::unique_ptr<GlSurface> CreateWindow(const GlSurfaceOptions& options, std::string* error);
  /// A hidden surface for headless pixels: SDL's `offscreen` video driver (EGL on Mesa, no X server
  /// needed). When SDL video already runs in this process, a hidden window of that driver is used.
  static std::unique_ptr<GlSurface> CreateOffscreen(int width, int height, std::string* error);
  ~GlSurface();
  GlSurface(const GlSurface&) = delete;
  GlSurface& operator=(const GlSurface&) = delete;

  void MakeCurrent();
  void Swap();
  /// Size of the GL drawable in pixels (what the renderer draws into).
  glm::ivec2 drawableSize() const;
  /// Size of the window in window coordinates (mouse events use these).
  glm::ivec2 windowSize() const;
  void SetFullscreen(bool on);
  bool fullscreen() const;
  bool minimized() const;
  /// True when the swap interval could be set to 1 (the swap waits for the display).
  bool vsyncActive() const { return vsync_; }
  bool gles() const { return gles_; }
  /// The SDL video driver in use ("x11", "wayland", "offscreen", ...).
  std::string driver() const;
  /// The display's refresh rate in Hz (60 when unknown).
  int refreshRate() const;
  /// SDL_Window* of this surface (for the runtime's event handling).
  void* nativeWindow() const { return window_; }
  uint32_t windowId() const;

 private:
  GlSurface() = default;
  static std::unique_ptr<GlSurface> Create(const GlSurfaceOptions& options, bool offscreen, std::string* error);
  void* window_ = nullptr;   // SDL_Window*
  void* context_ = nullptr;  // SDL_GLContext
  bool gles_ = false;
  bool vsync_ = false;
};

}  // namespace platform
