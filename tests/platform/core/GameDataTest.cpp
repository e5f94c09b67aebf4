// Tests of the data folder lookup: the order of the folders looked in, the override that wins, the
// check of what a data folder holds, and the message that names every folder tried.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <optional>

#include "platform/core/GameData.h"

namespace platform {
namespace {
namespace fs = std::filesystem;

// Each test runs the folder lookup with a fresh temporary folder and without the environment
// override, which is put back afterwards. A folder set by SetGameDataDir beats the environment,
// and the environment beats the two places worked out from the executable's location. The answer
// is cached, so after changing the environment a test passes an empty path to SetGameDataDir
// before it asks again.
class GameDataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "trubelix-data-XXXXXX").string();
    // mkdtemp replaces the X's in place, so it needs a writable buffer, and tmpl then holds the
    // real folder name.
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    if (const char* v = std::getenv(kGameDataEnv)) saved_ = v;
    unsetenv(kGameDataEnv);
  }
  void TearDown() override {
    // Drops a fixed folder and the cached answer, which may point into the folder removed below.
    SetGameDataDir({});
    if (saved_)
      setenv(kGameDataEnv, saved_->c_str(), 1);
    else
      unsetenv(kGameDataEnv);
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  // A folder holding the data, or only `part` of it.
  fs::path MakeData(const std::string& name, bool sounds = true, bool font = true) {
    const fs::path d = dir_ / name;
    fs::create_directories(d);
    if (sounds) fs::create_directories(d / "sounds");
    if (font) {
      fs::create_directories(d / "fonts");
      // One byte is enough, because the lookup checks that the font is present and not that it can
      // be read as a font.
      std::ofstream(d / "fonts" / "DejaVuSans-Bold.ttf") << "x";
    }
    return d;
  }

  fs::path dir_;
  std::optional<std::string> saved_;
};

TEST_F(GameDataTest, TheBuildTreeIsFoundBesideTheTestExecutable) {
  const std::vector<fs::path> c = GameDataCandidates();
  ASSERT_EQ(c.size(), 2u);
  const fs::path exeDir = fs::read_symlink("/proc/self/exe").parent_path();
  EXPECT_EQ(c[0], (exeDir / "../share/trubelix").lexically_normal());
  EXPECT_EQ(c[1], (exeDir / "../../share/trubelix").lexically_normal());
  EXPECT_EQ(GameDataDir(), c[0]) << "the build stages the data at <build>/share/trubelix";
  EXPECT_EQ(GameDataFile("sounds/ding.wav"), c[0] / "sounds/ding.wav");
}

TEST_F(GameDataTest, TheEnvironmentAndThenAFixedFolderWinAlone) {
  const fs::path env = MakeData("env"), fixed = MakeData("fixed");
  setenv(kGameDataEnv, env.c_str(), 1);
  SetGameDataDir({});  // drops the cached answer
  EXPECT_EQ(GameDataCandidates(), std::vector<fs::path>{env});
  EXPECT_EQ(GameDataDir(), env);
  // The environment variable is still set here, so this shows which of the two wins.
  SetGameDataDir(fixed);
  EXPECT_EQ(GameDataCandidates(), std::vector<fs::path>{fixed});
  EXPECT_EQ(GameDataDir(), fixed);
}

TEST_F(GameDataTest, AFolderMissingPartOfTheDataIsNotTakenAndTheMessageNamesIt) {
  struct Case {
    const char* name;
    bool sounds, font, ok;
  };
  for (const Case& c : std::vector<Case>{
           {"whole", true, true, true}, {"no-sounds", false, true, false}, {"no-font", true, false, false}}) {
    SCOPED_TRACE(c.name);
    const fs::path d = MakeData(c.name, c.sounds, c.font);
    EXPECT_EQ(IsGameDataDir(d), c.ok);
    setenv(kGameDataEnv, d.c_str(), 1);
    SetGameDataDir({});
    EXPECT_EQ(GameDataDir(), c.ok ? d : fs::path());
    if (!c.ok) {
      const std::string m = GameDataMissingMessage();
      EXPECT_NE(m.find("\n  " + d.string() + "\n"), std::string::npos) << m;
      EXPECT_NE(m.find(kGameDataEnv), std::string::npos) << m;
      // With no data folder found, the relative name comes back unchanged.
      EXPECT_EQ(GameDataFile("fonts/DejaVuSans.ttf"), fs::path("fonts/DejaVuSans.ttf"));
    }
  }
}

}  // namespace
}  // namespace platform
