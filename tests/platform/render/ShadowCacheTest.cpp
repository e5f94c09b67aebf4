// The shadow map cache's bookkeeping (no GL): when the box is kept or fitted anew, and which
// rectangles of the map a frame must draw again for casters that stay, move, appear or vanish.
#include <gtest/gtest.h>

#include <vector>

#include "platform/render/ShadowPass.h"

namespace platform {
namespace {

// Sun straight down: light-space x = world x, light-space y = world -z (LookRotation of -Y).
const Quat kSunDown = LookRotation(Vec3(0, -1, 0), Vec3(0, 0, 1));

Bounds BoxAt(Vec3 c, float half = 0.5f) { return Bounds{c - Vec3(half), c + Vec3(half)}; }

struct Caster {
  uint64_t id;
  Vec3 at;
};

class ShadowCacheTest : public ::testing::Test {
 protected:
  ShadowCache cache{512, 1.5f};
  Vec3 lo{-10, -10, -10}, hi{10, 10, 10};

  /// One frame; returns the dirty rectangles.
  std::vector<ShadowTexelRect> Frame(const std::vector<Caster>& casters) {
    cache.BeginFrame(kSunDown, lo, hi);
    for (const Caster& c : casters) cache.AddCaster(c.id, HashBytes(0, &c.at, sizeof(c.at)), BoxAt(c.at));
    return cache.EndCasters();
  }
  static bool Covers(const std::vector<ShadowTexelRect>& rects, const ShadowTexelRect& r) {
    for (const ShadowTexelRect& d : rects)
      if (d.x0 <= r.x0 && d.y0 <= r.y0 && d.x1 >= r.x1 && d.y1 >= r.y1) return true;
    return false;
  }
  static int64_t Area(const std::vector<ShadowTexelRect>& rects) {
    int64_t a = 0;
    for (const ShadowTexelRect& r : rects) a += int64_t(r.x1 - r.x0) * (r.y1 - r.y0);
    return a;
  }
};

TEST_F(ShadowCacheTest, AStillSceneIsDrawnOnceThenCostsNothing) {
  const std::vector<Caster> scene = {{1, {0, 0, 0}}, {2, {5, 0, 3}}, {3, {-4, 1, -6}}};
  const auto first = Frame(scene);
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0], (ShadowTexelRect{0, 0, cache.mapSize(), cache.mapSize()}));
  EXPECT_TRUE(cache.refitted());
  for (size_t i = 0; i < scene.size(); ++i) EXPECT_TRUE(cache.MustDraw(i, 0));
  for (int f = 0; f < 5; ++f) {
    EXPECT_TRUE(Frame(scene).empty()) << "frame " << f;
    for (size_t i = 0; i < scene.size(); ++i) EXPECT_FALSE(cache.MustDraw(i, 0));
  }
}

// Each case: the casters of a settled scene, then the next frame's; the rectangles that must be
// drawn cover the listed boxes (old and new places) and the casters drawn are the ones touching them.
struct ChangeCase {
  const char* name;
  std::vector<Caster> next;
  std::vector<Vec3> mustCover;
  std::vector<bool> drawn;  // per caster of `next`
};

TEST_F(ShadowCacheTest, ChangesMarkTheirOldAndNewPlaces) {
  const std::vector<Caster> settled = {{1, {0, 0, 0}}, {2, {8, 0, 8}}, {3, {-8, 0, -8}}};
  const std::vector<ChangeCase> cases = {
      {"moved", {{1, {2, 0, 0}}, {2, {8, 0, 8}}, {3, {-8, 0, -8}}}, {{0, 0, 0}, {2, 0, 0}}, {true, false, false}},
      {"vanished", {{2, {8, 0, 8}}, {3, {-8, 0, -8}}}, {{0, 0, 0}}, {false, false}},
      {"appeared",
       {{1, {0, 0, 0}}, {2, {8, 0, 8}}, {3, {-8, 0, -8}}, {4, {8.3f, 0, 8}}},
       {{8.3f, 0, 8}},
       {false, true, false, true}},  // the new one overlaps caster 2, which is drawn again with it
  };
  for (const ChangeCase& c : cases) {
    SCOPED_TRACE(c.name);
    cache.Invalidate();
    Frame(settled);
    Frame(settled);
    const auto dirty = Frame(c.next);
    ASSERT_FALSE(dirty.empty());
    for (Vec3 p : c.mustCover) EXPECT_TRUE(Covers(dirty, cache.RectOf(BoxAt(p)))) << p.x << " " << p.z;
    for (size_t i = 0; i < c.drawn.size(); ++i) {
      bool any = false;
      for (size_t k = 0; k < dirty.size(); ++k) any = any || cache.MustDraw(i, k);
      EXPECT_EQ(any, c.drawn[i]) << "caster " << i;
    }
    EXPECT_LT(Area(dirty), int64_t(cache.mapSize()) * cache.mapSize() / 20) << "only a small part is drawn";
  }
}

TEST_F(ShadowCacheTest, AMoverThatStopsSettlesAfterItsFrames) {
  Frame({{1, {0, 0, 0}}, {2, {6, 0, 6}}});
  for (int f = 1; f <= 3; ++f) Frame({{1, {float(f), 0, 0}}, {2, {6, 0, 6}}});
  int dirtyFrames = 0;
  for (int f = 0; f < ShadowCache::kSettleFrames + 5; ++f)
    dirtyFrames += Frame({{1, {3, 0, 0}}, {2, {6, 0, 6}}}).empty() ? 0 : 1;
  EXPECT_EQ(dirtyFrames, ShadowCache::kSettleFrames);
  EXPECT_TRUE(Frame({{1, {3, 0, 0}}, {2, {6, 0, 6}}}).empty());
}

TEST_F(ShadowCacheTest, ScatteredMoversStayWithinAFewDisjointRectangles) {
  std::vector<Caster> a, b;
  for (uint64_t i = 0; i < 12; ++i) {
    const Vec3 p(float(i % 4) * 6 - 9, 0, float(i / 4) * 8 - 8);
    a.push_back({i + 1, p});
    b.push_back({i + 1, p + Vec3(0.5f, 0, 0)});
  }
  Frame(a);
  Frame(a);
  const auto dirty = Frame(b);
  ASSERT_LE(dirty.size(), ShadowCache::kMaxRects);
  for (size_t i = 0; i < dirty.size(); ++i)
    for (size_t j = i + 1; j < dirty.size(); ++j) EXPECT_FALSE(dirty[i].Overlaps(dirty[j]));
  for (const Caster& c : a) EXPECT_TRUE(Covers(dirty, cache.RectOf(BoxAt(c.at))));
  for (const Caster& c : b) EXPECT_TRUE(Covers(dirty, cache.RectOf(BoxAt(c.at))));
}

TEST_F(ShadowCacheTest, TheBoxIsKeptWhileTheViewStaysInsideIt) {
  Frame({});
  const Mat4 first = cache.lightViewProj();
  const float texel = cache.texelWorld();
  EXPECT_NEAR(texel, 2 * 10.5f / 512, 0.05f * texel) << "the view's texel size";
  // Small moves of the view's box: same box, nothing drawn.
  for (float dx : {1.0f, 3.0f, -3.0f}) {
    lo = Vec3(-10 + dx, -10, -10);
    hi = Vec3(10 + dx, 10, 10);
    Frame({});
    EXPECT_FALSE(cache.refitted()) << dx;
    EXPECT_EQ(cache.lightViewProj(), first);
  }
  // Out of it, towards the sun by more than the margin, or closing in a lot: fitted anew.
  struct Leave {
    Vec3 lo, hi;
  };
  for (const Leave& l : {Leave{{-10 + 9, -10, -10}, {10 + 9, 10, 10}}, Leave{{-10, -10, -30}, {10, 10, -10}},
                         Leave{{-2, -2, -2}, {2, 2, 2}}}) {
    Frame({});
    lo = l.lo;
    hi = l.hi;
    Frame({});
    EXPECT_TRUE(cache.refitted());
    lo = Vec3(-10, -10, -10);
    hi = Vec3(10, 10, 10);
    Frame({});
  }
  // Another sun direction: fitted anew.
  cache.BeginFrame(LookRotation(Vec3(0.3f, -1, 0), Vec3(0, 0, 1)), lo, hi);
  EXPECT_TRUE(cache.refitted());
}

// The quality setting's lever: fewer texels across the view's box make a smaller map over the same
// box (coarser texels), drawn whole once; a still scene then costs nothing again.
TEST_F(ShadowCacheTest, FewerViewTexelsMakeASmallerMapOverTheSameBox) {
  const std::vector<Caster> scene = {{1, {0, 0, 0}}, {2, {4, 0, 3}}};
  Frame(scene);
  const float densityTimesTexel = cache.texelWorld() * 512;  // the box's side, in metres
  struct Step {
    int viewTexels, size;
    bool newMap, refit;  // the side changed; the box is fitted anew (also at the same clamped side)
  };
  for (const Step& s : {Step{256, 384, true, true}, Step{512, 768, true, true}, Step{512, 768, false, false},
                        Step{128, 256, true, true}, Step{100, 256, false, true}}) {
    EXPECT_EQ(cache.SetViewTexels(s.viewTexels), s.newMap) << s.viewTexels;
    EXPECT_EQ(cache.mapSize(), s.size) << s.viewTexels;
    const std::vector<ShadowTexelRect> dirty = Frame(scene);
    if (!s.refit) {
      EXPECT_FALSE(cache.refitted()) << "the same texels: the map is kept";
      EXPECT_TRUE(dirty.empty());
      continue;
    }
    EXPECT_TRUE(cache.refitted()) << s.viewTexels;
    ASSERT_EQ(dirty.size(), 1u);
    EXPECT_EQ(dirty[0], (ShadowTexelRect{0, 0, s.size, s.size}));
    EXPECT_NEAR(cache.texelWorld() * float(s.viewTexels), densityTimesTexel, 0.05f * densityTimesTexel)
        << "texels scale with the view texels over about the same box: " << s.viewTexels;
    EXPECT_TRUE(Frame(scene).empty()) << "a still scene costs nothing at the new size: " << s.viewTexels;
  }
}

}  // namespace
}  // namespace platform
