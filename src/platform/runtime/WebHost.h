// Internal to the platform library: the browser side of the runtimes in the web build (emscripten).
// The frame loop yields to the browser here, the store's file system is flushed to the browser's
// storage after durable commits, the page's test hook learns about frames, and the page's low-power
// setting reaches the renderer (`trubelix_set_render_quality`, exported to the page). Every function
// is a no-op in the desktop build.
#pragma once

#include <cstdint>

namespace platform {
class World;
}

namespace platform::web {

/// Gives the browser the rest of this frame: returns at its next animation frame, or at once when
/// the page's visibility changes (so a pause or resume frame runs). While the page is hidden it
/// returns only when the visibility changes again.
void WaitForAnimationFrame() noexcept;

/// Lets the browser run its queued work (events, painting) and returns as soon as it has; for loops
/// that run many frames at once (the headless bot).
void YieldToBrowser() noexcept;

/// After every frame of a runtime: flushes the store's file system when a commit happened since the
/// last flush, hands the world the render quality the page asked for since the last frame, and
/// tells the page's hook how many frames ran and the quality in use (shadow map side, particle share).
void AfterFrame(World& world, uint64_t frames, bool rendered) noexcept;

/// True in the web build.
bool Active() noexcept;

}  // namespace platform::web
