// Meshes built in code: vertex data, primitives (box, sphere, capsule, cylinder, cone, plane, quad)
// and a builder that merges primitives with local transforms and per-vertex colours into one mesh.
//
// Winding: a triangle (a, b, c) faces the side its cross((b - a), (c - a)) points to; in our
// left-handed world that is clockwise as seen from the front. Every primitive follows it, and the
// renderer culls back faces with that convention.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/render/Color.h"

namespace platform {

/// One vertex: 36 bytes. `color` is RGBA8 (see PackColor) and multiplies the material colour.
struct Vertex {
  Vec3 position{0, 0, 0};
  Vec3 normal{0, 1, 0};
  Vec2 uv{0, 0};
  uint32_t color = 0xffffffffu;
};

/// An axis-aligned box.
struct Bounds {
  Vec3 min{0, 0, 0};
  Vec3 max{0, 0, 0};
  Vec3 center() const { return (min + max) * 0.5f; }
  Vec3 extents() const { return (max - min) * 0.5f; }
  /// The box around this box moved by `m` (8 corners transformed).
  Bounds Transformed(const Mat4& m) const;
  void Encapsulate(Vec3 p);
  void Encapsulate(const Bounds& b);
};

/// A range of indices drawn with one material slot.
struct SubMesh {
  uint32_t firstIndex = 0;
  uint32_t indexCount = 0;
};

/// How normals are made: shared between neighbouring faces (round look) or per face (faceted).
enum class Shading { Smooth, Flat };

/// Triangle mesh data kept on the CPU; the renderer uploads it on first use and again after
/// MarkChanged(). Meshes are shared between renderers through std::shared_ptr.
class Mesh {
 public:
  std::string name;
  std::vector<Vertex> vertices;
  std::vector<uint32_t> indices;
  /// Index ranges, one per material slot. Empty means one range covering every index.
  std::vector<SubMesh> submeshes;

  size_t triangleCount() const { return indices.size() / 3; }
  size_t subMeshCount() const { return submeshes.empty() ? 1 : submeshes.size(); }
  SubMesh subMesh(size_t i) const;

  const Bounds& bounds() const { return bounds_; }
  void RecalculateBounds();
  /// Smooth: area-weighted normals shared by vertices at the same index. Flat: every triangle gets
  /// its own three vertices with the face normal.
  void RecalculateNormals(Shading shading);
  /// Sets every vertex colour.
  void SetColor(Color c);
  /// Call after editing the vertex or index data so the renderer uploads it again.
  void MarkChanged() {
    ++version_;
    RecalculateBounds();
  }
  uint64_t version() const { return version_; }

  /// The renderer's GPU copy (opaque to everything else).
  mutable std::shared_ptr<void> gpu;
  mutable uint64_t gpuVersion = 0;

 private:
  Bounds bounds_;
  uint64_t version_ = 1;
};

/// Primitives, sized like the usual engine primitives: a unit box, a sphere of diameter 1, a
/// capsule and a cylinder of height 2 and radius 0.5 along Y, a plane of 10 x 10 facing +Y.
/// All are centred on the origin (the cone's base is at y = 0 and its tip at y = height).
namespace primitives {
Mesh Box(Vec3 size = {1, 1, 1});
Mesh Sphere(float radius = 0.5f, int segments = 24, int rings = 16, Shading shading = Shading::Smooth);
/// `height` is the total height, caps included (at least 2 * radius).
Mesh Capsule(float radius = 0.5f, float height = 2.0f, int segments = 20, int rings = 8,
             Shading shading = Shading::Smooth);
Mesh Cylinder(float radius = 0.5f, float height = 2.0f, int segments = 24, Shading shading = Shading::Smooth);
Mesh Cone(float radius = 0.5f, float height = 1.0f, int segments = 24, Shading shading = Shading::Smooth);
/// In the XZ plane facing +Y, `subdivisions` cells per side, uv 0..1 over the plane.
Mesh Plane(Vec2 size = {10, 10}, int subdivisions = 1);
/// In the XY plane facing -Z (towards a camera that looks along +Z), uv 0..1.
Mesh Quad(Vec2 size = {1, 1});
}  // namespace primitives

/// Merges meshes into one: each part is placed by a local matrix and tinted by a colour (written
/// into its vertex colours, multiplied with the part's own). Parts go into the current sub-mesh;
/// NextSubMesh() starts the range of the next material slot. Used to build guns, props and figure
/// parts as single meshes (one draw call each).
class MeshBuilder {
 public:
  MeshBuilder& Add(const Mesh& part, const Mat4& local = Mat4(1.0f), Color color = colors::kWhite);
  MeshBuilder& Add(const Mesh& part, Vec3 position, Quat rotation, Vec3 scale = {1, 1, 1},
                   Color color = colors::kWhite);
  /// Starts a new sub-mesh (material slot) for the parts added after it.
  MeshBuilder& NextSubMesh();
  size_t vertexCount() const { return mesh_.vertices.size(); }
  /// The merged mesh; the builder is empty afterwards.
  std::shared_ptr<Mesh> Build(std::string name = "Merged");

 private:
  Mesh mesh_;
  uint32_t subMeshStart_ = 0;
};

/// A TRS matrix (translate * rotate * scale), the same composition as Transform.
Mat4 TRS(Vec3 position, Quat rotation = Quat(1, 0, 0, 0), Vec3 scale = {1, 1, 1});

}  // namespace platform
