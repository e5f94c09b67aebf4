// The passes of a scene frame: shadow map, opaque, sky, transparent, vignette, overlays. Each draws
// from the frame context the gather step filled.
#include <algorithm>
#include <cmath>
#include <cstring>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "platform/camera/VirtualCamera.h"
#include "platform/core/World.h"
#include "platform/render/Font.h"
#include "platform/render/GpuCacheInternal.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/Overlay.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderQuality.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/ScenePassesInternal.h"
#include "platform/render/TextLabel.h"

namespace platform::scene {

namespace {

// FitShadowMap and DrawShadowCasters must both filter with this same test, since casters are
// matched between them by their running number.
bool IsShadowCaster(const DrawItem& d) { return d.castShadows && !d.material->transparent && !d.material->unlit; }

// The range counts indices while GL wants a byte offset into the bound vertex array's index
// buffer: a first index of 6 becomes byte 24.
void DrawRange(const SubMesh& range) {
  glDrawElements(GL_TRIANGLES, GLsizei(range.indexCount), GL_UNSIGNED_INT,
                 reinterpret_cast<void*>(size_t(range.firstIndex) * sizeof(uint32_t)));
}

/// A mirroring model matrix turns the triangles' winding around.
void SetFrontFace(const Mat4& model) { glFrontFace(glm::determinant(Mat3(model)) < 0 ? GL_CCW : GL_CW); }

// ---- shadow map -------------------------------------------------------------------------------

/// Fits the cached map's light-space box around the slice of the view that gets shadows, sets the
/// frame's shadow lookup and lists the casters with their poses. Returns the dirty rectangles.
const std::vector<ShadowTexelRect>& FitShadowMap(ShadowCache& cache, FrameContext& f) {
  // Shadows never reach past the far plane. The default sun gets 60 units.
  const float shadowDistance = std::min(f.farClip, f.sun ? f.sun->shadowDistance : 60.0f);
  const Mat4 sliceProj = glm::perspectiveLH_NO(std::clamp(f.fov, 1.0f, 179.0f) * kDeg2Rad, f.aspect, f.nearClip,
                                               std::max(f.nearClip * 1.01f, shadowDistance));
  // Takes clip space back to the world, so the corners of the clip cube become the corners of the
  // view slice.
  const Mat4 invSlice = glm::inverse(sliceProj * f.view);
  const Quat lightRot = LookRotation(f.sunForward);
  const Quat toLight = glm::inverse(lightRot);
  Vec3 lo(1e30f), hi(-1e30f);
  for (int i = 0; i < 8; ++i) {
    // The three low bits of i pick the signs: i = 5 gives (1, -1, 1), a corner on the far side.
    // Dividing by w below undoes the perspective.
    const Vec4 c = invSlice * Vec4((i & 1) ? 1 : -1, (i & 2) ? 1 : -1, (i & 4) ? 1 : -1, 1);
    const Vec3 l = toLight * (Vec3(c) / c.w);
    lo = glm::min(lo, l);
    hi = glm::max(hi, l);
  }
  cache.BeginFrame(lightRot, lo, hi);  // casters up to 100 m towards the sun still cast into it
  // Shadows fade over the last fifth of their range: a distance of 60 fades from 48 to 60.
  f.shadowFade = Vec2(shadowDistance * 0.8f, shadowDistance);
  // Maps clip coordinates from -1..1 to the 0..1 of texture coordinates and depth, as 0.5 * x +
  // 0.5. The light matrix is read only after BeginFrame has been given this frame's box.
  const Mat4 bias = glm::translate(Mat4(1.0f), Vec3(0.5f)) * glm::scale(Mat4(1.0f), Vec3(0.5f));
  f.shadowMatrix = bias * cache.lightViewProj();
  f.shadowTexelWorld = cache.texelWorld();
  f.shadowValid = true;

  // Walks every draw, not just the visible ones, so that casters outside the view are included.
  for (const DrawItem& d : f.draws) {
    if (!IsShadowCaster(d)) continue;
    // The pose changes with whatever alters the caster's depth image: mesh, mesh version, matrix,
    // index range or sidedness. A new colour leaves it alone, so it causes no redraw.
    uint64_t pose = HashBytes(reinterpret_cast<uintptr_t>(d.mesh), &d.model, sizeof(d.model));
    // The fields are packed side by side: sidedness in bit 0, the index count from bit 1, the
    // first index from bit 33. A double-sided range of 36 indices from 0 packs to 72 ^ 1 = 73.
    pose = HashMix(HashMix(pose, d.mesh->version()), (uint64_t(d.range.firstIndex) << 33) ^
                                                         (uint64_t(d.range.indexCount) << 1) ^ d.material->doubleSided);
    cache.AddCaster(d.id, pose, d.bounds);
  }
  return cache.EndCasters();
}

/// The render quality's shadow detail: fewer texels over the same box, so a new map of that side
/// when the side changes. Reports the side in use back to the quality setting.
void ApplyShadowDetail(RendererState& r, FrameContext& f) {
  const int texels = f.quality ? f.quality->ShadowViewTexels(r.fullShadowTexels) : r.fullShadowTexels;
  // The texture is reallocated only when the cache reports a change. Its side comes from
  // mapSize(), not from the texel count asked for.
  if (r.shadowCache->SetViewTexels(texels)) {
    r.shadowSize = r.shadowCache->mapSize();
    // The map lives on unit 1. Unit 0 is made active again afterwards because material textures
    // are bound to whichever unit is active.
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, r.shadowTex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, r.shadowSize, r.shadowSize, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_INT, nullptr);
    glActiveTexture(GL_TEXTURE0);
  }
  if (f.quality) f.quality->shadowMapSize = r.shadowSize;
}

/// Clears each dirty rectangle and draws the casters touching it, clipped to it.
void DrawShadowCasters(RendererState& r, FrameContext& f, const std::vector<ShadowTexelRect>& dirty, float biasTexels) {
  const ShadowCache& cache = *r.shadowCache;
  glBindFramebuffer(GL_FRAMEBUFFER, r.shadowFbo);
  glViewport(0, 0, r.shadowSize, r.shadowSize);
  // The scissor limits glClear as well as the draws, which keeps the rest of the cached map
  // intact. glClear also obeys the depth mask, so depth writes are switched on before it.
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
  // Pushes the stored depth away from the light, by the surface's slope and by a constant. A bias
  // of 2 gives 3 and 4.
  glPolygonOffset(1.5f * biasTexels, 2.0f * biasTexels);
  const DepthProgram& p = r.programs.depth;
  glUseProgram(p.id);
  glUniformMatrix4fv(p.lightViewProj, 1, GL_FALSE, glm::value_ptr(cache.lightViewProj()));
  // A caster that touches several rectangles is drawn once in each, clipped by the scissor.
  for (size_t k = 0; k < dirty.size(); ++k) {
    const ShadowTexelRect& rect = dirty[k];
    glScissor(rect.x0, rect.y0, rect.x1 - rect.x0, rect.y1 - rect.y0);
    glClear(GL_DEPTH_BUFFER_BIT);
    // Numbers the casters in the order FitShadowMap added them. It must advance for each caster,
    // including those MustDraw turns down, or later ones would be looked up under the wrong
    // number.
    size_t caster = 0;
    for (const DrawItem& d : f.draws) {
      if (!IsShadowCaster(d)) continue;
      if (!cache.MustDraw(caster++, k)) continue;
      gpu::GpuMesh* mesh = gpu::UploadMesh(*d.mesh);
      glBindVertexArray(mesh->vao);
      SetFrontFace(d.model);
      // Both sides of a double-sided material cast, so culling is off for this one draw and back
      // on for the next.
      if (d.material->doubleSided) glDisable(GL_CULL_FACE);
      glUniformMatrix4fv(p.model, 1, GL_FALSE, glm::value_ptr(d.model));
      DrawRange(d.range);
      if (d.material->doubleSided) glEnable(GL_CULL_FACE);
      ++f.stats->shadowDrawCalls;
    }
  }
  // Puts back what later passes rely on. A scissor left on would confine the colour and depth
  // clear in DrawOpaque to the last dirty rectangle.
  glCullFace(GL_BACK);
  glDisable(GL_POLYGON_OFFSET_FILL);
  glDisable(GL_SCISSOR_TEST);
  glBindFramebuffer(GL_FRAMEBUFFER, f.targetFbo);
}

// ---- lit meshes (opaque and transparent) ---------------------------------------------------------

/// The frame-wide uniforms of every lit variant, and the shadow map on texture unit 1.
void SetLitFrameUniforms(RendererState& r, const FrameContext& f) {
  const RenderSettings& rs = *f.settings;
  // Holds the size of one texel in texture coordinates, the softness and the strength; the last
  // component is 0. Without a light the default sun uses 1.5 and 0.75.
  const Vec4 shadowParams(1.0f / float(r.shadowSize), f.sun ? f.sun->shadowSoftness : 1.5f,
                          f.sun ? std::clamp(f.sun->shadowStrength, 0.0f, 1.0f) : 0.75f, 0.0f);
  // Uniforms belong to a program, so every variant needs its own copy. The loop leaves the last
  // variant in use, whatever f.litVariant says, so the caller has to reset that field.
  for (const LitProgram& p : r.programs.lit) {
    glUseProgram(p.id);
    glUniformMatrix4fv(p.viewProj, 1, GL_FALSE, glm::value_ptr(f.viewProj));
    glUniformMatrix4fv(p.shadowMatrix, 1, GL_FALSE, glm::value_ptr(f.shadowMatrix));
    // One and a half shadow texels in world units: a texel 0.04 wide gives 0.06.
    glUniform1f(p.shadowNormalOffset, f.shadowTexelWorld * 1.5f);
    glUniform2fv(p.shadowFade, 1, glm::value_ptr(f.shadowFade));
    glUniform4fv(p.shadowParams, 1, glm::value_ptr(shadowParams));
    glUniform3fv(p.sunDirection, 1, glm::value_ptr(f.sunDir));
    glUniform3fv(p.sunColor, 1, glm::value_ptr(f.sunColor));
    glUniform3fv(p.ambientSky, 1, glm::value_ptr(rs.ambientSky.rgb() * rs.ambientIntensity));
    glUniform3fv(p.ambientGround, 1, glm::value_ptr(rs.ambientGround.rgb() * rs.ambientIntensity));
    glUniform3fv(p.fogColor, 1, glm::value_ptr(rs.fogColor.rgb()));
    glUniform3fv(p.fogParams, 1, glm::value_ptr(f.fogParams));
    glUniform3fv(p.cameraPosition, 1, glm::value_ptr(f.camPos));
    glUniform1i(p.texture, 0);
    glUniform1i(p.shadowMap, 1);
  }
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, r.shadowTex);
  glActiveTexture(GL_TEXTURE0);
}

/// Switches to the lit variant the material needs and sets its uniforms, unless they are bound.
const LitProgram& BindMaterial(RendererState& r, FrameContext& f, const Material& mat, bool receive) {
  // Bit 0 stands for a texture and bit 1 for shadows, so a textured receiver uses variant 3 and an
  // untextured unlit material variant 0. Without a valid shadow lookup no material gets bit 1.
  const int want = (mat.texture ? 1 : 0) | ((receive && f.shadowValid && !mat.unlit) ? 2 : 0);
  const LitProgram& p = r.programs.lit[want];
  if (want != f.litVariant) {
    f.litVariant = want;
    glUseProgram(p.id);
    // The new program still holds the values of whichever material used it last, so the material
    // must be sent again even if it has not changed.
    f.boundMaterial = nullptr;
  }
  if (&mat != f.boundMaterial) {
    f.boundMaterial = &mat;
    glUniform4fv(p.color, 1, mat.color.data());
    glUniform3fv(p.emissive, 1, mat.emissive.data());
    glUniform1i(p.unlit, mat.unlit ? 1 : 0);
    glUniform1i(p.transparent, mat.transparent ? 1 : 0);
    const float smooth = std::clamp(mat.smoothness, 0.0f, 1.0f);
    glUniform1f(p.smoothness, smooth);
    // The exponent doubles with each tenth of smoothness: 0 gives 2, 0.5 gives 64 and 1 gives
    // 2048.
    glUniform1f(p.specularPower, std::exp2(10.0f * smooth + 1.0f));
    glUniform2fv(p.uvScale, 1, glm::value_ptr(mat.textureScale));
    glBindTexture(GL_TEXTURE_2D, mat.texture ? gpu::UploadTexture(*mat.texture) : r.whiteTex);
    // Culling is set only when the material changes, so code that touches it in between must clear
    // f.boundMaterial, as DrawSpriteBatch does.
    if (mat.doubleSided)
      glDisable(GL_CULL_FACE);
    else
      glEnable(GL_CULL_FACE);
  }
  return p;
}

void DrawMesh(RendererState& r, FrameContext& f, const DrawItem& d) {
  gpu::GpuMesh* mesh = gpu::UploadMesh(*d.mesh);
  glBindVertexArray(mesh->vao);
  // Wholly beyond the shadow distance (where shadows have faded out): the variant without them.
  const LitProgram& p = BindMaterial(r, f, *d.material, d.receiveShadows && d.nearest < f.shadowFade.y);
  // The inverse transpose keeps normals perpendicular under uneven scale: a mesh stretched by 2
  // along x has the x of its normals halved. Their length is not kept.
  const Mat3 normalMat = glm::transpose(glm::inverse(Mat3(d.model)));
  SetFrontFace(d.model);
  glUniformMatrix4fv(p.model, 1, GL_FALSE, glm::value_ptr(d.model));
  glUniformMatrix3fv(p.normalMatrix, 1, GL_FALSE, glm::value_ptr(normalMat));
  DrawRange(d.range);
  ++f.stats->drawCalls;
  f.stats->triangles += d.range.indexCount / 3;
}

// ---- camera-facing quads (particles, world text) ---------------------------------------------

void AppendParticleQuads(const FrameContext& f, const ParticleSystem& ps, std::vector<SpriteVertex>& verts) {
  // Particles simulated in the system's own space go through its matrix here; the others already
  // hold world positions and ignore the system's scale too.
  const bool local = ps.simulationSpace == Space::Self;
  const Mat4 toWorld = local ? ps.transform().localToWorld() : Mat4(1.0f);
  const float scale = local ? ps.transform().lossyScale().x : 1.0f;
  for (const Particle& p : ps.particles()) {
    const float life = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
    // Interpolates the size over life: from 1 to 0, a particle a quarter through its life is drawn
    // at 0.75 of its size. Only the x scale counts, since a quad has a single size.
    const float size = p.size * scale * (ps.sizeOverLife.x + (ps.sizeOverLife.y - ps.sizeOverLife.x) * life);
    const Color c = p.color * ps.ColorAtLife(life);
    const Vec3 pos = local ? Vec3(toWorld * Vec4(p.position, 1.0f)) : p.position;
    // r and u are half the quad's width and height, turned together in the camera plane. At
    // rotation 0 they are simply camera right and up times half the size.
    const float cs = std::cos(p.rotation) * size * 0.5f, sn = std::sin(p.rotation) * size * 0.5f;
    const Vec3 r = f.camRight * cs + f.camUp * sn, u = f.camUp * cs - f.camRight * sn;
    const uint32_t pc = PackColor(c);
    // The corners run bottom left, top left, top right, bottom right. The index pattern in
    // DrawSpriteBatch relies on four vertices per quad, in order around it.
    verts.push_back({pos - r - u, Vec2(0, 0), pc});
    verts.push_back({pos - r + u, Vec2(0, 1), pc});
    verts.push_back({pos + r + u, Vec2(1, 1), pc});
    verts.push_back({pos + r - u, Vec2(1, 0), pc});
  }
}

void AppendLabelQuads(const FrameContext& f, const TextLabel& label, std::vector<SpriteVertex>& verts) {
  const Transform& tr = label.transform();
  const Mat4 toWorld = tr.localToWorld();
  const Vec3 origin = tr.position();
  const float bbScale = tr.lossyScale().x;
  for (const TextQuad& q : label.Quads(*f.font)) {
    const Vec2 corners[4] = {{q.min.x, q.min.y}, {q.min.x, q.max.y}, {q.max.x, q.max.y}, {q.max.x, q.min.y}};
    // The lower corners take uvMax.y and the upper ones uvMin.y, so v grows downwards across the
    // glyph.
    const Vec2 uvs[4] = {
        {q.uvMin.x, q.uvMax.y}, {q.uvMin.x, q.uvMin.y}, {q.uvMax.x, q.uvMin.y}, {q.uvMax.x, q.uvMax.y}};
    for (int k = 0; k < 4; ++k) {
      const Vec2 c = corners[k] * label.fontSize;
      // A billboard keeps only the label's position and x scale and takes its axes from the
      // camera; its own rotation is ignored. Other labels use the full matrix.
      const Vec3 w = label.billboard ? origin + (f.camRight * c.x + f.camUp * c.y) * bbScale
                                     : Vec3(toWorld * Vec4(c.x, c.y, 0, 1));
      verts.push_back({w, uvs[k], 0xffffffffu});
    }
  }
}

// The matching program must already be in use, because glUniform calls act on the current one.
void SetSpriteFrameUniforms(const SpriteUniforms& u, const FrameContext& f) {
  glUniformMatrix4fv(u.viewProj, 1, GL_FALSE, glm::value_ptr(f.viewProj));
  glUniform3fv(u.fogColor, 1, glm::value_ptr(f.settings->fogColor.rgb()));
  glUniform3fv(u.fogParams, 1, glm::value_ptr(f.fogParams));
  glUniform3fv(u.cameraPosition, 1, glm::value_ptr(f.camPos));
}

void BindText(RendererState& r, const FrameContext& f, const TextLabel& label) {
  const TextProgram& p = r.programs.text;
  const Font& font = *f.font;
  glUseProgram(p.id);
  SetSpriteFrameUniforms(p.sprite, f);
  glUniform4fv(p.fill, 1, label.color.data());
  // With no outline the outline colour equals the fill, so the edge does not pick up a foreign
  // tint.
  glUniform4fv(p.outline, 1, (label.outlineWidth > 0 ? label.outlineColor : label.color).data());
  // Width 0 puts the edge at 0.5 and half the font's spread puts it at 0.25. The full spread would
  // give 0, which the floor below raises to 0.03.
  const float edge = 0.5f - std::clamp(label.outlineWidth, 0.0f, font.sdfSpread()) / font.sdfSpread() * 0.5f;
  glUniform1f(p.outlineEdge, std::max(0.03f, edge));
  glUniform1i(p.atlas, 0);
  glBindTexture(GL_TEXTURE_2D, gpu::UploadFont(font));
  // Set for each label, since an additive particle system may have been drawn just before.
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

/// Streams the quads into the sprite buffer (growing the shared index buffer when needed) and
/// draws them, pulled slightly towards the camera so that labels stay in front of their faces.
void DrawSpriteBatch(RendererState& r, FrameContext& f, const std::vector<SpriteVertex>& verts) {
  const size_t quads = verts.size() / 4;
  // The index buffer binding is part of the vertex array, so this comes before the index buffer is
  // bound and filled below.
  glBindVertexArray(r.spriteVao);
  glBindBuffer(GL_ARRAY_BUFFER, r.spriteVbo);
  // Respecifying the whole buffer lets the driver hand out fresh storage instead of waiting for
  // the previous batch to finish.
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(verts.size() * sizeof(SpriteVertex)), verts.data(), GL_STREAM_DRAW);
  if (quads > r.spriteIboQuads) {
    // Capacity starts at 256 quads and doubles: 600 quads give 1024. The indices depend only on
    // the quad's number, so smaller batches use the front of the same buffer.
    size_t cap = std::max<size_t>(256, r.spriteIboQuads);
    while (cap < quads) cap *= 2;
    std::vector<uint32_t> idx(cap * 6);
    for (size_t q = 0; q < cap; ++q) {
      const uint32_t b = uint32_t(q * 4);
      // Two triangles share the diagonal: quad 2 starts at vertex 8 and gives 8, 9, 10 and 8, 10,
      // 11.
      const uint32_t tri[6] = {b, b + 1, b + 2, b, b + 2, b + 3};
      std::memcpy(&idx[q * 6], tri, sizeof(tri));
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, r.spriteIbo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(idx.size() * sizeof(uint32_t)), idx.data(), GL_STATIC_DRAW);
    r.spriteIboQuads = cap;
  }
  // Quads show from both sides, which matters for labels that do not turn to the camera.
  glDisable(GL_CULL_FACE);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(-1.0f, -4.0f);  // labels sit on faces; keep them in front
  glDrawElements(GL_TRIANGLES, GLsizei(quads * 6), GL_UNSIGNED_INT, nullptr);
  glDisable(GL_POLYGON_OFFSET_FILL);
  glEnable(GL_CULL_FACE);
  // The batch has changed culling, and its caller the program and possibly the texture, so the
  // next mesh must send its material in full.
  f.boundMaterial = nullptr;
  ++f.stats->drawCalls;
  f.stats->triangles += int64_t(quads * 2);
}

float DampToward(float current, float target, float seconds, float dt) {
  return current + (target - current) * DampFraction(seconds, dt);
}

}  // namespace

void DrawShadowMap(RendererState& r, FrameContext& f) {
  // The map is kept between frames (ShadowCache): only the region where casters moved, appeared or
  // went away is cleared and drawn again, so a still scene costs no shadow pass at all.
  f.shadowMatrix = Mat4(0.0f);
  // The lookup is reset before the early return below. With shadows off, BindMaterial then picks
  // variants without them, and the fade distances lie far out of reach.
  f.shadowValid = false;
  f.shadowTexelWorld = 0;
  f.shadowFade = Vec2(1e6f, 2e6f);
  const float biasTexels = f.sun ? f.sun->shadowBias : 1.0f;
  // The bias is baked into the stored depths, so a new value makes the whole map stale. The same
  // goes for switching shadows on again, as the cache was not told of casters in between.
  if (f.shadowsOn != r.shadowsWereOn || biasTexels != r.shadowBiasUsed) r.shadowCache->Invalidate();
  r.shadowsWereOn = f.shadowsOn;
  r.shadowBiasUsed = biasTexels;
  if (!f.shadowsOn) return;
  // The texel count must be settled before the map is fitted, and casters are drawn only after the
  // fit has produced the light matrix and the dirty list.
  ApplyShadowDetail(r, f);
  const std::vector<ShadowTexelRect>& dirty = FitShadowMap(*r.shadowCache, f);
  if (!dirty.empty()) DrawShadowCasters(r, f, dirty, biasTexels);
}

void DrawOpaque(RendererState& r, FrameContext& f) {
  // The shadow pass may have left its own viewport. Depth writes must also be on here, or the
  // depth clear would do nothing.
  glViewport(0, 0, f.width, f.height);
  glDepthMask(GL_TRUE);
  glClearDepthf(1.0f);
  glClearColor(f.clearColor.r, f.clearColor.g, f.clearColor.b, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  SetLitFrameUniforms(r, f);
  // No variant counts as bound after the uniform loop, so the first mesh selects its program and
  // sends its material.
  f.litVariant = -1;
  f.boundMaterial = nullptr;
  glDisable(GL_BLEND);
  for (size_t i : f.opaque) DrawMesh(r, f, f.draws[i]);
}

void DrawSky(RendererState& r, FrameContext& f) {
  if (f.solidClear) return;
  const RenderSettings& rs = *f.settings;
  const SkyProgram& p = r.programs.sky;
  glEnable(GL_DEPTH_TEST);
  // Less-or-equal lets a fragment at the cleared depth of 1 pass; a strict comparison would reject
  // it. The sky tests depth but does not write it.
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_FALSE);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glUseProgram(p.id);
  const Mat4 inv = glm::inverse(f.viewProj);
  glUniformMatrix4fv(p.invViewProj, 1, GL_FALSE, glm::value_ptr(inv));
  glUniform3fv(p.cameraPosition, 1, glm::value_ptr(f.camPos));
  glUniform3fv(p.skyTop, 1, glm::value_ptr(rs.skyTop.rgb()));
  glUniform3fv(p.skyHorizon, 1, glm::value_ptr(rs.skyHorizon.rgb()));
  glUniform3fv(p.sunDirection, 1, glm::value_ptr(f.sunDir));
  glUniform3fv(p.sunColor, 1, glm::value_ptr(f.sunColor));
  glUniform1f(p.sunGlow, rs.sunGlow);
  // The draw reads no vertex buffers, yet core profiles still need a vertex array bound.
  glBindVertexArray(r.emptyVao);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glDepthMask(GL_TRUE);
  glEnable(GL_CULL_FACE);
  ++f.stats->drawCalls;
}

void DrawTransparent(RendererState& r, FrameContext& f) {
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  // Blended surfaces are tested against the opaque depth but write none, so they cannot hide one
  // another; the back-to-front order does that work.
  glDepthMask(GL_FALSE);
  GLuint current = 0;  // the sprite program in use, 0 while the lit ones are
  for (const TransparentItem& t : f.transparent) {
    if (t.kind == TransparentKind::Mesh) {
      if (current != 0) {
        current = 0;
        f.litVariant = -1;  // another program was in use: bind the lit one again
      }
      // DrawMesh does not touch blending, and the item before may have left it additive.
      glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
      DrawMesh(r, f, f.draws[t.index]);
      continue;
    }
    std::vector<SpriteVertex>& verts = f.sprites;
    verts.clear();
    if (t.kind == TransparentKind::Particles) {
      const ParticleSystem& ps = *f.systems[t.index];
      AppendParticleQuads(f, ps, verts);
      f.stats->particles += int(ps.particleCount());
      const ParticleProgram& p = r.programs.particle;
      // Neighbouring particle systems share the program and its frame uniforms; only the blend
      // mode and the additive flag are set for each.
      if (current != p.id) {
        glUseProgram(p.id);
        current = p.id;
        SetSpriteFrameUniforms(p.sprite, f);
      }
      glUniform1i(p.additive, ps.additive ? 1 : 0);
      glBlendFunc(GL_SRC_ALPHA, ps.additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
    } else {
      const TextLabel& label = *f.labels[t.index];
      AppendLabelQuads(f, label, verts);
      ++f.stats->labels;
      BindText(r, f, label);
      // BindText sets everything for each label. Recording the program here makes a following mesh
      // or particle system bind its own again.
      current = r.programs.text.id;
    }
    if (!verts.empty()) DrawSpriteBatch(r, f, verts);
  }
  glDepthMask(GL_TRUE);
  // The font is held only while labels are drawn; SortVisible fetches it again in the next frame
  // that has labels.
  f.font.reset();
}

void DrawVignette(RendererState& r, FrameContext& f) {
  const float scale = f.timeScale;
  // Half speed aims for 0.55 + 0.25 = 0.8, a full stop for 1.05 clamped to 1, and normal speed for
  // 0.
  const float target = scale < 0.999f ? std::clamp(0.55f + (1.0f - scale) * 0.5f, 0.0f, 1.0f) : 0.0f;
  // Eased in unscaled time, so it still moves while the game is slowed or stopped. The step is
  // capped at 0.1 s, so one long frame does not jump to the target.
  r.vignetteStrength = DampToward(r.vignetteStrength, target, 0.25f, std::min(0.1f, f.unscaledDeltaTime));
  // Starts at 0.05 at once, so the effect shows from the first slowed frame. The cutoff below ends
  // the fade-out, and being written as a negation it also returns on NaN.
  if (target > 0 && r.vignetteStrength < 0.05f) r.vignetteStrength = 0.05f;
  if (!(r.vignetteStrength > 0.01f)) return;
  const VignetteProgram& p = r.programs.vignette;
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glUseProgram(p.id);
  glUniform1f(p.strength, r.vignetteStrength);
  glUniform3f(p.tint, 0.35f, 0.55f, 0.85f);
  glBindVertexArray(r.emptyVao);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  ++f.stats->drawCalls;
}

void DrawOverlays(World& world, const FrameContext& f, bool drawOverlays) {
  // Unbinding the vertex array keeps overlay code from changing one of the renderer's own by
  // accident.
  glBindVertexArray(0);
  glUseProgram(0);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glFrontFace(GL_CCW);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glActiveTexture(GL_TEXTURE0);
  if (drawOverlays) DrawOverlayPasses(world, f.width, f.height);
  // Runs whether or not overlays were drawn, so the caller gets its target back in both cases.
  // Depth writes are left on because a later depth clear obeys the mask.
  glBindFramebuffer(GL_FRAMEBUFFER, f.targetFbo);
  glViewport(0, 0, f.width, f.height);
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
}

}  // namespace platform::scene
