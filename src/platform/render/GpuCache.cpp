// GPU copies of meshes, textures and the font, and their deferred deletion.
#include "platform/render/GpuCacheInternal.h"

#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/render/Font.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"

namespace platform::gpu {

namespace {

// CPU objects (Mesh, Texture, Font) hold their GPU copy through a shared_ptr<void>. When the last
// owner lets go, the GL names are queued and deleted at the next Render, provided the context that
// made them is still the renderer's (a new renderer starts a new generation and forgets old names).
std::mutex gDeleteMutex;
// GL names waiting for DrainDeletions, and the number of the current generation. The destructors
// and the drain run under gDeleteMutex, which is not recursive, so no GPU copy may be destroyed
// while the lock is held.
std::vector<GLuint> gDeadBuffers, gDeadArrays, gDeadTextures;
uint64_t gGeneration = 0;

// One GPU copy serves both Texture and Font, so owner is an untyped address that is compared and
// never dereferenced. UploadFont leaves version at 0.
struct GpuTexture {
  const void* owner = nullptr;
  uint64_t generation = 0;
  uint64_t version = 0;
  GLuint tex = 0;
  ~GpuTexture() {
    std::lock_guard lock(gDeleteMutex);
    // No GL call is made here, so the last owner may let go without a current context. A name from
    // an older generation is dropped, because the same number may by now belong to another object
    // in the new context.
    if (generation == gGeneration) gDeadTextures.push_back(tex);
  }
};

// Expects the mesh's vertex array and vertex buffer to be bound: each pointer call records the
// buffer bound at that moment.
void SetupMeshAttributes() {
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, normal)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, uv)));
  glEnableVertexAttribArray(3);
  // Normalised, so a colour byte of 255 reaches the shader as 1.0.
  glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                        reinterpret_cast<void*>(offsetof(Vertex, color)));
}

}  // namespace

GpuMesh::~GpuMesh() {
  std::lock_guard lock(gDeleteMutex);
  if (generation != gGeneration) return;
  gDeadArrays.push_back(vao);
  gDeadBuffers.push_back(vbo);
  gDeadBuffers.push_back(ibo);
}

GpuMesh* UploadMesh(const Mesh& mesh) {
  auto* gpu = static_cast<GpuMesh*>(mesh.gpu.get());
  // All three tests must hold to reuse the copy as it is. If only the version differs, the GL
  // names are kept and just their contents are replaced below.
  if (gpu && gpu->owner == &mesh && gpu->generation == gGeneration && gpu->version == mesh.version()) return gpu;
  if (!gpu || gpu->owner != &mesh || gpu->generation != gGeneration) {
    auto fresh = std::make_shared<GpuMesh>();
    fresh->owner = &mesh;
    fresh->generation = gGeneration;
    glGenVertexArrays(1, &fresh->vao);
    glGenBuffers(1, &fresh->vbo);
    glGenBuffers(1, &fresh->ibo);
    // Dropping the old pointer may run its destructor, which takes gDeleteMutex, so this function
    // must not hold that lock.
    mesh.gpu = fresh;
    gpu = fresh.get();
  }
  // The vertex array comes first because the index buffer binding is stored in it; bound earlier,
  // the index buffer would attach to whichever array was current.
  glBindVertexArray(gpu->vao);
  glBindBuffer(GL_ARRAY_BUFFER, gpu->vbo);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(mesh.vertices.size() * sizeof(Vertex)), mesh.vertices.data(),
               GL_STATIC_DRAW);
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
  // Copying a Texture also copies its gpu pointer, so two textures can share one GPU copy. The
  // owner test gives the second its own name instead of overwriting the first one's image.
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
  // With a height of 4, row 0 lands in row 3 and row 1 in row 2.
  for (int y = 0; y < t.height(); ++y)
    std::memcpy(&flipped[size_t(t.height() - 1 - y) * row], &t.pixels()[size_t(y) * row], row);
  glBindTexture(GL_TEXTURE_2D, gpu->tex);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.width(), t.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE, flipped.data());
  glGenerateMipmap(GL_TEXTURE_2D);
  // Filter and wrap modes are set only during an upload, so a change to smooth or repeat shows up
  // after the next MarkChanged().
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, t.smooth ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, t.smooth ? GL_LINEAR : GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, t.repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, t.repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE);
  gpu->version = t.version();
  return gpu->tex;
}

GLuint UploadFont(const Font& f) {
  auto* gpu = static_cast<GpuTexture*>(f.gpu.get());
  // No version is compared, so an atlas already uploaded in this generation is not sent again.
  if (gpu && gpu->owner == &f && gpu->generation == gGeneration) return gpu->tex;
  auto fresh = std::make_shared<GpuTexture>();
  fresh->owner = &f;
  fresh->generation = gGeneration;
  glGenTextures(1, &fresh->tex);
  glBindTexture(GL_TEXTURE_2D, fresh->tex);
  // One byte per pixel leaves rows unpadded. With GL's default alignment of 4, a 5 pixel wide row
  // would be read as 8 bytes and the image would skew. Rows are not flipped, since glyph uvs
  // already count v from the top row.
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

// Needs the context that made the names to be current. The lock is held throughout, so a name
// queued by another thread waits for the next call rather than being lost in the clear.
void DrainDeletions() {
  std::lock_guard lock(gDeleteMutex);
  if (!gDeadArrays.empty()) glDeleteVertexArrays(GLsizei(gDeadArrays.size()), gDeadArrays.data());
  if (!gDeadBuffers.empty()) glDeleteBuffers(GLsizei(gDeadBuffers.size()), gDeadBuffers.data());
  if (!gDeadTextures.empty()) glDeleteTextures(GLsizei(gDeadTextures.size()), gDeadTextures.data());
  gDeadArrays.clear();
  gDeadBuffers.clear();
  gDeadTextures.clear();
}

// A copy stamped 3 no longer matches once the counter is 4: the next upload remakes it and its
// destructor queues nothing.
void BeginGeneration() {
  std::lock_guard lock(gDeleteMutex);
  ++gGeneration;
}

void EndGeneration() {
  std::lock_guard lock(gDeleteMutex);
  ++gGeneration;
  // Names left in the queues would otherwise be deleted by the next renderer's drain, in a context
  // where they may mean other objects.
  gDeadArrays.clear();
  gDeadBuffers.clear();
  gDeadTextures.clear();
}

}  // namespace platform::gpu
