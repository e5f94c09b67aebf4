// The browser side of the runtimes (web build only; the desktop build compiles the no-op forms).
#include "platform/runtime/WebHost.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#include <sqlite3.h>

#include "platform/render/RenderQuality.h"

namespace {

// Commits to any SQLite connection of this process since the last flush. The count is raised from
// SQLite's commit hook, which every connection gets when it opens (an automatic extension).
unsigned gCommits = 0;
unsigned gFlushedCommits = 0;

int OnCommit(void*) {
  ++gCommits;
  return 0;  // let the commit go ahead
}

int InstallCommitHook(sqlite3* db, const char**, const sqlite3_api_routines*) {
  sqlite3_commit_hook(db, OnCommit, nullptr);
  return SQLITE_OK;
}

struct CommitHookRegistration {
  CommitHookRegistration() { sqlite3_auto_extension(reinterpret_cast<void (*)()>(InstallCommitHook)); }
} gRegistration;

// The render quality the page asked for, handed to the world after the next frame.
struct QualityRequest {
  bool pending = false;
  float shadowDetail = 1, particleEmission = 1;
} gQuality;

}  // namespace

// Called by the page (web/page.js) when its low-power step changes: the shadow map's texel density
// and the share of particles emitted, each 0..1 of full. Takes effect from the next frame.
extern "C" EMSCRIPTEN_KEEPALIVE void trubelix_set_render_quality(double shadowDetail, double particleEmission) {
  gQuality.pending = true;
  gQuality.shadowDetail = float(shadowDetail);
  gQuality.particleEmission = float(particleEmission);
}

// The page (web/pre.js) defines Module.trubelixHost; these reach it.
EM_ASYNC_JS(void, trubelix_wait_frame, (), {
  await new Promise(function(resolve) {
    var done = false;
    function finish() {
      if (done) return;
      done = true;
      document.removeEventListener('visibilitychange', finish);
      resolve();
    }
    document.addEventListener('visibilitychange', finish);
    if (!document.hidden) requestAnimationFrame(finish);
  });
});

EM_ASYNC_JS(void, trubelix_yield, (), {
  await new Promise(function(resolve) {
    var channel = new MessageChannel();
    channel.port1.onmessage = function() { resolve(); };
    channel.port2.postMessage(0);
  });
});

EM_JS(void, trubelix_after_frame,
      (double frames, int rendered, int flush, int shadowMapSize, double shadowDetail, double particleEmission), {
        var host = Module['trubelixHost'];
        if (host) {
          host.afterFrame(
              frames, rendered != 0, flush != 0,
              {shadowMapSize : shadowMapSize, shadowDetail : shadowDetail, particleEmission : particleEmission});
        }
      });

namespace platform::web {

void WaitForAnimationFrame() noexcept { trubelix_wait_frame(); }
void YieldToBrowser() noexcept { trubelix_yield(); }

void AfterFrame(World& world, uint64_t frames, bool rendered) noexcept {
  const bool flush = gCommits != gFlushedCommits;
  gFlushedCommits = gCommits;
  // Made at the first frame (full quality), so the renderer reports its map from then on.
  RenderQuality& quality = RenderQuality::Of(world);
  if (gQuality.pending) {
    gQuality.pending = false;
    quality.Set(gQuality.shadowDetail, gQuality.particleEmission);
  }
  trubelix_after_frame(double(frames), rendered ? 1 : 0, flush ? 1 : 0, quality.shadowMapSize, quality.shadowDetail(),
                       quality.particleEmission());
}

bool Active() noexcept { return true; }

}  // namespace platform::web

#else

namespace platform::web {

void WaitForAnimationFrame() noexcept {}
void YieldToBrowser() noexcept {}
void AfterFrame(World&, uint64_t, bool) noexcept {}
bool Active() noexcept { return false; }

}  // namespace platform::web

#endif
