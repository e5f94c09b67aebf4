// The content templates carry what they use from the moment they exist: no setup call before the
// first build, so the first segment, bullet or arrow of a process is built whole.
#include <gtest/gtest.h>

#include "content/level/Course.h"
#include "content/guns/Guns.h"
#include "content/projectiles/Breakables.h"
#include "game/Tags.h"
#include "platform/core/World.h"
#include "platform/testing/Harness.h"
#include "projectiles/ArrowController.h"
#include "projectiles/BulletController.h"

using namespace trubelix;

namespace {

int PanesUnder(platform::GameObject& root) {
  int n = root.tag() == "glass" ? 1 : 0;
  for (const auto& child : root.children()) n += PanesUnder(*child);
  return n;
}

// Each test runs in its own process (CTest), so these builds are the first of their templates.
TEST(TemplateValues, AGlassSegmentBuiltFirstHasItsPanes) {
  platform::Harness h;
  const auto infos = content::SegmentInfos();
  for (int i = 0; i < int(infos.size()); ++i) {
    const std::string name = infos[size_t(i)].name;
    if (name != "GlassHall" && name != "GlassCrates" && name != "Mixed") continue;
    platform::GameObject& segment = content::SpawnSegment(h.world(), i, 0);
    EXPECT_EQ(PanesUnder(segment), name == "GlassHall" ? 2 : 1) << name;
  }
}

TEST(TemplateValues, ABulletAndAnArrowBuiltFirstCarryTheirDesignerValues) {
  platform::Harness h;
  auto& bullet = h.world().Instantiate(content::BulletPrefab(), platform::Vec3(0, 1, 0), platform::IdentityQuat());
  auto* b = bullet.GetComponent<BulletController>();
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->FrgmentedGlass, &content::ShatteredPanePrefab());
  EXPECT_EQ(b->FragmentedCapsul.size(), 3u);
  EXPECT_EQ(b->Hits.size(), 9u);
  auto& arrow = h.world().Instantiate(content::ArrowPrefab(), platform::Vec3(0, 1, 0), platform::IdentityQuat());
  auto* a = arrow.GetComponent<ArrowController>();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->FrgmentedGlass, &content::ShatteredPanePrefab());
  EXPECT_EQ(a->FragmentedCapsul.size(), 3u);
  EXPECT_EQ(a->Hits.size(), 2u);
}

}  // namespace
