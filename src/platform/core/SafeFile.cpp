// Output files written through a temporary file and a rename.
#include "platform/core/SafeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>

namespace platform {
namespace fs = std::filesystem;

// Writes a file so that the target shows either its old content or the complete new one. Open
// picks a fresh temporary name in the target's folder, Write fills it, and Commit syncs, closes
// and renames it. The first failure is kept in failed_ and error_ and blocks the later steps until
// the next Open. Abandon, also run by the destructor and by Open, closes and deletes what was not
// committed.
std::string CheckOutputPath(const fs::path& path) {
  if (path.empty() || !path.has_filename()) return "not a file name";
  struct stat st {};
  // lstat looks at a symbolic link itself, so a link is refused even when it leads to a regular
  // file. A missing path is fine.
  if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT ? std::string() : std::strerror(errno);
  return S_ISREG(st.st_mode) ? std::string() : "exists and is not a regular file";
}

SafeFile::~SafeFile() { Abandon(); }

// Keeps the first reason, since later failures tend to follow from it. Returns false so that
// callers can return the call itself.
bool SafeFile::Fail(const std::string& why) {
  if (!failed_) error_ = why;
  failed_ = true;
  return false;
}

bool SafeFile::Open(const fs::path& target) {
  Abandon();
  failed_ = false;
  error_.clear();
  target_ = target;
  if (std::string why = CheckOutputPath(target); !why.empty()) return Fail(why);
  // The temporary file sits beside the target because rename cannot cross file systems.
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  std::random_device rd;
  for (int attempt = 0; attempt < 100; ++attempt) {
    char suffix[24];
    std::snprintf(suffix, sizeof suffix, ".%08x%08x.tmp", rd(), rd());
    const fs::path temp = folder / ("." + target.filename().string() + suffix);
    fd_ = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd_ >= 0) {
      temp_ = temp;
      return true;
    }
    // Only a name already taken is worth another try.
    if (errno != EEXIST) return Fail(std::strerror(errno));
  }
  return Fail("no free temporary name");
}

bool SafeFile::Write(std::string_view bytes) {
  if (failed_) return false;
  if (fd_ < 0) return Fail("not open");
  // write may take fewer bytes than asked: if 4 of 10 are taken, the loop goes on with the other
  // 6.
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return Fail(n < 0 ? std::strerror(errno) : "nothing written");
    bytes.remove_prefix(size_t(n));
  }
  return true;
}

bool SafeFile::Commit() {
  if (failed_ || fd_ < 0) {
    Abandon();
    return Fail("not open");
  }
  if (::fsync(fd_) != 0) Fail(std::strerror(errno));
  const int fd = fd_;
  // Cleared before close, so that Abandon cannot close the same descriptor number again.
  fd_ = -1;
  if (::close(fd) != 0) Fail(std::strerror(errno));
  // Checked again: the target may have been replaced by something else while we wrote.
  if (std::string why = CheckOutputPath(target_); !why.empty()) Fail(why);
  if (!failed_ && ::rename(temp_.c_str(), target_.c_str()) != 0) Fail(std::strerror(errno));
  if (failed_) {
    ::unlink(temp_.c_str());
    temp_.clear();
    return false;
  }
  temp_.clear();
  // The rename itself is made durable by syncing the folder; a folder that cannot be opened
  // for that (some file systems) still has the complete file.
  const fs::path folder = target_.has_parent_path() ? target_.parent_path() : fs::path(".");
  if (const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

void SafeFile::Abandon() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temp_.empty()) ::unlink(temp_.c_str());
  temp_.clear();
}

bool WriteFileAtomically(const fs::path& path, std::string_view bytes, std::string* error) {
  SafeFile file;
  if (file.Open(path) && file.Write(bytes) && file.Commit()) return true;
  if (error) *error = file.error();
  return false;
}

}  // namespace platform
