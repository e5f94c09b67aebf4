// JSON text and append-only JSON-lines files for the desktop services.
#include "platform/services/JsonLines.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <system_error>

#include "platform/core/CharConv.h"
#include "platform/core/Log.h"

namespace platform::json {
namespace fs = std::filesystem;

namespace {

// Length of the valid UTF-8 sequence starting at s[i], or 0 when the bytes there are not one
// (overlong forms, surrogates and values past U+10FFFF are rejected).
size_t Utf8Length(std::string_view s, size_t i) {
  // Plain char may be signed, which would make bytes from 0x80 up negative and break the range
  // checks below.
  const auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char c = b(i);
  // The bounds test comes first, so a sequence cut off by the end of the string counts as invalid
  // instead of being read past.
  auto cont = [&](size_t k, unsigned char lo = 0x80, unsigned char hi = 0xBF) {
    return k < s.size() && b(k) >= lo && b(k) <= hi;
  };
  if (c < 0x80) return 1;
  // 0xC0 and 0xC1 are left out because they could only start overlong forms of ASCII.
  if (c >= 0xC2 && c <= 0xDF) return cont(i + 1) ? 2 : 0;
  if (c >= 0xE0 && c <= 0xEF) {
    // The second byte has a narrower range after two lead bytes: E0 80 80 is overlong and ED A0 80
    // is the surrogate U+D800, so both give 0, while E2 82 AC (the euro sign) gives 3.
    const unsigned char lo = c == 0xE0 ? 0xA0 : 0x80, hi = c == 0xED ? 0x9F : 0xBF;
    return cont(i + 1, lo, hi) && cont(i + 2) ? 3 : 0;
  }
  if (c >= 0xF0 && c <= 0xF4) {
    // The same narrowing for four bytes: F0 needs at least 90 to avoid overlong forms, and F4 90
    // 80 80 would be U+110000, past the last code point.
    const unsigned char lo = c == 0xF0 ? 0x90 : 0x80, hi = c == 0xF4 ? 0x8F : 0xBF;
    return cont(i + 1, lo, hi) && cont(i + 2) && cont(i + 3) ? 4 : 0;
  }
  return 0;
}

}  // namespace

std::string Quote(std::string_view s) {
  std::string o;
  o.reserve(s.size() + 2);
  o.push_back('"');
  for (size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    switch (c) {
      case '"': o += "\\\""; break;
      case '\\': o += "\\\\"; break;
      case '\n': o += "\\n"; break;
      case '\r': o += "\\r"; break;
      case '\t': o += "\\t"; break;
      case '\b': o += "\\b"; break;
      case '\f': o += "\\f"; break;
      default:
        if (c < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          o += buf;
        } else if (const size_t n = Utf8Length(s, i); n == 0) {
          o += "\\ufffd";
        } else {
          o.append(s.substr(i, n));
          i += n;
          continue;
        }
    }
    ++i;
  }
  o.push_back('"');
  return o;
}

std::string Number(double d) {
  if (!std::isfinite(d)) return "null";
  char buf[32];
  const auto [end, ec] = ToChars(buf, buf + sizeof buf, d);
  return ec == std::errc() ? std::string(buf, end) : "null";
}

std::string UtcNow() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t t = std::chrono::system_clock::to_time_t(now);
  // Taken from the same `now` as the seconds, so the two parts cannot disagree: 5007 ms since the
  // epoch gives second 5 and ".007".
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[40];
  const size_t n = std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &tm);
  std::snprintf(buf + n, sizeof buf - n, ".%03dZ", int(ms));
  return buf;
}

Object& Object::Raw(std::string_view key, std::string_view json) {
  // body_ starts as "{", so a length above 1 means that a member is already there and a comma is
  // due. Int("a", 1).Int("b", 2) gives {"a":1,"b":2}. Repeated keys are not detected.
  if (body_.size() > 1) body_.push_back(',');
  body_ += Quote(key);
  body_.push_back(':');
  body_.append(json);
  return *this;
}

LineFile::LineFile(fs::path path, std::string label) : path_(std::move(path)), label_(std::move(label)) {}

LineFile::~LineFile() {
  if (fd_ >= 0) ::close(fd_);
}

// The caller must hold mutex_. The first call opens the file, later ones reuse the descriptor, and
// after a failure every call returns false without trying again.
bool LineFile::OpenLocked(bool report) {
  if (fd_ >= 0) return true;
  if (failed_) return false;
  std::error_code ec;
  // Made absolute so that a bare file name also has a parent folder to create.
  const fs::path file = fs::absolute(path_, ec);
  if (ec || path_.empty() || !path_.has_filename()) {
    FailLocked("not a file path", report);
    return false;
  }
  fs::create_directories(file.parent_path(), ec);
  if (ec) {
    FailLocked("cannot create the folder: " + ec.message(), report);
    return false;
  }
  // An append-only log grows across runs, so it is not rewritten through a temporary file like the
  // other outputs (SafeFile); it gets the same refusals: no link followed, regular files only.
  fd_ = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
  if (fd_ < 0) {
    FailLocked(errno == ELOOP ? "it is a symbolic link" : std::strerror(errno), report);
    return false;
  }
  // Checks the descriptor just opened rather than the path, so the answer concerns the object that
  // will be written to. O_NONBLOCK above keeps the open from hanging on a pipe without a reader.
  struct stat st {};
  if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
    FailLocked("exists and is not a regular file", report);
    return false;
  }
  return true;
}

// Setting failed_ is what limits the log to one message and drops later lines. `why` is built
// before the call, so close() cannot change the errno text in it.
void LineFile::FailLocked(const std::string& why, bool report) {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  failed_ = true;
  if (report)
    Log::Error(label_ + " file " + path_.string() + " cannot be written (" + why + "); its events are not saved");
}

bool LineFile::Append(const std::vector<std::string>& lines, bool report) {
  if (lines.empty()) return true;
  // The batch is joined before the lock is taken, which keeps the locked part down to opening and
  // writing.
  std::string text;
  for (const std::string& l : lines) {
    text += l;
    text.push_back('\n');
  }
  std::lock_guard lock(mutex_);
  if (!OpenLocked(report)) return false;
  for (size_t done = 0; done < text.size();) {
    // write may accept only part of the text: if 60 of 100 bytes go out, the next round sends the
    // remaining 40. EINTR means nothing was written, so it simply retries.
    const ssize_t n = ::write(fd_, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      FailLocked(std::strerror(errno), report);
      return false;
    }
    done += size_t(n);
  }
  return true;
}

}  // namespace platform::json
