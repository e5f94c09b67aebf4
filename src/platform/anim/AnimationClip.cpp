// Clip sampling, easing curves and target paths.
#include "platform/anim/AnimationClip.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "platform/core/GameObject.h"

namespace platform {

// Turns keyframes into values and track paths into objects. Key builds the tracks in time order,
// which Sample and length rely on; Sample finds the two keys around a time and blends them through
// EaseValue with the ease of the later key. ResolveAnimPath separately finds the object a track
// drives, and returns null if a segment is not found.
float EaseValue(Ease ease, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  constexpr float kBack = 1.70158f;
  switch (ease) {
    case Ease::Linear: return t;
    case Ease::Step: return t < 1 ? 0.0f : 1.0f;
    case Ease::InQuad: return t * t;
    case Ease::OutQuad: return 1 - (1 - t) * (1 - t);
    case Ease::InOutQuad: return t < 0.5f ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
    case Ease::InCubic: return t * t * t;
    case Ease::OutCubic: return 1 - (1 - t) * (1 - t) * (1 - t);
    case Ease::InOutCubic: return t < 0.5f ? 4 * t * t * t : 1 - 4 * (1 - t) * (1 - t) * (1 - t);
    // Dips below 0 before rising: t = 0.5 gives about -0.088. OutBack mirrors it with about 1.088.
    case Ease::InBack: return t * t * ((kBack + 1) * t - kBack);
    case Ease::OutBack: {
      const float u = t - 1;
      return 1 + u * u * ((kBack + 1) * u + kBack);
    }
    case Ease::OutElastic: {
      // The formula gives about 1.0005 at t = 1, so the ends are returned directly to land exactly
      // on the key.
      if (t <= 0 || t >= 1) return t;
      return std::pow(2.0f, -10 * t) * std::sin((t * 10 - 0.75f) * (2 * kPi / 3)) + 1;
    }
  }
  return t;
}

Vec4 AnimTrack::Sample(float time) const {
  if (keys.empty()) return Vec4(0);
  if (time <= keys.front().time) return keys.front().value;
  if (time >= keys.back().time) return keys.back().value;
  // The two returns above ensure that `next` is neither the first key nor the end, so `next - 1`
  // is valid. With keys 0 at 0 s and 10 at 1 s (InQuad), time 0.5 gives 2.5.
  auto next = std::upper_bound(keys.begin(), keys.end(), time, [](float t, const AnimKey& k) { return t < k.time; });
  const AnimKey& b = *next;
  const AnimKey& a = *(next - 1);
  if (property == AnimProperty::Active) return a.value;
  const float span = b.time - a.time;
  const float u = span > 0 ? (time - a.time) / span : 1.0f;
  return a.value + (b.value - a.value) * EaseValue(b.ease, u);
}

AnimationClip& AnimationClip::Key(const std::string& path, AnimProperty property, float time, Vec4 value, Ease ease) {
  auto it = std::find_if(tracks.begin(), tracks.end(),
                         [&](const AnimTrack& t) { return t.path == path && t.property == property; });
  if (it == tracks.end()) {
    tracks.push_back(AnimTrack{path, property, {}});
    // push_back may move the tracks, so the iterator is taken anew.
    it = tracks.end() - 1;
  }
  // Inserts after keys of equal time, so two keys at one time make a jump in the order they were
  // added.
  auto pos =
      std::upper_bound(it->keys.begin(), it->keys.end(), time, [](float t, const AnimKey& k) { return t < k.time; });
  it->keys.insert(pos, AnimKey{time, value, ease});
  return *this;
}

float AnimationClip::length() const {
  if (duration > 0) return duration;
  float end = 0;
  for (const auto& t : tracks)
    if (!t.keys.empty()) end = std::max(end, t.keys.back().time);
  return end;
}

namespace {
// Depth first: a child's whole subtree is searched before its next sibling. `o` itself is not a
// candidate.
GameObject* FindDescendant(GameObject& o, std::string_view name) {
  for (const auto& c : o.children()) {
    if (c->name() == name) return c.get();
    if (GameObject* d = FindDescendant(*c, name)) return d;
  }
  return nullptr;
}
}  // namespace

GameObject* ResolveAnimPath(GameObject& root, const std::string& path) {
  GameObject* at = &root;
  size_t pos = 0;
  while (at && pos < path.size()) {
    size_t slash = path.find('/', pos);
    if (slash == std::string::npos) slash = path.size();
    const std::string_view segment(path.data() + pos, slash - pos);
    pos = slash + 1;
    if (segment.empty()) continue;
    GameObject* next = nullptr;
    for (const auto& c : at->children())
      if (c->name() == segment) {
        next = c.get();
        break;
      }
    // A direct child wins over a deeper object of the same name. There is no going back: once a
    // segment has matched, later ones are searched only below that object.
    at = next ? next : FindDescendant(*at, segment);
  }
  return at;
}

}  // namespace platform
