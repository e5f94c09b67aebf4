// Static batching.
#include "platform/render/StaticBatch.h"

#include <map>
#include <tuple>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/render/MeshRenderer.h"

namespace platform {

// The first pass groups eligible renderers by material pointer and shadow flags, the second bakes
// each group. `order` keeps the first-seen order, since the map sorts by pointer address, which
// can vary between runs.
int CombineStaticMeshes(GameObject& root) {
  struct Key {
    Material* material;
    bool cast, receive;
    bool operator<(const Key& o) const {
      return std::tie(material, cast, receive) < std::tie(o.material, o.cast, o.receive);
    }
  };
  struct Group {
    MaterialPtr material;
    std::vector<MeshRenderer*> renderers;
  };
  std::map<Key, Group> groups;
  std::vector<Key> order;
  const Mat4 toRoot = root.transform().worldToLocal();
  for (MeshRenderer* r : root.GetComponentsInChildren<MeshRenderer>()) {
    if (!r->enabled() || !r->mesh || r->mesh->indices.empty()) continue;
    const auto& mats = r->materials();
    if (mats.empty() || !mats[0]) continue;
    bool one = true;
    // Slots {A, A} pass and {A, B} do not, because a batch draws with one material.
    for (const auto& m : mats) one = one && m == mats[0];
    if (!one) continue;
    const Key key{mats[0].get(), r->castShadows, r->receiveShadows};
    auto [it, fresh] = groups.try_emplace(key, Group{mats[0], {}});
    if (fresh) order.push_back(key);
    it->second.renderers.push_back(r);
  }
  int merged = 0;
  for (const Key& key : order) {
    Group& g = groups[key];
    // A lone renderer gains nothing from a batch and stays enabled: groups of 3 and 1 return 3.
    if (g.renderers.size() < 2) continue;
    MeshBuilder builder;
    for (MeshRenderer* r : g.renderers) {
      // Edits go to a copy, as other renderers may share the mesh.
      Mesh flat = *r->mesh;
      flat.submeshes.clear();
      flat.gpu.reset();
      // Vertices end up in root's space: without rotation or scale, root at x = 10 and the object
      // at x = 12 give an offset of 2.
      builder.Add(flat, toRoot * r->transform().localToWorld());
      r->SetEnabled(false);
      ++merged;
    }
    GameObject& batch = root.world().CreateObject("StaticBatch", &root);
    auto& mr = batch.AddComponent<MeshRenderer>(builder.Build("StaticBatch " + g.material->name), g.material);
    mr.castShadows = key.cast;
    mr.receiveShadows = key.receive;
  }
  return merged;
}

}  // namespace platform
