// Primitives (winding, normals, sizes), the merging builder, colours and the font layout.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/render/Font.h"
#include "platform/render/Mesh.h"

namespace platform {
namespace {

// Checks geometry by measuring it: triangle winding is compared with the stored normals through
// cross products, bounds with expected corners, and merged meshes with counts and positions worked
// out from the box they were built from. The primitives go through one table of cases, while the
// builder and static batch tests use the box as their known part. Colours are packed and unpacked
// again, and text is judged by the number and extents of its quads.
struct PrimitiveCase {
  const char* name;
  Mesh mesh;
  Vec3 min, max;
};

// The two corners are the expected bounds. A box of size {1, 2, 3} reaches half of that to each
// side; the capsule's height of 2 includes its caps, giving y from -1 to 1; the cone stands on y =
// 0. The names "plane" and "quad" matter, because the test below looks for them.
std::vector<PrimitiveCase> Cases() {
  return {
      {"box", primitives::Box({1, 2, 3}), {-0.5f, -1, -1.5f}, {0.5f, 1, 1.5f}},
      {"sphere", primitives::Sphere(0.5f), {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
      {"sphere flat", primitives::Sphere(0.5f, 12, 8, Shading::Flat), {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
      {"capsule", primitives::Capsule(0.5f, 2.0f), {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
      {"cylinder", primitives::Cylinder(0.5f, 2.0f), {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
      {"cylinder flat", primitives::Cylinder(0.5f, 2.0f, 8, Shading::Flat), {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
      {"cone", primitives::Cone(0.5f, 1.0f), {-0.5f, 0, -0.5f}, {0.5f, 1, 0.5f}},
      {"plane", primitives::Plane({10, 10}, 3), {-5, 0, -5}, {5, 0, 5}},
      {"quad", primitives::Quad({2, 1}), {-1, -0.5f, 0}, {1, 0.5f, 0}},
  };
}

TEST(Primitives, FacesPointOutwardWithUnitNormalsAndTheDocumentedSizes) {
  for (const PrimitiveCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    const Mesh& m = c.mesh;
    ASSERT_FALSE(m.indices.empty());
    ASSERT_EQ(m.indices.size() % 3, 0u);
    for (const Vertex& v : m.vertices) EXPECT_NEAR(glm::length(v.normal), 1.0f, 1e-4f);
    const Vec3 centre = m.bounds().center();
    int degenerate = 0;
    for (size_t t = 0; t < m.indices.size(); t += 3) {
      const Vertex &a = m.vertices[m.indices[t]], &b = m.vertices[m.indices[t + 1]], &d = m.vertices[m.indices[t + 2]];
      // The cross product follows the winding and its length is twice the triangle's area.
      const Vec3 n = glm::cross(b.position - a.position, d.position - a.position);
      // A triangle without area has no direction to test. It is counted and skipped, and the check
      // after the loop then fails once for the shape instead of once per triangle.
      if (glm::length(n) < 1e-9f) {
        ++degenerate;
        continue;
      }
      // Winding agrees with the normals, and for closed shapes faces point away from the centre.
      EXPECT_GT(glm::dot(n, a.normal + b.normal + d.normal), 0);
      const Vec3 faceCentre = (a.position + b.position + d.position) / 3.0f;
      // An open sheet has no inside, so the outward test is left out for these two. For the box's
      // top face, n points to +y and the face centre lies 1 above the middle, so the product is
      // positive.
      if (std::string(c.name) != "plane" && std::string(c.name) != "quad") {
        EXPECT_GE(glm::dot(n, faceCentre - centre), -1e-6f);
      }
    }
    EXPECT_EQ(degenerate, 0);
    EXPECT_NEAR(m.bounds().min.x, c.min.x, 1e-4f);
    EXPECT_NEAR(m.bounds().min.y, c.min.y, 1e-4f);
    EXPECT_NEAR(m.bounds().min.z, c.min.z, 1e-4f);
    EXPECT_NEAR(m.bounds().max.x, c.max.x, 1e-4f);
    EXPECT_NEAR(m.bounds().max.y, c.max.y, 1e-4f);
    EXPECT_NEAR(m.bounds().max.z, c.max.z, 1e-4f);
  }
}

TEST(Primitives, PlaneFacesUpAndQuadFacesMinusZ) {
  // One vertex is enough for the side; that the winding agrees with the normals is covered by the
  // test above.
  EXPECT_EQ(primitives::Plane().vertices[0].normal, Vec3(0, 1, 0));
  EXPECT_EQ(primitives::Quad().vertices[0].normal, Vec3(0, 0, -1));
}

TEST(Primitives, FlatShadingGivesEveryTriangleItsOwnVertices) {
  const Mesh m = primitives::Sphere(0.5f, 8, 6, Shading::Flat);
  // A vertex shared between triangles would leave fewer vertices than indices.
  EXPECT_EQ(m.vertices.size(), m.indices.size());
  for (size_t t = 0; t < m.indices.size(); t += 3)
    EXPECT_EQ(m.vertices[m.indices[t]].normal, m.vertices[m.indices[t + 1]].normal);
}

TEST(MeshBuilderTest, MergesPartsWithTransformsColoursAndSubMeshes) {
  const Mesh box = primitives::Box();
  MeshBuilder b;
  b.Add(box, Vec3(2, 0, 0), IdentityQuat(), Vec3(1), Rgb(0xff0000));
  b.Add(box, Vec3(-2, 0, 0), Euler(0, 90, 0), Vec3(2), Rgb(0x00ff00));
  // The two boxes added so far form the first submesh and the one added next forms the second,
  // hence the index counts of two boxes and one below.
  b.NextSubMesh();
  b.Add(box, TRS(Vec3(0, 3, 0), IdentityQuat(), Vec3(-1, 1, 1)));  // mirrored: winding fixed
  auto m = b.Build("Merged");
  EXPECT_EQ(m->name, "Merged");
  EXPECT_EQ(m->vertices.size(), box.vertices.size() * 3);
  ASSERT_EQ(m->subMeshCount(), 2u);
  EXPECT_EQ(m->subMesh(0).indexCount, box.indices.size() * 2);
  EXPECT_EQ(m->subMesh(1).firstIndex, box.indices.size() * 2);
  EXPECT_EQ(m->subMesh(1).indexCount, box.indices.size());
  // The second box, doubled in size at x = -2, spans -3 to -1 and sets the minimum. The first
  // spans 1.5 to 2.5 and sets the maximum x; the third spans 2.5 to 3.5 in y and sets the top.
  EXPECT_NEAR(m->bounds().min.x, -3, 1e-5f);
  EXPECT_NEAR(m->bounds().max.x, 2.5f, 1e-5f);
  EXPECT_NEAR(m->bounds().max.y, 3.5f, 1e-5f);
  EXPECT_EQ(UnpackColor(m->vertices[0].color), Color(1, 0, 0, 1));
  // Parts are appended in the order they were added, so the second box begins one box's worth of
  // vertices in.
  EXPECT_EQ(UnpackColor(m->vertices[box.vertices.size()].color), Color(0, 1, 0, 1));
  for (size_t t = 0; t < m->indices.size(); t += 3) {
    const Vertex &a = m->vertices[m->indices[t]], &c = m->vertices[m->indices[t + 1]],
                 &d = m->vertices[m->indices[t + 2]];
    // A mirrored box whose index order had been left alone would give a negative product here.
    EXPECT_GT(glm::dot(glm::cross(c.position - a.position, d.position - a.position), a.normal), 0);
  }
}

TEST(ColorTest, PacksRoundTripsAndTints) {
  const Color c = Rgb(0x336699, 0.5f);
  const Color back = UnpackColor(PackColor(c));
  // The tolerance is one step of 1/255. The alpha of 0.5 is 127.5 such steps, so it cannot be
  // expected back exactly.
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(back[i], c[i], 1.0f / 255);
  EXPECT_EQ(Color(1, 0.5f, 1, 1) * Color(0.5f, 1, 0, 0.5f), Color(0.5f, 0.5f, 0, 0.5f));
  // The factor is clamped: 2.0 ends at white and does not run past it.
  EXPECT_EQ(Color::Lerp(colors::kBlack, colors::kWhite, 2.0f), colors::kWhite);
}

TEST(FontTest, LaysOutCentredTextInEm) {
  auto font = Font::Default();
  // The default font may be null on a machine without it, so the test is skipped there instead of
  // failing.
  if (!font) GTEST_SKIP() << "DejaVu Sans Bold is not installed";
  Vec2 size;
  const auto quads = font->Layout("x1000", TextAlign::Center, &size);
  ASSERT_EQ(quads.size(), 5u);
  EXPECT_GT(size.x, 1.5f);
  EXPECT_LT(size.x, 4.0f);
  // Both start far outside the text, so the first quad replaces them.
  float lo = 1e9f, hi = -1e9f;
  for (const TextQuad& q : quads) {
    lo = std::min(lo, q.min.x);
    hi = std::max(hi, q.max.x);
    EXPECT_LT(q.min.y, q.max.y);
  }
  // Extents that are symmetric about 0, such as -1.5 and 1.5, add up to 0. The tolerance leaves
  // room for glyphs that do not fill their advance evenly.
  EXPECT_NEAR(lo + hi, 0.0f, 0.25f) << "centred on x = 0";
  // Blank characters give no quads, so "a\nb" has two and not three.
  EXPECT_TRUE(font->Layout(" ").empty());
  EXPECT_EQ(font->Layout("a\nb").size(), 2u);
  EXPECT_EQ(Font::DecodeUtf8("x\xc3\x97").size(), 2u);
  // The bytes C3 97 decode to one code point: 3 * 64 + 23 = 215, which is 0xD7.
  EXPECT_EQ(Font::DecodeUtf8("x\xc3\x97")[1], 0xD7u);
}

}  // namespace
}  // namespace platform

#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/StaticBatch.h"

namespace platform {
namespace {

TEST(StaticBatchTest, MergesRenderersOfOneMaterialIntoOneMeshInRootSpace) {
  World world;
  GameObject& root = world.CreateObject("course");
  root.transform().SetPosition({0, 0, 10});
  auto box = std::make_shared<Mesh>(primitives::Box());
  auto a = Material::Make("a", Rgb(0xff0000));
  auto b = Material::Make("b", Rgb(0x00ff00));
  std::vector<MeshRenderer*> parts;
  for (int i = 0; i < 4; ++i) {
    GameObject& o = world.CreateObject("part", &root);
    // Positions are in world space: the root already stands at z = 10, and the batch is still
    // expected at 10, not 20.
    o.transform().SetPosition({float(i) * 2, 0, 10});
    parts.push_back(&o.AddComponent<MeshRenderer>(box, i < 3 ? a : b));
  }
  EXPECT_EQ(CombineStaticMeshes(root), 3) << "the lone 'b' box stays as it is";
  // The merged originals have to be switched off, or they would be drawn again on top of the
  // batch.
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(parts[size_t(i)]->enabled());
  EXPECT_TRUE(parts[3]->enabled());
  GameObject* batch = root.FindChild("StaticBatch");
  ASSERT_NE(batch, nullptr);
  auto* mr = batch->GetComponent<MeshRenderer>();
  ASSERT_NE(mr, nullptr);
  // Comparing pointers shows that the batch uses the parts' own material and not a copy.
  EXPECT_EQ(mr->material(), a.get());
  EXPECT_EQ(mr->mesh->vertices.size(), box->vertices.size() * 3);
  // The merged vertices are relative to the batch object, so the bounds go through its transform
  // first. Unit boxes at x = 0, 2 and 4 then span -0.5 to 4.5.
  const Bounds wb = mr->mesh->bounds().Transformed(batch->transform().localToWorld());
  EXPECT_NEAR(wb.min.x, -0.5f, 1e-5f);
  EXPECT_NEAR(wb.max.x, 4.5f, 1e-5f);
  EXPECT_NEAR(wb.center().z, 10.0f, 1e-5f);
}

}  // namespace
}  // namespace platform
