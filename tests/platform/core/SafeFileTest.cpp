// Output files through SafeFile: refused targets, whole-or-nothing replacement, failed writes.
#include "platform/core/SafeFile.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <algorithm>
#include <functional>
#include <iterator>

#include "platform/core/Trace.h"

namespace platform {
namespace {
namespace fs = std::filesystem;

// Checks writes through SafeFile and WriteFileAtomically against a real temporary folder, made
// afresh for each test. The tests compare the folder listing as well as the results of the write,
// so a stray temporary is caught as surely as damaged data. Refused targets come from a table of
// factories that run inside the test body, once the folder exists. The last test lowers a
// process-wide file size limit to make writes fail, and puts it back before it checks anything.
class SafeFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "trubelix-safefile-XXXXXX").string();
    // mkdtemp fills in the XXXXXX in place, so it needs a writable buffer, and the string holds
    // the real folder name only after this call.
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override {
    // With an error_code a failed removal is reported there instead of being thrown out of
    // TearDown.
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  // Every entry of the folder: a temporary left behind shows up here.
  std::vector<std::string> Entries() {
    std::vector<std::string> names;
    for (auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
    // directory_iterator promises no order, so the names are sorted to make two listings
    // comparable.
    std::sort(names.begin(), names.end());
    return names;
  }
  fs::path dir_;
};

struct RefusedCase {
  const char* name;
  // Creates the target in the given folder and returns its path. It is a function because the
  // table is built before SetUp has chosen a folder.
  std::function<fs::path(const fs::path& dir)> make;
};

class SafeFileRefusedTest : public SafeFileTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(SafeFileRefusedTest, TargetThatIsNotARegularFileIsRefusedAndKept) {
  const fs::path target = GetParam().make(dir_);
  // Taken after the target has been made, so the comparison at the end covers only what the write
  // attempt did.
  const auto before = Entries();
  EXPECT_EQ(CheckOutputPath(target), "exists and is not a regular file");
  std::string error;
  EXPECT_FALSE(WriteFileAtomically(target, "data", &error));
  EXPECT_EQ(error, "exists and is not a regular file");
  EXPECT_EQ(Entries(), before) << "nothing created, nothing replaced";
}

// The device case returns a path outside the temporary folder, so its listing is empty both before
// and after.
INSTANTIATE_TEST_SUITE_P(Targets, SafeFileRefusedTest,
                         ::testing::Values(RefusedCase{"Folder",
                                                       [](const fs::path& d) {
                                                         fs::create_directory(d / "f");
                                                         return d / "f";
                                                       }},
                                           RefusedCase{"Fifo",
                                                       [](const fs::path& d) {
                                                         // Opening a pipe for writing blocks until a reader
                                                         // comes, so a refusal that came only after such an
                                                         // open would hang the test here.
                                                         mkfifo((d / "p").c_str(), 0600);
                                                         return d / "p";
                                                       }},
                                           RefusedCase{"SymbolicLink",
                                                       [](const fs::path& d) {
                                                         // The link's target is never created: a check that
                                                         // followed the link would see a missing file, not an
                                                         // existing one to refuse.
                                                         fs::create_symlink(d / "elsewhere", d / "l");
                                                         return d / "l";
                                                       }},
                                           RefusedCase{"Device",
                                                       [](const fs::path&) { return fs::path("/dev/full"); }}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SafeFileTest, ReplacesTheTargetWholeAndLeavesNoTemporary) {
  const fs::path target = dir_ / "out.txt";
  std::ofstream(target) << "old contents";
  std::string error;
  ASSERT_TRUE(WriteFileAtomically(target, "new", &error)) << error;
  EXPECT_EQ(Read(target), "new");
  EXPECT_EQ(Entries(), std::vector<std::string>{"out.txt"});
  ASSERT_TRUE(WriteFileAtomically(dir_ / "fresh.bin", std::string(100000, 'x'), &error)) << error;
  EXPECT_EQ(fs::file_size(dir_ / "fresh.bin"), 100000u);
}

TEST_F(SafeFileTest, FileNotCommittedLeavesTheTargetAsItWas) {
  const fs::path target = dir_ / "out.txt";
  std::ofstream(target) << "old contents";
  {
    // The inner scope ends without a commit, so the destruction of f has to remove the temporary
    // before the checks below.
    SafeFile f;
    ASSERT_TRUE(f.Open(target));
    ASSERT_TRUE(f.Write("half of it"));
    EXPECT_EQ(Entries().size(), 2u) << "the temporary sits beside the target";
  }
  EXPECT_EQ(Read(target), "old contents");
  EXPECT_EQ(Entries(), std::vector<std::string>{"out.txt"});
}

TEST_F(SafeFileTest, FailedWriteIsReportedAndChangesNothing) {
  const fs::path target = dir_ / "out.txt";
  std::ofstream(target) << "old contents";
  rlimit old{};
  getrlimit(RLIMIT_FSIZE, &old);
  // Going past RLIMIT_FSIZE raises SIGXFSZ, which ends the process by default. With the signal
  // ignored the write fails with EFBIG instead, whose text is the "File too large" expected below.
  const auto oldHandler = signal(SIGXFSZ, SIG_IGN);
  rlimit small = old;
  // Only the soft limit is lowered, because an unprivileged process could not raise the hard limit
  // again.
  small.rlim_cur = 1024;  // a full disk, as far as the writer can tell
  setrlimit(RLIMIT_FSIZE, &small);
  std::string error;
  const bool written = WriteFileAtomically(target, std::string(4096, 'x'), &error);
  Trace trace;
  const bool traceOpened = trace.Open((dir_ / "trace.jsonl").string());
  trace.SetClock(0, 1);
  // Even at one byte a line, 3000 lines would pass the 1024-byte limit. Emit's outcome is not
  // looked at here; the failure has to surface in Close and error().
  for (int i = 0; i < 3000; ++i) trace.Emit("line", {{"i", int64_t(i)}});
  const bool traceClosed = trace.Close();
  // Restored before the first check, since the limit also covers a test log redirected to a file,
  // and later tests may run in the same process.
  setrlimit(RLIMIT_FSIZE, &old);
  signal(SIGXFSZ, oldHandler);

  EXPECT_FALSE(written);
  EXPECT_EQ(error, "File too large");
  EXPECT_EQ(Read(target), "old contents");
  EXPECT_TRUE(traceOpened);
  EXPECT_FALSE(traceClosed);
  EXPECT_EQ(trace.error(), "File too large");
  EXPECT_EQ(Entries(), std::vector<std::string>{"out.txt"}) << "no temporary and no partial trace left";
}

}  // namespace
}  // namespace platform
