// Shared helpers of the UI tests: a world with a 1080×1920 screen (one screen pixel per reference
// pixel) and a canvas, and elements placed by their centre relative to the parent's centre.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "platform/core/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIRect.h"
#include "platform/ui/UISystem.h"

namespace uitest {

using namespace platform;

class UIScene : public ::testing::Test {
 public:
  UIScene() {
    w.MakeCurrent();
    w.pointer().screenSize = {1080, 1920};
    canvas = &w.CreateObject("Canvas");
    canvas->AddComponent<Canvas>();
  }

  /// An object with a UIRect centred `centre` reference px from the parent's centre (y up) and an
  /// Image that is (or is not) a raycast target.
  GameObject& Element(GameObject& parent, std::string name, Vec2 centre, Vec2 size, bool target = true) {
    GameObject& o = w.CreateObject(std::move(name), &parent);
    o.AddComponent<UIRect>().Place({0.5f, 0.5f}, centre, size);
    o.AddComponent<Image>().raycastTarget = target;
    return o;
  }
  GameObject& Element(std::string name, Vec2 centre, Vec2 size, bool target = true) {
    return Element(*canvas, std::move(name), centre, size, target);
  }

  /// Screen pixel of a point given in reference px from the screen centre (y up).
  static Vec2 Screen(Vec2 ref) { return {540 + ref.x, 960 - ref.y}; }

  std::vector<std::string> NamesAt(Vec2 ref) {
    std::vector<std::string> names;
    for (const auto& r : RaycastAll(w, Screen(ref))) names.push_back(r.gameObject ? r.gameObject->name() : "<fake>");
    return names;
  }

  void Press(Vec2 ref) {
    w.pointer().Down(Screen(ref));
    w.Frame(1.0 / 60);
  }
  void MoveTo(Vec2 ref) {
    w.pointer().Move(Screen(ref));
    w.Frame(1.0 / 60);
  }
  void Release(Vec2 ref) {
    w.pointer().Up(Screen(ref));
    w.Frame(1.0 / 60);
  }

  World w;
  GameObject* canvas = nullptr;
};

}  // namespace uitest

namespace uitest {

/// gtest case names from a row's description ("press A, release B" -> "press_A_release_B").
inline std::string CaseName(const char* what) {
  std::string out;
  for (const char* c = what; *c; ++c) {
    if (std::isalnum(static_cast<unsigned char>(*c)))
      out += *c;
    else if (!out.empty() && out.back() != '_')
      out += '_';
  }
  while (!out.empty() && out.back() == '_') out.pop_back();
  return out;
}

/// Name generator for tables whose rows have a `what` field.
struct RowName {
  template <class Info>
  std::string operator()(const Info& info) const {
    return CaseName(info.param.what);
  }
};

}  // namespace uitest
