// SceneRenderer: draws a world with OpenGL 3.3 core / OpenGL ES 3.0 (shaders in the ES 3.0 subset):
// sky gradient, soft sun shadows, hemisphere ambient, fog, transparent objects back to front,
// world text, particles, the slow-motion vignette, then the overlay passes (on-screen controls).
// Needs a current GL context; GL itself stays private to the implementation.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/ImageWriter.h"  // WritePng, for the callers that save what they render

namespace platform {

class World;

/// Counters of the last Render call.
struct RenderStats {
  int drawCalls = 0;        // main pass, sky and post passes included
  int shadowDrawCalls = 0;  // shadow map pass
  int64_t triangles = 0;    // main pass
  int culled = 0;           // mesh draws skipped by frustum culling (main pass)
  int particles = 0;
  int labels = 0;
};

struct SceneRendererOptions {
  /// Side of the square sun shadow map in texels (1024..4096).
  int shadowMapSize = 1536;
  /// Draw the overlay passes (on-screen controls) after the scene.
  bool drawOverlays = true;
};

class SceneRenderer {
 public:
  explicit SceneRenderer(World& world, SceneRendererOptions options = {});
  ~SceneRenderer();
  SceneRenderer(const SceneRenderer&) = delete;
  SceneRenderer& operator=(const SceneRenderer&) = delete;

  /// Compiles the shaders and makes the GL objects; the context must be current. Returns false (and
  /// sets *error) when that fails. Called once.
  bool Init(std::string* error = nullptr);
  /// Draws the world's scene, then the overlays, into the bound framebuffer of `width` x `height` pixels.
  void Render(int width, int height);
  /// Clears to the sky colour only (the baseline the benchmark compares the scene with).
  void RenderClearOnly(int width, int height);
  /// Reads the bound framebuffer as RGBA8, top row first.
  bool ReadPixels(int width, int height, std::vector<uint8_t>& rgba) const;
  /// Waits until the GL has finished drawing (benchmarks).
  void Finish() const;
  /// Starts the GL on the commands so far without waiting for them.
  void Flush() const;

  const RenderStats& stats() const { return stats_; }
  /// "OpenGL 4.5 (Core Profile) Mesa ... / llvmpipe ..." of the current context.
  std::string glDescription() const;
  /// The world the renderer draws.
  World& world() const { return world_; }

 private:
  struct Impl;
  World& world_;
  SceneRendererOptions options_;
  std::unique_ptr<Impl> impl_;
  RenderStats stats_;
};

}  // namespace platform
