// Button press and release rules: same button fires, elsewhere nothing, non-interactable never.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "UITestScene.h"

using namespace platform;
using uitest::UIScene;

namespace {

// Plays pointer gestures against two buttons and counts how often each one fires. The fixture
// places A and B, each 300 by 200, and gives both an onClick that adds to `clicks` under the
// button's name. A table covers gestures that differ only in setup and path, while the single
// tests below look at timing, the pressed look and changes made in the middle of a press. With
// these centres A spans x -350 to -50 and B 50 to 350, so the two never overlap, and the third
// point lies above both.
constexpr Vec2 kA{-200, 0};
constexpr Vec2 kB{200, 0};
constexpr Vec2 kNowhere{0, 700};

class Buttons : public UIScene {
 public:
  Buttons() {
    for (auto [name, centre] : {std::pair{"A", kA}, std::pair{"B", kB}}) {
      GameObject& o = Element(name, centre, {300, 200});
      Button& b = o.AddComponent<Button>();
      // The name is copied into the lambda because the loop variable is gone by the time a click
      // arrives.
      b.onClick = [this, n = std::string(name)] { ++clicks[n]; };
      buttons[name] = &b;
    }
  }
  Button& A() { return *buttons["A"]; }
  Button& B() { return *buttons["B"]; }
  std::map<std::string, Button*> buttons;
  std::map<std::string, int> clicks;
};

struct Gesture {
  const char* what;
  std::function<void(Buttons&)> setup;  // may be empty
  std::vector<Vec2> path;               // press at the first point, move through the rest, release at the last
  int clicksA;
  int clicksB;
};

class ButtonGestures : public Buttons, public ::testing::WithParamInterface<Gesture> {};

TEST_P(ButtonGestures, FireOnlyWhenReleasedOverThePressedButton) {
  const Gesture& g = GetParam();
  if (g.setup) g.setup(*this);
  Press(g.path.front());
  // Visits the inner points only: a path of A, B, nowhere, A moves over B and nowhere, and a path
  // of two points makes no move.
  for (size_t i = 1; i + 1 < g.path.size(); ++i) MoveTo(g.path[i]);
  Release(g.path.back());
  Release(g.path.back());  // a frame more: nothing fires late
  EXPECT_EQ(clicks["A"], g.clicksA) << g.what;
  EXPECT_EQ(clicks["B"], g.clicksB) << g.what;
}

INSTANTIATE_TEST_SUITE_P(
    Table, ButtonGestures,
    ::testing::Values(
        Gesture{"press A, release A", nullptr, {kA, kA}, 1, 0}, Gesture{"press A, release B", nullptr, {kA, kB}, 0, 0},
        Gesture{"press A, release nowhere", nullptr, {kA, kNowhere}, 0, 0},
        Gesture{"press nowhere, release A", nullptr, {kNowhere, kA}, 0, 0},
        Gesture{"press A, wander over B, back to A", nullptr, {kA, kB, kNowhere, kA}, 1, 0},
        Gesture{"A not interactable", [](Buttons& t) { t.A().interactable = false; }, {kA, kA}, 0, 0},
        Gesture{"disabled button on top of A blocks it",
                [](Buttons& t) {
                  // Created after A at the same centre, so it lies in front and takes the press.
                  // Being non-interactable it does not fire, and the press must not fall through
                  // to A.
                  GameObject& cover = t.Element("Cover", kA, {100, 100});
                  cover.AddComponent<Button>().interactable = false;
                },
                {kA, kA},
                0,
                0},
        Gesture{"label of A that is a target belongs to A",
                [](Buttons& t) {
                  // The press hits this child first and has to be credited to the button above it
                  // in the hierarchy.
                  t.Element(t.A().gameObject(), "Label", {0, 0}, {100, 50});
                },
                {kA, kA},
                1,
                0},
        Gesture{"A under a group that does not block raycasts",
                [](Buttons& t) { t.A().gameObject().AddComponent<CanvasGroup>().blocksRaycasts = false; },
                {kA, kA},
                0,
                0},
        Gesture{"A's object inactive", [](Buttons& t) { t.A().gameObject().SetActive(false); }, {kA, kA}, 0, 0}),
    uitest::RowName());

TEST_F(Buttons, TurnedNonInteractableWhileHeldNeverFires) {
  Press(kA);
  // The press was valid when it began, so this passes only if interactable is checked again on
  // release.
  A().interactable = false;
  Release(kA);
  EXPECT_EQ(clicks["A"], 0);
}

TEST_F(Buttons, ActionRunsInTheFrameOfTheRelease) {
  Press(kA);
  EXPECT_EQ(clicks["A"], 0);
  // Up alone runs no action; the frame that follows does.
  w.pointer().Up(Screen(kA));
  w.Frame(1.0 / 60);
  EXPECT_EQ(clicks["A"], 1);
}

TEST_F(Buttons, QuickTapFiresOnce) {
  // Down and up between two frames: the pointer reports the press, then the release.
  w.pointer().Down(Screen(kB));
  w.pointer().Up(Screen(kB));
  w.Frame(1.0 / 60);
  // The extra frames give press and release room to be handled separately, and would show a second
  // click if there were one.
  w.Frame(1.0 / 60);
  w.Frame(1.0 / 60);
  EXPECT_EQ(clicks["B"], 1);
}

TEST_F(Buttons, PressedLookWhileHeldOverIt) {
  EXPECT_FALSE(A().isPressed());
  Press(kA);
  EXPECT_TRUE(A().isPressed());
  EXPECT_EQ(A().CurrentTint(), A().pressedTint);
  // Leaving drops the look but not the press: coming back restores it without a new Down.
  MoveTo(kNowhere);
  EXPECT_FALSE(A().isPressed());
  MoveTo(kA);
  EXPECT_TRUE(A().isPressed());
  Release(kA);
  EXPECT_FALSE(A().isPressed());
  A().interactable = false;
  Press(kA);
  EXPECT_FALSE(A().isPressed());
  EXPECT_EQ(A().CurrentTint(), A().disabledTint);
}

TEST_F(Buttons, ActionMayHideItsOwnPanel) {
  A().onClick = [this] {
    ++clicks["A"];
    // Deactivates the button from inside its own click. The second press then finds no target, so
    // the count stays at 1.
    A().gameObject().SetActive(false);
  };
  Press(kA);
  Release(kA);
  Press(kA);
  Release(kA);
  EXPECT_EQ(clicks["A"], 1);
}

TEST_F(Buttons, ClickRespectsInteractable) {
  A().Click();
  A().interactable = false;
  A().Click();
  EXPECT_EQ(clicks["A"], 1);
}

}  // namespace
