// The runtimes: the desktop window (SDL2) and the headless loop. Both run the same World::Frame loop;
// they differ in where time, input and pixels come from.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace platform {

class World;

struct RuntimeOptions {
  // ---- window (desktop) ----
  int width = 540;  // portrait 9:16, like a phone
  int height = 960;
  bool fullscreen = false;  // also toggled with F11 or Alt+Enter
  bool vsync = true;
  std::string title = "Trubelix";
  /// The window's class (X11 WM_CLASS) and app id (Wayland), which launchers and docks match to the
  /// desktop entry trubelix.desktop (its StartupWMClass). An SDL_VIDEO_X11_WMCLASS or
  /// SDL_VIDEO_WAYLAND_WMCLASS set in the environment wins.
  std::string windowClass = "trubelix";

  // ---- both ----
  /// Stop after this many frames (0 = run until the application quits). The last of them delivers
  /// OnApplicationQuit (the runtime posts the quit before it).
  uint64_t maxFrames = 0;
  /// Write a PNG of the last frame here when the run ends (headless too).
  std::string screenshotPath;
  /// No sound: the audio module's Silent backend (desktop default: OpenAL; headless default: the
  /// module's own, Recording).
  bool mute = false;
  /// Print the frame-time report (FrameStats::Report) to standard error when the run ends.
  bool stats = false;

  // ---- headless ----
  /// Game-loop time per frame (real seconds given to World::Frame).
  double fixedFrameTime = 1.0 / 60.0;
  /// When set, the real seconds of frame `frame` (from 0) instead of fixedFrameTime: a replay gives
  /// each frame the length it had when it was recorded.
  std::function<double(uint64_t frame)> frameLength;
  /// Render every headless frame (not only the last one, which is what a screenshot needs).
  bool renderEveryFrame = false;

  // ---- hooks ----
  /// Before each frame (index from 0): scripted input, bots.
  std::function<void(World&, uint64_t frame)> beforeFrame;
  /// After each frame (count of frames run so far).
  std::function<void(World&, uint64_t frames)> afterFrame;
  /// Checked after each frame: true ends the run (with one more frame that delivers the quit).
  std::function<bool(World&)> shouldStop;
};

/// Both runtimes are noexcept: no exception leaves a frame loop (a fault inside one ends the process
/// as it would have in main). In the web build the loop keeps its stack between the browser's
/// frames, which needs plain calls all the way from main to the loop.
///
/// Runs the world in a desktop window: real frame times, mouse and touch as the pointer, vsync (or a
/// limit at the display's refresh), F11 / Alt+Enter for fullscreen; focus loss or minimising posts
/// OnApplicationPause(true) and returning posts OnApplicationPause(false) (while minimised no frames
/// run); closing the window posts OnApplicationQuit and runs one more frame. F3 shows or hides the
/// frame-time panel (StatsDisplay). Draws the scene with
/// SceneRenderer through World::SetRenderHook. Returns 0, or 1 when no window can be opened (*error
/// says why; the caller tells the user about --headless).
int RunDesktop(World& world, const RuntimeOptions& options, std::string* error = nullptr) noexcept;

/// Runs the world with no window and no audio device: fixed frame time, input only from the hooks.
/// Pixels (a screenshot or renderEveryFrame) come from SDL's offscreen video driver (EGL, no X server).
/// Returns 0, or 1 when pixels were asked for and no GL context or file could be had (*error says why).
int RunHeadless(World& world, const RuntimeOptions& options, std::string* error = nullptr) noexcept;

}  // namespace platform
