// The OpenGL scene renderer: shadow pass, sky, opaque and transparent passes, text, particles,
// the slow-motion vignette and the overlay passes.
#include "platform/render/SceneRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "platform/camera/Camera.h"
#include "platform/core/SafeFile.h"
#include "platform/camera/VirtualCamera.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/render/Font.h"
#include "platform/render/GLPlatform.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Overlay.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderQuality.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/ShadowPass.h"
#include "platform/render/Shaders.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/render/TextLabel.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBIW_WINDOWS_UTF8
#include <stb_image_write.h>

namespace platform {

namespace {

// ---- GPU objects and their deferred deletion ------------------------------------------------
// CPU objects (Mesh, Texture, Font) hold their GPU copy through a shared_ptr<void>. When the last
// owner lets go, the GL names are queued and deleted at the next Render, provided the context that
// made them is still the renderer's (a new renderer starts a new generation and forgets old names).

std::mutex gDeleteMutex;
std::vector<GLuint> gDeadBuffers, gDeadArrays, gDeadTextures;
uint64_t gGeneration = 0;

struct GpuMesh {
  const Mesh* owner = nullptr;
  uint64_t generation = 0;
  uint64_t version = 0;
  GLuint vao = 0, vbo = 0, ibo = 0;
  ~GpuMesh() {
    std::lock_guard lock(gDeleteMutex);
    if (generation != gGeneration) return;
    gDeadArrays.push_back(vao);
    gDeadBuffers.push_back(vbo);
    gDeadBuffers.push_back(ibo);
  }
};

struct GpuTexture {
  const void* owner = nullptr;
  uint64_t generation = 0;
  uint64_t version = 0;
  GLuint tex = 0;
  ~GpuTexture() {
    std::lock_guard lock(gDeleteMutex);
    if (generation == gGeneration) gDeadTextures.push_back(tex);
  }
};

void DrainDeletions() {
  std::lock_guard lock(gDeleteMutex);
  if (!gDeadArrays.empty()) glDeleteVertexArrays(GLsizei(gDeadArrays.size()), gDeadArrays.data());
  if (!gDeadBuffers.empty()) glDeleteBuffers(GLsizei(gDeadBuffers.size()), gDeadBuffers.data());
  if (!gDeadTextures.empty()) glDeleteTextures(GLsizei(gDeadTextures.size()), gDeadTextures.data());
  gDeadArrays.clear();
  gDeadBuffers.clear();
  gDeadTextures.clear();
}

void SetupMeshAttributes() {
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, normal)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, uv)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, color)));
}

GpuMesh* Upload(const Mesh& mesh) {
  auto* gpu = static_cast<GpuMesh*>(mesh.gpu.get());
  if (gpu && gpu->owner == &mesh && gpu->generation == gGeneration && gpu->version == mesh.version()) return gpu;
  if (!gpu || gpu->owner != &mesh || gpu->generation != gGeneration) {
    auto fresh = std::make_shared<GpuMesh>();
    fresh->owner = &mesh;
    fresh->generation = gGeneration;
    glGenVertexArrays(1, &fresh->vao);
    glGenBuffers(1, &fresh->vbo);
    glGenBuffers(1, &fresh->ibo);
    mesh.gpu = fresh;
    gpu = fresh.get();
  }
  glBindVertexArray(gpu->vao);
  glBindBuffer(GL_ARRAY_BUFFER, gpu->vbo);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(mesh.vertices.size() * sizeof(Vertex)), mesh.vertices.data(), GL_STATIC_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu->ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(mesh.indices.size() * sizeof(uint32_t)), mesh.indices.data(),
               GL_STATIC_DRAW);
  SetupMeshAttributes();
  gpu->version = mesh.version();
  return gpu;
}

GLuint UploadTexture(const Texture& t) {
  auto* gpu = static_cast<GpuTexture*>(t.gpu.get());
  if (gpu && gpu->owner == &t && gpu->generation == gGeneration && gpu->version == t.version()) return gpu->tex;
  if (!gpu || gpu->owner != &t || gpu->generation != gGeneration) {
    auto fresh = std::make_shared<GpuTexture>();
    fresh->owner = &t;
    fresh->generation = gGeneration;
    glGenTextures(1, &fresh->tex);
    t.gpu = fresh;
    gpu = fresh.get();
  }
  // Our rows are top first; GL's first row is v = 0 (the bottom of the uv square): flip.
  std::vector<uint8_t> flipped(t.pixels().size());
  const size_t row = size_t(t.width()) * 4;
  for (int y = 0; y < t.height(); ++y)
    std::memcpy(&flipped[size_t(t.height() - 1 - y) * row], &t.pixels()[size_t(y) * row], row);
  glBindTexture(GL_TEXTURE_2D, gpu->tex);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.width(), t.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE, flipped.data());
  glGenerateMipmap(GL_TEXTURE_2D);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, t.smooth ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, t.smooth ? GL_LINEAR : GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, t.repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, t.repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE);
  gpu->version = t.version();
  return gpu->tex;
}

GLuint UploadFont(const Font& f) {
  auto* gpu = static_cast<GpuTexture*>(f.gpu.get());
  if (gpu && gpu->owner == &f && gpu->generation == gGeneration) return gpu->tex;
  auto fresh = std::make_shared<GpuTexture>();
  fresh->owner = &f;
  fresh->generation = gGeneration;
  glGenTextures(1, &fresh->tex);
  glBindTexture(GL_TEXTURE_2D, fresh->tex);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, f.atlasWidth(), f.atlasHeight(), 0, GL_RED, GL_UNSIGNED_BYTE, f.atlas().data());
  glGenerateMipmap(GL_TEXTURE_2D);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  f.gpu = fresh;
  return fresh->tex;
}

// ---- shaders --------------------------------------------------------------------------------

GLuint Compile(GLenum type, const std::string& src, std::string* error) {
  GLuint s = glCreateShader(type);
  const char* p = src.c_str();
  glShaderSource(s, 1, &p, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetShaderInfoLog(s, sizeof(log), nullptr, log);
    if (error) *error += std::string(type == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log;
    glDeleteShader(s);
    return 0;
  }
  return s;
}

struct Program {
  GLuint id = 0;
  GLint Loc(const char* name) const { return glGetUniformLocation(id, name); }
};

bool Link(Program& p, const std::string& header, const char* vs, const char* fs, std::string* error) {
  GLuint v = Compile(GL_VERTEX_SHADER, header + vs, error);
  GLuint f = Compile(GL_FRAGMENT_SHADER, header + fs, error);
  if (!v || !f) return false;
  p.id = glCreateProgram();
  glAttachShader(p.id, v);
  glAttachShader(p.id, f);
  glLinkProgram(p.id);
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = 0;
  glGetProgramiv(p.id, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetProgramInfoLog(p.id, sizeof(log), nullptr, log);
    if (error) *error += std::string("link: ") + log;
    return false;
  }
  return true;
}

// ---- culling --------------------------------------------------------------------------------

struct Frustum {
  Vec4 planes[6];
  explicit Frustum(const Mat4& m) {
    const Mat4 t = glm::transpose(m);
    planes[0] = t[3] + t[0];
    planes[1] = t[3] - t[0];
    planes[2] = t[3] + t[1];
    planes[3] = t[3] - t[1];
    planes[4] = t[3] + t[2];
    planes[5] = t[3] - t[2];
  }
  bool Visible(const Bounds& b) const {
    for (const Vec4& p : planes) {
      const Vec3 n(p);
      const Vec3 v(n.x >= 0 ? b.max.x : b.min.x, n.y >= 0 ? b.max.y : b.min.y, n.z >= 0 ? b.max.z : b.min.z);
      if (glm::dot(n, v) + p.w < 0) return false;
    }
    return true;
  }
};

struct SpriteVertex {
  Vec3 position;
  Vec2 uv;
  uint32_t color;
};

struct DrawItem {
  const Mesh* mesh;
  SubMesh range;
  const Material* material;
  Mat4 model;
  Bounds bounds;
  bool castShadows;
  bool receiveShadows;
  float distance;
  float nearest;  // from the camera to the closest point of the bounds
  uint64_t id;    // the renderer and its part: the same from frame to frame
};

enum class TransparentKind { Mesh, Label, Particles };
struct TransparentItem {
  TransparentKind kind;
  size_t index;  // into the draw list, labels or particle systems
  float distance;
};

const Material& DefaultMaterial() {
  static const Material m("Default", colors::kWhite);
  return m;
}

float DampToward(float current, float target, float seconds, float dt) {
  return current + (target - current) * DampFraction(seconds, dt);
}

}  // namespace

// ---- the renderer ---------------------------------------------------------------------------

struct SceneRenderer::Impl {
  bool gles = false;
  Program lit[4], depth, sky, vignette, particle, text;  // lit: bit 0 textured, bit 1 shadowed
  struct LitLoc {
    GLint model, normalMatrix, viewProj, shadowMatrix, shadowNormalOffset, sunDirection, uvScale, color, emissive,
        texture, unlit, transparent, smoothness, specularPower, sunColor, ambientSky, ambientGround, shadowMap,
        shadowParams, shadowFade, fogColor, fogParams, cameraPosition;
  } locs[4]{};
  GLint depthModel = -1, depthViewProj = -1;
  GLuint emptyVao = 0;
  GLuint spriteVao = 0, spriteVbo = 0, spriteIbo = 0;
  size_t spriteIboQuads = 0;
  GLuint shadowFbo = 0, shadowTex = 0;
  GLuint whiteTex = 0;
  int shadowSize = 1536;
  std::unique_ptr<ShadowCache> shadowCache;
  bool shadowsWereOn = false;
  float shadowBiasUsed = -1;
  float vignetteStrength = 0;  // eased strength of the slow-motion look
  std::vector<DrawItem> draws;
  std::vector<SpriteVertex> sprites;
  // The frame's components and draw lists, kept between frames so that a frame allocates nothing.
  std::vector<Light*> lights;
  std::vector<MeshRenderer*> meshRenderers;
  std::vector<SkinnedMeshRenderer*> skinned;
  std::vector<TextLabel*> labels;
  std::vector<ParticleSystem*> systems;
  std::vector<size_t> opaque;
  std::vector<TransparentItem> transparent;
};

SceneRenderer::SceneRenderer(World& world, SceneRendererOptions options)
    : world_(world), options_(options), impl_(std::make_unique<Impl>()) {}

SceneRenderer::~SceneRenderer() {
  // GL names die with the context (or are leaked to it); a later renderer starts afresh.
  std::lock_guard lock(gDeleteMutex);
  ++gGeneration;
  gDeadArrays.clear();
  gDeadBuffers.clear();
  gDeadTextures.clear();
}

std::string SceneRenderer::glDescription() const {
  const char* v = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  const char* r = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  return std::string(v ? v : "?") + " / " + (r ? r : "?");
}

bool SceneRenderer::Init(std::string* error) {
  Impl& m = *impl_;
  {
    std::lock_guard lock(gDeleteMutex);
    ++gGeneration;
  }
  const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  if (!version) {
    if (error) *error = "no current OpenGL context";
    return false;
  }
  m.gles = std::strstr(version, "OpenGL ES") != nullptr;
  const std::string header = gl::ShaderPreamble();
  std::string err;
  for (int v = 0; v < 4; ++v) {
    const std::string defines = std::string((v & 1) ? "#define USE_TEXTURE\n" : "") + ((v & 2) ? "#define USE_SHADOWS\n" : "");
    if (!Link(m.lit[v], header + defines, shaders::kLitVertex, shaders::kLitFragment, &err)) {
      if (error) *error = "shader build failed: " + err;
      return false;
    }
    const Program& p = m.lit[v];
    m.locs[v] = Impl::LitLoc{p.Loc("uModel"), p.Loc("uNormalMatrix"), p.Loc("uViewProj"), p.Loc("uShadowMatrix"),
                             p.Loc("uShadowNormalOffset"), p.Loc("uSunDirection"), p.Loc("uUvScale"), p.Loc("uColor"),
                             p.Loc("uEmissive"), p.Loc("uTexture"), p.Loc("uUnlit"), p.Loc("uTransparent"),
                             p.Loc("uSmoothness"), p.Loc("uSpecularPower"), p.Loc("uSunColor"), p.Loc("uAmbientSky"),
                             p.Loc("uAmbientGround"), p.Loc("uShadowMap"), p.Loc("uShadowParams"), p.Loc("uShadowFade"),
                             p.Loc("uFogColor"), p.Loc("uFogParams"), p.Loc("uCameraPosition")};
  }
  if (!Link(m.depth, header, shaders::kDepthVertex, shaders::kDepthFragment, &err) ||
      !Link(m.sky, header, shaders::kSkyVertex, shaders::kSkyFragment, &err) ||
      !Link(m.vignette, header, shaders::kFullscreenVertex, shaders::kVignetteFragment, &err) ||
      !Link(m.particle, header, shaders::kSpriteVertex, shaders::kParticleFragment, &err) ||
      !Link(m.text, header, shaders::kSpriteVertex, shaders::kTextFragment, &err)) {
    if (error) *error = "shader build failed: " + err;
    return false;
  }
  m.depthModel = m.depth.Loc("uModel");
  m.depthViewProj = m.depth.Loc("uLightViewProj");

  glGenVertexArrays(1, &m.emptyVao);
  glGenVertexArrays(1, &m.spriteVao);
  glGenBuffers(1, &m.spriteVbo);
  glGenBuffers(1, &m.spriteIbo);
  glBindVertexArray(m.spriteVao);
  glBindBuffer(GL_ARRAY_BUFFER, m.spriteVbo);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.spriteIbo);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(SpriteVertex), reinterpret_cast<void*>(offsetof(SpriteVertex, position)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(SpriteVertex), reinterpret_cast<void*>(offsetof(SpriteVertex, uv)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(SpriteVertex), reinterpret_cast<void*>(offsetof(SpriteVertex, color)));
  glBindVertexArray(0);

  // The map covers half as much again as the view needs, at the texel size the view needs, so it is
  // kept while the camera moves (ShadowCache).
  m.shadowCache = std::make_unique<ShadowCache>(std::clamp(options_.shadowMapSize, 256, 4096), 1.5f);
  m.shadowSize = m.shadowCache->mapSize();
  glGenTextures(1, &m.shadowTex);
  glBindTexture(GL_TEXTURE_2D, m.shadowTex);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, m.shadowSize, m.shadowSize, 0, GL_DEPTH_COMPONENT,
               GL_UNSIGNED_INT, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glGenFramebuffers(1, &m.shadowFbo);
  glBindFramebuffer(GL_FRAMEBUFFER, m.shadowFbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, m.shadowTex, 0);
  const GLenum none = GL_NONE;
  glDrawBuffers(1, &none);
  glReadBuffer(GL_NONE);
  const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (!complete) {
    if (error) *error = "shadow map framebuffer incomplete";
    return false;
  }
  const uint8_t white[4] = {255, 255, 255, 255};
  glGenTextures(1, &m.whiteTex);
  glBindTexture(GL_TEXTURE_2D, m.whiteTex);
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
  glDepthMask(GL_TRUE);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  stats_ = RenderStats{};
}

void SceneRenderer::Finish() const { glFinish(); }
void SceneRenderer::Flush() const { glFlush(); }

bool SceneRenderer::ReadPixels(int width, int height, std::vector<uint8_t>& rgba) const {
  if (width <= 0 || height <= 0) return false;
  std::vector<uint8_t> raw(size_t(width) * size_t(height) * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
  if (glGetError() != GL_NO_ERROR) return false;
  rgba.resize(raw.size());
  const size_t row = size_t(width) * 4;
  for (int y = 0; y < height; ++y)
    std::memcpy(&rgba[size_t(y) * row], &raw[size_t(height - 1 - y) * row], row);
  for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;  // the picture is opaque
  return true;
}

void SceneRenderer::Render(int width, int height) {
  Impl& m = *impl_;
  stats_ = RenderStats{};
  if (width <= 0 || height <= 0 || !m.lit[0].id) return;
  DrainDeletions();
  GLint targetFbo = 0;
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &targetFbo);

  // ---- gather ----------------------------------------------------------------------------
  const RenderSettings& rs = RenderSettings::Of(world_);
  Camera* cam = Camera::main(world_);
  Vec3 camPos(0, 6, -12);
  Quat camRot = LookRotation(Vec3(0, -6, 12));
  float fov = 60, nearClip = 0.3f, farClip = 500;
  if (cam) {
    camPos = cam->transform().position();
    camRot = cam->transform().rotation();
    fov = cam->fieldOfView;
    nearClip = std::max(1e-3f, cam->nearClip);
    farClip = std::max(nearClip * 1.01f, cam->farClip);
  }
  const float aspect = float(width) / float(height);
  const Mat4 view = glm::inverse(glm::translate(Mat4(1.0f), camPos) * glm::mat4_cast(camRot));
  const Mat4 proj = glm::perspectiveLH_NO(std::clamp(fov, 1.0f, 179.0f) * kDeg2Rad, aspect, nearClip, farClip);
  const Mat4 viewProj = proj * view;
  const Frustum frustum(viewProj);
  const Vec3 camRight = camRot * Vec3(1, 0, 0), camUp = camRot * Vec3(0, 1, 0), camFwd = camRot * Vec3(0, 0, 1);

  std::vector<Light*>& lights = m.lights;
  lights.clear();
  CollectActive(world_, lights);
  Vec3 sunForward = glm::normalize(Vec3(-0.35f, -0.8f, 0.45f));
  Vec3 sunColor = Rgb(0xfff1dc).rgb();
  const Light* sun = lights.empty() ? nullptr : lights.front();
  if (sun) {
    sunForward = sun->transform().forward();
    sunColor = sun->color.rgb() * sun->intensity;
  }
  const Vec3 sunDir = -sunForward;  // towards the sun
  const bool shadowsOn = sun ? sun->shadows : true;

  std::vector<MeshRenderer*>& meshRenderers = m.meshRenderers;
  std::vector<SkinnedMeshRenderer*>& skinned = m.skinned;
  std::vector<TextLabel*>& labels = m.labels;
  std::vector<ParticleSystem*>& systems = m.systems;
  meshRenderers.clear();
  skinned.clear();
  labels.clear();
  systems.clear();
  CollectActive(world_, meshRenderers);
  CollectActive(world_, skinned);
  CollectActive(world_, labels);
  CollectActive(world_, systems);

  auto& draws = m.draws;
  draws.clear();
  auto addDraws = [&](const Renderer& r, const Mesh& mesh, const Mat4& model, size_t firstSlot, size_t slotCount,
                      int forcedSlot, uint64_t part) {
    if (mesh.indices.empty()) return;
    const Bounds wb = mesh.bounds().Transformed(model);
    const float dist = glm::length(wb.center() - camPos);
    const float nearest = glm::length(glm::clamp(camPos, wb.min, wb.max) - camPos);
    for (size_t s = firstSlot; s < firstSlot + slotCount; ++s) {
      const size_t slot = forcedSlot >= 0 ? size_t(forcedSlot) : s;
      const Material* mat = r.materialAt(slot);
      // Sub-meshes beyond the slots reuse the last slot, as the usual engines do.
      if (!mat && !r.materials().empty() && forcedSlot < 0) mat = r.materials().back().get();
      draws.push_back(DrawItem{&mesh, mesh.subMesh(s), mat ? mat : &DefaultMaterial(), model, wb, r.castShadows,
                               r.receiveShadows, dist, nearest, HashMix(HashMix(reinterpret_cast<uintptr_t>(&r), part), s)});
    }
  };
  for (MeshRenderer* r : meshRenderers)
    if (r->mesh) addDraws(*r, *r->mesh, r->transform().localToWorld(), 0, r->mesh->subMeshCount(), -1, 0);
  for (SkinnedMeshRenderer* r : skinned) {
    uint64_t index = 0;
    for (const SkinnedPart& part : r->parts()) {
      ++index;
      GameObject* bone = part.bone.get();
      if (!bone || !part.mesh || !bone->activeInHierarchy()) continue;
      addDraws(*r, *part.mesh, bone->transform().localToWorld() * part.local, 0, 1, part.materialSlot, index);
    }
  }

  // ---- shadow map ------------------------------------------------------------------------
  // The map is kept between frames (ShadowCache): only the region where casters moved, appeared or
  // went away is cleared and drawn again, so a still scene costs no shadow pass at all.
  Mat4 shadowMatrix(0.0f);
  bool shadowValid = false;
  float shadowTexelWorld = 0;
  Vec2 shadowFade(1e6f, 2e6f);
  const float biasTexels = sun ? sun->shadowBias : 1.0f;
  if (shadowsOn != m.shadowsWereOn || biasTexels != m.shadowBiasUsed) m.shadowCache->Invalidate();
  m.shadowsWereOn = shadowsOn;
  m.shadowBiasUsed = biasTexels;
  if (shadowsOn) {
    const float shadowDistance = std::min(farClip, sun ? sun->shadowDistance : 60.0f);
    const Mat4 sliceProj = glm::perspectiveLH_NO(std::clamp(fov, 1.0f, 179.0f) * kDeg2Rad, aspect, nearClip,
                                                 std::max(nearClip * 1.01f, shadowDistance));
    const Mat4 invSlice = glm::inverse(sliceProj * view);
    // The light-space box around the slice of the view that gets shadows.
    const Quat lightRot = LookRotation(sunForward);
    const Quat toLight = glm::inverse(lightRot);
    Vec3 lo(1e30f), hi(-1e30f);
    for (int i = 0; i < 8; ++i) {
      const Vec4 c = invSlice * Vec4((i & 1) ? 1 : -1, (i & 2) ? 1 : -1, (i & 4) ? 1 : -1, 1);
      const Vec3 l = toLight * (Vec3(c) / c.w);
      lo = glm::min(lo, l);
      hi = glm::max(hi, l);
    }
    ShadowCache& cache = *m.shadowCache;
    // The render quality's shadow detail: fewer texels over the same box, a new map of that side.
    RenderQuality* quality = RenderQuality::Find(world_);
    const int fullTexels = std::clamp(options_.shadowMapSize, 256, 4096);
    if (cache.SetViewTexels(quality ? quality->ShadowViewTexels(fullTexels) : fullTexels)) {
      m.shadowSize = cache.mapSize();
      glActiveTexture(GL_TEXTURE1);
      glBindTexture(GL_TEXTURE_2D, m.shadowTex);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, m.shadowSize, m.shadowSize, 0, GL_DEPTH_COMPONENT,
                   GL_UNSIGNED_INT, nullptr);
      glActiveTexture(GL_TEXTURE0);
    }
    if (quality) quality->shadowMapSize = m.shadowSize;
    cache.BeginFrame(lightRot, lo, hi);  // casters up to 100 m towards the sun still cast into it
    const Mat4& lightViewProj = cache.lightViewProj();
    shadowFade = Vec2(shadowDistance * 0.8f, shadowDistance);
    const Mat4 bias = glm::translate(Mat4(1.0f), Vec3(0.5f)) * glm::scale(Mat4(1.0f), Vec3(0.5f));
    shadowMatrix = bias * lightViewProj;
    shadowTexelWorld = cache.texelWorld();
    shadowValid = true;

    for (const DrawItem& d : draws) {
      if (!d.castShadows || d.material->transparent || d.material->unlit) continue;
      uint64_t pose = HashBytes(reinterpret_cast<uintptr_t>(d.mesh), &d.model, sizeof(d.model));
      pose = HashMix(HashMix(pose, d.mesh->version()), (uint64_t(d.range.firstIndex) << 33) ^
                                                           (uint64_t(d.range.indexCount) << 1) ^ d.material->doubleSided);
      cache.AddCaster(d.id, pose, d.bounds);
    }
    const std::vector<ShadowTexelRect>& dirty = cache.EndCasters();
    if (!dirty.empty()) {
      glBindFramebuffer(GL_FRAMEBUFFER, m.shadowFbo);
      glViewport(0, 0, m.shadowSize, m.shadowSize);
      glEnable(GL_SCISSOR_TEST);
      glDepthMask(GL_TRUE);
      glClearDepthf(1.0f);
      glEnable(GL_DEPTH_TEST);
      glDepthFunc(GL_LEQUAL);
      glDisable(GL_BLEND);
      // Casters draw their back faces (front faces culled): closed meshes then keep their lit side
      // free of acne, and single-sided planes (the ground) cost nothing here, as they cast onto nothing.
      glEnable(GL_CULL_FACE);
      glCullFace(GL_FRONT);
      glEnable(GL_POLYGON_OFFSET_FILL);
      glPolygonOffset(1.5f * biasTexels, 2.0f * biasTexels);
      glUseProgram(m.depth.id);
      glUniformMatrix4fv(m.depthViewProj, 1, GL_FALSE, glm::value_ptr(lightViewProj));
      for (size_t k = 0; k < dirty.size(); ++k) {
        const ShadowTexelRect& rect = dirty[k];
        glScissor(rect.x0, rect.y0, rect.x1 - rect.x0, rect.y1 - rect.y0);
        glClear(GL_DEPTH_BUFFER_BIT);
        size_t caster = 0;
        for (const DrawItem& d : draws) {
          if (!d.castShadows || d.material->transparent || d.material->unlit) continue;
          if (!cache.MustDraw(caster++, k)) continue;
          GpuMesh* gpu = Upload(*d.mesh);
          glBindVertexArray(gpu->vao);
          glFrontFace(glm::determinant(Mat3(d.model)) < 0 ? GL_CCW : GL_CW);
          if (d.material->doubleSided) glDisable(GL_CULL_FACE);
          glUniformMatrix4fv(m.depthModel, 1, GL_FALSE, glm::value_ptr(d.model));
          glDrawElements(GL_TRIANGLES, GLsizei(d.range.indexCount), GL_UNSIGNED_INT,
                         reinterpret_cast<void*>(size_t(d.range.firstIndex) * sizeof(uint32_t)));
          if (d.material->doubleSided) glEnable(GL_CULL_FACE);
          ++stats_.shadowDrawCalls;
        }
      }
      glCullFace(GL_BACK);
      glDisable(GL_POLYGON_OFFSET_FILL);
      glDisable(GL_SCISSOR_TEST);
      glBindFramebuffer(GL_FRAMEBUFFER, GLuint(targetFbo));
    }
  }
  // ---- main pass: clear and sky ----------------------------------------------------------
  glViewport(0, 0, width, height);
  glDepthMask(GL_TRUE);
  glClearDepthf(1.0f);
  const bool solid = cam && cam->clear == CameraClear::SolidColor;
  const Color clearColor = solid ? cam->backgroundColor : rs.skyHorizon;
  glClearColor(clearColor.r, clearColor.g, clearColor.b, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  // ---- opaque ----------------------------------------------------------------------------
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  const Vec3 fogParams(rs.fogStart, rs.fogEnd, rs.fog ? 1.0f : 0.0f);
  const Vec4 shadowParams(1.0f / float(m.shadowSize), sun ? sun->shadowSoftness : 1.5f,
                          sun ? std::clamp(sun->shadowStrength, 0.0f, 1.0f) : 0.75f, 0.0f);
  for (int v = 0; v < 4; ++v) {
    const Impl::LitLoc& F = m.locs[v];
    glUseProgram(m.lit[v].id);
    glUniformMatrix4fv(F.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
    glUniformMatrix4fv(F.shadowMatrix, 1, GL_FALSE, glm::value_ptr(shadowMatrix));
    glUniform1f(F.shadowNormalOffset, shadowTexelWorld * 1.5f);
    glUniform2fv(F.shadowFade, 1, glm::value_ptr(shadowFade));
    glUniform4fv(F.shadowParams, 1, glm::value_ptr(shadowParams));
    glUniform3fv(F.sunDirection, 1, glm::value_ptr(sunDir));
    glUniform3fv(F.sunColor, 1, glm::value_ptr(sunColor));
    glUniform3fv(F.ambientSky, 1, glm::value_ptr(rs.ambientSky.rgb() * rs.ambientIntensity));
    glUniform3fv(F.ambientGround, 1, glm::value_ptr(rs.ambientGround.rgb() * rs.ambientIntensity));
    glUniform3fv(F.fogColor, 1, glm::value_ptr(rs.fogColor.rgb()));
    glUniform3fv(F.fogParams, 1, glm::value_ptr(fogParams));
    glUniform3fv(F.cameraPosition, 1, glm::value_ptr(camPos));
    glUniform1i(F.texture, 0);
    glUniform1i(F.shadowMap, 1);
  }
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, m.shadowTex);
  glActiveTexture(GL_TEXTURE0);

  std::vector<size_t>& opaque = m.opaque;
  std::vector<TransparentItem>& transparent = m.transparent;
  opaque.clear();
  transparent.clear();
  for (size_t i = 0; i < draws.size(); ++i) {
    if (!frustum.Visible(draws[i].bounds)) {
      ++stats_.culled;
      continue;
    }
    if (draws[i].material->transparent)
      transparent.push_back({TransparentKind::Mesh, i, draws[i].distance});
    else
      opaque.push_back(i);
  }
  // Front to back, so the depth test rejects hidden pixels early.
  std::sort(opaque.begin(), opaque.end(), [&](size_t a, size_t b) { return draws[a].distance < draws[b].distance; });

  // The lit variant in use and the material whose uniforms it holds.
  int variant = -1;
  const Material* bound = nullptr;
  const Impl::LitLoc* L = &m.locs[0];
  auto bindMaterial = [&](const Material& mat, bool receive) {
    const int want = (mat.texture ? 1 : 0) | ((receive && shadowValid && !mat.unlit) ? 2 : 0);
    if (want != variant) {
      variant = want;
      glUseProgram(m.lit[want].id);
      L = &m.locs[want];
      bound = nullptr;
    }
    if (&mat != bound) {
      bound = &mat;
      glUniform4fv(L->color, 1, mat.color.data());
      glUniform3fv(L->emissive, 1, mat.emissive.data());
      glUniform1i(L->unlit, mat.unlit ? 1 : 0);
      glUniform1i(L->transparent, mat.transparent ? 1 : 0);
      const float smooth = std::clamp(mat.smoothness, 0.0f, 1.0f);
      glUniform1f(L->smoothness, smooth);
      glUniform1f(L->specularPower, std::exp2(10.0f * smooth + 1.0f));
      glUniform2fv(L->uvScale, 1, glm::value_ptr(mat.textureScale));
      glBindTexture(GL_TEXTURE_2D, mat.texture ? UploadTexture(*mat.texture) : m.whiteTex);
      if (mat.doubleSided)
        glDisable(GL_CULL_FACE);
      else
        glEnable(GL_CULL_FACE);
    }
  };
  auto drawMesh = [&](const DrawItem& d) {
    GpuMesh* gpu = Upload(*d.mesh);
    glBindVertexArray(gpu->vao);
    // Wholly beyond the shadow distance (where shadows have faded out): the variant without them.
    bindMaterial(*d.material, d.receiveShadows && d.nearest < shadowFade.y);
    const Mat3 normalMat = glm::transpose(glm::inverse(Mat3(d.model)));
    glFrontFace(glm::determinant(Mat3(d.model)) < 0 ? GL_CCW : GL_CW);
    glUniformMatrix4fv(L->model, 1, GL_FALSE, glm::value_ptr(d.model));
    glUniformMatrix3fv(L->normalMatrix, 1, GL_FALSE, glm::value_ptr(normalMat));
    glDrawElements(GL_TRIANGLES, GLsizei(d.range.indexCount), GL_UNSIGNED_INT,
                   reinterpret_cast<void*>(size_t(d.range.firstIndex) * sizeof(uint32_t)));
    ++stats_.drawCalls;
    stats_.triangles += d.range.indexCount / 3;
  };
  glDisable(GL_BLEND);
  for (size_t i : opaque) drawMesh(draws[i]);

  // ---- sky: behind everything, only where no opaque surface was drawn (depth still 1) ----
  if (!solid) {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glUseProgram(m.sky.id);
    const Mat4 inv = glm::inverse(viewProj);
    glUniformMatrix4fv(m.sky.Loc("uInvViewProj"), 1, GL_FALSE, glm::value_ptr(inv));
    glUniform3fv(m.sky.Loc("uCameraPosition"), 1, glm::value_ptr(camPos));
    glUniform3fv(m.sky.Loc("uSkyTop"), 1, glm::value_ptr(rs.skyTop.rgb()));
    glUniform3fv(m.sky.Loc("uSkyHorizon"), 1, glm::value_ptr(rs.skyHorizon.rgb()));
    glUniform3fv(m.sky.Loc("uSunDirection"), 1, glm::value_ptr(sunDir));
    glUniform3fv(m.sky.Loc("uSunColor"), 1, glm::value_ptr(sunColor));
    glUniform1f(m.sky.Loc("uSunGlow"), rs.sunGlow);
    glBindVertexArray(m.emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
    ++stats_.drawCalls;
  }

  // ---- transparent: glass, labels, particles, back to front ------------------------------
  Font* font = nullptr;
  std::shared_ptr<Font> fontHold;
  if (!labels.empty()) {
    fontHold = Font::Default();
    font = fontHold.get();
  }
  for (size_t i = 0; i < labels.size(); ++i) {
    if (!font || labels[i]->text.empty()) continue;
    const Vec3 p = labels[i]->transform().position();
    transparent.push_back({TransparentKind::Label, i, glm::length(p - camPos)});
  }
  for (size_t i = 0; i < systems.size(); ++i) {
    if (systems[i]->particleCount() == 0) continue;
    const Vec3 p = systems[i]->transform().position();
    transparent.push_back({TransparentKind::Particles, i, glm::length(p - camPos)});
  }
  // Far to near; equal distances keep the order they were listed in (meshes, labels, particles,
  // each by index). A plain sort on that total order needs no buffer, unlike a stable one.
  std::sort(transparent.begin(), transparent.end(), [](const TransparentItem& a, const TransparentItem& b) {
    if (a.distance != b.distance) return a.distance > b.distance;
    if (a.kind != b.kind) return int(a.kind) < int(b.kind);
    return a.index < b.index;
  });

  auto uploadSprites = [&](const std::vector<SpriteVertex>& verts) {
    const size_t quads = verts.size() / 4;
    glBindVertexArray(m.spriteVao);
    glBindBuffer(GL_ARRAY_BUFFER, m.spriteVbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(verts.size() * sizeof(SpriteVertex)), verts.data(), GL_STREAM_DRAW);
    if (quads > m.spriteIboQuads) {
      size_t cap = std::max<size_t>(256, m.spriteIboQuads);
      while (cap < quads) cap *= 2;
      std::vector<uint32_t> idx(cap * 6);
      for (size_t q = 0; q < cap; ++q) {
        const uint32_t b = uint32_t(q * 4);
        const uint32_t tri[6] = {b, b + 1, b + 2, b, b + 2, b + 3};
        std::memcpy(&idx[q * 6], tri, sizeof(tri));
      }
      glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.spriteIbo);
      glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(idx.size() * sizeof(uint32_t)), idx.data(), GL_STATIC_DRAW);
      m.spriteIboQuads = cap;
    }
    return quads;
  };

  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  GLuint current = 0;
  for (const TransparentItem& t : transparent) {
    if (t.kind == TransparentKind::Mesh) {
      if (current != 0) {
        current = 0;
        variant = -1;  // another program was in use: bind the lit one again
      }
      glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
      drawMesh(draws[t.index]);
      continue;
    }
    auto& verts = m.sprites;
    verts.clear();
    if (t.kind == TransparentKind::Particles) {
      const ParticleSystem& ps = *systems[t.index];
      const bool local = ps.simulationSpace == Space::Self;
      const Mat4 toWorld = local ? ps.transform().localToWorld() : Mat4(1.0f);
      const float scale = local ? ps.transform().lossyScale().x : 1.0f;
      for (const Particle& p : ps.particles()) {
        const float life = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
        const float size = p.size * scale * (ps.sizeOverLife.x + (ps.sizeOverLife.y - ps.sizeOverLife.x) * life);
        const Color c = p.color * ps.ColorAtLife(life);
        const Vec3 pos = local ? Vec3(toWorld * Vec4(p.position, 1.0f)) : p.position;
        const float cs = std::cos(p.rotation) * size * 0.5f, sn = std::sin(p.rotation) * size * 0.5f;
        const Vec3 r = camRight * cs + camUp * sn, u = camUp * cs - camRight * sn;
        const uint32_t pc = PackColor(c);
        verts.push_back({pos - r - u, Vec2(0, 0), pc});
        verts.push_back({pos - r + u, Vec2(0, 1), pc});
        verts.push_back({pos + r + u, Vec2(1, 1), pc});
        verts.push_back({pos + r - u, Vec2(1, 0), pc});
      }
      stats_.particles += int(ps.particleCount());
      if (current != m.particle.id) {
        glUseProgram(m.particle.id);
        current = m.particle.id;
        glUniformMatrix4fv(m.particle.Loc("uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
        glUniform3fv(m.particle.Loc("uFogColor"), 1, glm::value_ptr(rs.fogColor.rgb()));
        glUniform3fv(m.particle.Loc("uFogParams"), 1, glm::value_ptr(fogParams));
        glUniform3fv(m.particle.Loc("uCameraPosition"), 1, glm::value_ptr(camPos));
      }
      glUniform1i(m.particle.Loc("uAdditive"), ps.additive ? 1 : 0);
      if (ps.additive)
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
      else
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    } else {
      const TextLabel& label = *labels[t.index];
      const Transform& tr = label.transform();
      const Mat4 toWorld = tr.localToWorld();
      const Vec3 origin = tr.position();
      const float bbScale = tr.lossyScale().x;
      for (const TextQuad& q : label.Quads(*font)) {
        const Vec2 corners[4] = {{q.min.x, q.min.y}, {q.min.x, q.max.y}, {q.max.x, q.max.y}, {q.max.x, q.min.y}};
        const Vec2 uvs[4] = {{q.uvMin.x, q.uvMax.y}, {q.uvMin.x, q.uvMin.y}, {q.uvMax.x, q.uvMin.y}, {q.uvMax.x, q.uvMax.y}};
        for (int k = 0; k < 4; ++k) {
          const Vec2 c = corners[k] * label.fontSize;
          const Vec3 w = label.billboard ? origin + (camRight * c.x + camUp * c.y) * bbScale
                                         : Vec3(toWorld * Vec4(c.x, c.y, 0, 1));
          verts.push_back({w, uvs[k], 0xffffffffu});
        }
      }
      ++stats_.labels;
      glUseProgram(m.text.id);
      current = m.text.id;
      glUniformMatrix4fv(m.text.Loc("uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
      glUniform3fv(m.text.Loc("uFogColor"), 1, glm::value_ptr(rs.fogColor.rgb()));
      glUniform3fv(m.text.Loc("uFogParams"), 1, glm::value_ptr(fogParams));
      glUniform3fv(m.text.Loc("uCameraPosition"), 1, glm::value_ptr(camPos));
      glUniform4fv(m.text.Loc("uFill"), 1, label.color.data());
      glUniform4fv(m.text.Loc("uOutline"), 1, (label.outlineWidth > 0 ? label.outlineColor : label.color).data());
      const float edge = 0.5f - std::clamp(label.outlineWidth, 0.0f, font->sdfSpread()) / font->sdfSpread() * 0.5f;
      glUniform1f(m.text.Loc("uOutlineEdge"), std::max(0.03f, edge));
      glUniform1i(m.text.Loc("uAtlas"), 0);
      glBindTexture(GL_TEXTURE_2D, UploadFont(*font));
      glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }
    if (verts.empty()) continue;
    const size_t quads = uploadSprites(verts);
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(-1.0f, -4.0f);  // labels sit on faces; keep them in front
    glDrawElements(GL_TRIANGLES, GLsizei(quads * 6), GL_UNSIGNED_INT, nullptr);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glEnable(GL_CULL_FACE);
    bound = nullptr;
    ++stats_.drawCalls;
    stats_.triangles += int64_t(quads * 2);
  }
  glDepthMask(GL_TRUE);

  // ---- slow-motion look ------------------------------------------------------------------
  const float scale = world_.time().timeScale;
  const float target = scale < 0.999f ? std::clamp(0.55f + (1.0f - scale) * 0.5f, 0.0f, 1.0f) : 0.0f;
  m.vignetteStrength = DampToward(m.vignetteStrength, target, 0.25f, std::min(0.1f, world_.time().unscaledDeltaTime));
  if (target > 0 && m.vignetteStrength < 0.05f) m.vignetteStrength = 0.05f;
  if (m.vignetteStrength > 0.01f) {
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(m.vignette.id);
    glUniform1f(m.vignette.Loc("uStrength"), m.vignetteStrength);
    glUniform3f(m.vignette.Loc("uTint"), 0.35f, 0.55f, 0.85f);
    glBindVertexArray(m.emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats_.drawCalls;
  }

  // ---- overlays (on-screen controls) -----------------------------------------------------
  glBindVertexArray(0);
  glUseProgram(0);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glFrontFace(GL_CCW);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glActiveTexture(GL_TEXTURE0);
  if (options_.drawOverlays) DrawOverlayPasses(world_, width, height);
  glBindFramebuffer(GL_FRAMEBUFFER, GLuint(targetFbo));
  glViewport(0, 0, width, height);
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  (void)camFwd;
}

bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba, std::string* error) {
  if (width <= 0 || height <= 0 || rgba.size() < size_t(width) * size_t(height) * 4) {
    if (error) *error = "no pixels to write";
    return false;
  }
  std::string png;
  auto append = [](void* out, void* data, int size) { static_cast<std::string*>(out)->append(static_cast<const char*>(data), size_t(size)); };
  if (!stbi_write_png_to_func(append, &png, width, height, 4, rgba.data(), width * 4)) {
    if (error) *error = "cannot encode the PNG";
    return false;
  }
  std::string why;
  if (!WriteFileAtomically(path, png, &why)) {
    if (error) *error = path + ": " + why;
    return false;
  }
  return true;
}

}  // namespace platform

