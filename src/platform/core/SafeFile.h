// Output files written whole or not at all: a fresh temporary file beside the target, every write
// and the close checked, synced, then renamed into place. Screenshots, traces and recorded runs go
// through here.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

/// Empty when `path` may be written as an output file (absent, or a regular file); else why not
/// ("exists and is not a regular file" for a folder, device, FIFO, socket or symbolic link).
std::string CheckOutputPath(const std::filesystem::path& path);

/// One output file being written. Open creates "<folder>/.<name>.<random>.tmp" exclusively and
/// without following links; Write appends (the first failure sticks); Commit syncs, closes and
/// renames it over the target. A file not committed is removed, leaving the target untouched.
class SafeFile {
 public:
  SafeFile() = default;
  ~SafeFile();
  SafeFile(const SafeFile&) = delete;
  SafeFile& operator=(const SafeFile&) = delete;

  bool Open(const std::filesystem::path& target);
  bool Write(std::string_view bytes);
  bool Commit();
  /// Drops the temporary file (the target stays as it was).
  void Abandon();
  bool open() const { return fd_ >= 0; }
  /// Why the last Open, Write or Commit failed.
  const std::string& error() const { return error_; }

 private:
  bool Fail(const std::string& why);
  std::filesystem::path target_, temp_;
  int fd_ = -1;
  bool failed_ = false;
  std::string error_;
};

/// Writes `bytes` to `path` through a SafeFile. On failure *error says why (the OS's reason, or that
/// the target is not a regular file) and the target is unchanged.
bool WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes, std::string* error);

}  // namespace platform
