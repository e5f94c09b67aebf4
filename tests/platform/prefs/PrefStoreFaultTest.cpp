// Power cuts, full disks, locks and read-only files under the real preference store, tested the way
// SQLite tests itself: a VFS of our own sits under every connection of this program, records each
// write, truncate, sync and delete of the store's database and WAL, and can fail writes as a full
// disk does. From the record, the image a power cut would leave at every sync is rebuilt and opened
// with the real store.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/prefs/PrefStore.h"

namespace platform {
namespace {
namespace fs = std::filesystem;

using Values = std::vector<std::pair<std::string, int32_t>>;

// ---- the recording, fault-injecting VFS --------------------------------------------------------

enum class OpKind { Write, Truncate, Sync, Delete };
struct Op {
  OpKind kind;
  std::string file;  // "db" or "wal"
  int64_t offset = 0;
  std::string data;
};

struct Shim {
  std::string dir;      // files under this folder are recorded and can be failed
  std::string scratch;  // files under this folder are never synced (power-cut images: speed only)
  bool recording = false;
  bool diskFull = false;  // writes to recorded files fail with SQLITE_FULL
  std::vector<Op> ops;
};
Shim g_shim;
sqlite3_vfs* g_real = nullptr;

struct ShimFile {
  sqlite3_file base;
  sqlite3_file* real;  // the real VFS's file, in the same allocation right after this struct
  const char* kind;    // "db" / "wal" for recorded files, else null (the -shm goes through xShm*)
  bool scratch;
};

sqlite3_file* RealOf(sqlite3_file* f) { return reinterpret_cast<ShimFile*>(f)->real; }
const char* KindOf(sqlite3_file* f) { return reinterpret_cast<ShimFile*>(f)->kind; }
void Record(sqlite3_file* f, OpKind kind, int64_t offset = 0, std::string data = {}) {
  if (g_shim.recording && KindOf(f)) g_shim.ops.push_back({kind, KindOf(f), offset, std::move(data)});
}

int XClose(sqlite3_file* f) { return RealOf(f)->pMethods->xClose(RealOf(f)); }
int XRead(sqlite3_file* f, void* b, int n, sqlite3_int64 o) { return RealOf(f)->pMethods->xRead(RealOf(f), b, n, o); }
int XWrite(sqlite3_file* f, const void* b, int n, sqlite3_int64 o) {
  if (KindOf(f) && g_shim.diskFull) return SQLITE_FULL;
  const int rc = RealOf(f)->pMethods->xWrite(RealOf(f), b, n, o);
  if (rc == SQLITE_OK) Record(f, OpKind::Write, o, std::string(static_cast<const char*>(b), size_t(n)));
  return rc;
}
int XTruncate(sqlite3_file* f, sqlite3_int64 size) {
  const int rc = RealOf(f)->pMethods->xTruncate(RealOf(f), size);
  if (rc == SQLITE_OK) Record(f, OpKind::Truncate, size);
  return rc;
}
int XSync(sqlite3_file* f, int flags) {
  if (reinterpret_cast<ShimFile*>(f)->scratch) return SQLITE_OK;
  const int rc = RealOf(f)->pMethods->xSync(RealOf(f), flags);
  if (rc == SQLITE_OK) Record(f, OpKind::Sync);
  return rc;
}
int XFileSize(sqlite3_file* f, sqlite3_int64* s) { return RealOf(f)->pMethods->xFileSize(RealOf(f), s); }
int XLock(sqlite3_file* f, int l) { return RealOf(f)->pMethods->xLock(RealOf(f), l); }
int XUnlock(sqlite3_file* f, int l) { return RealOf(f)->pMethods->xUnlock(RealOf(f), l); }
int XCheckReserved(sqlite3_file* f, int* r) { return RealOf(f)->pMethods->xCheckReservedLock(RealOf(f), r); }
int XFileControl(sqlite3_file* f, int op, void* a) { return RealOf(f)->pMethods->xFileControl(RealOf(f), op, a); }
int XSectorSize(sqlite3_file* f) { return RealOf(f)->pMethods->xSectorSize(RealOf(f)); }
int XDeviceCharacteristics(sqlite3_file* f) { return RealOf(f)->pMethods->xDeviceCharacteristics(RealOf(f)); }
int XShmMap(sqlite3_file* f, int i, int sz, int ext, void volatile** p) {
  return RealOf(f)->pMethods->xShmMap(RealOf(f), i, sz, ext, p);
}
int XShmLock(sqlite3_file* f, int o, int n, int fl) { return RealOf(f)->pMethods->xShmLock(RealOf(f), o, n, fl); }
void XShmBarrier(sqlite3_file* f) { RealOf(f)->pMethods->xShmBarrier(RealOf(f)); }
int XShmUnmap(sqlite3_file* f, int del) { return RealOf(f)->pMethods->xShmUnmap(RealOf(f), del); }
int XFetch(sqlite3_file* f, sqlite3_int64 o, int n, void** p) {
  return RealOf(f)->pMethods->xFetch(RealOf(f), o, n, p);
}
int XUnfetch(sqlite3_file* f, sqlite3_int64 o, void* p) { return RealOf(f)->pMethods->xUnfetch(RealOf(f), o, p); }

// clang-format off
const sqlite3_io_methods kShimMethods = {3,        XClose,      XRead,         XWrite,         XTruncate,
                                         XSync,    XFileSize,   XLock,         XUnlock,        XCheckReserved,
                                         XFileControl, XSectorSize, XDeviceCharacteristics, XShmMap, XShmLock,
                                         XShmBarrier,  XShmUnmap,   XFetch,        XUnfetch};
// clang-format on

bool Under(const char* name, const std::string& dir) {
  return name && !dir.empty() && std::string_view(name).substr(0, dir.size()) == dir;
}
bool UnderDir(const char* name) { return Under(name, g_shim.dir); }

int VOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
  auto* s = reinterpret_cast<ShimFile*>(file);
  s->real = reinterpret_cast<sqlite3_file*>(s + 1);
  s->real->pMethods = nullptr;
  s->kind = nullptr;
  s->scratch = Under(name, g_shim.scratch);
  const int rc = g_real->xOpen(g_real, name, s->real, flags, outFlags);
  if (rc != SQLITE_OK) {
    if (s->real->pMethods) s->real->pMethods->xClose(s->real);
    s->base.pMethods = nullptr;
    return rc;
  }
  if (UnderDir(name) && (flags & (SQLITE_OPEN_MAIN_DB | SQLITE_OPEN_WAL)))
    s->kind = (flags & SQLITE_OPEN_WAL) ? "wal" : "db";
  s->base.pMethods = &kShimMethods;
  return SQLITE_OK;
}
int VDelete(sqlite3_vfs*, const char* name, int syncDir) {
  const int rc = g_real->xDelete(g_real, name, syncDir);
  const std::string_view n = name ? name : "";
  if (rc == SQLITE_OK && g_shim.recording && UnderDir(name) && n.ends_with("-wal"))
    g_shim.ops.push_back({OpKind::Delete, "wal"});
  return rc;
}
int VAccess(sqlite3_vfs*, const char* n, int f, int* out) { return g_real->xAccess(g_real, n, f, out); }
int VFullPathname(sqlite3_vfs*, const char* n, int len, char* out) {
  return g_real->xFullPathname(g_real, n, len, out);
}
void* VDlOpen(sqlite3_vfs*, const char* n) { return g_real->xDlOpen(g_real, n); }
void VDlError(sqlite3_vfs*, int n, char* m) { g_real->xDlError(g_real, n, m); }
void (*VDlSym(sqlite3_vfs*, void* h, const char* s))(void) { return g_real->xDlSym(g_real, h, s); }
void VDlClose(sqlite3_vfs*, void* h) { g_real->xDlClose(g_real, h); }
int VRandomness(sqlite3_vfs*, int n, char* out) { return g_real->xRandomness(g_real, n, out); }
int VSleep(sqlite3_vfs*, int us) { return g_real->xSleep(g_real, us); }
int VCurrentTime(sqlite3_vfs*, double* t) { return g_real->xCurrentTime(g_real, t); }
int VGetLastError(sqlite3_vfs*, int n, char* m) { return g_real->xGetLastError(g_real, n, m); }
int VCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* t) { return g_real->xCurrentTimeInt64(g_real, t); }

// Registers the shim as the default VFS of the process, once: the store opens through it.
void InstallShim() {
  static sqlite3_vfs shim{};
  if (g_real) return;
  g_real = sqlite3_vfs_find(nullptr);
  shim.iVersion = 2;
  shim.szOsFile = int(sizeof(ShimFile)) + g_real->szOsFile;
  shim.mxPathname = g_real->mxPathname;
  shim.zName = "trubelix-test-shim";
  shim.xOpen = VOpen;
  shim.xDelete = VDelete;
  shim.xAccess = VAccess;
  shim.xFullPathname = VFullPathname;
  shim.xDlOpen = VDlOpen;
  shim.xDlError = VDlError;
  shim.xDlSym = VDlSym;
  shim.xDlClose = VDlClose;
  shim.xRandomness = VRandomness;
  shim.xSleep = VSleep;
  shim.xCurrentTime = VCurrentTime;
  shim.xGetLastError = VGetLastError;
  shim.xCurrentTimeInt64 = VCurrentTimeInt64;
  sqlite3_vfs_register(&shim, 1);
}

// ---- power-cut images ---------------------------------------------------------------------------

struct FileImage {
  bool exists = false;
  std::string bytes;
};

void Apply(FileImage& f, const Op& op, size_t length) {
  switch (op.kind) {
    case OpKind::Write: {
      f.exists = true;
      const size_t end = size_t(op.offset) + length;
      if (f.bytes.size() < end) f.bytes.resize(end, '\0');
      f.bytes.replace(size_t(op.offset), length, op.data, 0, length);
      break;
    }
    case OpKind::Truncate: f.bytes.resize(size_t(op.offset)); break;
    case OpKind::Delete: f = {}; break;
    case OpKind::Sync: break;
  }
}

enum class Cut { Dropped, Torn, Killed };
const char* CutName(Cut c) { return c == Cut::Dropped ? "dropped" : c == Cut::Torn ? "torn" : "killed"; }

// The files a power cut just before ops[cut] leaves: each file as of its last sync (deletes count at
// once); Torn adds the part of the last unsynced write that reached the disk; Killed (the process
// died, the machine did not) keeps every write.
std::map<std::string, FileImage> ImageAt(const std::vector<Op>& ops, size_t cut, Cut mode) {
  std::map<std::string, size_t> syncedBefore;  // per file: ops before this index are on disk
  for (size_t i = 0; i < cut; ++i)
    if (ops[i].kind == OpKind::Sync) syncedBefore[ops[i].file] = i;
  std::map<std::string, FileImage> disk;
  size_t lastUnsyncedWrite = cut;
  for (size_t i = 0; i < cut; ++i) {
    const Op& op = ops[i];
    const bool onDisk = mode == Cut::Killed || op.kind == OpKind::Delete || i < syncedBefore[op.file];
    if (onDisk)
      Apply(disk[op.file], op, op.data.size());
    else if (op.kind == OpKind::Write)
      lastUnsyncedWrite = i;
  }
  if (mode == Cut::Torn && lastUnsyncedWrite < cut) {
    const Op& op = ops[lastUnsyncedWrite];
    const size_t n = op.data.size();
    Apply(disk[op.file], op, n > 1024 ? n / 2 / 512 * 512 : n / 2);  // whole sectors when it can
  }
  return disk;
}

std::string Describe(const Values& v) {
  std::ostringstream os;
  for (auto& [k, x] : v) os << k << "=" << x << " ";
  return os.str();
}

class PrefStoreFaultTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallShim();
    std::string tmpl = (fs::temp_directory_path() / "trubelix-prefs-fault-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    fs::create_directory(dir_ / "run");
    file_ = dir_ / "run" / "prefs.sqlite3";
    g_shim = Shim{};
    g_shim.dir = (dir_ / "run").string() + "/";
    g_shim.scratch = (dir_ / "image").string() + "/";
  }
  void TearDown() override {
    g_shim = Shim{};
    std::error_code ec;
    fs::permissions(dir_ / "run", fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(dir_, ec);
  }

  // What the real store reads from an image, after SQLite's own integrity check passed.
  ::testing::AssertionResult OpenImage(const std::map<std::string, FileImage>& disk, Values* out) {
    const fs::path dir = dir_ / "image";
    std::error_code ec;
    fs::remove_all(dir, ec);
    fs::create_directory(dir);
    const fs::path db = dir / "prefs.sqlite3";
    for (const char* kind : {"db", "wal"}) {
      auto it = disk.find(kind);
      const bool isDb = std::string_view(kind) == "db";
      if (!isDb && (it == disk.end() || !it->second.exists)) continue;
      std::ofstream(isDb ? db : fs::path(db.string() + "-wal"), std::ios::binary)
          << (it == disk.end() ? std::string() : it->second.bytes);
    }
    const std::string integrity = CheckPrefStoreIntegrity(db);
    if (integrity != "ok") return ::testing::AssertionFailure() << "integrity: " << integrity;
    LogCapture log;
    auto store = OpenSqlitePrefStore(db);
    if (!store->IsPersistent() || !log.Texts(LogLevel::Error).empty())
      return ::testing::AssertionFailure() << "the store could not use the image";
    *out = store->All();
    return ::testing::AssertionSuccess();
  }

  fs::path dir_;
  fs::path file_;
};

// A run of frames the way the game writes: a level's end pays coins and raises the level in one
// frame, kills move the voice indices, purchases add keys, some keys are deleted; the world's end of
// frame is the durable point. Every image a power cut (or a kill) could leave at any sync must be
// sound, must hold exactly one state the store really had, and must not be older than the last
// durable point before the cut.
TEST_F(PrefStoreFaultTest, PowerCutAtEverySyncLosesNothingBeforeTheLastDurablePoint) {
  struct Commit {
    size_t opsAfter;  // the log's length when the change had been committed
    Values values;
  };
  std::vector<Commit> history{{0, {}}};
  std::vector<std::pair<size_t, size_t>> durable{{0, 0}};  // (log length, commits made durable)

  g_shim.recording = true;
  auto store = OpenSqlitePrefStore(file_);
  ASSERT_TRUE(store->IsPersistent());
  history[0].opsAfter = g_shim.ops.size();
  auto committed = [&] {
    ASSERT_EQ(store->UnsavedCount(), 0u);
    history.push_back({g_shim.ops.size(), store->All()});
  };
  for (int frame = 0; frame < 40; ++frame) {
    if (frame % 4 == 3) {  // a level's end
      store->SetInt("level", frame / 4 + 1);
      committed();
      store->SetInt("coin", 1000 * frame);
      committed();
    }
    store->SetInt("killVoiceIndex", frame % 7);
    committed();
    for (int k = 0; k < 4; ++k) {  // enough keys to spread the table over several pages
      store->SetInt("upgrade_or_purchase_key_with_a_long_name_" + std::to_string(frame * 4 + k), frame);
      committed();
    }
    if (frame % 5 == 4) {
      store->DeleteKey("upgrade_or_purchase_key_with_a_long_name_" + std::to_string(frame));
      committed();
    }
    store->EndFrame();
    durable.push_back({g_shim.ops.size(), history.size() - 1});
  }
  store.reset();  // closes: checkpoint and WAL removal are cut too
  durable.push_back({g_shim.ops.size(), history.size() - 1});
  g_shim.recording = false;
  const std::vector<Op> ops = g_shim.ops;

  std::vector<size_t> cuts;
  for (size_t i = 0; i < ops.size(); ++i)
    if (ops[i].kind == OpKind::Sync) cuts.push_back(i);
  cuts.push_back(ops.size());
  EXPECT_GE(cuts.size(), 40u) << "the durable points sync";

  int images = 0;
  for (const size_t cut : cuts) {
    size_t lo = 0;
    for (auto& [opsAt, commits] : durable)
      if (opsAt <= cut) lo = commits;
    size_t done = 0;  // the newest commit that had returned
    while (done + 1 < history.size() && history[done + 1].opsAfter <= cut) ++done;
    const size_t hi = std::min(done + 1, history.size() - 1);  // ... or the one in flight
    for (Cut mode : {Cut::Dropped, Cut::Torn, Cut::Killed}) {
      Values got;
      ASSERT_TRUE(OpenImage(ImageAt(ops, cut, mode), &got)) << "cut before op " << cut << ", " << CutName(mode);
      // A killed process loses no commit; a power cut none before the last durable point.
      const size_t from = mode == Cut::Killed ? done : lo;
      bool found = false;
      for (size_t i = from; i <= hi && !found; ++i) found = history[i].values == got;
      EXPECT_TRUE(found) << "cut before op " << cut << " of " << ops.size() << " (" << CutName(mode)
                         << "): read a state outside commits " << from << ".." << hi << ": " << Describe(got);
      ++images;
    }
  }
  RecordProperty("images", images);
}

// The world's frame ends with the durable point when, and only when, the frame changed a value.
TEST_F(PrefStoreFaultTest, WorldSyncsAtTheEndOfAFrameThatChangedAValue) {
  World world;
  world.SetPrefs(OpenSqlitePrefStore(file_));
  world.MakeCurrent();
  auto syncs = [] {
    return std::count_if(g_shim.ops.begin(), g_shim.ops.end(), [](const Op& op) { return op.kind == OpKind::Sync; });
  };
  g_shim.recording = true;
  PlayerPrefs::SetInt("coin", 100);
  PlayerPrefs::SetInt("level", 2);
  EXPECT_EQ(syncs(), 0) << "a set commits without syncing";
  world.Frame(1.0 / 60);
  EXPECT_EQ(syncs(), 1) << "one sync for the frame's changes";
  ASSERT_FALSE(g_shim.ops.empty());
  EXPECT_TRUE(g_shim.ops.back().kind == OpKind::Sync && g_shim.ops.back().file == "wal");
  world.Frame(1.0 / 60);
  PlayerPrefs::SetInt("level", 2);  // unchanged: nothing to write
  world.Frame(1.0 / 60);
  EXPECT_EQ(syncs(), 1) << "frames that change nothing cost nothing";
  g_shim.recording = false;
}

TEST_F(PrefStoreFaultTest, FullDiskKeepsValuesAndWritesThemOnceThereIsRoom) {
  auto store = OpenSqlitePrefStore(file_);
  store->SetInt("a", 1);
  ASSERT_TRUE(store->Save());
  {
    LogCapture log;
    g_shim.diskFull = true;
    store->SetInt("b", 2);
    store->SetInt("c", 3);
    store->DeleteKey("a");
    store->EndFrame();
    EXPECT_FALSE(store->Save());
    EXPECT_FALSE(store->IsPersistent());
    EXPECT_EQ(store->UnsavedCount(), 3u);
    EXPECT_EQ(store->GetInt("c", -1), 3);
    EXPECT_FALSE(store->HasKey("a"));
    const auto errors = log.Texts(LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u) << "one report for the whole outage";
    EXPECT_NE(errors[0].find(file_.string()), std::string::npos) << errors[0];

    g_shim.diskFull = false;
    store->SetInt("d", 4);  // the next set writes everything pending
    EXPECT_TRUE(store->IsPersistent());
    EXPECT_EQ(store->UnsavedCount(), 0u);
    EXPECT_EQ(log.Texts(LogLevel::Error).size(), 1u);
    const auto warnings = log.Texts(LogLevel::Warning);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("saving works again"), std::string::npos) << warnings[0];

    // Full again at the end of the run: the last save says what is lost, and nothing writes later.
    g_shim.diskFull = true;
    store->SetInt("e", 5);
    const std::string message = SaveBeforeExit(*store);
    EXPECT_NE(message.find("1 preference value(s) could not be saved"), std::string::npos) << message;
    g_shim.diskFull = false;
  }
  store.reset();
  EXPECT_EQ(CheckPrefStoreIntegrity(file_), "ok");
  auto reopened = OpenSqlitePrefStore(file_);
  EXPECT_EQ(reopened->All(), (Values{{"b", 2}, {"c", 3}, {"d", 4}}));
}

// Another process holds the write lock (BEGIN IMMEDIATE) until told to let go.
class LockHolder {
 public:
  explicit LockHolder(const fs::path& db) {
    if (pipe(ready_) != 0 || pipe(release_) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      sqlite3* h = nullptr;
      char c = 0;
      const bool locked = sqlite3_open_v2(db.c_str(), &h, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
                          sqlite3_exec(h, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
      c = locked ? 'L' : 'F';
      if (write(ready_[1], &c, 1) != 1 || read(release_[0], &c, 1) < 0) _exit(3);
      sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
      sqlite3_close(h);
      _exit(0);
    }
    char c = 0;
    locked_ = pid_ > 0 && read(ready_[0], &c, 1) == 1 && c == 'L';
  }
  ~LockHolder() { Release(); }
  bool locked() const { return locked_; }
  void Release() {
    if (pid_ <= 0) return;
    const char c = 'R';
    if (write(release_[1], &c, 1) != 1) kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
    for (int fd : {ready_[0], ready_[1], release_[0], release_[1]}) close(fd);
  }

 private:
  int ready_[2] = {-1, -1}, release_[2] = {-1, -1};
  pid_t pid_ = -1;
  bool locked_ = false;
};

double SecondsOf(const std::function<void()>& fn) {
  const auto t0 = std::chrono::steady_clock::now();
  fn();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

TEST_F(PrefStoreFaultTest, LockHeldLongerThanTheBusyWaitDelaysSavingButLosesNothing) {
  auto store = OpenSqlitePrefStore(file_);
  store->SetInt("level", 1);
  LogCapture log;
  {
    LockHolder other(file_);
    ASSERT_TRUE(other.locked());
    const double firstWait = SecondsOf([&] { store->SetInt("level", 2); });
    EXPECT_GT(firstWait, 0.3) << "waits a little for the lock";
    EXPECT_LT(firstWait, 1.5) << "but not for long";
    EXPECT_LT(SecondsOf([&] {
                store->SetInt("coin", 300);
                store->EndFrame();
              }),
              0.2)
        << "while values are unsaved, the game never waits again";
    EXPECT_EQ(store->UnsavedCount(), 2u);
    EXPECT_EQ(store->GetInt("level", -1), 2);
    ASSERT_EQ(log.Texts(LogLevel::Error).size(), 1u);
    EXPECT_NE(log.Texts(LogLevel::Error)[0].find("locked"), std::string::npos) << log.Texts(LogLevel::Error)[0];
  }
  EXPECT_TRUE(store->Save()) << "the lock is gone";
  EXPECT_EQ(log.Texts(LogLevel::Warning).size(), 1u);
  {
    LockHolder other(file_);
    ASSERT_TRUE(other.locked());
    store->SetInt("coin", 400);
    const std::string message = SaveBeforeExit(*store);
    EXPECT_NE(message.find("1 preference value(s) could not be saved to " + file_.string()), std::string::npos)
        << message;
  }
  store.reset();
  auto reopened = OpenSqlitePrefStore(file_);
  EXPECT_EQ(reopened->All(), (Values{{"coin", 300}, {"level", 2}}));
}

// A store the program may read but not write: the saved progress plays, changes stay in memory,
// the last save says they are unsaved, and the file is left as it was.
void ExpectReadOnlyStorePlays(const fs::path& file, const std::function<bool()>& dropPrivileges) {
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    if (!dropPrivileges()) _exit(77);
    Log::SetEchoToStderr(false);
    LogCapture log;
    auto store = OpenSqlitePrefStore(file);
    int failed = 0;
    if (store->GetInt("level", -1) != 7 || store->GetInt("coin", -1) != 5000) failed |= 1;
    if (log.Texts(LogLevel::Error).size() != 1 || log.Contains("not an error")) {
      failed |= 2;
      for (const std::string& line : log.Texts(LogLevel::Error)) std::fprintf(stderr, "logged: %s\n", line.c_str());
    }
    store->SetInt("level", 8);
    if (store->GetInt("level", -1) != 8) failed |= 4;
    if (SaveBeforeExit(*store).find("1 preference value(s) could not be saved") == std::string::npos) failed |= 8;
    _exit(failed);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "cannot drop privileges to make the folder read-only";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "failed checks (bits): values 1, log 2, memory 4, exit message 8";
}

std::string Contents(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST_F(PrefStoreFaultTest, WalStoreInAReadOnlyFolderLoadsTheSavedProgress) {
  for (const bool keepShm : {false, true}) {
    SCOPED_TRACE(keepShm ? "with its -shm" : "without its -shm");
    fs::permissions(dir_ / "run", fs::perms::owner_all, fs::perm_options::add);
    for (const char* name : {"prefs.sqlite3", "prefs.sqlite3-wal", "prefs.sqlite3-shm"})
      fs::remove(dir_ / "run" / name);
    // A killed writer leaves its last values in the WAL only.
    const pid_t writer = fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
      auto store = OpenSqlitePrefStore(file_);
      store->SetInt("level", 7);
      store->SetInt("coin", 5000);
      _exit(store->IsPersistent() ? 0 : 1);  // no close, no checkpoint
    }
    int status = 0;
    ASSERT_EQ(waitpid(writer, &status, 0), writer);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_TRUE(fs::exists(file_.string() + "-wal"));
    if (!keepShm) fs::remove(file_.string() + "-shm");
    for (auto& e : fs::directory_iterator(dir_ / "run"))
      fs::permissions(e.path(), fs::perms(0644), fs::perm_options::replace);
    fs::permissions(dir_, fs::perms(0755), fs::perm_options::replace);
    fs::permissions(dir_ / "run", fs::perms(0555), fs::perm_options::replace);
    const std::string db = Contents(file_), wal = Contents(file_.string() + "-wal");
    ExpectReadOnlyStorePlays(file_, [] {
      if (geteuid() != 0) return true;  // the folder's mode already binds us
      return setgid(65534) == 0 && setuid(65534) == 0;
    });
    EXPECT_TRUE(Contents(file_) == db && Contents(file_.string() + "-wal") == wal) << "the files were changed";
  }
}

TEST_F(PrefStoreFaultTest, PrefsTableOfAnotherShapeLoadsTheSavedProgress) {
  sqlite3* h = nullptr;
  ASSERT_EQ(sqlite3_open(file_.c_str(), &h), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(h,
                         "CREATE TABLE prefs(key TEXT NOT NULL, value INTEGER NOT NULL);"
                         "INSERT INTO prefs VALUES('level', 7), ('coin', 5000);",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(h);
  ExpectReadOnlyStorePlays(file_, [] { return true; });
  {
    LogCapture log;
    auto store = OpenSqlitePrefStore(file_);
    ASSERT_EQ(log.Texts(LogLevel::Error).size(), 1u);
    EXPECT_NE(log.Texts(LogLevel::Error)[0].find("prefs table"), std::string::npos) << log.Texts(LogLevel::Error)[0];
  }
  // The rows are as they were: nothing was rewritten or added behind the player's back.
  ASSERT_EQ(sqlite3_open(file_.c_str(), &h), SQLITE_OK);
  std::string rows;
  sqlite3_exec(
      h, "SELECT key, value FROM prefs ORDER BY rowid",
      [](void* out, int, char** cols, char**) {
        *static_cast<std::string*>(out) += std::string(cols[0]) + "=" + cols[1] + " ";
        return 0;
      },
      &rows, nullptr);
  sqlite3_close(h);
  EXPECT_EQ(rows, "level=7 coin=5000 ");
}

}  // namespace
}  // namespace platform
