// The world's per-type component lists against a walk of the whole scene: after every step of a
// long seeded sequence of additions, (de)activations, enables, reparenting and destructions, the
// lists (FindObjectsOfType, FindObjectOfType, CollectActive) hold exactly the live components of the
// type on active objects, in the order they were added.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "platform/core/World.h"
#include "platform/render/ParticleSystem.h"

using namespace platform;

namespace {

struct Base : Behaviour {};
struct Derived : Base {};
struct Plain : Component {};  // not a behaviour

/// Listed: not marked for destruction, its object and every ancestor active and not marked.
bool ExpectedListed(const Component& c) {
  if (c.IsDestroyRequested()) return false;
  for (const GameObject* o = &c.gameObject(); o; o = o->parent())
    if (!o->activeSelf() || o->IsDestroyRequested()) return false;
  return true;
}

template <class T>
std::vector<T*> Expected(const std::vector<Handle<Component>>& attached, bool enabledOnly) {
  std::vector<T*> out;
  for (const auto& h : attached)
    if (Component* c = h.get(); c && ExpectedListed(*c) && (!enabledOnly || c->enabled()))
      if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
  return out;
}

template <class T>
void ExpectListsMatch(World& w, const std::vector<Handle<Component>>& attached, int step) {
  const std::vector<T*> all = Expected<T>(attached, false);
  ASSERT_EQ(w.FindObjectsOfType<T>(), all) << "step " << step;
  ASSERT_EQ(w.FindObjectOfType<T>(), all.empty() ? nullptr : all.front()) << "step " << step;
  std::vector<T*> collected;
  CollectActive(w, collected);
  ASSERT_EQ(collected, Expected<T>(attached, true)) << "step " << step;
}

class TypeLists : public ::testing::TestWithParam<bool> {};

// The parameter: whether the lists are first asked for before the scene exists (kept up to date from
// the start) or only after a few hundred steps (built from the scene then).
TEST_P(TypeLists, FollowEveryChangeInAttachOrder) {
  World w;
  const bool askEarly = GetParam();
  if (askEarly) {
    (void)w.FindObjectOfType<Base>();
    (void)w.FindObjectOfType<Derived>();
    (void)w.FindObjectOfType<Plain>();
  }
  std::mt19937 rng(12345);
  std::vector<Handle<GameObject>> objects;
  std::vector<Handle<Component>> attached;
  auto pickObject = [&]() -> GameObject* {
    std::erase_if(objects, [](const Handle<GameObject>& h) { return !h; });
    if (objects.empty()) return nullptr;
    return objects[std::uniform_int_distribution<size_t>(0, objects.size() - 1)(rng)].get();
  };
  auto pickComponent = [&]() -> Component* {
    std::erase_if(attached, [](const Handle<Component>& h) { return !h; });
    if (attached.empty()) return nullptr;
    return attached[std::uniform_int_distribution<size_t>(0, attached.size() - 1)(rng)].get();
  };
  for (int step = 0; step < 3000; ++step) {
    const int op = std::uniform_int_distribution<int>(0, 11)(rng);
    GameObject* o = pickObject();
    switch (op) {
      case 0:
      case 1: objects.emplace_back(&w.CreateObject("o", op == 1 ? o : nullptr)); break;
      case 2:
        if (o) attached.emplace_back(&o->AddComponent<Base>());
        break;
      case 3:
        if (o) attached.emplace_back(&o->AddComponent<Derived>());
        break;
      case 4:
        if (o) attached.emplace_back(&o->AddComponent<Plain>());
        break;
      case 5:
      case 6:
        if (o) o->SetActive(!o->activeSelf());
        break;
      case 7:
        if (Component* c = pickComponent()) c->SetEnabled(!c->enabled());
        break;
      case 8:
        if (GameObject* p = pickObject(); o && std::uniform_int_distribution<int>(0, 3)(rng) > 0)
          o->transform().SetParent(p ? &p->transform() : nullptr);
        else if (o)
          o->transform().SetParent(nullptr);
        break;
      case 9:
        if (o && std::uniform_int_distribution<int>(0, 2)(rng) == 0) w.Destroy(*o);
        break;
      case 10:
        if (Component* c = pickComponent(); c && std::uniform_int_distribution<int>(0, 2)(rng) == 0) w.Destroy(*c);
        break;
      case 11:
        w.Frame(1.0 / 60);  // carries out the destructions
        break;
    }
    if (!askEarly && step < 300) continue;
    ExpectListsMatch<Base>(w, attached, step);
    ExpectListsMatch<Derived>(w, attached, step);
    ExpectListsMatch<Plain>(w, attached, step);
    ExpectListsMatch<Behaviour>(w, attached, step);
  }
}

INSTANTIATE_TEST_SUITE_P(AskedEarlyOrLate, TypeLists, ::testing::Bool());

// A component added below an object already marked for destruction is never listed and is gone
// with it at the end of the frame (no stale entry).
TEST(TypeListsEdge, ChildOfDestroyedObjectIsNotListedAndLeavesNoEntry) {
  World w;
  GameObject& parent = w.CreateObject("parent");
  w.Destroy(parent);
  GameObject& child = w.CreateObject("child", &parent);
  child.AddComponent<Base>();
  EXPECT_EQ(w.FindObjectOfType<Base>(), nullptr);
  w.Frame(1.0 / 60);
  EXPECT_TRUE(w.FindObjectsOfType<Base>().empty());
  Base& fresh = w.CreateObject("fresh").AddComponent<Base>();
  EXPECT_EQ(w.FindObjectsOfType<Base>(), std::vector<Base*>{&fresh});
}

}  // namespace
