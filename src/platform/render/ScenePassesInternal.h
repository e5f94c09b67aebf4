// The scene renderer's frame as passes over one frame context: the gather step reads the world into
// a FrameContext (camera, sun, draw lists sorted for their passes, viewport), then each pass draws
// from it. Private to render/; SceneRenderer::Render calls them in order.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/Math.h"
#include "platform/render/Color.h"
#include "platform/render/GLPlatform.h"
#include "platform/render/Mesh.h"
#include "platform/render/SceneProgramsInternal.h"
#include "platform/render/SceneRenderer.h"
#include "platform/render/ShadowPass.h"

namespace platform {

class Font;
class Light;
class Material;
class MeshRenderer;
class ParticleSystem;
class RenderQuality;
class RenderSettings;
class SkinnedMeshRenderer;
class TextLabel;

namespace scene {

/// The six clip planes of a view-projection matrix, for culling world boxes.
struct Frustum {
  Vec4 planes[6]{};
  Frustum() = default;
  explicit Frustum(const Mat4& viewProj);
  /// False only when the box lies wholly outside one plane.
  bool Visible(const Bounds& b) const;
};

/// One sub-mesh of one renderer, in world space.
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

struct SpriteVertex {
  Vec3 position;
  Vec2 uv;
  uint32_t color;
};

/// Everything one frame draws from. GatherFrame fills it; the shadow pass adds the shadow lookup;
/// the opaque and transparent passes share the lit program state. Its lists keep their storage
/// from frame to frame, so a frame allocates nothing.
struct FrameContext {
  // Viewport: the target framebuffer (bound when Render was called) and its size in pixels.
  int width = 0, height = 0;
  GLuint targetFbo = 0;

  // Camera (a default view when the world has no main camera).
  bool solidClear = false;  // the camera clears to its background colour: no sky
  Color clearColor;
  Vec3 camPos{0};
  Vec3 camRight{1, 0, 0}, camUp{0, 1, 0};
  float fov = 60, nearClip = 0.3f, farClip = 500, aspect = 1;
  Mat4 view{1.0f}, viewProj{1.0f};
  Frustum frustum;

  // Sun (the first active light, or a default one) and the scene-wide look.
  const Light* sun = nullptr;
  Vec3 sunForward{0, -1, 0}, sunDir{0, 1, 0}, sunColor{1};
  bool shadowsOn = true;
  const RenderSettings* settings = nullptr;
  RenderQuality* quality = nullptr;  // the host's detail setting; null: full detail
  Vec3 fogParams{0};                 // start, end, enabled
  float timeScale = 1, unscaledDeltaTime = 0;

  // Shadow lookup for the lit programs (the shadow pass sets it when shadows are on).
  Mat4 shadowMatrix{0.0f};
  bool shadowValid = false;
  float shadowTexelWorld = 0;
  Vec2 shadowFade{1e6f, 2e6f};  // distances where shadows start and end fading out

  // The frame's components.
  std::vector<Light*> lights;
  std::vector<MeshRenderer*> meshRenderers;
  std::vector<SkinnedMeshRenderer*> skinned;
  std::vector<TextLabel*> labels;
  std::vector<ParticleSystem*> systems;
  std::shared_ptr<Font> font;  // the labels' font, held while the frame draws them

  // Draw lists: every mesh draw (shadow casters come from here too), the visible opaque ones front
  // to back, and the visible transparent meshes, labels and particle systems back to front.
  std::vector<DrawItem> draws;
  std::vector<size_t> opaque;
  std::vector<TransparentItem> transparent;
  std::vector<SpriteVertex> sprites;  // scratch for one quad batch

  // The lit variant in use and the material whose uniforms it holds (-1 / null: none yet).
  int litVariant = -1;
  const Material* boundMaterial = nullptr;

  RenderStats* stats = nullptr;  // the renderer's counters of this frame
};

/// The renderer's GL objects and the state it keeps between frames.
struct RendererState {
  ScenePrograms programs;
  GLuint emptyVao = 0;  // full-screen triangles (positions from gl_VertexID)
  GLuint spriteVao = 0, spriteVbo = 0, spriteIbo = 0;
  size_t spriteIboQuads = 0;  // quads the sprite index buffer holds
  GLuint shadowFbo = 0, shadowTex = 0;
  GLuint whiteTex = 0;  // bound for materials without a texture
  int shadowSize = 1536;
  int fullShadowTexels = 1536;  // texels across the view's box at full detail
  std::unique_ptr<ShadowCache> shadowCache;
  bool shadowsWereOn = false;
  float shadowBiasUsed = -1;
  float vignetteStrength = 0;  // eased strength of the slow-motion look
};

/// Reads the world into `f`: camera matrices, sun, components, the draw lists (culled against the
/// view and sorted) and the bound framebuffer.
void GatherFrame(World& world, int width, int height, FrameContext& f);
/// Brings the sun's shadow map up to date (only its dirty rectangles) and sets the shadow lookup.
void DrawShadowMap(RendererState& r, FrameContext& f);
/// Clears the target and draws the opaque meshes front to back.
void DrawOpaque(RendererState& r, FrameContext& f);
/// The sky, behind everything: only where no opaque surface was drawn (unless the camera clears to
/// a solid colour).
void DrawSky(RendererState& r, FrameContext& f);
/// Glass, world labels and particles, back to front, blended.
void DrawTransparent(RendererState& r, FrameContext& f);
/// Eases the slow-motion look towards the time scale and draws it when it shows.
void DrawVignette(RendererState& r, FrameContext& f);
/// Resets the GL state for the overlay passes, runs them (when `drawOverlays`), and leaves the
/// target framebuffer bound with its viewport.
void DrawOverlays(World& world, const FrameContext& f, bool drawOverlays);

}  // namespace scene
}  // namespace platform
