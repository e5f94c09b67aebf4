// Building the scene renderer's programs and resolving their uniform locations.
#include "platform/render/SceneProgramsInternal.h"

#include "platform/render/Shaders.h"

namespace platform::scene {

namespace {

/// Links `header + vs` with `header + fs` into *id (0 on failure).
bool Link(GLuint* id, const std::string& header, const char* vs, const char* fs, std::string* error) {
  *id = gl::BuildProgram(header, vs, fs, error);
  // BuildProgram reports failure as id 0, which is also the value an unbuilt program holds.
  return *id != 0;
}

/// Looks up uniforms of one linked program by name.
struct Uniforms {
  GLuint id;
  // A name that is not an active uniform gives -1, and glUniform calls ignore location -1. One set
  // of lookups can therefore serve variants whose features are compiled out.
  GLint operator()(const char* name) const { return glGetUniformLocation(id, name); }
};

// The initialisers fill SpriteUniforms by position, so their order must follow its members:
// viewProj, fogColor, fogParams, cameraPosition. All four are GLint, so a swap would still
// compile.
SpriteUniforms SpriteLocations(const Uniforms& u) {
  return SpriteUniforms{u("uViewProj"), u("uFogColor"), u("uFogParams"), u("uCameraPosition")};
}

bool BuildLit(LitProgram& p, const std::string& header, std::string* error) {
  if (!Link(&p.id, header, shaders::kLitVertex, shaders::kLitFragment, error)) return false;
  // Locations belong to one linked program, so each variant has to look up its own.
  const Uniforms u{p.id};
  p.model = u("uModel");
  p.normalMatrix = u("uNormalMatrix");
  p.viewProj = u("uViewProj");
  p.shadowMatrix = u("uShadowMatrix");
  p.shadowNormalOffset = u("uShadowNormalOffset");
  p.sunDirection = u("uSunDirection");
  p.uvScale = u("uUvScale");
  p.color = u("uColor");
  p.emissive = u("uEmissive");
  p.texture = u("uTexture");
  p.unlit = u("uUnlit");
  p.transparent = u("uTransparent");
  p.smoothness = u("uSmoothness");
  p.specularPower = u("uSpecularPower");
  p.sunColor = u("uSunColor");
  p.ambientSky = u("uAmbientSky");
  p.ambientGround = u("uAmbientGround");
  // Without USE_SHADOWS the fragment shader reads none of uShadowMap, uShadowParams and
  // uShadowFade, so these normally resolve to -1.
  p.shadowMap = u("uShadowMap");
  p.shadowParams = u("uShadowParams");
  p.shadowFade = u("uShadowFade");
  p.fogColor = u("uFogColor");
  p.fogParams = u("uFogParams");
  p.cameraPosition = u("uCameraPosition");
  return true;
}

}  // namespace

bool ScenePrograms::Build(std::string* error) {
  const std::string header = gl::ShaderPreamble();
  // The index is the feature mask: v = 1 adds USE_TEXTURE, v = 2 adds USE_SHADOWS, v = 3 both, v =
  // 0 neither. Code that picks a variant must form its index from the same bits.
  for (int v = 0; v < 4; ++v) {
    const std::string defines =
        std::string((v & 1) ? "#define USE_TEXTURE\n" : "") + ((v & 2) ? "#define USE_SHADOWS\n" : "");
    if (!BuildLit(lit[v], header + defines, error)) return false;
  }
  // The chain stops at the first failed link, so *error keeps that program's log. The lookups
  // below need all of these ids and run after the last link.
  if (!Link(&depth.id, header, shaders::kDepthVertex, shaders::kDepthFragment, error) ||
      !Link(&sky.id, header, shaders::kSkyVertex, shaders::kSkyFragment, error) ||
      !Link(&vignette.id, header, shaders::kFullscreenVertex, shaders::kVignetteFragment, error) ||
      !Link(&particle.id, header, shaders::kSpriteVertex, shaders::kParticleFragment, error) ||
      !Link(&text.id, header, shaders::kSpriteVertex, shaders::kTextFragment, error))
    return false;

  const Uniforms d{depth.id};
  depth.model = d("uModel");
  depth.lightViewProj = d("uLightViewProj");

  const Uniforms s{sky.id};
  sky.invViewProj = s("uInvViewProj");
  sky.cameraPosition = s("uCameraPosition");
  sky.skyTop = s("uSkyTop");
  sky.skyHorizon = s("uSkyHorizon");
  sky.sunDirection = s("uSunDirection");
  sky.sunColor = s("uSunColor");
  sky.sunGlow = s("uSunGlow");

  const Uniforms v{vignette.id};
  vignette.strength = v("uStrength");
  vignette.tint = v("uTint");

  const Uniforms p{particle.id};
  particle.sprite = SpriteLocations(p);
  particle.additive = p("uAdditive");

  const Uniforms t{text.id};
  text.sprite = SpriteLocations(t);
  text.fill = t("uFill");
  text.outline = t("uOutline");
  text.outlineEdge = t("uOutlineEdge");
  text.atlas = t("uAtlas");
  return true;
}

}  // namespace platform::scene
