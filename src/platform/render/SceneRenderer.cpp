// The OpenGL scene renderer: its GL objects, and the frame as a sequence of passes (ScenePasses).
#include "platform/render/SceneRenderer.h"

#include <algorithm>
#include <cstring>

#include "platform/core/World.h"
#include "platform/render/GLPlatform.h"
#include "platform/render/GpuCacheInternal.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/ScenePassesInternal.h"

namespace platform {

struct SceneRenderer::Impl {
  scene::RendererState state;
  scene::FrameContext frame;
};

namespace {

/// The vertex array of the camera-facing quads: position, uv and colour at attributes 0, 2 and 3
/// (the lit meshes' slots), indices from the shared quad index buffer.
void MakeSpriteArrays(scene::RendererState& r) {
  using scene::SpriteVertex;
  // A core profile context draws nothing without a bound vertex array, even for shaders that build
  // their corners from gl_VertexID and read no attributes.
  glGenVertexArrays(1, &r.emptyVao);
  glGenVertexArrays(1, &r.spriteVao);
  glGenBuffers(1, &r.spriteVbo);
  glGenBuffers(1, &r.spriteIbo);
  glBindVertexArray(r.spriteVao);
  glBindBuffer(GL_ARRAY_BUFFER, r.spriteVbo);
  // The element buffer binding is stored in the bound vertex array, so this must come after
  // glBindVertexArray. The array buffer is instead captured by each glVertexAttribPointer call.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, r.spriteIbo);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(SpriteVertex),
                        reinterpret_cast<void*>(offsetof(SpriteVertex, position)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(SpriteVertex),
                        reinterpret_cast<void*>(offsetof(SpriteVertex, uv)));
  glEnableVertexAttribArray(3);
  // GL_TRUE normalises the bytes, so 255 reaches the shader as 1.0.
  glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(SpriteVertex),
                        reinterpret_cast<void*>(offsetof(SpriteVertex, color)));
  // Unbinding keeps later element buffer binds from changing this array.
  glBindVertexArray(0);
}

/// The depth texture (hardware compares) and its framebuffer. False when the framebuffer is
/// incomplete.
bool MakeShadowMap(scene::RendererState& r) {
  glGenTextures(1, &r.shadowTex);
  glBindTexture(GL_TEXTURE_2D, r.shadowTex);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, r.shadowSize, r.shadowSize, 0, GL_DEPTH_COMPONENT,
               GL_UNSIGNED_INT, nullptr);
  // The default minifying filter expects mipmaps, which this texture lacks. Linear filtering
  // together with the compare mode blends neighbouring compare results, which ShadowLight relies
  // on for soft edges.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glGenFramebuffers(1, &r.shadowFbo);
  glBindFramebuffer(GL_FRAMEBUFFER, r.shadowFbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, r.shadowTex, 0);
  const GLenum none = GL_NONE;
  // The framebuffer has no colour attachment, so colour output and reads are switched off. Both
  // settings belong to the bound framebuffer.
  glDrawBuffers(1, &none);
  glReadBuffer(GL_NONE);
  const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  return complete;
}

}  // namespace

SceneRenderer::SceneRenderer(World& world, SceneRendererOptions options)
    : world_(world), options_(options), impl_(std::make_unique<Impl>()) {}

// GL names die with the context (or are leaked to it); a later renderer starts afresh.
SceneRenderer::~SceneRenderer() { gpu::EndGeneration(); }

// glGetString returns null without a current context; each missing part then shows as "?".
std::string SceneRenderer::glDescription() const {
  const char* v = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  const char* r = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  return std::string(v ? v : "?") + " / " + (r ? r : "?");
}

bool SceneRenderer::Init(std::string* error) {
  scene::RendererState& r = impl_->state;
  gpu::BeginGeneration();
  if (!glGetString(GL_VERSION)) {
    if (error) *error = "no current OpenGL context";
    return false;
  }
  // A local string collects the log, so it can be prefixed and the caller may pass a null error.
  std::string err;
  if (!r.programs.Build(&err)) {
    if (error) *error = "shader build failed: " + err;
    return false;
  }
  MakeSpriteArrays(r);
  // The map covers half as much again as the view needs, at the texel size the view needs, so it is
  // kept while the camera moves (ShadowCache).
  r.fullShadowTexels = std::clamp(options_.shadowMapSize, 256, 4096);
  // With the default 1536 view texels and margin 1.5 the map's side is 2304. A request for 4096
  // would give 6144 and is held to 4096 by SizeFor.
  r.shadowCache = std::make_unique<ShadowCache>(r.fullShadowTexels, 1.5f);
  // MakeShadowMap allocates from shadowSize, so it has to be set from the cache first.
  r.shadowSize = r.shadowCache->mapSize();
  if (!MakeShadowMap(r)) {
    if (error) *error = "shadow map framebuffer incomplete";
    return false;
  }
  const uint8_t white[4] = {255, 255, 255, 255};
  glGenTextures(1, &r.whiteTex);
  glBindTexture(GL_TEXTURE_2D, r.whiteTex);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  return true;
}

void SceneRenderer::RenderClearOnly(int width, int height) {
  const RenderSettings& rs = RenderSettings::Of(world_);
  glViewport(0, 0, width, height);
  glClearColor(rs.skyHorizon.r, rs.skyHorizon.g, rs.skyHorizon.b, 1);
  glClearDepthf(1.0f);
  // glClear obeys the depth mask; if a pass had left it off, the depth buffer would keep its old
  // contents.
  glDepthMask(GL_TRUE);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  stats_ = RenderStats{};
}

void SceneRenderer::Finish() const { glFinish(); }
void SceneRenderer::Flush() const { glFlush(); }

bool SceneRenderer::ReadPixels(int width, int height, std::vector<uint8_t>& rgba) const {
  if (width <= 0 || height <= 0) return false;
  std::vector<uint8_t> raw(size_t(width) * size_t(height) * 4);
  // Rows are packed without padding, matching the width * 4 stride used below.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
  if (glGetError() != GL_NO_ERROR) return false;
  // The output is first touched here, so a failed read leaves the caller's buffer as it was.
  rgba.resize(raw.size());
  const size_t row = size_t(width) * 4;
  // GL returns the bottom row first. For height 3, output row 0 comes from raw row 2, and row 2
  // from raw row 0.
  for (int y = 0; y < height; ++y) std::memcpy(&rgba[size_t(y) * row], &raw[size_t(height - 1 - y) * row], row);
  for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;  // the picture is opaque
  return true;
}

void SceneRenderer::Render(int width, int height) {
  scene::RendererState& r = impl_->state;
  scene::FrameContext& f = impl_->frame;
  // Reset ahead of the early return, so a skipped frame reports zeros and not the previous frame's
  // counts.
  stats_ = RenderStats{};
  if (width <= 0 || height <= 0 || !r.programs.lit[0].id) return;
  gpu::DrainDeletions();
  f.stats = &stats_;
  scene::GatherFrame(world_, width, height, f);
  // The order matters: the lit shader samples the shadow map, the sky sits at the far plane behind
  // the opaque depth, and transparent surfaces blend over both. The vignette then covers the
  // finished scene, and the overlays come last so it does not tint them.
  scene::DrawShadowMap(r, f);
  scene::DrawOpaque(r, f);
  scene::DrawSky(r, f);
  scene::DrawTransparent(r, f);
  scene::DrawVignette(r, f);
  scene::DrawOverlays(world_, f, options_.drawOverlays);
}

}  // namespace platform
