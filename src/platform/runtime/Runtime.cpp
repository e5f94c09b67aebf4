// The desktop and headless runtimes.
#include "platform/runtime/Runtime.h"

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>
#include <vector>

#include "platform/audio/AudioListener.h"  // AudioSystem.h holds a Handle<AudioListener>
#include "platform/audio/AudioSystem.h"
#include "platform/core/Log.h"
#include "platform/core/Trace.h"
#include "platform/core/World.h"
#include "platform/render/SceneRenderer.h"
#include "platform/runtime/FrameStats.h"
#include "platform/runtime/GlSurface.h"
#include "platform/runtime/PointerFeed.h"
#include "platform/runtime/StatsDisplay.h"
#include "platform/services/DesktopServices.h"
#include "platform/runtime/WebHost.h"
#include "platform/services/Services.h"

namespace platform {

namespace {

std::atomic<bool> gSignalled{false};

extern "C" void OnSignal(int) { gSignalled = true; }

using Clock = std::chrono::steady_clock;

bool SaveScreenshot(const std::string& path, int w, int h, const std::vector<uint8_t>& pixels, std::string* error) {
  if (path.empty()) return true;
  std::string err;
  if (!WritePng(path, w, h, pixels, &err)) {
    if (error) *error = "screenshot not written: " + err;
    return false;
  }
  Log::Info("screenshot written to " + path);
  return true;
}

}  // namespace

int RunDesktop(World& world, const RuntimeOptions& o, std::string* error) noexcept {
  world.MakeCurrent();
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  SDL_SetHint(SDL_HINT_APP_NAME, o.title.c_str());
  // SDL reads the window class from the environment only; one the user set stays.
  for (const char* name : {"SDL_VIDEO_X11_WMCLASS", "SDL_VIDEO_WAYLAND_WMCLASS"})
    SDL_setenv(name, o.windowClass.c_str(), 0);
  GlSurfaceOptions so;
  so.width = o.width;
  so.height = o.height;
  so.title = o.title;
  so.fullscreen = o.fullscreen;
  so.vsync = o.vsync;
  std::string err;
  auto surface = GlSurface::CreateWindow(so, &err);
  if (!surface) {
    if (error) *error = err;
    return 1;
  }
  SceneRenderer renderer(world);
  if (!renderer.Init(&err)) {
    if (error) *error = err;
    return 1;
  }
  // Sound through OpenAL Soft (Silent with --mute, or when no device opens).
  world.Get<AudioSystem>().SetBackend(o.mute ? AudioBackendKind::Silent : AudioBackendKind::OpenAL);
  Log::Info("window " + std::to_string(o.width) + "x" + std::to_string(o.height) + " on " + surface->driver() + ", " +
            renderer.glDescription());

  PointerFeed feed(world.pointer());
  auto updateSizes = [&] {
    const glm::ivec2 d = surface->drawableSize(), w = surface->windowSize();
    feed.SetSizes(Vec2(d), Vec2(w));
  };
  updateSizes();

  std::vector<uint8_t> pixels;
  glm::ivec2 shotSize(0);
  bool minimized = false;
  bool focused = true;
  bool paused = false;
  bool rendering = true;
  auto setPaused = [&](bool on) {
    if (on == paused) return;
    paused = on;
    world.PostApplicationPause(on);
  };
  bool capture = false;  // read the pixels back: the last frame of a run with a screenshot
  // A frame is shown at the start of the next frame's drawing: the GL finishes rasterising it
  // (Mesa's software rasteriser does so in its own threads) while the next frame's events, logic
  // and physics run, instead of the swap waiting for it. The picture is one frame later.
  bool pendingSwap = false;
  auto present = [&] {
    if (pendingSwap) surface->Swap();
    pendingSwap = false;
  };
  world.SetRenderHook([&] {
    if (!rendering) return;
    present();
    const glm::ivec2 d = surface->drawableSize();
    renderer.Render(d.x, d.y);
    if (capture && renderer.ReadPixels(d.x, d.y, pixels)) shotSize = d;
    renderer.Flush();
    pendingSwap = true;
  });

  FrameStats stats(surface->refreshRate());
  StatsDisplay statsDisplay(world);
  const auto runStart = Clock::now();

  uint64_t frames = 0;
  bool quitAsked = false;  // the close button or a stop condition
  bool pauseFrameRun = false;
  auto last = Clock::now();
  Clock::time_point previousStart{}, deadline{};
  bool timed = false;  // previousStart and deadline hold a frame's values
  for (;;) {
    // The frame's work starts here: events, logic, physics, rendering and the swap.
    const auto frameStart = Clock::now();
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      switch (e.type) {
        case SDL_QUIT: quitAsked = true; break;
        case SDL_WINDOWEVENT:
          switch (e.window.event) {
            case SDL_WINDOWEVENT_CLOSE: quitAsked = true; break;
            case SDL_WINDOWEVENT_FOCUS_LOST:
              focused = false;
              feed.FocusLost();
              setPaused(true);
              break;
            case SDL_WINDOWEVENT_FOCUS_GAINED:
              focused = true;
              if (!minimized) setPaused(false);
              break;
            case SDL_WINDOWEVENT_MINIMIZED:
            case SDL_WINDOWEVENT_HIDDEN:
              minimized = true;
              pauseFrameRun = false;
              feed.FocusLost();
              setPaused(true);
              break;
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_SHOWN:
            case SDL_WINDOWEVENT_MAXIMIZED:
              minimized = false;
              if (focused) setPaused(false);
              last = Clock::now();  // no long frame after coming back
              break;
            case SDL_WINDOWEVENT_SIZE_CHANGED:
            case SDL_WINDOWEVENT_RESIZED: updateSizes(); break;
            default: break;
          }
          break;
        case SDL_KEYDOWN:
          if (!e.key.repeat && e.key.keysym.sym == SDLK_F3) statsDisplay.Toggle();
          if (!e.key.repeat &&
              (e.key.keysym.sym == SDLK_F11 || (e.key.keysym.sym == SDLK_RETURN && (e.key.keysym.mod & KMOD_ALT)))) {
            surface->SetFullscreen(!surface->fullscreen());
            updateSizes();
            world.trace().Emit("fullscreen", {{"on", surface->fullscreen()}});
          }
          break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
          feed.MouseButton(e.type == SDL_MOUSEBUTTONDOWN, e.button.button, Vec2(float(e.button.x), float(e.button.y)),
                           e.button.which == SDL_TOUCH_MOUSEID);
          break;
        case SDL_MOUSEMOTION:
          feed.MouseMotion(Vec2(float(e.motion.x), float(e.motion.y)), e.motion.which == SDL_TOUCH_MOUSEID);
          break;
        case SDL_FINGERDOWN: feed.FingerDown(int64_t(e.tfinger.fingerId), Vec2(e.tfinger.x, e.tfinger.y)); break;
        case SDL_FINGERUP: feed.FingerUp(int64_t(e.tfinger.fingerId), Vec2(e.tfinger.x, e.tfinger.y)); break;
        case SDL_FINGERMOTION: feed.FingerMotion(int64_t(e.tfinger.fingerId), Vec2(e.tfinger.x, e.tfinger.y)); break;
        default: break;
      }
    }
    if (quitAsked && !world.quitRequested()) world.PostApplicationQuit();
    if (o.maxFrames && frames + 1 >= o.maxFrames && !world.quitRequested()) world.PostApplicationQuit();

    // While minimised: run one frame to deliver the pause, then wait for the window to come back.
    if (minimized && pauseFrameRun && !world.quitRequested()) {
      if (web::Active())
        web::WaitForAnimationFrame();  // the browser: back when the page is shown again
      else
        SDL_WaitEventTimeout(nullptr, 100);
      last = Clock::now();
      timed = false;  // no interval across the wait
      continue;
    }

    const auto now = Clock::now();
    const double dt = std::chrono::duration<double>(now - last).count();
    last = now;
    statsDisplay.Update(stats, std::chrono::duration<double>(now - runStart).count());
    const bool finalFrame = world.quitRequested();
    if (o.beforeFrame) o.beforeFrame(world, frames);
    rendering = !minimized;
    capture = finalFrame && !o.screenshotPath.empty();
    world.Frame(dt);
    if (!rendering) present();
    const auto frameEnd = Clock::now();
    stats.Add(std::chrono::duration<double>(frameEnd - frameStart).count(),
              timed ? std::chrono::duration<double>(frameStart - previousStart).count() : -1.0);
    previousStart = frameStart;
    if (minimized) pauseFrameRun = true;
    ++frames;
    if (o.afterFrame) o.afterFrame(world, frames);
    web::AfterFrame(world, frames, rendering);
    if (finalFrame) break;
    if (o.shouldStop && o.shouldStop(world)) quitAsked = true;

    // The browser paces the loop: each frame ends by giving control back until its next frame.
    if (web::Active()) {
      web::WaitForAnimationFrame();
      continue;
    }

    // Pace at the display's refresh when the swap does not wait (no vsync, or a virtual display).
    // Frames start on a fixed grid of periods, so neither the sleep's overshoot nor the work
    // before the next frame adds up; a frame that ran late starts the grid again from now.
    int target = world.services().targetFrameRate;
    if (target <= 0 && o.vsync) target = surface->refreshRate();
    if (target > 0) {
      const auto period =
          std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / double(target)));
      deadline = timed ? deadline + period : frameStart + period;
      const auto after = Clock::now();
      if (deadline < after)
        deadline = after;
      else
        std::this_thread::sleep_until(deadline);
    }
    timed = true;
  }
  present();
  world.SetRenderHook(nullptr);
  if (o.stats) std::fputs(stats.Report().c_str(), stderr);
  FinishServices(world.services());
  if (!SaveScreenshot(o.screenshotPath, shotSize.x, shotSize.y, pixels, error)) return 1;
  return 0;
}

int RunHeadless(World& world, const RuntimeOptions& o, std::string* error) noexcept {
  world.MakeCurrent();
  // No audio device: the audio module keeps its default (Recording, for tests) unless muted.
  if (o.mute) world.Get<AudioSystem>().SetBackend(AudioBackendKind::Silent);
  std::unique_ptr<GlSurface> surface;
  std::unique_ptr<SceneRenderer> renderer;
  const bool wantPixels = !o.screenshotPath.empty() || o.renderEveryFrame;
  if (wantPixels) {
    std::string err;
    surface = GlSurface::CreateOffscreen(o.width, o.height, &err);
    if (!surface) {
      if (error) *error = "headless pixels need an OpenGL context: " + err;
      return 1;
    }
    renderer = std::make_unique<SceneRenderer>(world);
    if (!renderer->Init(&err)) {
      if (error) *error = err;
      return 1;
    }
  }
  world.pointer().screenSize = Vec2(float(o.width), float(o.height));

  std::vector<uint8_t> pixels;
  bool renderThisFrame = false;
  bool finalFrameNow = false;
  if (renderer)
    world.SetRenderHook([&] {
      if (!renderThisFrame) return;
      renderer->Render(o.width, o.height);
      if (finalFrameNow && !o.screenshotPath.empty()) renderer->ReadPixels(o.width, o.height, pixels);
    });

  gSignalled = false;
  auto oldInt = std::signal(SIGINT, OnSignal);
  auto oldTerm = std::signal(SIGTERM, OnSignal);
  FrameStats stats;
  Clock::time_point previousStart{};
  uint64_t frames = 0;
  auto sliceStart = Clock::now();
  for (;;) {
    const auto frameStart = Clock::now();
    if (gSignalled && !world.quitRequested()) world.PostApplicationQuit();
    if (o.maxFrames && frames + 1 >= o.maxFrames && !world.quitRequested()) world.PostApplicationQuit();
    const bool finalFrame = world.quitRequested();
    finalFrameNow = finalFrame;
    // Only the last frame needs pixels (a stop condition also ends the run with one more frame).
    renderThisFrame = renderer && (o.renderEveryFrame || finalFrame);
    if (o.beforeFrame) o.beforeFrame(world, frames);
    world.Frame(o.frameLength ? o.frameLength(frames) : o.fixedFrameTime);
    stats.Add(std::chrono::duration<double>(Clock::now() - frameStart).count(),
              frames ? std::chrono::duration<double>(frameStart - previousStart).count() : -1.0);
    previousStart = frameStart;
    ++frames;
    if (o.afterFrame) o.afterFrame(world, frames);
    if (web::Active()) {
      // The browser: frames as fast as they run, with the page kept responsive between slices.
      web::AfterFrame(world, frames, renderThisFrame);
      if (Clock::now() - sliceStart > std::chrono::milliseconds(12)) {
        web::YieldToBrowser();
        sliceStart = Clock::now();
      }
    }
    if (finalFrame) break;
    if (o.shouldStop && o.shouldStop(world) && !world.quitRequested()) world.PostApplicationQuit();
  }
  std::signal(SIGINT, oldInt);
  std::signal(SIGTERM, oldTerm);
  world.SetRenderHook(nullptr);
  if (o.stats) std::fputs(stats.Report().c_str(), stderr);
  if (!SaveScreenshot(o.screenshotPath, o.width, o.height, pixels, error)) return 1;
  return 0;
}

}  // namespace platform
