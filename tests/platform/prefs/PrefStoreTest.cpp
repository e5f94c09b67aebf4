// Tests of the preference store: durability, exact values and keys, killed writers, corrupt and
// unusable files, the data folder.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <optional>
#include <random>

#include "platform/core/Log.h"
#include "platform/prefs/PrefStore.h"

namespace platform {
namespace {
namespace fs = std::filesystem;

// Runs the preference store against real files in a throwaway folder, then judges what it left
// behind by opening the path again, by an integrity check or by reading the raw bytes. One fixture
// supplies the folder and the store path, and the parameterised fixtures built on it repeat a test
// body for both kinds of store, for several corrupt contents and for several unusable paths. Error
// reports are counted through a LogCapture, which has to exist before the call that is expected to
// log. The last part leaves the store alone and checks how the data folder follows the environment
// variables.
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();

// A fresh folder per test, removed afterwards.
class PrefStoreFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "trubelix-prefs-XXXXXX").string();
    // mkdtemp writes the final name into the buffer it is given, so it needs the writable tmpl,
    // and dir_ can be taken from it only after the call.
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    file_ = dir_ / "prefs.db";
  }
  void TearDown() override {
    // The error_code overload keeps a failed removal from throwing out of TearDown; the result is
    // ignored.
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  // Binary mode and stream buffer iterators keep every byte, zeros and newlines included. A file
  // that cannot be opened reads as an empty string, not as an error.
  std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  // The temporary stream is closed at the end of the statement, so the bytes are in the file
  // before a store opens it.
  void WriteFile(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
  }
  // Finds moved files by the ".corrupt-" in their names. Names with "-wal" or "-shm", the side
  // files SQLite keeps beside a database, are left out so that one moved database counts once.
  // Sorting removes the dependence on directory order, which is unspecified.
  std::vector<fs::path> CorruptCopies() {
    std::vector<fs::path> out;
    for (auto& e : fs::directory_iterator(dir_))
      if (e.path().filename().string().find(".corrupt-") != std::string::npos &&
          e.path().filename().string().find("-wal") == std::string::npos &&
          e.path().filename().string().find("-shm") == std::string::npos)
        out.push_back(e.path());
    std::sort(out.begin(), out.end());
    return out;
  }

  fs::path dir_;
  fs::path file_;
};

// ---- the contract on both kinds of store ---------------------------------------------------

class PrefStoreKindTest : public PrefStoreFileTest, public ::testing::WithParamInterface<bool> {
 protected:
  // The parameter doubles as the expected IsPersistent result: true opens the file, false makes
  // the memory store.
  std::shared_ptr<PrefStore> Make() { return GetParam() ? OpenSqlitePrefStore(file_) : MakeMemoryPrefStore(); }
};

TEST_P(PrefStoreKindTest, SetGetDeleteAndSortedListing) {
  auto store = Make();
  EXPECT_EQ(store->IsPersistent(), GetParam());
  EXPECT_FALSE(store->HasKey("coins"));
  EXPECT_EQ(store->GetInt("coins", 42), 42);
  EXPECT_EQ(store->GetInt("coins"), 0);

  store->SetInt("coins", 10);
  store->SetInt("best", 3);
  store->SetInt("coins", 11);
  store->SetInt("Zed", -5);
  EXPECT_TRUE(store->HasKey("coins"));
  EXPECT_EQ(store->GetInt("coins", 42), 11);

  store->DeleteKey("best");
  // Deleting an absent key must do nothing; the listing below would show a stray entry.
  store->DeleteKey("never-set");
  EXPECT_FALSE(store->HasKey("best"));
  using Pairs = std::vector<std::pair<std::string, int32_t>>;
  // The order is by byte value, so "Zed" (Z is 0x5A) comes before "coins" (c is 0x63). The second
  // set of "coins" replaced the first, so the key is listed once, with 11.
  EXPECT_EQ(store->All(), (Pairs{{"Zed", -5}, {"coins", 11}}));
}

INSTANTIATE_TEST_SUITE_P(Kinds, PrefStoreKindTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Sqlite" : "Memory"; });

// ---- durability and exactness --------------------------------------------------------------

TEST_F(PrefStoreFileTest, ValuesKeysAndDeletionsSurviveReopening) {
  // Keys must reach the file verbatim, whatever they look like to SQL.
  const std::vector<std::pair<std::string, int32_t>> rows = {
      {"", 7},
      {"a'); DROP TABLE prefs;--", 1},
      {"\"quoted\" key", 2},
      {"?1", 3},
      {"100%_", 4},
      {std::string("nul\0inside", 10), 5},
      {"extreme max", kMax},
      {"extreme min", kMin},
      {"minus one", -1},
      {"zero", 0},
      {"\xd0\xba\xd0\xbb\xd1\x8e\xd1\x87", 8},  // UTF-8
  };
  {
    // This scope destroys the first store before the file is opened again, so the values checked
    // below have to come from the second open.
    auto store = OpenSqlitePrefStore(file_);
    ASSERT_TRUE(store->IsPersistent());
    for (auto& [k, v] : rows) store->SetInt(k, v);
    store->SetInt("gone", 9);
    store->DeleteKey("gone");
  }
  auto reopened = OpenSqlitePrefStore(file_);
  ASSERT_TRUE(reopened->IsPersistent());
  auto expected = rows;
  // The listing is expected in key order, while rows is not sorted. std::string compares bytes as
  // unsigned, so the empty key goes first and the UTF-8 key, which starts with 0xD0, goes last.
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(reopened->All(), expected);
  // The fallback 12345 is not among the stored values, so a lost key cannot pass as a match. The
  // key with the zero byte was built with its length of 10, so it is looked up whole.
  for (auto& [k, v] : rows) EXPECT_EQ(reopened->GetInt(k, 12345), v) << k;
  EXPECT_FALSE(reopened->HasKey("gone"));
  EXPECT_EQ(CheckPrefStoreIntegrity(file_), "ok");
}

// A child sets keys in a loop and reports each value after SetInt returns; it is killed without
// warning at a different point each round. The file must stay sound and keep every confirmed value.
TEST_F(PrefStoreFileTest, KilledWriterLeavesSoundFileWithEveryConfirmedValue) {
  // Value v is stored under key v % 7, so successive values cycle through the keys: 8 goes to key1
  // and 15 later overwrites it.
  constexpr int kKeys = 7;
  auto keyOf = [](int32_t v) { return "key" + std::to_string(v % kKeys); };
  // Holds the last value known to be stored for each key. The -1 for "never set" equals the GetInt
  // fallback used in the check below.
  std::vector<int32_t> confirmed(kKeys, -1);
  int32_t start = 0;
  for (int killAfter : {300, 1500, 4000}) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    // The child must never leave this block, or it would carry on running the tests as a second
    // copy of the parent. It ends by the signal or by _exit, which skips the exit handlers
    // inherited through fork.
    if (pid == 0) {
      close(fds[0]);
      auto store = OpenSqlitePrefStore(file_);
      // The exit codes 2 (store not persistent) and 3 (pipe write failed) show up in the status
      // printed when the parent finds that the writer stopped by itself.
      if (!store->IsPersistent()) _exit(2);
      for (int32_t v = start;; ++v) {
        store->SetInt(keyOf(v), v);
        // The report goes out only after SetInt has returned, so whatever the parent reads counts
        // as confirmed. Pipe writes this small are atomic, so a kill cannot leave half a value.
        if (write(fds[1], &v, sizeof v) != sizeof v) _exit(3);
      }
    }
    // The parent has to drop its own copy of the write end; otherwise read would not see end of
    // file after the child dies, and the loop would hang.
    close(fds[1]);
    int received = 0;
    int32_t lastConfirmed = -1;
    std::string pending;
    char buf[4096];
    bool killed = false;
    // Reading goes on after the kill until end of file, because values still waiting in the pipe
    // were confirmed too.
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) {
      pending.append(buf, size_t(n));
      // A read may stop in the middle of a value. With 10 bytes pending, two values are taken,
      // used becomes 8, and the last 2 bytes wait for the next read.
      size_t used = 0;
      for (; used + sizeof(int32_t) <= pending.size(); used += sizeof(int32_t)) {
        int32_t v;
        std::memcpy(&v, pending.data() + used, sizeof v);
        confirmed[size_t(v % kKeys)] = v;
        lastConfirmed = v;
        ++received;
      }
      pending.erase(0, used);
      // One read can bring many values, so received may jump past killAfter; the test is therefore
      // >=, and the flag keeps the signal from being sent twice.
      if (!killed && received >= killAfter) {
        kill(pid, SIGKILL);
        killed = true;
      }
    }
    close(fds[0]);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "writer stopped by itself, status " << status << " after " << received << " values";

    // The check comes before a store opens the file again, so this round's store has not yet
    // touched what the kill left.
    ASSERT_EQ(CheckPrefStoreIntegrity(file_), "ok") << "after kill at " << killAfter;
    auto store = OpenSqlitePrefStore(file_);
    ASSERT_TRUE(store->IsPersistent());
    for (int k = 0; k < kKeys; ++k) {
      const int32_t stored = store->GetInt("key" + std::to_string(k), -1);
      // Only the one set in flight when the kill came may be ahead of what was confirmed.
      const bool inFlight = stored == lastConfirmed + 1 && k == (lastConfirmed + 1) % kKeys;
      // If 41 was the last confirmed value, key0 (42 % 7) may hold 42 instead of its confirmed 35.
      // Any other difference is a lost or a wrong value.
      EXPECT_TRUE(stored == confirmed[size_t(k)] || inFlight)
          << "key" << k << " holds " << stored << ", confirmed " << confirmed[size_t(k)];
      // The next round continues on the same file, so its baseline is what the file holds now,
      // including a value that was in flight.
      confirmed[size_t(k)] = stored;
    }
    // Values keep growing from round to round: after 41 the next writer starts at 43, so a
    // leftover 42 cannot be mistaken for one of its values.
    start = lastConfirmed + 2;  // past the value that may have been in flight
  }
}

// ---- files that cannot be used as they are ---------------------------------------------------

// "prefs.db.corrupt-YYYYmmdd-HHMMSS"
bool IsStampedCopyName(const std::string& name) {
  // In shape a 'd' stands for one digit and any other character for itself. Only the layout is
  // checked, so 99999999-999999 would pass as a stamp.
  const std::string head = "prefs.db.corrupt-", shape = "dddddddd-dddddd";
  if (name.size() != head.size() + shape.size() || name.compare(0, head.size(), head) != 0) return false;
  for (size_t i = 0; i < shape.size(); ++i) {
    const char c = name[head.size() + i];
    // The cast is needed because isdigit is undefined for negative values, which a plain char may
    // hold.
    if (shape[i] == 'd' ? !std::isdigit(static_cast<unsigned char>(c)) : c != shape[i]) return false;
  }
  return true;
}

// bytes produces the content of the damaged file; scratch is a path where it may first build a
// real database.
struct CorruptCase {
  const char* name;
  std::function<std::string(const fs::path& scratch)> bytes;
};

// mt19937 gives the same sequence for a seed on every platform, so a failing input can be
// reproduced.
std::string RandomBytes(size_t n, uint32_t seed) {
  std::mt19937 gen(seed);
  std::string s(n, '\0');
  for (char& c : s) c = char(gen() & 0xff);
  return s;
}

class PrefStoreCorruptTest : public PrefStoreFileTest, public ::testing::WithParamInterface<CorruptCase> {};

TEST_P(PrefStoreCorruptTest, IsMovedAsideReportedAndReplacedByAWorkingStore) {
  const std::string bytes = GetParam().bytes(dir_ / "scratch.db");
  WriteFile(file_, bytes);

  // Capturing starts after the content is made, since the truncated case opens a store of its own,
  // and before the open under test, so the error counted below belongs to that open.
  LogCapture log;
  auto store = OpenSqlitePrefStore(file_);
  ASSERT_TRUE(store->IsPersistent());
  EXPECT_TRUE(store->All().empty());

  const auto copies = CorruptCopies();
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_TRUE(IsStampedCopyName(copies[0].filename().string())) << copies[0];
  EXPECT_EQ(ReadFile(copies[0]), bytes) << "the moved copy must be the file as it was";
  const auto errors = log.Texts(LogLevel::Error);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find(file_.string()), std::string::npos) << errors[0];
  EXPECT_NE(errors[0].find(copies[0].string()), std::string::npos) << errors[0];

  store->SetInt("after", 5);
  // The store is released first, so the value has to come back from the file that replaced the
  // moved one.
  store.reset();
  EXPECT_EQ(OpenSqlitePrefStore(file_)->GetInt("after", -1), 5);
}

// The contents range from plain text to a real database cut short. The header case needs its
// explicit length of 16 to keep the closing zero byte of the header; with 8176 random bytes it
// makes 8192.
INSTANTIATE_TEST_SUITE_P(
    Files, PrefStoreCorruptTest,
    ::testing::Values(
        CorruptCase{"Text", [](const fs::path&) { return std::string(4000, 'x') + "\nnot a database\n"; }},
        CorruptCase{"RandomBytes", [](const fs::path&) { return RandomBytes(8192, 7); }},
        CorruptCase{"Zeros", [](const fs::path&) { return std::string(4096, '\0'); }},
        CorruptCase{"HeaderThenGarbage",
                    [](const fs::path&) { return std::string("SQLite format 3\0", 16) + RandomBytes(8176, 9); }},
        CorruptCase{"TruncatedDatabase",
                    [](const fs::path& scratch) {
                      {
                        // The scope ends the store before the file is read. The 500 keys alone
                        // take 6890 bytes, so they cannot fit in the 4096 that are kept.
                        auto s = OpenSqlitePrefStore(scratch);
                        for (int i = 0; i < 500; ++i) s->SetInt("key number " + std::to_string(i), i);
                      }
                      std::ifstream in(scratch, std::ios::binary);
                      std::string all{std::istreambuf_iterator<char>(in), {}};
                      return all.substr(0, 4096);  // the header page only: the table's pages are gone
                    }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PrefStoreFileTest, CorruptTwiceInOneSecondKeepsBothCopies) {
  WriteFile(file_, "first garbage");
  // Opening is enough to move the file, so the store is dropped at once. A second open this soon
  // normally gets the same time stamp, and its copy must not overwrite the first.
  OpenSqlitePrefStore(file_).reset();
  WriteFile(file_, "second garbage");
  LogCapture log;
  OpenSqlitePrefStore(file_).reset();
  const auto copies = CorruptCopies();
  ASSERT_EQ(copies.size(), 2u);
  std::vector<std::string> contents = {ReadFile(copies[0]), ReadFile(copies[1])};
  // Sorting the contents makes the check independent of which copy's name comes first.
  std::sort(contents.begin(), contents.end());
  EXPECT_EQ(contents, (std::vector<std::string>{"first garbage", "second garbage"}));
}

// make puts the obstacle in place, where one is needed, before the store is opened.
struct UnusableCase {
  const char* name;
  std::function<fs::path(const fs::path& dir)> make;  // returns the store path to open
};

class PrefStoreUnusableTest : public PrefStoreFileTest, public ::testing::WithParamInterface<UnusableCase> {};

TEST_P(PrefStoreUnusableTest, IsReportedOnceAndFallsBackToMemory) {
  const fs::path path = GetParam().make(dir_);
  LogCapture log;
  auto store = OpenSqlitePrefStore(path);
  ASSERT_NE(store, nullptr);
  EXPECT_FALSE(store->IsPersistent());
  // These sets and the delete run on the fallback; none of them may add to the single error
  // counted below.
  for (int i = 0; i < 5; ++i) store->SetInt(std::string("k").append(std::to_string(i)), i * 10);
  store->DeleteKey("k0");
  EXPECT_EQ(store->GetInt("k3", -1), 30);
  EXPECT_FALSE(store->HasKey("k0"));

  const auto errors = log.Texts(LogLevel::Error);
  ASSERT_EQ(errors.size(), 1u) << "reported exactly once";
  EXPECT_NE(errors[0].find(path.string()), std::string::npos) << errors[0];
  EXPECT_TRUE(CorruptCopies().empty()) << "nothing is moved for a file that is merely unusable";
}

// None of these paths can hold a database file, but no damaged data is there either, so the store
// must report the path and leave everything where it is.
INSTANTIATE_TEST_SUITE_P(Paths, PrefStoreUnusableTest,
                         ::testing::Values(UnusableCase{"UnderProc",
                                                        [](const fs::path&) {
                                                          return fs::path("/proc/trubelix-no-such-dir/prefs.db");
                                                        }},
                                           UnusableCase{"ParentIsAFile",
                                                        [](const fs::path& dir) {
                                                          std::ofstream(dir / "plain-file") << "x";
                                                          return dir / "plain-file" / "prefs.db";
                                                        }},
                                           UnusableCase{"PathIsAFolder",
                                                        [](const fs::path& dir) {
                                                          fs::create_directory(dir / "a-folder");
                                                          return dir / "a-folder";
                                                        }},
                                           UnusableCase{"PathIsAFifo",
                                                        [](const fs::path& dir) {
                                                          // Opening a fifo for reading alone blocks until a
                                                          // writer appears, and none does here, so a store
                                                          // that tried it would hang the test.
                                                          mkfifo((dir / "a-fifo").c_str(), 0600);
                                                          return dir / "a-fifo";
                                                        }},
                                           UnusableCase{"EmptyPath", [](const fs::path&) { return fs::path(); }}),
                         [](const auto& info) { return std::string(info.param.name); });

// Sets a per-process file-size limit (a full disk, as far as the store can tell) for its lifetime.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &old_);
    // A write past the limit raises SIGXFSZ, which by default ends the process. With the signal
    // ignored the write fails with an error the store can handle.
    oldHandler_ = signal(SIGXFSZ, SIG_IGN);
    rlimit r = old_;
    // Only the soft limit is lowered. The hard limit stays as it was, so the destructor can raise
    // the soft one again without privileges.
    r.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &r);
  }
  ~FileSizeLimit() {
    // The limit is lifted before the old handler returns, so no write can meet the limit with the
    // signal active again.
    setrlimit(RLIMIT_FSIZE, &old_);
    signal(SIGXFSZ, oldHandler_);
  }

 private:
  rlimit old_{};
  sighandler_t oldHandler_;
};

TEST_F(PrefStoreFileTest, WriteFailureMidRunIsReportedOnceAndWrittenWhenTheFileTakesItAgain) {
  auto store = OpenSqlitePrefStore(file_);
  store->SetInt("before", 1);
  ASSERT_TRUE(store->IsPersistent());
  const fs::path wal = file_.string() + "-wal";
  // The limit is the larger of the database and its write-ahead log, with 0 for a missing log.
  // Writes within that size still succeed; extending the larger file fails.
  const auto limit = std::max(fs::file_size(file_), fs::exists(wal) ? fs::file_size(wal) : 0);
  {
    FileSizeLimit full(limit);
    LogCapture log;
    store->SetInt("after", 2);
    store->SetInt("later", 3);
    EXPECT_FALSE(store->IsPersistent());
    // Both failed sets are held and counted, and reads still return them, although the file has
    // not taken them.
    EXPECT_EQ(store->UnsavedCount(), 2u);
    EXPECT_EQ(store->GetInt("before", -1), 1);
    EXPECT_EQ(store->GetInt("after", -1), 2);
    EXPECT_EQ(store->GetInt("later", -1), 3);
    const auto errors = log.Texts(LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(file_.string()), std::string::npos) << errors[0];
  }
  // The limit ended with the scope above, so Save can now write the two held values without their
  // being set again.
  EXPECT_TRUE(store->Save());
  EXPECT_TRUE(store->IsPersistent());
  store.reset();
  auto reopened = OpenSqlitePrefStore(file_);
  EXPECT_EQ(reopened->GetInt("before", -1), 1);
  EXPECT_EQ(reopened->GetInt("after", -1), 2);
  EXPECT_EQ(reopened->GetInt("later", -1), 3);
  EXPECT_EQ(CheckPrefStoreIntegrity(file_), "ok");
}

TEST_F(PrefStoreFileTest, CreatesMissingFolders) {
  const fs::path deep = dir_ / "a" / "b" / "prefs.db";
  // The temporary store is gone at the end of the statement, so the next line reads the value from
  // the file. Neither "a" nor "b" exists beforehand.
  OpenSqlitePrefStore(deep)->SetInt("k", 1);
  EXPECT_EQ(OpenSqlitePrefStore(deep)->GetInt("k"), 1);
}

// ---- the data folder -------------------------------------------------------------------------

class DefaultDataDirTest : public ::testing::Test {
 protected:
  // Unset and empty are different states, so an unset variable is saved as nullopt and unset again
  // in TearDown. Without the restore, later tests in the process would see this test's values.
  void SetUp() override {
    for (const char* name : {"XDG_DATA_HOME", "HOME"})
      if (const char* v = std::getenv(name))
        saved_.emplace_back(name, v);
      else
        saved_.emplace_back(name, std::nullopt);
  }
  void TearDown() override {
    for (auto& [name, value] : saved_) value ? setenv(name, value->c_str(), 1) : unsetenv(name);
  }
  // A null value unsets the variable, while "" sets it to empty; the rows below use both.
  static void Set(const char* name, const char* value) { value ? setenv(name, value, 1) : unsetenv(name); }
  std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

TEST_F(DefaultDataDirTest, FollowsXdgThenHome) {
  struct Row {
    const char* xdg;
    const char* home;
    const char* expected;
  };
  const Row rows[] = {
      {"/xdg/data", "/home/p", "/xdg/data/trubelix"},
      {nullptr, "/home/p", "/home/p/.local/share/trubelix"},
      {"", "/home/p", "/home/p/.local/share/trubelix"},
      {"relative/dir", "/home/p", "/home/p/.local/share/trubelix"},  // XDG paths must be absolute
  };
  for (const Row& r : rows) {
    Set("XDG_DATA_HOME", r.xdg);
    Set("HOME", r.home);
    EXPECT_EQ(DefaultDataDir(), fs::path(r.expected)) << (r.xdg ? r.xdg : "(unset)");
  }
  // Without a usable HOME the folder still resolves to an absolute path.
  for (const char* home : {static_cast<const char*>(nullptr), "relative/home"}) {
    Set("XDG_DATA_HOME", nullptr);
    Set("HOME", home);
    EXPECT_TRUE(DefaultDataDir().is_absolute()) << DefaultDataDir();
    // A relative HOME has to be dropped altogether. Putting the current folder in front of it
    // would satisfy the absolute check above but fail here.
    EXPECT_EQ(DefaultDataDir().string().find("relative/home"), std::string::npos);
  }
}

}  // namespace
}  // namespace platform
