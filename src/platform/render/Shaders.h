// GLSL sources of the renderer (the shared body of GL 3.3 core and GLES 3.0; the renderer adds the
// version line). Private to render/.
#pragma once

namespace platform::shaders {

extern const char* const kLitVertex;
extern const char* const kLitFragment;
extern const char* const kDepthVertex;
extern const char* const kDepthFragment;
extern const char* const kFullscreenVertex;
extern const char* const kSkyVertex;
extern const char* const kSkyFragment;
extern const char* const kVignetteFragment;
extern const char* const kSpriteVertex;
extern const char* const kParticleFragment;
extern const char* const kTextFragment;

}  // namespace platform::shaders
