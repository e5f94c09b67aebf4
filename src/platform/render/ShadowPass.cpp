// The shadow map cache: box fitting with a margin, settled casters, the dirty region.
#include "platform/render/ShadowPass.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include <glm/gtc/matrix_transform.hpp>

namespace platform {

void ShadowTexelRect::Include(const ShadowTexelRect& r) {
  if (r.empty()) return;
  if (empty()) {
    *this = r;
    return;
  }
  x0 = std::min(x0, r.x0);
  y0 = std::min(y0, r.y0);
  x1 = std::max(x1, r.x1);
  y1 = std::max(y1, r.y1);
}

bool ShadowTexelRect::Overlaps(const ShadowTexelRect& r) const {
  return !empty() && !r.empty() && x0 < r.x1 && r.x0 < x1 && y0 < r.y1 && r.y0 < y1;
}

uint64_t HashMix(uint64_t h, uint64_t v) {
  h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
  h ^= h >> 31;
  h *= 0xbf58476d1ce4e5b9ull;
  return h ^ (h >> 29);
}

uint64_t HashBytes(uint64_t h, const void* data, size_t size) {
  const auto* p = static_cast<const uint8_t*>(data);
  size_t i = 0;
  for (; i + 8 <= size; i += 8) {
    uint64_t v;
    std::memcpy(&v, p + i, 8);
    h = HashMix(h, v);
  }
  uint64_t tail = 0;
  std::memcpy(&tail, p + i, size - i);
  return HashMix(h, tail ^ size);
}

int ShadowCache::SizeFor(int viewTexels, float margin) {
  return std::clamp(int(std::ceil(float(viewTexels) * margin)), 256, 4096);
}

ShadowCache::ShadowCache(int viewTexels, float margin)
    : viewTexels_(std::max(64, viewTexels)), margin_(std::max(1.0f, margin)) {
  size_ = SizeFor(viewTexels_, margin_);
  current_.reserve(512);
  previous_.reserve(512);
  draw_.reserve(512);
  dirty_.reserve(kMaxRects + 2);
}

bool ShadowCache::SetViewTexels(int viewTexels) {
  viewTexels = std::max(64, viewTexels);
  if (viewTexels == viewTexels_) return false;
  viewTexels_ = viewTexels;
  const int size = SizeFor(viewTexels_, margin_);
  // The box's extent and texel size follow from both numbers: fitted anew either way.
  valid_ = false;
  if (size == size_) return false;
  size_ = size;
  return true;
}

void ShadowCache::BeginFrame(const Quat& lightRotation, Vec3 lo, Vec3 hi, float reach) {
  current_.clear();
  draw_.clear();
  dirty_.clear();
  const float need = std::max(hi.x - lo.x, hi.y - lo.y) * 0.5f + 0.5f;
  const float needNear = lo.z - reach, needFar = hi.z + 1.0f;
  const bool covers = valid_ && lightRotation == rotation_ && lo.x >= centre_.x - extent_ &&
                      hi.x <= centre_.x + extent_ && lo.y >= centre_.y - extent_ && hi.y <= centre_.y + extent_ &&
                      needNear >= zNear_ && needFar <= zFar_;
  // Much coarser texels than the view needs (the view closed in) also call for a new box. The map's
  // side over the view's texels is the margin, or more where the side's floor applies.
  refit_ = !covers || extent_ > need * (float(size_) / float(viewTexels_)) * 1.4f;
  if (!refit_) return;

  valid_ = true;
  rotation_ = lightRotation;
  // The box's side covers the map's texels at the view's texel size: whole metres, so small
  // changes of the view do not change the texel size.
  extent_ = std::ceil(need * float(size_) / float(viewTexels_));
  texel_ = 2 * extent_ / float(size_);
  Vec3 c = (lo + hi) * 0.5f;
  c.x = std::floor(c.x / texel_) * texel_;
  c.y = std::floor(c.y / texel_) * texel_;
  const float slack = extent_ - need;  // the margin, also used for depth
  zNear_ = needNear - slack;
  zFar_ = needFar + slack;
  c.z = (zNear_ + zFar_) * 0.5f;
  centre_ = c;
  const Vec3 centreWorld = lightRotation * c;
  const Mat4 lightView = glm::inverse(glm::translate(Mat4(1.0f), centreWorld) * glm::mat4_cast(lightRotation));
  const float halfDepth = (zFar_ - zNear_) * 0.5f;
  const Mat4 lightProj = glm::orthoLH_NO(-extent_, extent_, -extent_, extent_, -halfDepth, halfDepth);
  viewProj_ = lightProj * lightView;
}

namespace {
int64_t Area(const ShadowTexelRect& r) { return r.empty() ? 0 : int64_t(r.x1 - r.x0) * int64_t(r.y1 - r.y0); }
ShadowTexelRect Union(ShadowTexelRect a, const ShadowTexelRect& b) {
  a.Include(b);
  return a;
}
}  // namespace

void ShadowCache::AddDirty(ShadowTexelRect r) {
  if (r.empty()) return;
  // Merge with every rectangle it overlaps (and again with what the merge then reaches), so the
  // rectangles stay disjoint and nothing is cleared twice.
  for (size_t i = 0; i < dirty_.size();) {
    if (dirty_[i].Overlaps(r)) {
      r.Include(dirty_[i]);
      dirty_.erase(dirty_.begin() + long(i));
      i = 0;
    } else {
      ++i;
    }
  }
  dirty_.push_back(r);
  // Too many: merge the pair whose union adds the least area, until few enough.
  while (dirty_.size() > kMaxRects) {
    size_t bi = 0, bj = 1;
    int64_t best = INT64_MAX;
    for (size_t i = 0; i < dirty_.size(); ++i)
      for (size_t j = i + 1; j < dirty_.size(); ++j) {
        const int64_t grow = Area(Union(dirty_[i], dirty_[j])) - Area(dirty_[i]) - Area(dirty_[j]);
        if (grow < best) {
          best = grow;
          bi = i;
          bj = j;
        }
      }
    const ShadowTexelRect merged = Union(dirty_[bi], dirty_[bj]);
    dirty_.erase(dirty_.begin() + long(bj));
    dirty_.erase(dirty_.begin() + long(bi));
    AddDirty(merged);
  }
}

ShadowTexelRect ShadowCache::RectOf(const Bounds& b) const {
  float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f, z0 = 1e30f, z1 = -1e30f;
  for (int i = 0; i < 8; ++i) {
    const Vec3 p((i & 1) ? b.max.x : b.min.x, (i & 2) ? b.max.y : b.min.y, (i & 4) ? b.max.z : b.min.z);
    const Vec4 q = viewProj_ * Vec4(p, 1.0f);
    x0 = std::min(x0, q.x);
    x1 = std::max(x1, q.x);
    y0 = std::min(y0, q.y);
    y1 = std::max(y1, q.y);
    z0 = std::min(z0, q.z);
    z1 = std::max(z1, q.z);
  }
  if (z1 < -1 || z0 > 1) return {};  // wholly before or behind the box's depth range
  const float s = float(size_) * 0.5f;
  ShadowTexelRect r;
  r.x0 = std::max(0, int(std::floor((x0 + 1) * s)) - 1);
  r.y0 = std::max(0, int(std::floor((y0 + 1) * s)) - 1);
  r.x1 = std::min(size_, int(std::ceil((x1 + 1) * s)) + 1);
  r.y1 = std::min(size_, int(std::ceil((y1 + 1) * s)) + 1);
  if (r.empty()) return {};
  return r;
}

void ShadowCache::AddCaster(uint64_t id, uint64_t pose, const Bounds& worldBounds) {
  Entry e;
  e.id = id;
  e.pose = pose;
  e.rect = RectOf(worldBounds);
  e.call = e.rect.empty() ? -1 : int(draw_.size());
  draw_.push_back(0);
  if (e.call >= 0) current_.push_back(e);
}

const std::vector<ShadowTexelRect>& ShadowCache::EndCasters() {
  std::sort(current_.begin(), current_.end(), [](const Entry& a, const Entry& b) { return a.id < b.id; });
  // Walk both id-sorted lists: unchanged settled casters cost nothing; every other change marks
  // its old and new place dirty. A caster seen for the first time counts as settled (scenery that
  // appears stays put; one that moves shows it in its next frame).
  size_t j = 0;
  for (Entry& e : current_) {
    while (j < previous_.size() && previous_[j].id < e.id) AddDirty(previous_[j++].rect);  // gone
    const Entry* before = (j < previous_.size() && previous_[j].id == e.id) ? &previous_[j++] : nullptr;
    if (!before) {
      e.still = kSettleFrames;
      AddDirty(e.rect);
      continue;
    }
    e.still = before->pose == e.pose ? std::min(before->still + 1, kSettleFrames) : 0;
    const bool unchanged = e.still >= kSettleFrames && before->still >= kSettleFrames && before->rect == e.rect;
    if (!unchanged) {
      AddDirty(e.rect);
      AddDirty(before->rect);
    }
  }
  while (j < previous_.size()) AddDirty(previous_[j++].rect);
  if (refit_) dirty_.assign(1, ShadowTexelRect{0, 0, size_, size_});
  for (const Entry& e : current_)
    for (size_t k = 0; k < dirty_.size(); ++k)
      if (e.rect.Overlaps(dirty_[k])) draw_[size_t(e.call)] |= uint8_t(1u << k);
  std::swap(previous_, current_);
  return dirty_;
}

bool ShadowCache::MustDraw(size_t i, size_t k) const { return i < draw_.size() && (draw_[i] >> k) & 1u; }

}  // namespace platform
