// The one reset of every class's class-wide state: each class's state comes back to its
// process-start value, however it was left.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "audio/AudioManager.h"
#include "game/GameManager.h"
#include "game/ResetStatics.h"
#include "game/Vibration.h"
#include "gun/GunModels.h"
#include "level/LevelGenerator.h"
#include "platform/services/Services.h"

using namespace trubelix;

namespace {

// A device object that does nothing. It is there so that Vibration::vibrator can hold a non-null
// pointer for the reset to clear.
struct NoDevice final : platform::DeviceObject {
  std::shared_ptr<DeviceObject> CallObject(const std::string&, const std::string&) override { return nullptr; }
  void Call(const std::string&, int64_t) override {}
};

// One class's state as a pair of actions: dirty moves it off its start values and atProcessStart
// tells whether it is back there. Both must look at the same state, or the check between them in
// the test fails.
struct StaticsCase {
  const char* what;
  std::function<void()> dirty;
  std::function<bool()> atProcessStart;
};

TEST(ResetAllGameStatics, PutsEveryClassBackToItsProcessStartValues) {
  const StaticsCase cases[] = {
      {"GameManager", [] { GameManager::Coin = 77, GameManager::SelectedGunID = 4, GameManager::LastKill = 3; },
       [] { return GameManager::Coin == 0 && GameManager::SelectedGunID == 1 && GameManager::LastKill == 0; }},
      {"LevelGenerator", [] { LevelGenerator::Level = 12; }, [] { return LevelGenerator::Level == 0; }},
      {"GunModel3", [] { GunModel3::Bought = GunModel3::Selected = true; },
       [] { return !GunBought(3) && !GunSelected(3) && GunPrice(3) == kGunCatalogue[3].price; }},
      {"GunModel9", [] { GunModel9::Selected = true; }, [] { return !GunSelected(9); }},
      {"Vibration", [] { Vibration::vibrator = std::make_shared<NoDevice>(); },
       [] { return Vibration::vibrator == nullptr && Vibration::currentActivity == nullptr; }},
  };
  // Every case is dirtied before the single reset, so one call has to restore them all together.
  for (const auto& c : cases) c.dirty();
  // Guards against a pass that proves nothing: a case that dirty left at its start values would
  // also satisfy the check after the reset.
  for (const auto& c : cases) EXPECT_FALSE(c.atProcessStart()) << c.what << " was not changed";
  ResetAllGameStatics();
  for (const auto& c : cases) EXPECT_TRUE(c.atProcessStart()) << c.what;
  // The names read and write the one state the reset restores.
  GameManager::statics.Coin = 5;
  // Written through the struct and read through the class's own name: the 5 arrives because both
  // name one variable, not a copy.
  EXPECT_EQ(GameManager::Coin, 5);
  EXPECT_EQ(&LevelGenerator::Level, &LevelGenerator::statics.Level);
}

// Reads the whole file into one string. A file that cannot be opened gives an empty string and no
// error; for the reset's source that makes each owner lookup below fail, so the test does not pass
// by accident.
std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A class-wide value declared outside its class's Statics struct, or a struct the one reset does not
// cover, would carry one test's state into the next unseen: the sources say which.
TEST(ResetAllGameStatics, CoversEveryClassWideValueOfTheGame) {
  namespace fs = std::filesystem;
  const fs::path root = TRUBELIX_SOURCE_DIR;
  const std::string reset = ReadText(root / "src/game/ResetStatics.cpp");
  // Captures what follows "static inline" up to the first ";" or "=". For "static inline int32_t&
  // Coin = statics.Coin;" that is "int32_t& Coin ".
  const std::regex declaration(R"(\bstatic\s+inline\s+([^;=]*))");
  // Captures the owner's name without its suffix: "using Statics = FooStatics;" gives "Foo".
  const std::regex statsAlias(R"(using\s+Statics\s*=\s*(\w+)Statics\s*;)");
  int structs = 0;
  for (const char* folder : {"src", "content", "app"}) {
    for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
      const fs::path& path = entry.path();
      if (path.string().find("/src/platform/") != std::string::npos) continue;
      if (path.extension() != ".h" && path.extension() != ".cpp") continue;
      std::istringstream lines(ReadText(path));
      std::string line;
      for (int n = 1; std::getline(lines, line); ++n) {
        std::smatch m;
        if (std::regex_search(line, m, statsAlias)) {
          ++structs;
          const std::string owner = m[1].str();
          // The reset may name the owner in two ways. For "Foo" either "Foo::ResetStatics()" or
          // "ResetFooStatics()" in its source will do.
          EXPECT_TRUE(reset.find(owner + "::ResetStatics()") != std::string::npos ||
                      reset.find("Reset" + owner + "Statics()") != std::string::npos)
              << path << ":" << n << ": ResetAllGameStatics does not reset " << owner << "'s statics";
        }
        if (!std::regex_search(line, m, declaration)) continue;
        const std::string what = m[1].str();
        // Three forms pass: the Statics instance itself, a reference, which holds no value of its
        // own, and text starting with "const", which takes in constexpr too. A plain "int32_t
        // Coin" matches none of them and fails.
        const bool allowed =
            what.rfind("Statics statics", 0) == 0 || what.find('&') != std::string::npos || what.rfind("const", 0) == 0;
        EXPECT_TRUE(allowed) << path << ":" << n << ": a class-wide value outside its class's Statics struct: " << line;
      }
    }
  }
  // Without a lower bound, a scan that matched no alias at all would pass with nothing checked.
  EXPECT_GE(structs, 6) << "the scan found the Statics structs";
}

}  // namespace
