// The overlay pass of the on-screen controls: the draw list in batches through one GL 3.3 / GLES 3
// shader (rounded shapes and textures with anti-aliased edges, distance-field glyphs with outlines).
#include <SDL.h>

#include <algorithm>
#include <string>
#include <unordered_map>

#include "platform/core/Log.h"
#include "platform/render/Font.h"
#include "platform/render/GLPlatform.h"
#include "platform/render/Overlay.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/UISystem.h"

namespace platform {

namespace {

// Turns the UISystem's draw list into GL calls. The constructor registers an overlay callback that
// leads to Draw, which builds the list, creates the GL objects on first use, expands each item
// into four vertices and draws the quads in list order, starting a new call only when a texture
// must change. Gpu owns the program, buffers and texture cache, while SavedState brackets the GL
// work so that the caller's state comes back. Draw, Gpu::Init and the shader inputs share one
// vertex layout, so they must change together.
constexpr int kFloatsPerVertex = 20;  // pos 2, uv 2, color 4, local 2, half 2, params 4, border 4

// Positions arrive in pixels with y down and leave in clip space with y up: in a viewport 1920
// pixels high, y = 0 maps to 1 and y = 1920 to -1.
const char* kVertexBody = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aLocal;
layout(location = 4) in vec2 aHalf;
layout(location = 5) in vec4 aParams;
layout(location = 6) in vec4 aBorder;
uniform vec2 uViewport;
out vec2 vUv;
out vec4 vColor;
out vec2 vLocal;
out vec2 vHalf;
out vec4 vParams;
out vec4 vBorder;
void main() {
  gl_Position = vec4(aPos.x / uViewport.x * 2.0 - 1.0, 1.0 - aPos.y / uViewport.y * 2.0, 0.0, 1.0);
  vUv = aUv; vColor = aColor; vLocal = aLocal; vHalf = aHalf; vParams = aParams; vBorder = aBorder;
}
)";

// params: x = corner radius (shapes) or outline threshold (glyphs), y = border width, z = shade,
// w = mode (0 shape, 1 glyph, 2 textured shape). Output is premultiplied.
const char* kFragmentBody = R"(
uniform sampler2D uAtlas;
uniform sampler2D uTex;
in vec2 vUv;
in vec4 vColor;
in vec2 vLocal;
in vec2 vHalf;
in vec4 vParams;
in vec4 vBorder;
out vec4 fragColor;
float RoundedBox(vec2 p, vec2 b, float r) {
  vec2 q = abs(p) - b + vec2(r);
  return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
}
vec4 Premul(vec4 c) { return vec4(c.rgb * c.a, c.a); }
void main() {
  float mode = vParams.w;
  if (mode > 0.5 && mode < 1.5) {
    float a = (texture(uAtlas, vUv).r * 255.0 - 128.0) / 128.0;
    float w = max(fwidth(a), 1e-4) * 0.5;
    vec4 fill = Premul(vColor) * smoothstep(-w, w, a);
    if (vParams.x < 0.0) {
      vec4 edge = Premul(vBorder) * smoothstep(-w, w, a - vParams.x);
      fragColor = fill + edge * (1.0 - fill.a);
    } else {
      fragColor = fill;
    }
    return;
  }
  vec4 base = vColor;
  if (mode > 1.5) base *= texture(uTex, vUv);
  float t = clamp(0.5 + 0.5 * vLocal.y / max(vHalf.y, 1e-3), 0.0, 1.0);
  base.rgb *= mix(1.0 - vParams.z, 1.0 + vParams.z, t);
  float d = RoundedBox(vLocal, vHalf, vParams.x);
  float aa = max(fwidth(d), 1e-3) * 0.5;
  float cover = 1.0 - smoothstep(-aa, aa, d);
  vec4 c = Premul(base);
  if (vParams.y > 0.0) {
    float inner = 1.0 - smoothstep(-aa, aa, d + vParams.y);
    c = mix(Premul(vBorder), c, inner);
  }
  fragColor = c * cover;
}
)";

// GL state the pass changes, restored afterwards so the renderer's own state survives.
struct SavedState {
  GLint program = 0, vao = 0, buffer = 0, activeTexture = 0, tex0 = 0, tex1 = 0, unpackAlignment = 4;
  GLint viewport[4] = {};
  GLint blendSrcRgb = 0, blendDstRgb = 0, blendSrcAlpha = 0, blendDstAlpha = 0;
  GLboolean blend = 0, depth = 0, cull = 0, scissor = 0, depthMask = 0;
  void Save() {
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vao);
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &buffer);
    // Must be read before the switches to units 0 and 1 below, or the caller's active unit would
    // be lost.
    glGetIntegerv(GL_ACTIVE_TEXTURE, &activeTexture);
    glActiveTexture(GL_TEXTURE0);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &tex0);
    glActiveTexture(GL_TEXTURE1);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &tex1);
    glGetIntegerv(GL_VIEWPORT, viewport);
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &unpackAlignment);
    glGetIntegerv(GL_BLEND_SRC_RGB, &blendSrcRgb);
    glGetIntegerv(GL_BLEND_DST_RGB, &blendDstRgb);
    glGetIntegerv(GL_BLEND_SRC_ALPHA, &blendSrcAlpha);
    glGetIntegerv(GL_BLEND_DST_ALPHA, &blendDstAlpha);
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
    blend = glIsEnabled(GL_BLEND);
    depth = glIsEnabled(GL_DEPTH_TEST);
    cull = glIsEnabled(GL_CULL_FACE);
    scissor = glIsEnabled(GL_SCISSOR_TEST);
  }
  static void Set(GLenum cap, GLboolean on) { on ? glEnable(cap) : glDisable(cap); }
  void Restore() const {
    glUseProgram(GLuint(program));
    // The index buffer binding is part of the vertex array's state, so it returns with this call;
    // the GL_ARRAY_BUFFER binding is not, and needs its own restore.
    glBindVertexArray(GLuint(vao));
    glBindBuffer(GL_ARRAY_BUFFER, GLuint(buffer));
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, GLuint(tex0));
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, GLuint(tex1));
    // Comes after both texture binds, because those have to select units 0 and 1 themselves.
    glActiveTexture(GLenum(activeTexture));
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    glPixelStorei(GL_UNPACK_ALIGNMENT, unpackAlignment);
    glBlendFuncSeparate(GLenum(blendSrcRgb), GLenum(blendDstRgb), GLenum(blendSrcAlpha), GLenum(blendDstAlpha));
    glDepthMask(depthMask);
    Set(GL_BLEND, blend);
    Set(GL_DEPTH_TEST, depth);
    Set(GL_CULL_FACE, cull);
    Set(GL_SCISSOR_TEST, scissor);
  }
};

}  // namespace

struct UISystem::Gpu {
  struct Texture {
    std::weak_ptr<const void> owner;  // sprite textures only: fonts live for the process
    GLuint id = 0;
    bool sprite = false;
  };
  // Set on the first attempt whatever the outcome, so a shader that fails to build is logged once
  // and not rebuilt every frame.
  bool tried = false;
  bool ready = false;
  GLuint program = 0, vao = 0, vbo = 0, ibo = 0, white = 0;
  GLint uViewport = -1;
  // How many quads the index buffer covers so far; EnsureIndices skips the upload while this is
  // enough.
  size_t indexedQuads = 0;
  // Fonts and sprite textures share this map, keyed by object address; an id of 0 marks an entry
  // not uploaded yet.
  std::unordered_map<const void*, Texture> textures;
  // Kept between draws, since clear() leaves the capacity for the next one.
  std::vector<float> vertices;

  bool Init() {
    tried = true;
    std::string error;
    program = gl::BuildProgram(gl::ShaderPreamble(), kVertexBody, kFragmentBody, &error);
    if (!program) {
      Log::Error("ui: overlay shader does not build: " + error);
      return false;
    }
    uViewport = glGetUniformLocation(program, "uViewport");
    // glUniform1i writes to the program in use, so this comes first. Units 0 and 1 must match the
    // ones flush binds in Draw.
    glUseProgram(program);
    glUniform1i(glGetUniformLocation(program, "uAtlas"), 0);
    glUniform1i(glGetUniformLocation(program, "uTex"), 1);
    glGenVertexArrays(1, &vao);
    glGenBuffers(1, &vbo);
    glGenBuffers(1, &ibo);
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);  // recorded in the VAO
    // Float counts for locations 0 to 6. They add up to kFloatsPerVertex (20) and give the offsets
    // 0, 2, 4, 8, 10, 12 and 16.
    const int sizes[7] = {2, 2, 4, 2, 2, 4, 4};
    size_t offset = 0;
    for (GLuint i = 0; i < 7; ++i) {
      glEnableVertexAttribArray(i);
      glVertexAttribPointer(i, sizes[i], GL_FLOAT, GL_FALSE, kFloatsPerVertex * sizeof(float),
                            reinterpret_cast<const void*>(offset * sizeof(float)));
      offset += size_t(sizes[i]);
    }
    glBindVertexArray(0);
    // Bound in place of an absent atlas or sprite texture, so both samplers have a complete
    // texture at each draw.
    const uint8_t whitePixel[4] = {255, 255, 255, 255};
    white = MakeTexture(1, 1, GL_RGBA8, GL_RGBA, whitePixel);
    ready = true;
    return true;
  }

  static GLuint MakeTexture(int w, int h, GLint internalFormat, GLenum format, const void* pixels) {
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    // Rows are tightly packed. With GL's default alignment of 4, a one-channel atlas 5 pixels wide
    // would be read as 8 bytes per row and come out skewed.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, internalFormat, w, h, 0, format, GL_UNSIGNED_BYTE, pixels);
    // No mipmaps are uploaded, and GL's default minifying filter needs them; without this line the
    // texture would be incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return id;
  }

  GLuint FontTexture(const Font* font) {
    auto& t = textures[font];
    if (!t.id) t.id = MakeTexture(font->atlasWidth(), font->atlasHeight(), GL_R8, GL_RED, font->atlas().data());
    return t.id;
  }

  GLuint SpriteTextureId(const std::shared_ptr<const SpriteTexture>& tex) {
    auto& t = textures[tex.get()];
    if (!t.id) {
      // A weak reference lets DropExpiredTextures notice when the last holder is gone without
      // keeping the pixels alive itself.
      t.owner = tex;
      t.sprite = true;
      t.id = MakeTexture(tex->width, tex->height, GL_RGBA8, GL_RGBA, tex->rgba.data());
    }
    return t.id;
  }

  // Deletes the GL copies of sprite textures that nothing holds any more. Font entries have no
  // owner to expire and stay until Release.
  void DropExpiredTextures() {
    for (auto it = textures.begin(); it != textures.end();) {
      if (it->second.sprite && it->second.owner.expired()) {
        glDeleteTextures(1, &it->second.id);
        it = textures.erase(it);
      } else {
        ++it;
      }
    }
  }

  void EnsureIndices(size_t quads) {
    if (quads <= indexedQuads) return;
    // Doubles from at least 256 so that a slowly growing interface seldom uploads again: a first
    // request for 300 quads gives 512, which is 3072 indices.
    size_t n = std::max<size_t>(256, indexedQuads * 2);
    while (n < quads) n *= 2;
    std::vector<uint32_t> idx(n * 6);
    for (size_t q = 0; q < n; ++q) {
      const uint32_t b = uint32_t(q * 4);
      // Two triangles over the four corners; quad 1 owns vertices 4 to 7 and gets 4, 5, 6 and 4,
      // 6, 7.
      const uint32_t pattern[6] = {b, b + 1, b + 2, b, b + 2, b + 3};
      std::copy(pattern, pattern + 6, idx.begin() + long(q * 6));
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(idx.size() * sizeof(uint32_t)), idx.data(), GL_STATIC_DRAW);
    indexedQuads = n;
  }

  // Needs the GL context to be current; the destructor checks that before calling.
  void Release() {
    for (auto& [key, t] : textures) glDeleteTextures(1, &t.id);
    textures.clear();
    if (white) glDeleteTextures(1, &white);
    if (vbo) glDeleteBuffers(1, &vbo);
    if (ibo) glDeleteBuffers(1, &ibo);
    if (vao) glDeleteVertexArrays(1, &vao);
    if (program) glDeleteProgram(program);
    ready = false;
  }
};

UISystem::UISystem(World& world) : world_(world), alive_(std::make_shared<char>(0)) {
  // The callback holds only a weak reference to the token, so it does not extend the token's life.
  // Once the UISystem is destroyed the token expires, and a later overlay pass returns without
  // touching `this`.
  std::weak_ptr<char> alive = alive_;
  SetOverlayPass(world, kOverlayPassId, [this, alive](World&, int width, int height) {
    if (!alive.expired()) Draw(width, height);
  });
}

UISystem::~UISystem() {
  // GL objects belong to the context; without a current one they went with it.
  if (gpu_ && gpu_->ready && SDL_GL_GetCurrentContext()) gpu_->Release();
}

void UISystem::Draw(int width, int height) {
  // The vertex shader divides by both dimensions, so an empty target must stop here.
  if (width <= 0 || height <= 0) return;
  std::vector<UIDrawItem>& items = drawItems_;
  BuildDrawList(width, height, items);
  if (!gpu_) gpu_ = std::make_unique<Gpu>();
  Gpu& gpu = *gpu_;
  if (!gpu.tried) {
    // Init changes the program, the bindings and the unpack alignment, so it gets its own save and
    // restore, separate from the one around drawing.
    SavedState init;
    init.Save();
    gpu.Init();
    init.Restore();
  }
  if (!gpu.ready || items.empty()) return;

  SavedState saved;
  saved.Save();
  gpu.DropExpiredTextures();
  glViewport(0, 0, width, height);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_FALSE);
  glEnable(GL_BLEND);
  // The fragment shader outputs premultiplied colour, hence GL_ONE as the source factor;
  // GL_SRC_ALPHA would apply alpha twice and darken soft edges.
  glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glUseProgram(gpu.program);
  glUniform2f(gpu.uViewport, float(width), float(height));
  glBindVertexArray(gpu.vao);

  // Vertices for every item, then draws in runs that share their textures.
  auto& v = gpu.vertices;
  v.clear();
  v.reserve(items.size() * 4 * kFloatsPerVertex);
  for (const UIDrawItem& it : items) {
    const bool glyph = it.kind == UIDrawItem::Kind::Glyph;
    // The shader tells the modes apart with thresholds at 0.5 and 1.5. All four corners carry the
    // same value, so interpolation keeps it constant.
    const float mode = glyph ? 1.0f : (it.texture ? 2.0f : 0.0f);
    for (int c = 0; c < 4; ++c) {
      // The order must follow the attribute sizes in Init. The first params slot has two meanings:
      // a corner radius for shapes, and for glyphs an outline threshold that takes effect only
      // when negative.
      const float vert[kFloatsPerVertex] = {it.corners[c].x,
                                            it.corners[c].y,
                                            it.uv[c].x,
                                            it.uv[c].y,
                                            it.color.r,
                                            it.color.g,
                                            it.color.b,
                                            it.color.a,
                                            it.local[c].x,
                                            it.local[c].y,
                                            it.halfSize.x,
                                            it.halfSize.y,
                                            glyph ? it.outline : it.radius,
                                            it.border,
                                            it.shade,
                                            mode,
                                            it.borderColor.r,
                                            it.borderColor.g,
                                            it.borderColor.b,
                                            it.borderColor.a};
      v.insert(v.end(), vert, vert + kFloatsPerVertex);
    }
  }
  glBindBuffer(GL_ARRAY_BUFFER, gpu.vbo);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(v.size() * sizeof(float)), v.data(), GL_STREAM_DRAW);
  // Has to run while the vertex array is bound, because binding the index buffer is recorded
  // there.
  gpu.EnsureIndices(items.size());

  size_t runStart = 0;
  GLuint atlas = 0, tex = 0;
  // Draws the quads from runStart up to, but not including, `end`. A run starting at quad 10
  // begins at index 60, byte offset 240.
  auto flush = [&](size_t end) {
    if (end <= runStart) return;
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, atlas ? atlas : gpu.white);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, tex ? tex : gpu.white);
    glDrawElements(GL_TRIANGLES, GLsizei((end - runStart) * 6), GL_UNSIGNED_INT,
                   reinterpret_cast<const void*>(runStart * 6 * sizeof(uint32_t)));
    runStart = end;
    // The next run starts with no textures chosen, so its first glyph or textured item can set one
    // without forcing a flush.
    atlas = tex = 0;
  };
  for (size_t i = 0; i < items.size(); ++i) {
    const UIDrawItem& it = items[i];
    if (it.kind == UIDrawItem::Kind::Glyph && it.font) {
      // A first use uploads the texture here and binds it on whichever unit is active; flush binds
      // both units again before it draws, so that does no harm.
      const GLuint need = gpu.FontTexture(it.font);
      // Flushing comes before `atlas` changes, so the earlier items still draw with their own
      // font. Plain shapes fit any run, and one font and one sprite texture can share a run
      // because they sit on different units.
      if (atlas && atlas != need) flush(i);
      atlas = need;
    } else if (it.texture) {
      const GLuint need = gpu.SpriteTextureId(it.texture);
      // For a plain shape, a glyph, sprite A and sprite B, the flush happens at index 3: the first
      // three items go out in one call and B starts the next.
      if (tex && tex != need) flush(i);
      tex = need;
    }
  }
  flush(items.size());
  saved.Restore();
}

}  // namespace platform
