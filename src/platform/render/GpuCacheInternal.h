// The GPU copies of meshes, textures and the font atlas, and the deferred deletion of their GL
// names. Private to render/: needs a current GL context.
#pragma once

#include <cstdint>

#include "platform/render/GLPlatform.h"

namespace platform {

class Font;
class Mesh;
class Texture;

namespace gpu {

/// A mesh's vertex array with its vertex and index buffers (attributes 0..3: position, normal, uv,
/// colour), current for `version` of the mesh.
struct GpuMesh {
  const Mesh* owner = nullptr;
  uint64_t generation = 0;
  uint64_t version = 0;
  GLuint vao = 0, vbo = 0, ibo = 0;
  /// Queues the names for deletion when they belong to the current renderer.
  ~GpuMesh();
};

/// The mesh's GPU copy, made or refreshed when the mesh changed. Leaves its vertex array bound.
GpuMesh* UploadMesh(const Mesh& mesh);
/// The texture's GL name, made or refreshed when the texture changed (rows flipped for GL, mipmaps).
GLuint UploadTexture(const Texture& texture);
/// The font atlas as a one-channel texture with mipmaps (made once per renderer).
GLuint UploadFont(const Font& font);

/// Deletes the GL names whose CPU owners let go since the last call (the renderer, each frame).
void DrainDeletions();
/// Starts a new generation (a renderer made its GL objects): copies made before are remade on use.
void BeginGeneration();
/// Forgets the queued names and the copies of the ending generation (a renderer goes away; its GL
/// names die with the context or are leaked to it).
void EndGeneration();

}  // namespace gpu
}  // namespace platform
