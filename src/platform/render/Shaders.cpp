// GLSL sources (GLES 3.0 subset; each gets "#version 330 core" or "#version 300 es" in front).
#include "platform/render/Shaders.h"

namespace platform::shaders {

// Shared lighting terms: hemisphere ambient, warm sun, linear fog.
#define TRUBELIX_FOG                                                                             \
  "uniform vec3 uFogColor;\n"                                                                    \
  "uniform vec3 uFogParams;  // start, end, enabled\n"                                           \
  "uniform vec3 uCameraPosition;\n"                                                              \
  "vec3 ApplyFogAt(vec3 c, float d) {\n"                                                         \
  "  float f = clamp((d - uFogParams.x) / max(uFogParams.y - uFogParams.x, 0.001), 0.0, 1.0);\n" \
  "  return mix(c, uFogColor, f * uFogParams.z);\n"                                              \
  "}\n"                                                                                          \
  "vec3 ApplyFog(vec3 c, vec3 world) { return ApplyFogAt(c, length(world - uCameraPosition)); }\n"

// The shadow lookup position is pushed along the normal to keep a surface from shadowing itself.
// The push shrinks as the surface faces the sun: the full uShadowNormalOffset at nl = 0, half of
// it at nl = 1. vShadow drops w without dividing, so uShadowMatrix must be affine, as an
// orthographic light is, and must map the box to 0..1, the range ShadowLight tests. uSunDirection
// points towards the sun.
const char* const kLitVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
uniform mat4 uModel;
uniform mat3 uNormalMatrix;
uniform mat4 uViewProj;
uniform mat4 uShadowMatrix;
uniform float uShadowNormalOffset;
uniform vec3 uSunDirection;
uniform vec2 uUvScale;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
out vec3 vShadow;
void main() {
  vec4 world = uModel * vec4(aPosition, 1.0);
  vec3 n = normalize(uNormalMatrix * aNormal);
  vWorld = world.xyz;
  vNormal = n;
  vUv = aUv * uUvScale;
  vColor = aColor;
  float nl = clamp(dot(n, uSunDirection), 0.0, 1.0);
  vShadow = (uShadowMatrix * vec4(world.xyz + n * uShadowNormalOffset * (1.0 - 0.5 * nl), 1.0)).xyz;
  gl_Position = uViewProj * world;
}
)";

// Compiled in four variants: with USE_TEXTURE and/or USE_SHADOWS defined (a software rasteriser
// pays for every instruction, so unused features are compiled out rather than branched around).
const char* const kLitFragment = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
in vec3 vShadow;
out vec4 fragColor;
uniform vec4 uColor;
uniform vec3 uEmissive;
uniform sampler2D uTexture;
uniform int uUnlit;
uniform int uTransparent;
uniform float uSmoothness;
uniform float uSpecularPower;
uniform vec3 uSunDirection;
uniform vec3 uSunColor;
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
uniform highp sampler2DShadow uShadowMap;
uniform vec4 uShadowParams;  // texel size (uv), softness (texels), strength, unused
uniform vec2 uShadowFade;    // distances where shadows start and end fading out
)" TRUBELIX_FOG R"(
float ShadowLight(float viewDistance) {
#ifndef USE_SHADOWS
  return 1.0;
#else
  vec3 p = vShadow;
  if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
  // Four bilinear compares (each a 2x2 PCF) in a rotated square over the softness radius: a soft
  // edge for the price of four taps.
  float d = uShadowParams.x * uShadowParams.y;
  float s = texture(uShadowMap, vec3(p.xy + vec2(-1.0, -0.4) * d, p.z));
  s += texture(uShadowMap, vec3(p.xy + vec2(1.0, 0.4) * d, p.z));
  s += texture(uShadowMap, vec3(p.xy + vec2(0.4, -1.0) * d, p.z));
  s += texture(uShadowMap, vec3(p.xy + vec2(-0.4, 1.0) * d, p.z));
  // Fade out towards the end of the shadow distance, so no edge shows.
  float fade = 1.0 - smoothstep(uShadowFade.x, uShadowFade.y, viewDistance);
  return 1.0 - uShadowParams.z * fade * (1.0 - 0.25 * s);
#endif
}
void main() {
  vec4 base = uColor * vColor;
#ifdef USE_TEXTURE
  base *= texture(uTexture, vUv);
#endif
  if (uUnlit == 1) {
    fragColor = vec4(base.rgb + uEmissive, base.a);
    return;
  }
  vec3 n = normalize(vNormal);
  if (!gl_FrontFacing) n = -n;
  vec3 toCamera = uCameraPosition - vWorld;
  float viewDistance = length(toCamera);
  vec3 v = toCamera / max(viewDistance, 1e-4);
  float ndl = max(dot(n, uSunDirection), 0.0);
  float light = ndl > 0.0 ? ShadowLight(viewDistance) : 1.0;
  vec3 ambient = mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5);
  vec3 h = normalize(uSunDirection + v);
  float spec = pow(max(dot(n, h), 0.0), uSpecularPower) * uSmoothness * ndl * light;
  vec3 color = base.rgb * (ambient + uSunColor * (ndl * light)) + uSunColor * spec;
  float alpha = base.a;
  if (uTransparent == 1) {
    float rim = pow(1.0 - max(dot(n, v), 0.0), 3.0);
    color += vec3(0.45) * rim;
    alpha = mix(alpha, 1.0, rim * 0.6);
  }
  fragColor = vec4(ApplyFogAt(color + uEmissive, viewDistance), alpha);
}
)";

// Position uses location 0 as in kLitVertex, so a mesh's vertex array fits both programs. The
// brackets make this two matrix-by-vector products; without them GLSL would multiply the two
// matrices for each vertex.
const char* const kDepthVertex = R"(
layout(location = 0) in vec3 aPosition;
uniform mat4 uModel;
uniform mat4 uLightViewProj;
void main() { gl_Position = uLightViewProj * (uModel * vec4(aPosition, 1.0)); }
)";

// The shadow framebuffer has its draw buffer set to GL_NONE, so this colour goes nowhere. The
// depth comes from gl_Position.
const char* const kDepthFragment = R"(
out vec4 fragColor;
void main() { fragColor = vec4(1.0); }
)";

const char* const kFullscreenVertex = R"(
out vec2 vNdc;
void main() {
  vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
  vNdc = p;
  gl_Position = vec4(p, 1.0, 1.0);  // on the far plane: the sky fills only what nothing covers
}
)";

// The view ray is affine in screen position for a perspective camera, so the vertex shader
// computes it at the corners and the fragment shader only normalises it.
const char* const kSkyVertex = R"(
uniform mat4 uInvViewProj;
uniform vec3 uCameraPosition;
out vec3 vRay;
void main() {
  vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
  vec4 far = uInvViewProj * vec4(p, 1.0, 1.0);
  vRay = far.xyz / far.w - uCameraPosition;
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

// The square root makes the gradient leave the horizon colour quickly: up = 0.25 is already
// halfway to uSkyTop. Below the horizon the colour darkens by up to 8 percent, reached at up =
// -0.25, and both branches give uSkyHorizon at up = 0, so there is no seam. In the glow, s8 * s4
// is the wide halo and s64 cubed times s8 the tight core. Straight at the sun they add to 1.15,
// while at s = 0.9 the halo gives about 0.1 and the core practically nothing.
const char* const kSkyFragment = R"(
in vec3 vRay;
out vec4 fragColor;
uniform vec3 uSkyTop;
uniform vec3 uSkyHorizon;
uniform vec3 uSunDirection;
uniform vec3 uSunColor;
uniform float uSunGlow;
void main() {
  vec3 dir = normalize(vRay);
  float up = dir.y;
  vec3 c = mix(uSkyHorizon, uSkyTop, sqrt(clamp(up, 0.0, 1.0)));
  if (up < 0.0) c = uSkyHorizon * (1.0 - 0.08 * clamp(-up * 4.0, 0.0, 1.0));
  // Sun glow: s^12 and s^200 by repeated squaring (cheaper than pow on a software rasteriser).
  float s = max(dot(dir, uSunDirection), 0.0);
  float s2 = s * s, s4 = s2 * s2, s8 = s4 * s4, s16 = s8 * s8, s64 = s16 * s16 * s16 * s16;
  float glow = 0.35 * s8 * s4 + 0.8 * s64 * s64 * s64 * s8;
  fragColor = vec4(c + uSunColor * (uSunGlow * glow), 1.0);
}
)";

// The output is meant for alpha blending, and uStrength 0 gives alpha 0. r is measured in screen
// coordinates without aspect correction, so the darkening follows the shape of the frame. At the
// centre edge is 0 and alpha is 0.10 * uStrength in the tint colour; in a corner r is about 1.35,
// edge about 0.96 and alpha about 0.73 * uStrength, nearly all dark blue.
const char* const kVignetteFragment = R"(
in vec2 vNdc;
out vec4 fragColor;
uniform float uStrength;
uniform vec3 uTint;
void main() {
  float r = length(vNdc * vec2(0.9, 1.0));
  float edge = smoothstep(0.55, 1.45, r);
  vec3 c = mix(uTint, vec3(0.02, 0.03, 0.08), edge);
  fragColor = vec4(c, uStrength * (0.10 + 0.65 * edge));
}
)";

// There is no model matrix: positions arrive in world space, with the quads already turned to the
// camera. Locations 0, 2 and 3 must match the attributes set up in MakeSpriteArrays. The particle
// and text programs both link this shader, and vWorld feeds their fog.
const char* const kSpriteVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
uniform mat4 uViewProj;
out vec3 vWorld;
out vec2 vUv;
out vec4 vColor;
void main() {
  vWorld = aPosition;
  vUv = aUv;
  vColor = aColor;
  gl_Position = uViewProj * vec4(aPosition, 1.0);
}
)";

// The quad's uv must span 0..1, which puts r = 0 at the centre and r = 1 at the middle of each
// side; the corners lie beyond 1 and are discarded. The falloff is a smoothstep, so r = 0.5 gives
// a = 0.5 and r = 0.75 about 0.16. Additive particles fade towards black in fog, because adding
// the fog colour would brighten the picture: halfway through the fog range their colour is halved.
const char* const kParticleFragment = R"(
in vec3 vWorld;
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
uniform int uAdditive;
)" TRUBELIX_FOG R"(
void main() {
  float r = length(vUv * 2.0 - 1.0);
  float a = clamp(1.0 - r, 0.0, 1.0);
  a = a * a * (3.0 - 2.0 * a);
  if (a <= 0.003) discard;
  vec3 c = vColor.rgb;
  if (uAdditive == 1) {
    fragColor = vec4(c * (1.0 - clamp((length(vWorld - uCameraPosition) - uFogParams.x) /
                                      max(uFogParams.y - uFogParams.x, 0.001), 0.0, 1.0) * uFogParams.z),
                     vColor.a * a);
  } else {
    fragColor = vec4(ApplyFog(c, vWorld), vColor.a * a);
  }
}
)";

// The atlas's red channel is read as a distance field with the glyph's edge at 0.5. w follows the
// field's change per pixel, so edges stay about equally sharp at any text size; its floor keeps
// the two smoothstep limits apart, since equal limits are undefined. uOutlineEdge below 0.5 widens
// the shape: with 0.3 and a small w, d = 0.4 lies outside the fill but inside the shape and takes
// uOutline. Of vColor, the alpha alone is used.
const char* const kTextFragment = R"(
in vec3 vWorld;
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
uniform sampler2D uAtlas;
uniform vec4 uFill;
uniform vec4 uOutline;
uniform float uOutlineEdge;
)" TRUBELIX_FOG R"(
void main() {
  float d = texture(uAtlas, vUv).r;
  float w = max(fwidth(d) * 0.7, 0.004);
  float fill = smoothstep(0.5 - w, 0.5 + w, d);
  float shape = smoothstep(uOutlineEdge - w, uOutlineEdge + w, d);
  vec4 c = mix(uOutline, uFill, fill);
  c.a *= shape * vColor.a;
  if (c.a < 0.01) discard;
  fragColor = vec4(ApplyFog(c.rgb, vWorld), c.a);
}
)";

}  // namespace platform::shaders
