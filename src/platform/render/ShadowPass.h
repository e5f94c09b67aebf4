// ShadowCache: keeps the sun's shadow map from one frame to the next and works out which part of
// it must be drawn again. Plain CPU bookkeeping (no GL), used by SceneRenderer.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/Math.h"
#include "platform/render/Mesh.h"

namespace platform {

/// A rectangle of shadow-map texels, [x0, x1) × [y0, y1).
struct ShadowTexelRect {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool empty() const { return x1 <= x0 || y1 <= y0; }
  void Include(const ShadowTexelRect& r);
  bool Overlaps(const ShadowTexelRect& r) const;
  bool operator==(const ShadowTexelRect&) const = default;
};

/// The map covers a light-space box somewhat larger than the view needs (`margin` times its size,
/// at the texel size the view needs), so it stays valid while the camera moves about; it is fitted
/// again (and drawn whole) only when the view's box leaves it or needs much finer texels.
///
/// Each frame the renderer lists its casters with a stable id and a hash of what they draw where.
/// A caster that kept its pose for `kSettleFrames` frames is settled: it stays in the map and costs
/// nothing. The dirty region covers everything else — casters that move, appear, vanish or settle,
/// each at its old and its new place — in at most `kMaxRects` rectangles (near ones merged), and
/// only the casters touching a rectangle are drawn again, clipped to it. A still scene draws
/// nothing at all.
class ShadowCache {
 public:
  static constexpr int kSettleFrames = 30;
  static constexpr size_t kMaxRects = 4;

  /// `viewTexels`: texels across the box the view needs (the look's texel size); the map's side is
  /// `viewTexels * margin` (at most 4096).
  explicit ShadowCache(int viewTexels = 1536, float margin = 1.5f);

  int mapSize() const { return size_; }
  /// Changes the texels across the view's box (the map's side follows; same bounds as the
  /// constructor). Returns true when the map's side changed: the caller makes a new map, which the
  /// next frame fits and draws whole.
  bool SetViewTexels(int viewTexels);
  /// Light space: `lightRotation`'s frame (its +Z along the sunlight). `lo`..`hi` is the box around
  /// the part of the view that gets shadows, in that frame (metres); casters up to `reach` metres
  /// further towards the sun still cast into it.
  void BeginFrame(const Quat& lightRotation, Vec3 lo, Vec3 hi, float reach = 100.0f);
  /// World to light clip space of the current box (x, y, z in -1..1).
  const Mat4& lightViewProj() const { return viewProj_; }
  /// World size of one texel.
  float texelWorld() const { return texel_; }
  /// True when the box was fitted anew this frame (the whole map is drawn).
  bool refitted() const { return refit_; }

  /// One caster: `id` stays the same for the same renderer part from frame to frame, `pose` changes
  /// whenever what it puts into the map may change (mesh, its version, model matrix, culling).
  /// Casters outside the box are ignored.
  void AddCaster(uint64_t id, uint64_t pose, const Bounds& worldBounds);
  /// Ends the list: the rectangles to clear and draw again, disjoint (none: the map is up to date).
  const std::vector<ShadowTexelRect>& EndCasters();
  /// Whether the i-th AddCaster call of this frame must be drawn into dirty rectangle k.
  bool MustDraw(size_t i, size_t k) const;
  /// The next frame draws everything (new GL objects, settings changed).
  void Invalidate() { valid_ = false; }

  /// Texel rectangle covered by world bounds in the current box (1 texel of slack, clamped).
  ShadowTexelRect RectOf(const Bounds& worldBounds) const;

 private:
  struct Entry {
    uint64_t id = 0, pose = 0;
    ShadowTexelRect rect;
    int still = 0;  // frames with the same pose
    int call = -1;  // index of the AddCaster call this frame, -1 when out of the box
  };
  void AddDirty(ShadowTexelRect r);
  static int SizeFor(int viewTexels, float margin);

  int viewTexels_, size_;
  float margin_;
  bool valid_ = false, refit_ = false;
  Quat rotation_{1, 0, 0, 0};
  Vec3 centre_{0};              // light space, snapped to texels
  float extent_ = 0;            // half side of the box
  float zNear_ = 0, zFar_ = 0;  // light-space depth range of the box
  float texel_ = 0;
  Mat4 viewProj_{1.0f};
  std::vector<Entry> current_, previous_;  // previous_ sorted by id
  std::vector<uint8_t> draw_;              // per AddCaster call: bit k = draw into rectangle k
  std::vector<ShadowTexelRect> dirty_;
};

/// 64-bit hash helpers for caster ids and poses.
uint64_t HashMix(uint64_t h, uint64_t v);
uint64_t HashBytes(uint64_t h, const void* data, size_t size);

}  // namespace platform
