// Option table and parser of the app.
#include "AppOptions.h"

#include <charconv>
#include <cstdio>

#include "platform/core/SafeFile.h"

namespace trubelix::app {

namespace {

// Turns command-line arguments into an AppOptions through one static table, whose rows pair an
// option's name and help with a function that checks and stores its value. ParseOptions walks the
// arguments left to right, finds the row, collects the value if the row names one, and calls the
// row's apply; the first non-empty error text ends the parse. Usage prints the same rows, so help
// and parser cannot disagree about which options exist.
template <class T>
bool ParseNumber(std::string_view s, T& out) {
  if (s.empty()) return false;
  // from_chars stops at the first character that does not fit, so "12x" parses as 12 without an
  // error; only the end-pointer test refuses it. Leading spaces and a plus sign fail, as does a
  // minus sign for an unsigned T.
  const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size();
}

std::string Flag(bool AppOptions::*member, AppOptions& o) {
  o.*member = true;
  return {};
}

// An output file option: refused up front when the path is there and is not a regular file.
std::string OutputPath(std::string AppOptions::*member, AppOptions& o, std::string_view option, std::string_view v) {
  if (v.empty()) return std::string(option) + " needs a file name";
  // Checked while parsing, so a bad path is reported before the run starts; the member is set only
  // once the check passes.
  if (std::string why = platform::CheckOutputPath(std::string(v)); !why.empty())
    return std::string(option) + " " + std::string(v) + ": " + why;
  o.*member = std::string(v);
  return {};
}

}  // namespace

// The table is built on the first call and lives until the program ends, so the reference and
// pointers to its rows stay valid.
const std::vector<OptionSpec>& OptionTable() {
  static const std::vector<OptionSpec> table = {
      {"--help", "", "show this help and exit",
       [](AppOptions& o, std::string_view) { return Flag(&AppOptions::help, o); }},
      {"--version", "", "print the version and exit",
       [](AppOptions& o, std::string_view) { return Flag(&AppOptions::version, o); }},
      {"--headless", "", "run without a window or sound (fixed 1/60 s frames)",
       [](AppOptions& o, std::string_view) { return Flag(&AppOptions::headless, o); }},
      {"--frames", "N", "stop after N frames (the last one delivers the quit)",
       [](AppOptions& o, std::string_view v) -> std::string {
         // Zero parses but is refused, because a frames value of 0 already means "until quit".
         if (!ParseNumber(v, o.frames) || o.frames == 0) return "--frames needs a positive whole number";
         return {};
       }},
      {"--seed", "N", "seed of the game's random numbers",
       [](AppOptions& o, std::string_view v) -> std::string {
         if (!ParseNumber(v, o.seed)) return "--seed needs a whole number";
         // Tells "--seed 0" apart from no seed at all, since the field's default is also 0.
         o.seedSet = true;
         return {};
       }},
      {"--prefs", "PATH", "preference store file (default: the user's data folder; memory when headless)",
       [](AppOptions& o, std::string_view v) -> std::string {
         o.prefsPath = std::string(v);
         return {};
       }},
      {"--screenshot", "PATH", "write a PNG of the last frame (headless too)",
       [](AppOptions& o, std::string_view v) { return OutputPath(&AppOptions::screenshotPath, o, "--screenshot", v); }},
      {"--fullscreen", "", "start fullscreen (F11 or Alt+Enter toggles)",
       [](AppOptions& o, std::string_view) { return Flag(&AppOptions::fullscreen, o); }},
      {"--size", "WxH", "window (or headless picture) size in pixels, default 540x960",
       [](AppOptions& o, std::string_view v) -> std::string {
         // "800x600" splits at index 3 into 800 and 600. In "800x600x2" the height text is
         // "600x2", which ParseNumber refuses. Parsing into locals leaves the stored size whole
         // when either half is bad.
         const size_t x = v.find_first_of("xX");
         int w = 0, h = 0;
         if (x == std::string_view::npos || !ParseNumber(v.substr(0, x), w) || !ParseNumber(v.substr(x + 1), h) ||
             w < 16 || h < 16 || w > 16384 || h > 16384)
           return "--size needs WIDTHxHEIGHT, e.g. 540x960";
         o.width = w;
         o.height = h;
         return {};
       }},
      {"--mute", "", "no sound", [](AppOptions& o, std::string_view) { return Flag(&AppOptions::mute, o); }},
      {"--stats", "", "print frame-time percentiles and frames over budget to standard error at exit (F3 shows them)",
       [](AppOptions& o, std::string_view) { return Flag(&AppOptions::stats, o); }},
      {"--trace", "PATH", "write a JSON-lines trace of platform events (- for standard output, line by line)",
       [](AppOptions& o, std::string_view v) -> std::string {
         // A lone dash stands for standard output, so it skips the file check that OutputPath
         // makes.
         if (v == "-") {
           o.tracePath = "-";
           return {};
         }
         return OutputPath(&AppOptions::tracePath, o, "--trace", v);
       }},
      {"--reminders", "", "list the pending reminder notifications (channel, fire time, title, body) and exit",
       [](AppOptions& o, std::string_view) { return Flag(&AppOptions::reminders, o); }},
      {"--notify", "ID",
       "show pending reminder ID through the desktop's notification service and exit (its timer runs this)",
       [](AppOptions& o, std::string_view v) -> std::string {
         if (!ParseNumber(v, o.notifyId) || o.notifyId <= 0) return "--notify needs a reminder number";
         return {};
       }},
      {"--autoplay", "", "let the bot play; one JSON line per level on standard output",
       [](AppOptions& o, std::string_view) { return Flag(&AppOptions::autoplay, o); }},
      {"--levels", "N", "with --autoplay: stop after N levels",
       [](AppOptions& o, std::string_view v) -> std::string {
         if (!ParseNumber(v, o.levels) || o.levels <= 0) return "--levels needs a positive whole number";
         return {};
       }},
      {"--bot", "PROFILE", "with --autoplay: how the bot plays, exact (default) or human (from the picture, late)",
       [](AppOptions& o, std::string_view v) -> std::string {
         if (v != "exact" && v != "human") return "--bot needs exact or human";
         // Assigned either way, so a later "--bot exact" undoes an earlier "--bot human".
         o.humanBot = v == "human";
         return {};
       }},
      {"--record", "FILE", "record the seed and every pointer event of this run",
       [](AppOptions& o, std::string_view v) { return OutputPath(&AppOptions::recordPath, o, "--record", v); }},
      {"--replay", "FILE",
       "play a recorded run back (progress untouched unless --prefs is given); a file that is bad or over "
       "the limits (10 minutes of frames, 80000 events) exits 2",
       [](AppOptions& o, std::string_view v) -> std::string {
         if (v.empty()) return "--replay needs a file name";
         o.replayPath = std::string(v);
         return {};
       }},
  };
  return table;
}

// Text values are copied into the result, so the arguments need not outlive the call. On failure
// the options set before the bad argument remain in the result; check ok first.
ParseResult ParseOptions(const std::vector<std::string_view>& args) {
  ParseResult r;
  const auto& table = OptionTable();
  for (size_t i = 0; i < args.size(); ++i) {
    std::string_view arg = args[i];
    std::string_view inlineValue;
    bool hasInline = false;
    // Only the first equals sign splits: "--prefs=a=b" gives the value "a=b".
    if (const size_t eq = arg.find('='); arg.starts_with("--") && eq != std::string_view::npos) {
      inlineValue = arg.substr(eq + 1);
      arg = arg.substr(0, eq);
      hasInline = true;
    }
    const OptionSpec* spec = nullptr;
    for (const auto& s : table)
      if (s.name == arg) spec = &s;
    if (!spec) {
      r.ok = false;
      // Quotes the argument as typed, including any "=value" already cut from arg.
      r.error = "unknown option '" + std::string(args[i]) + "'";
      return r;
    }
    std::string_view value;
    if (!spec->valueName.empty()) {
      if (hasInline) {
        value = inlineValue;
      } else if (i + 1 < args.size()) {
        // The next argument is taken whatever it looks like: "--seed --mute" hands "--mute" to the
        // seed row, which refuses it. The increment keeps the loop from reading it again as an
        // option.
        value = args[++i];
      } else {
        r.ok = false;
        r.error = spec->name + " needs a value (" + spec->valueName + ")";
        return r;
      }
    } else if (hasInline) {
      r.ok = false;
      r.error = spec->name + " takes no value";
      return r;
    }
    if (std::string err = spec->apply(r.options, value); !err.empty()) {
      r.ok = false;
      r.error = err;
      return r;
    }
  }
  return r;
}

std::string Usage(std::string_view program) {
  std::string out =
      "Usage: " + std::string(program) + " [options]\n\nTrubelix, a spinning-gun arcade shooter.\n\nOptions:\n";
  for (const auto& s : OptionTable()) {
    std::string left = "  " + s.name + (s.valueName.empty() ? "" : " " + s.valueName);
    // Aligns the help texts at column 22: "  --frames N" has 12 characters and gains 10 spaces. A
    // longer left part still gets a two-space gap.
    if (left.size() < 22)
      left.resize(22, ' ');
    else
      left += "  ";
    out += left + s.help + "\n";
  }
  // Keep these codes in step with kExitFailed, kExitUsage and kExitUnsaved; the text does not use
  // the constants.
  out +=
      "\nExit status: 0 done; 1 the run failed (no window, an output file not written); 2 a bad command\n"
      "line, a bad replay, or an output path that is not a regular file; 3 the run ended with progress\n"
      "that could not be saved to the preference store (standard error says why).\n";
  return out;
}

}  // namespace trubelix::app
