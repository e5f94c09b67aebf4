// The scene renderer's shader programs, each with its uniform locations looked up once when it is
// linked. Private to render/.
#pragma once

#include <string>

#include "platform/render/GLPlatform.h"

namespace platform::scene {

/// The lit surface program (meshes, opaque and transparent). Four variants: bit 0 textured, bit 1
/// shadowed.
struct LitProgram {
  GLuint id = 0;
  GLint model = -1, normalMatrix = -1, viewProj = -1, shadowMatrix = -1, shadowNormalOffset = -1, sunDirection = -1,
        uvScale = -1, color = -1, emissive = -1, texture = -1, unlit = -1, transparent = -1, smoothness = -1,
        specularPower = -1, sunColor = -1, ambientSky = -1, ambientGround = -1, shadowMap = -1, shadowParams = -1,
        shadowFade = -1, fogColor = -1, fogParams = -1, cameraPosition = -1;
};

/// Depth only, for the shadow map.
struct DepthProgram {
  GLuint id = 0;
  GLint model = -1, lightViewProj = -1;
};

/// The sky gradient and sun glow on a full-screen triangle at the far plane.
struct SkyProgram {
  GLuint id = 0;
  GLint invViewProj = -1, cameraPosition = -1, skyTop = -1, skyHorizon = -1, sunDirection = -1, sunColor = -1,
        sunGlow = -1;
};

/// The slow-motion vignette on a full-screen triangle.
struct VignetteProgram {
  GLuint id = 0;
  GLint strength = -1, tint = -1;
};

/// The uniforms every camera-facing quad program (particles, world text) shares.
struct SpriteUniforms {
  GLint viewProj = -1, fogColor = -1, fogParams = -1, cameraPosition = -1;
};

struct ParticleProgram {
  GLuint id = 0;
  SpriteUniforms sprite;
  GLint additive = -1;
};

struct TextProgram {
  GLuint id = 0;
  SpriteUniforms sprite;
  GLint fill = -1, outline = -1, outlineEdge = -1, atlas = -1;
};

struct ScenePrograms {
  LitProgram lit[4];
  DepthProgram depth;
  SkyProgram sky;
  VignetteProgram vignette;
  ParticleProgram particle;
  TextProgram text;

  /// Compiles and links every program for the current context and looks up their uniforms.
  /// Returns false with the compiler's or linker's log in *error.
  bool Build(std::string* error);
};

}  // namespace platform::scene
