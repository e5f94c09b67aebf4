// Internal to the platform library: JSON text for the services' event files, and an append-only
// JSON-lines file written with one write per batch.
#pragma once

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace platform::json {

/// `s` as a quoted JSON string. Quotes, backslashes and control characters are escaped; bytes
/// that are not valid UTF-8 become U+FFFD, so every line is valid JSON whatever the game passed.
std::string Quote(std::string_view s);

/// The shortest text that reads back as `d`; "null" for NaN and infinities (JSON has neither).
std::string Number(double d);

/// The current time in UTC as "YYYY-MM-DDTHH:MM:SS.mmmZ".
std::string UtcNow();

/// Builds one JSON object, members in the order added.
class Object {
 public:
  Object& Str(std::string_view key, std::string_view value) { return Raw(key, Quote(value)); }
  Object& Int(std::string_view key, int64_t value) { return Raw(key, std::to_string(value)); }
  Object& Num(std::string_view key, double value) { return Raw(key, Number(value)); }
  Object& Bool(std::string_view key, bool value) { return Raw(key, value ? "true" : "false"); }
  /// Adds a member whose value is already JSON text (a nested object).
  Object& Raw(std::string_view key, std::string_view json);
  std::string Text() const { return body_ + "}"; }

 private:
  std::string body_ = "{";
};

/// A file that lines are appended to (O_APPEND, created with its folder on first use). Each call
/// writes its lines with a single write, so lines of concurrent writers never interleave.
/// A file that cannot be written is reported once in the log; later lines are dropped.
class LineFile {
 public:
  explicit LineFile(std::filesystem::path path, std::string label);
  ~LineFile();
  LineFile(const LineFile&) = delete;
  LineFile& operator=(const LineFile&) = delete;

  /// Appends each text plus '\n'. Returns false when nothing could be written. With `report`
  /// false a failure is not logged (destructors: the log's sinks may be gone by then).
  bool Append(const std::vector<std::string>& lines, bool report = true);
  const std::filesystem::path& path() const { return path_; }

 private:
  bool OpenLocked(bool report);
  void FailLocked(const std::string& why, bool report);

  std::mutex mutex_;
  std::filesystem::path path_;
  std::string label_;
  int fd_ = -1;
  bool failed_ = false;
};

}  // namespace platform::json
