// The gather step: the world's camera, sun and drawable components into the frame context, with
// the draw lists culled and sorted for their passes.
#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/camera/Camera.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/render/Font.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderQuality.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/ScenePassesInternal.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/render/TextLabel.h"

namespace platform::scene {

namespace {

// Built on the first call and kept until the program ends, so the raw material pointer a draw item
// takes from here stays valid between frames.
const Material& DefaultMaterial() {
  static const Material m("Default", colors::kWhite);
  return m;
}

void GatherCamera(World& world, FrameContext& f) {
  const Camera* cam = Camera::main(world);
  // Without a main camera the view sits 6 up and 12 back and looks along (0, -6, 12), which is
  // straight at the origin.
  Vec3 camPos(0, 6, -12);
  Quat camRot = LookRotation(Vec3(0, -6, 12));
  float fov = 60, nearClip = 0.3f, farClip = 500;
  if (cam) {
    camPos = cam->transform().position();
    camRot = cam->transform().rotation();
    fov = cam->fieldOfView;
    // Near stays positive and far stays beyond it, because the projection divides by far minus
    // near. A camera with both at 0 gets 0.001 and 0.00101.
    nearClip = std::max(1e-3f, cam->nearClip);
    farClip = std::max(nearClip * 1.01f, cam->farClip);
  }
  f.solidClear = cam && cam->clear == CameraClear::SolidColor;
  // The camera pointer is only read when solidClear is true, which already implies that there is
  // one. The other branch reads f.settings, so the settings must be in the context before this
  // runs.
  f.clearColor = f.solidClear ? cam->backgroundColor : f.settings->skyHorizon;
  f.camPos = camPos;
  f.fov = fov;
  f.nearClip = nearClip;
  f.farClip = farClip;
  f.aspect = float(f.width) / float(f.height);
  // Built from position and rotation alone, so a scale on the camera's object does not stretch the
  // view.
  f.view = glm::inverse(glm::translate(Mat4(1.0f), camPos) * glm::mat4_cast(camRot));
  // Left-handed with clip depth from -1 to 1. The plane extraction in Frustum and the cube corners
  // in FitShadowMap both rely on that range.
  const Mat4 proj = glm::perspectiveLH_NO(std::clamp(fov, 1.0f, 179.0f) * kDeg2Rad, f.aspect, nearClip, farClip);
  f.viewProj = proj * f.view;
  f.frustum = Frustum(f.viewProj);
  f.camRight = camRot * Vec3(1, 0, 0);
  f.camUp = camRot * Vec3(0, 1, 0);
}

void GatherSun(World& world, FrameContext& f) {
  f.lights.clear();
  CollectActive(world, f.lights);
  // These defaults light a world without an active light. The first light found replaces both, and
  // its intensity is multiplied into the colour, so components may exceed 1.
  f.sunForward = glm::normalize(Vec3(-0.35f, -0.8f, 0.45f));
  f.sunColor = Rgb(0xfff1dc).rgb();
  f.sun = f.lights.empty() ? nullptr : f.lights.front();
  if (f.sun) {
    f.sunForward = f.sun->transform().forward();
    f.sunColor = f.sun->color.rgb() * f.sun->intensity;
  }
  f.sunDir = -f.sunForward;  // towards the sun
  f.shadowsOn = f.sun ? f.sun->shadows : true;
}

/// One draw per sub-mesh in [firstSlot, firstSlot + slotCount) of `mesh` (or of slot `forcedSlot`'s
/// material when that is not negative).
void AddDraws(FrameContext& f, const Renderer& r, const Mesh& mesh, const Mat4& model, size_t firstSlot,
              size_t slotCount, int forcedSlot, uint64_t part) {
  if (mesh.indices.empty()) return;
  // The box covers the whole mesh, so its sub-meshes share one box and one distance: they are
  // culled together and tie when sorted.
  const Bounds wb = mesh.bounds().Transformed(model);
  const float dist = glm::length(wb.center() - f.camPos);
  // Clamping the camera position into the box gives the box's closest point. With x from 2 to 4
  // and the camera level with it at x = 0, that point is at x = 2 and the distance is 2; inside
  // the box it is 0.
  const float nearest = glm::length(glm::clamp(f.camPos, wb.min, wb.max) - f.camPos);
  for (size_t s = firstSlot; s < firstSlot + slotCount; ++s) {
    const size_t slot = forcedSlot >= 0 ? size_t(forcedSlot) : s;
    const Material* mat = r.materialAt(slot);
    // Sub-meshes beyond the slots reuse the last slot, as the usual engines do.
    if (!mat && !r.materials().empty() && forcedSlot < 0) mat = r.materials().back().get();
    // The id hashes the renderer's address, the part number and the sub-mesh. It must not depend
    // on the position in the list, since the shadow cache is given it to tell casters apart
    // between frames.
    f.draws.push_back(DrawItem{&mesh, mesh.subMesh(s), mat ? mat : &DefaultMaterial(), model, wb, r.castShadows,
                               r.receiveShadows, dist, nearest,
                               HashMix(HashMix(reinterpret_cast<uintptr_t>(&r), part), s)});
  }
}

void GatherDraws(World& world, FrameContext& f) {
  f.meshRenderers.clear();
  f.skinned.clear();
  f.labels.clear();
  f.systems.clear();
  CollectActive(world, f.meshRenderers);
  CollectActive(world, f.skinned);
  CollectActive(world, f.labels);
  CollectActive(world, f.systems);

  f.draws.clear();
  for (MeshRenderer* r : f.meshRenderers)
    if (r->mesh) AddDraws(f, *r, *r->mesh, r->transform().localToWorld(), 0, r->mesh->subMeshCount(), -1, 0);
  for (SkinnedMeshRenderer* r : f.skinned) {
    uint64_t index = 0;
    for (const SkinnedPart& part : r->parts()) {
      // Counted before the skip below, so a part whose bone is switched off does not shift the ids
      // of the parts after it. Numbers start at 1; plain mesh renderers pass 0.
      ++index;
      GameObject* bone = part.bone.get();
      if (!bone || !part.mesh || !bone->activeInHierarchy()) continue;
      // Parts are rigid: the local offset applies first, then the bone's world matrix. Only
      // sub-mesh 0 is drawn, with the part's own material slot.
      AddDraws(f, *r, *part.mesh, bone->transform().localToWorld() * part.local, 0, 1, part.materialSlot, index);
    }
  }
}

/// The visible draws split into the opaque list (front to back, so the depth test rejects hidden
/// pixels early) and the transparent one (with the labels and particle systems, back to front).
void SortVisible(FrameContext& f) {
  // Culling only decides what enters the two lists. f.draws stays whole, because a mesh outside
  // the view can still cast a shadow into it, and both lists refer to it by index.
  const std::vector<DrawItem>& draws = f.draws;
  f.opaque.clear();
  f.transparent.clear();
  for (size_t i = 0; i < draws.size(); ++i) {
    if (!f.frustum.Visible(draws[i].bounds)) {
      ++f.stats->culled;
      continue;
    }
    if (draws[i].material->transparent)
      f.transparent.push_back({TransparentKind::Mesh, i, draws[i].distance});
    else
      f.opaque.push_back(i);
  }
  // Sorted by the distance to the box centre. An imperfect order costs some overdraw but not
  // correctness, as the depth test settles what is visible.
  std::sort(f.opaque.begin(), f.opaque.end(),
            [&](size_t a, size_t b) { return draws[a].distance < draws[b].distance; });

  f.font.reset();
  if (!f.labels.empty()) f.font = Font::Default();
  for (size_t i = 0; i < f.labels.size(); ++i) {
    // A label is listed only when there is a font, which is why the text drawing can dereference
    // f.font without a check. Labels and particle systems are not tested against the frustum.
    if (!f.font || f.labels[i]->text.empty()) continue;
    const Vec3 p = f.labels[i]->transform().position();
    f.transparent.push_back({TransparentKind::Label, i, glm::length(p - f.camPos)});
  }
  for (size_t i = 0; i < f.systems.size(); ++i) {
    if (f.systems[i]->particleCount() == 0) continue;
    // A whole system sorts as one item by its transform's position; its particles are not sorted
    // among themselves.
    const Vec3 p = f.systems[i]->transform().position();
    f.transparent.push_back({TransparentKind::Particles, i, glm::length(p - f.camPos)});
  }
  // Far to near; equal distances keep the order they were listed in (meshes, labels, particles,
  // each by index). A plain sort on that total order needs no buffer, unlike a stable one.
  std::sort(f.transparent.begin(), f.transparent.end(), [](const TransparentItem& a, const TransparentItem& b) {
    if (a.distance != b.distance) return a.distance > b.distance;
    if (a.kind != b.kind) return int(a.kind) < int(b.kind);
    return a.index < b.index;
  });
}

}  // namespace

// glm stores columns, so after the transpose t[i] is row i of the matrix. Each plane is one clip
// inequality: -w <= x becomes row 3 + row 0 >= 0, and x <= w becomes row 3 - row 0 >= 0. The
// planes are not normalised, which is fine while only the sign of the result is used.
Frustum::Frustum(const Mat4& m) {
  const Mat4 t = glm::transpose(m);
  planes[0] = t[3] + t[0];
  planes[1] = t[3] - t[0];
  planes[2] = t[3] + t[1];
  planes[3] = t[3] - t[1];
  planes[4] = t[3] + t[2];
  planes[5] = t[3] - t[2];
}

bool Frustum::Visible(const Bounds& b) const {
  for (const Vec4& p : planes) {
    const Vec3 n(p);
    // Takes the corner farthest along the plane's normal; if even that one is outside, the whole
    // box is. For the plane x >= -5, a box with x from -8 to -6 gives -6 + 5 = -1 and is culled,
    // while one from -8 to -4 gives 1 and passes. A box near a frustum edge may pass all six
    // planes and still be out of view.
    const Vec3 v(n.x >= 0 ? b.max.x : b.min.x, n.y >= 0 ? b.max.y : b.min.y, n.z >= 0 ? b.max.z : b.min.z);
    if (glm::dot(n, v) + p.w < 0) return false;
  }
  return true;
}

void GatherFrame(World& world, int width, int height, FrameContext& f) {
  GLint targetFbo = 0;
  // Read before any pass binds a framebuffer of its own, so that the later passes can return to
  // the caller's target.
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &targetFbo);
  f.targetFbo = GLuint(targetFbo);
  f.width = width;
  f.height = height;
  const RenderSettings& rs = RenderSettings::Of(world);
  f.settings = &rs;
  f.quality = RenderQuality::Find(world);
  f.fogParams = Vec3(rs.fogStart, rs.fogEnd, rs.fog ? 1.0f : 0.0f);
  f.timeScale = world.time().timeScale;
  f.unscaledDeltaTime = world.time().unscaledDeltaTime;
  // The order matters: the camera needs the size and settings set above, the draws need the camera
  // position for their distances, and the sort needs the frustum and the finished lists.
  GatherCamera(world, f);
  GatherSun(world, f);
  GatherDraws(world, f);
  SortVisible(f);
}

}  // namespace platform::scene
