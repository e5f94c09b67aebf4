// PlayerPrefs reaches the store of the current world.
#include <gtest/gtest.h>

#include "platform/core/World.h"
#include "platform/prefs/PrefStore.h"

namespace platform {
namespace {

// Gives two worlds a memory store each and switches between them, showing that static PlayerPrefs
// calls follow the latest MakeCurrent.
TEST(PlayerPrefs, UsesTheCurrentWorldsStore) {
  auto first = MakeMemoryPrefStore();
  auto second = MakeMemoryPrefStore();
  World a;
  a.SetPrefs(first);
  World b;
  b.SetPrefs(second);

  a.MakeCurrent();
  PlayerPrefs::SetInt("coins", 12);
  EXPECT_TRUE(PlayerPrefs::HasKey("coins"));
  EXPECT_EQ(PlayerPrefs::GetInt("coins", -1), 12);
  b.MakeCurrent();
  EXPECT_FALSE(PlayerPrefs::HasKey("coins"));
  EXPECT_EQ(PlayerPrefs::GetInt("coins", -1), -1);
  PlayerPrefs::SetInt("coins", 3);

  // Reading the stores directly shows that the 3 written under b left a's 12 alone.
  EXPECT_EQ(first->GetInt("coins"), 12);
  EXPECT_EQ(second->GetInt("coins"), 3);
}

}  // namespace
}  // namespace platform
