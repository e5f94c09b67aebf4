// JSON-lines trace writer.
#include "platform/core/Trace.h"

#include <cstdio>
#include <sstream>

namespace platform {

bool Trace::Open(const std::string& path) {
  auto f = std::make_unique<std::ofstream>(path, std::ios::trunc);
  if (!*f) return false;
  out_ = std::move(f);
  return true;
}

std::string Trace::Escape(std::string_view s) {
  std::string o;
  o.reserve(s.size() + 2);
  for (unsigned char c : s) {
    switch (c) {
      case '"': o += "\\\""; break;
      case '\\': o += "\\\\"; break;
      case '\n': o += "\\n"; break;
      case '\r': o += "\\r"; break;
      case '\t': o += "\\t"; break;
      default:
        if (c < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          o += buf;
        } else {
          o += char(c);
        }
    }
  }
  return o;
}

static void AppendValue(std::ostringstream& os, const Trace::Value& v) {
  if (auto* i = std::get_if<int64_t>(&v)) os << *i;
  else if (auto* d = std::get_if<double>(&v)) os << *d;
  else if (auto* b = std::get_if<bool>(&v)) os << (*b ? "true" : "false");
  else os << '"' << Trace::Escape(std::get<std::string>(v)) << '"';
}

void Trace::Emit(std::string_view type, std::initializer_list<Field> fields) {
  if (!active()) return;
  std::ostringstream os;
  os << "{\"t\":" << time_ << ",\"frame\":" << frame_ << ",\"type\":\"" << Escape(type) << '"';
  for (auto& [k, v] : fields) {
    os << ",\"" << Escape(k) << "\":";
    AppendValue(os, v);
  }
  os << '}';
  Write(os.str());
}

void Trace::Emit(std::string_view type, const std::vector<std::pair<std::string, Value>>& fields) {
  if (!active()) return;
  std::ostringstream os;
  os << "{\"t\":" << time_ << ",\"frame\":" << frame_ << ",\"type\":\"" << Escape(type) << '"';
  for (auto& [k, v] : fields) {
    os << ",\"" << Escape(k) << "\":";
    AppendValue(os, v);
  }
  os << '}';
  Write(os.str());
}

void Trace::Write(const std::string& line) {
  if (out_) {
    *out_ << line << '\n';
    out_->flush();
  }
  for (auto& l : listeners_) l(line);
}

}  // namespace platform
