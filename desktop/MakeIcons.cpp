// trubelix-icons OUTDIR SIZE...: writes the application icon at each size as
// OUTDIR/<size>x<size>/apps/trubelix.png (the hicolor theme's layout).
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "content/ui/AppIcon.h"
#include "platform/render/SceneRenderer.h"

// Takes the sizes in order, checking, painting and writing one before looking at the next, so a
// bad size late in the list leaves the earlier icons on disk. The exit code is 2 for bad arguments
// and 1 for a failed write.
int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s OUTDIR SIZE...\n", argv[0]);
    return 2;
  }
  const std::filesystem::path out = argv[1];
  for (int i = 2; i < argc; ++i) {
    const std::string_view arg = argv[i];
    int size = 0;
    const auto [end, ec] = std::from_chars(arg.data(), arg.data() + arg.size(), size);
    // from_chars stops at the first character it cannot use, so the end check is what rejects
    // "64px", which would otherwise pass as 64.
    if (ec != std::errc() || end != arg.data() + arg.size() || size < 8 || size > 1024) {
      std::fprintf(stderr, "%s: bad icon size '%s' (8 to 1024)\n", argv[0], argv[i]);
      return 2;
    }
    const std::string name = std::to_string(size) + "x" + std::to_string(size);
    const std::filesystem::path dir = out / name / "apps";
    std::error_code fsError;
    std::filesystem::create_directories(dir, fsError);
    std::string error;
    // A directory error short-circuits this test: nothing is painted, and the message below comes
    // from fsError.
    if (fsError || !platform::WritePng((dir / "trubelix.png").string(), size, size,
                                       trubelix::content::PaintAppIcon(size), &error)) {
      std::fprintf(stderr, "%s: cannot write %s: %s\n", argv[0], (dir / "trubelix.png").c_str(),
                   fsError ? fsError.message().c_str() : error.c_str());
      return 1;
    }
  }
  return 0;
}
