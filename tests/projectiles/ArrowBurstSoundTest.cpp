// An arrow that bursts a barrel is heard: its own source plays the barrel burst, as a bullet's does.
#include <gtest/gtest.h>

#include "projectiles/ProjectileScenes.h"

using namespace trubelix;
using namespace trubelix::testing;

TEST(ArrowBarrel, TheBurstPlaysOnTheArrowsOwnSource) {
  ProjectileScene s;
  GameObject& barrel = s.Barrel(Vec3(0, 0.7f, 20));
  ArrowController& arrow = s.Arrow(Vec3(0, 1, 0), Vec3(0, 0, 1), 10);
  s.Frames(1);
  const std::string name = arrow.gameObject().name();
  ASSERT_TRUE(s.ClipsOf(name).empty());
  arrow.OnTriggerEnter(*barrel.GetComponent<platform::Collider>());
  EXPECT_EQ(s.Count("FracturedBarrel"), 1);
  const std::vector<std::string> clips = s.ClipsOf(name);
  ASSERT_EQ(clips.size(), 1u);
  EXPECT_NE(clips[0].find("hitBarrel"), std::string::npos) << clips[0];
}
