// Mesh data, primitives and the merging builder.
#include "platform/render/Mesh.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

namespace platform {

// Builds indexed triangle meshes and edits them in place. Each primitive pushes vertices with
// known normals and then indices in either winding; Finish turns the triangles to agree with those
// normals and, for flat shading, splits the shared vertices. MeshBuilder then bakes a transform
// and a tint into copies of such parts and joins them into one mesh, optionally cut into index
// ranges. Vertex colours travel as packed 8-bit channels throughout.
uint32_t PackColor(Color c) {
  auto b = [](float v) { return uint32_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
  // Red sits in the lowest byte, so opaque red is 0xff0000ff. In little-endian memory the bytes
  // then read r, g, b, a, the order the vertex attribute expects.
  return b(c.r) | (b(c.g) << 8) | (b(c.b) << 16) | (b(c.a) << 24);
}

Color UnpackColor(uint32_t v) {
  return Color(float(v & 0xff) / 255.0f, float((v >> 8) & 0xff) / 255.0f, float((v >> 16) & 0xff) / 255.0f,
               float((v >> 24) & 0xff) / 255.0f);
}

// Scale acts first, then rotation, then translation: with scale 2, no rotation and position (5, 0,
// 0), the point (1, 0, 0) goes to (7, 0, 0).
Mat4 TRS(Vec3 position, Quat rotation, Vec3 scale) {
  Mat4 m = glm::translate(Mat4(1.0f), position) * glm::mat4_cast(rotation);
  return glm::scale(m, scale);
}

// ---- bounds -------------------------------------------------------------------------------

Bounds Bounds::Transformed(const Mat4& m) const {
  // Boxes the eight transformed corners, so under rotation the result can be larger than the shape
  // inside it.
  Bounds out;
  bool first = true;
  for (int i = 0; i < 8; ++i) {
    // Each bit of i picks min or max on one axis: i = 5 gives max.x, min.y, max.z.
    const Vec3 p((i & 1) ? max.x : min.x, (i & 2) ? max.y : min.y, (i & 4) ? max.z : min.z);
    const Vec3 q = Vec3(m * Vec4(p, 1.0f));
    // The first corner replaces the default box, which would otherwise be merged into the result.
    if (first) {
      out.min = out.max = q;
      first = false;
    } else {
      out.Encapsulate(q);
    }
  }
  return out;
}

void Bounds::Encapsulate(Vec3 p) {
  min = glm::min(min, p);
  max = glm::max(max, p);
}

void Bounds::Encapsulate(const Bounds& b) {
  Encapsulate(b.min);
  Encapsulate(b.max);
}

// ---- mesh ---------------------------------------------------------------------------------

SubMesh Mesh::subMesh(size_t i) const {
  // A mesh without a list acts as one submesh over all its indices, whatever i is. With a list, an
  // index past its end yields a default SubMesh.
  if (submeshes.empty()) return SubMesh{0, uint32_t(indices.size())};
  return i < submeshes.size() ? submeshes[i] : SubMesh{};
}

void Mesh::RecalculateBounds() {
  if (vertices.empty()) {
    bounds_ = Bounds{};
    return;
  }
  bounds_.min = bounds_.max = vertices[0].position;
  for (const Vertex& v : vertices) bounds_.Encapsulate(v.position);
}

void Mesh::RecalculateNormals(Shading shading) {
  // Flat shading gives each triangle three vertices of its own, since a shared vertex can hold
  // just one normal. Index count and order stay the same, so existing submesh ranges remain valid.
  if (shading == Shading::Flat) {
    std::vector<Vertex> flat;
    flat.reserve(indices.size());
    for (size_t t = 0; t + 2 < indices.size(); t += 3) {
      Vertex a = vertices[indices[t]], b = vertices[indices[t + 1]], c = vertices[indices[t + 2]];
      Vec3 n = glm::cross(b.position - a.position, c.position - a.position);
      const float len = glm::length(n);
      // A triangle with almost no area has no usable direction, so it takes its first vertex's old
      // normal.
      n = len > 1e-12f ? n / len : a.normal;
      a.normal = b.normal = c.normal = n;
      flat.push_back(a);
      flat.push_back(b);
      flat.push_back(c);
    }
    vertices = std::move(flat);
    // Vertices were pushed in index order, so index i now simply names vertex i.
    for (size_t i = 0; i < indices.size(); ++i) indices[i] = uint32_t(i);
  } else {
    // Sums face normals per vertex index. Vertices at the same place but with different indices,
    // as along a texture seam, are not averaged together.
    std::vector<Vec3> acc(vertices.size(), Vec3(0));
    for (size_t t = 0; t + 2 < indices.size(); t += 3) {
      const Vec3 a = vertices[indices[t]].position, b = vertices[indices[t + 1]].position,
                 c = vertices[indices[t + 2]].position;
      const Vec3 n = glm::cross(b - a, c - a);  // length = twice the area: area weighting
      for (int k = 0; k < 3; ++k) acc[indices[t + size_t(k)]] += n;
    }
    for (size_t i = 0; i < vertices.size(); ++i) {
      const float len = glm::length(acc[i]);
      // Vertices that no triangle uses, or whose face normals cancel out, keep their old normal.
      if (len > 1e-12f) vertices[i].normal = acc[i] / len;
    }
  }
  MarkChanged();
}

void Mesh::SetColor(Color c) {
  const uint32_t packed = PackColor(c);
  for (Vertex& v : vertices) v.color = packed;
  MarkChanged();
}

// ---- primitives ---------------------------------------------------------------------------

namespace {

// Makes every triangle wind so that cross(b - a, c - a) points the way its vertex normals do.
void OrientTriangles(Mesh& m) {
  for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
    const Vertex& a = m.vertices[m.indices[t]];
    const Vertex& b = m.vertices[m.indices[t + 1]];
    const Vertex& c = m.vertices[m.indices[t + 2]];
    const Vec3 n = glm::cross(b.position - a.position, c.position - a.position);
    // The sum of the three normals stands for the outward side. A triangle without area gives 0
    // and is left alone.
    if (glm::dot(n, a.normal + b.normal + c.normal) < 0) std::swap(m.indices[t + 1], m.indices[t + 2]);
  }
}

// Orientation must come before flat shading, which derives normals from the winding: a triangle
// still wound inwards would get an inward normal. Smooth shading keeps the normals the primitive
// supplied.
void Finish(Mesh& m, Shading shading, const char* name) {
  m.name = name;
  OrientTriangles(m);
  if (shading == Shading::Flat)
    m.RecalculateNormals(Shading::Flat);
  else
    m.MarkChanged();
}

uint32_t Push(Mesh& m, Vec3 p, Vec3 n, Vec2 uv) {
  Vertex v;
  v.position = p;
  v.normal = n;
  v.uv = uv;
  m.vertices.push_back(v);
  return uint32_t(m.vertices.size() - 1);
}

void Tri(Mesh& m, uint32_t a, uint32_t b, uint32_t c) {
  m.indices.push_back(a);
  m.indices.push_back(b);
  m.indices.push_back(c);
}

void QuadIdx(Mesh& m, uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
  Tri(m, a, b, c);
  Tri(m, a, c, d);
}

// A latitude band of a sphere between polar angles [theta0, theta1], centre shifted by yOffset.
void SphereBand(Mesh& m, float r, int segments, int rings, float theta0, float theta1, float yOffset, float v0,
                float v1) {
  // Indices are offset by what the mesh already holds, so several bands and discs can be appended
  // to one mesh.
  const uint32_t base = uint32_t(m.vertices.size());
  for (int i = 0; i <= rings; ++i) {
    const float f = float(i) / float(rings);
    const float theta = theta0 + (theta1 - theta0) * f;
    // One column more than segments: the last repeats the first position with u = 1, so the
    // texture does not run backwards across the seam.
    for (int j = 0; j <= segments; ++j) {
      const float phi = 2.0f * kPi * float(j) / float(segments);
      const Vec3 n(std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi));
      Push(m, n * r + Vec3(0, yOffset, 0), n, Vec2(float(j) / float(segments), v0 + (v1 - v0) * f));
    }
  }
  const uint32_t row = uint32_t(segments + 1);
  for (int i = 0; i < rings; ++i)
    for (int j = 0; j < segments; ++j) {
      const uint32_t a = base + uint32_t(i) * row + uint32_t(j);
      const uint32_t b = a + row;
      // At a pole a whole row collapses to one point, so the triangle with an edge on that row has
      // no area and is skipped. A full sphere of 3 segments and 2 rings thus has 3 + 3 = 6
      // triangles.
      if (i > 0 || theta0 > 1e-4f) Tri(m, a, a + 1, b + 1);
      if (i < rings - 1 || theta1 < kPi - 1e-4f) Tri(m, a, b + 1, b);
    }
}

// Uses its own rim vertices rather than those of the side wall, which keeps the edge hard. The
// winding is the same for either normal; OrientTriangles later turns the disc that faces up.
void Disc(Mesh& m, float r, float y, int segments, Vec3 normal) {
  const uint32_t c = Push(m, Vec3(0, y, 0), normal, Vec2(0.5f, 0.5f));
  for (int j = 0; j <= segments; ++j) {
    const float phi = 2.0f * kPi * float(j) / float(segments);
    Push(m, Vec3(std::cos(phi) * r, y, std::sin(phi) * r), normal,
         Vec2(0.5f + 0.5f * std::cos(phi), 0.5f + 0.5f * std::sin(phi)));
  }
  // The rim has segments + 1 vertices, so the last triangle ends on the repeated one and needs no
  // wrap-around.
  for (int j = 0; j < segments; ++j) Tri(m, c, c + 1 + uint32_t(j), c + 2 + uint32_t(j));
}

}  // namespace

namespace primitives {

// Every face has four vertices of its own, 24 in all, so smooth shading still shows hard edges.
Mesh Box(Vec3 size) {
  Mesh m;
  const Vec3 h = size * 0.5f;
  const Vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  for (const Vec3& n : normals) {
    // The in-plane axis must not be parallel to the normal, or the cross product below would be
    // zero; the top and bottom faces therefore use x instead of y.
    const Vec3 u = std::abs(n.y) > 0.5f ? Vec3(1, 0, 0) : Vec3(0, 1, 0);
    const Vec3 v = glm::cross(n, u);
    const uint32_t base = uint32_t(m.vertices.size());
    const float su[4] = {-1, 1, 1, -1}, sv[4] = {-1, -1, 1, 1};
    // Corners are built on a cube from -1 to 1 and scaled by the half size: for size (2, 4, 6),
    // the corner (1, -1, -1) becomes (1, -2, -3).
    for (int k = 0; k < 4; ++k)
      Push(m, (n + u * su[k] + v * sv[k]) * h, n, Vec2(su[k] * 0.5f + 0.5f, sv[k] * 0.5f + 0.5f));
    QuadIdx(m, base, base + 1, base + 2, base + 3);
  }
  Finish(m, Shading::Smooth, "Box");
  return m;
}

Mesh Sphere(float radius, int segments, int rings, Shading shading) {
  Mesh m;
  // Two rings at least: with a single ring both triangles of each cell would touch a pole and be
  // skipped, leaving nothing.
  SphereBand(m, radius, std::max(3, segments), std::max(2, rings), 0.0f, kPi, 0.0f, 0.0f, 1.0f);
  Finish(m, shading, "Sphere");
  return m;
}

Mesh Capsule(float radius, float height, int segments, int rings, Shading shading) {
  Mesh m;
  // The height includes both caps: height 2 and radius 0.5 put the cap centres at +0.5 and -0.5. A
  // height below twice the radius gives 0, and the shape becomes a sphere.
  const float half = std::max(0.0f, height * 0.5f - radius);
  segments = std::max(3, segments);
  // One ring is enough here, since each cap touches only one pole.
  rings = std::max(1, rings);
  SphereBand(m, radius, segments, rings, 0.0f, kPi * 0.5f, half, 0.0f, 0.25f);
  // The straight part.
  const uint32_t base = uint32_t(m.vertices.size());
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j <= segments; ++j) {
      const float phi = 2.0f * kPi * float(j) / float(segments);
      const Vec3 n(std::cos(phi), 0, std::sin(phi));
      // These rows repeat the caps' equator positions with the same horizontal normals, so the
      // shading runs smoothly across the joint.
      Push(m, n * radius + Vec3(0, i == 0 ? half : -half, 0), n,
           Vec2(float(j) / float(segments), i == 0 ? 0.25f : 0.75f));
    }
  for (int j = 0; j < segments; ++j) {
    const uint32_t a = base + uint32_t(j), b = a + uint32_t(segments + 1);
    QuadIdx(m, a, a + 1, b + 1, b);
  }
  SphereBand(m, radius, segments, rings, kPi * 0.5f, kPi, -half, 0.75f, 1.0f);
  Finish(m, shading, "Capsule");
  return m;
}

Mesh Cylinder(float radius, float height, int segments, Shading shading) {
  Mesh m;
  segments = std::max(3, segments);
  const float h = height * 0.5f;
  const uint32_t base = uint32_t(m.vertices.size());
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j <= segments; ++j) {
      const float phi = 2.0f * kPi * float(j) / float(segments);
      const Vec3 n(std::cos(phi), 0, std::sin(phi));
      Push(m, n * radius + Vec3(0, i == 0 ? h : -h, 0), n, Vec2(float(j) / float(segments), float(i)));
    }
  // Joins the top row to the bottom row, which starts segments + 1 vertices later.
  for (int j = 0; j < segments; ++j) {
    const uint32_t a = base + uint32_t(j), b = a + uint32_t(segments + 1);
    QuadIdx(m, a, a + 1, b + 1, b);
  }
  Disc(m, radius, h, segments, Vec3(0, 1, 0));
  Disc(m, radius, -h, segments, Vec3(0, -1, 0));
  Finish(m, shading, "Cylinder");
  return m;
}

Mesh Cone(float radius, float height, int segments, Shading shading) {
  Mesh m;
  segments = std::max(3, segments);
  const float slant = std::sqrt(radius * radius + height * height);
  for (int j = 0; j < segments; ++j) {
    const float phi0 = 2.0f * kPi * float(j) / float(segments);
    const float phi1 = 2.0f * kPi * float(j + 1) / float(segments);
    const float phiM = 0.5f * (phi0 + phi1);
    auto normal = [&](float phi) {
      // The normal is perpendicular to the slope: radius 3 and height 4 give a slant of 5, so it
      // is 0.8 outwards and 0.6 up.
      return Vec3(std::cos(phi) * height / slant, radius / slant, std::sin(phi) * height / slant);
    };
    const uint32_t a = Push(m, Vec3(std::cos(phi0) * radius, 0, std::sin(phi0) * radius), normal(phi0),
                            Vec2(float(j) / float(segments), 0));
    const uint32_t b = Push(m, Vec3(std::cos(phi1) * radius, 0, std::sin(phi1) * radius), normal(phi1),
                            Vec2(float(j + 1) / float(segments), 0));
    // The tip has a different normal for each side, so every segment gets its own tip vertex with
    // the normal of its middle angle.
    const uint32_t t = Push(m, Vec3(0, height, 0), normal(phiM), Vec2((float(j) + 0.5f) / float(segments), 1));
    Tri(m, a, b, t);
  }
  Disc(m, radius, 0.0f, segments, Vec3(0, -1, 0));
  Finish(m, shading, "Cone");
  return m;
}

// Lies in the xz plane facing up, with size.y measured along z. Two subdivisions give 9 vertices
// and 8 triangles.
Mesh Plane(Vec2 size, int subdivisions) {
  Mesh m;
  const int n = std::max(1, subdivisions);
  for (int i = 0; i <= n; ++i)
    for (int j = 0; j <= n; ++j) {
      const float u = float(j) / float(n), v = float(i) / float(n);
      Push(m, Vec3((u - 0.5f) * size.x, 0, (v - 0.5f) * size.y), Vec3(0, 1, 0), Vec2(u, v));
    }
  const uint32_t row = uint32_t(n + 1);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      const uint32_t a = uint32_t(i) * row + uint32_t(j);
      QuadIdx(m, a, a + 1, a + 1 + row, a + row);
    }
  Finish(m, Shading::Smooth, "Plane");
  return m;
}

Mesh Quad(Vec2 size) {
  Mesh m;
  const Vec3 n(0, 0, -1);
  Push(m, Vec3(-0.5f * size.x, -0.5f * size.y, 0), n, Vec2(0, 0));
  Push(m, Vec3(0.5f * size.x, -0.5f * size.y, 0), n, Vec2(1, 0));
  Push(m, Vec3(0.5f * size.x, 0.5f * size.y, 0), n, Vec2(1, 1));
  Push(m, Vec3(-0.5f * size.x, 0.5f * size.y, 0), n, Vec2(0, 1));
  // This order winds towards +z while the normals point to -z, so Finish turns the triangles into
  // 0, 2, 1 and 0, 3, 2.
  QuadIdx(m, 0, 1, 2, 3);
  Finish(m, Shading::Smooth, "Quad");
  return m;
}

}  // namespace primitives

// ---- builder ------------------------------------------------------------------------------

MeshBuilder& MeshBuilder::Add(const Mesh& part, const Mat4& local, Color color) {
  const uint32_t base = uint32_t(mesh_.vertices.size());
  // The inverse transpose keeps normals perpendicular under uneven scale: scaling x by 2 turns the
  // direction (1, 1, 0) into (0.5, 1, 0), not (2, 1, 0). The length changes, hence the
  // renormalising below.
  const Mat3 normalMat = glm::transpose(glm::inverse(Mat3(local)));
  const bool mirrored = glm::determinant(Mat3(local)) < 0;
  for (Vertex v : part.vertices) {
    v.position = Vec3(local * Vec4(v.position, 1.0f));
    const Vec3 n = normalMat * v.normal;
    const float len = glm::length(n);
    v.normal = len > 1e-12f ? n / len : v.normal;
    // The tint multiplies the part's own vertex colours, so white leaves them as they are;
    // products above 1 are clamped when packed.
    v.color = PackColor(UnpackColor(v.color) * color);
    mesh_.vertices.push_back(v);
  }
  // The part's own submesh list is not read: all its triangles join the range currently open in
  // the builder.
  for (size_t t = 0; t + 2 < part.indices.size(); t += 3) {
    mesh_.indices.push_back(base + part.indices[t]);
    // A mirroring matrix flips the winding; swap to keep faces pointing out.
    mesh_.indices.push_back(base + part.indices[t + (mirrored ? 2 : 1)]);
    mesh_.indices.push_back(base + part.indices[t + (mirrored ? 1 : 2)]);
  }
  return *this;
}

MeshBuilder& MeshBuilder::Add(const Mesh& part, Vec3 position, Quat rotation, Vec3 scale, Color color) {
  return Add(part, TRS(position, rotation, scale), color);
}

// Closes the range of indices added since the last call: 36 indices, a call, 12 more and another
// call give {0, 36} and {36, 12}.
MeshBuilder& MeshBuilder::NextSubMesh() {
  const uint32_t end = uint32_t(mesh_.indices.size());
  mesh_.submeshes.push_back(SubMesh{subMeshStart_, end - subMeshStart_});
  subMeshStart_ = end;
  return *this;
}

std::shared_ptr<Mesh> MeshBuilder::Build(std::string name) {
  // Indices added after the last NextSubMesh would belong to no range, so they get a closing one.
  // If it was never called, the list stays empty and subMesh() covers the whole mesh.
  if (!mesh_.submeshes.empty() && subMeshStart_ < mesh_.indices.size()) NextSubMesh();
  auto out = std::make_shared<Mesh>(std::move(mesh_));
  out->name = std::move(name);
  out->MarkChanged();
  // The mesh was moved out, so the builder is reset here and can start on another one.
  mesh_ = Mesh{};
  subMeshStart_ = 0;
  return out;
}

}  // namespace platform
