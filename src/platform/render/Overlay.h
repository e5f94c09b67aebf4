// Screen-space passes drawn after the 3D scene (the on-screen controls register one).
#pragma once

#include <functional>

namespace platform {

class World;

/// A pass that draws over the rendered scene with the GL context current; width and height are
/// the drawable's size in pixels. Registered once per world by the subsystem that owns it.
using OverlayPass = std::function<void(World& world, int width, int height)>;

/// Registers an overlay pass for `world` (replacing an earlier one with the same id).
void SetOverlayPass(World& world, int id, OverlayPass pass);
/// Runs every overlay pass of `world` in id order (the renderer calls this).
void DrawOverlayPasses(World& world, int width, int height);

}  // namespace platform
