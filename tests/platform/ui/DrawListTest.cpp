// The overlay's draw list: hierarchy order, tints and group alpha, text placement, fit and wrap.
#include <gtest/gtest.h>

#include <algorithm>

#include "UITestScene.h"

using namespace platform;
using uitest::UIScene;

namespace {

// Builds small hierarchies, asks UISystem for the draw list and checks the source, colour,
// corners, uv and outline of its items. The list is built for 1080 by 1920, where one reference
// pixel is one screen pixel, so expected corners can be worked out straight from the layout. Items
// come back to front, and a text contributes one item per glyph, which is why Order merges runs of
// the same source. Screen y grows downwards here, while layout offsets grow upwards.
class DrawList : public UIScene {
 protected:
  std::vector<UIDrawItem> Items() { return w.Get<UISystem>().BuildDrawList(1080, 1920); }
  /// Sources in drawing order, each listed once per run of items.
  std::vector<std::string> Order() {
    std::vector<std::string> names;
    for (const auto& it : Items()) {
      const std::string n = it.source->gameObject().name();
      // Only neighbours are merged: the two glyphs of "Hi" give one name, but a source drawn in
      // two separate runs would be listed twice and fail the comparison.
      if (names.empty() || names.back() != n) names.push_back(n);
    }
    return names;
  }
  static void RequireFont() {
    if (!Font::Default()) GTEST_SKIP() << "DejaVu Sans Bold is not installed";
  }
  GameObject& Label(GameObject& parent, std::string name, std::string text, Vec2 size, TextAnchor anchor) {
    GameObject& o = w.CreateObject(std::move(name), &parent);
    o.AddComponent<UIRect>().Place({0.5f, 0.5f}, {0, 0}, size);
    Text& t = o.AddComponent<Text>(std::move(text), 60);
    t.alignment = anchor;
    return o;
  }
};

TEST_F(DrawList, HierarchyOrderLaterSiblingsOnTop) {
  RequireFont();
  GameObject& panel = Element("Panel", {0, 0}, {800, 800});
  GameObject& first = Element(panel, "First", {0, 0}, {100, 100});
  Label(first, "FirstLabel", "Hi", {100, 100}, TextAnchor::MiddleCenter);
  Element(panel, "Second", {0, 0}, {100, 100});
  Element(panel, "Gone", {0, 0}, {100, 100}).SetActive(false);
  Element("Top", {0, 0}, {50, 50});
  // A parent comes before its children, and a whole subtree before the next sibling, so FirstLabel
  // is drawn before Second. The inactive object gives no item at all.
  EXPECT_EQ(Order(), (std::vector<std::string>{"Panel", "First", "FirstLabel", "Second", "Top"}));
}

TEST_F(DrawList, ButtonTintAndGroupAlphaReachTheSubtree) {
  RequireFont();
  GameObject& root = Element("Root", {0, 0}, {400, 400});
  root.AddComponent<CanvasGroup>().alpha = 0.5f;
  GameObject& b = Element(root, "Button", {0, 0}, {300, 100});
  b.GetComponent<Image>()->color = Color(1, 0, 0, 1);
  Button& button = b.AddComponent<Button>();
  button.interactable = false;
  button.disabledTint = Color(0.5f, 0.5f, 0.5f, 1);
  Label(b, "Label", "OK", {300, 100}, TextAnchor::MiddleCenter);
  for (const auto& it : Items()) {
    const std::string n = it.source->gameObject().name();
    // Own colour times button tint times group alpha. For the button, (1, 0, 0, 1) times (0.5,
    // 0.5, 0.5, 1) is (0.5, 0, 0, 1), and the group halves the alpha. Root lies above the button,
    // so it gets the alpha without the tint.
    const Color want = n == "Root"     ? Color(1, 1, 1, 0.5f)
                       : n == "Button" ? Color(0.5f, 0, 0, 0.5f)
                                       : Color(0.5f, 0.5f, 0.5f, 0.5f);
    EXPECT_EQ(it.color, want) << n;
  }
}

TEST_F(DrawList, AlignmentPutsTheBlockAgainstTheChosenEdges) {
  RequireFont();
  GameObject& box = Element("Box", {0, 0}, {600, 400}, false);
  Label(box, "UL", "LEVEL 12", {600, 400}, TextAnchor::UpperLeft);
  Label(box, "LR", "LEVEL 12", {600, 400}, TextAnchor::LowerRight);
  // The box spans screen x 240..840 and y 760..1160.
  float ulMinX = 1e9, ulMinY = 1e9, lrMaxX = -1e9, lrMaxY = -1e9;
  for (const auto& it : Items()) {
    const std::string n = it.source->gameObject().name();
    for (const Vec2& c : it.corners) {
      if (n == "UL") ulMinX = std::min(ulMinX, c.x), ulMinY = std::min(ulMinY, c.y);
      if (n == "LR") lrMaxX = std::max(lrMaxX, c.x), lrMaxY = std::max(lrMaxY, c.y);
    }
  }
  // Glyph quads carry the distance-field margin (an eighth of the font size, 7.5 px) around
  // the ink, and the ink of capitals and digits sits on the block's edges.
  const float margin = Font::Default()->sdfSpread() * 60;
  // With the margin of 7.5 the expected edges are x 232.5 and 847.5, y 752.5 and 1167.5.
  EXPECT_NEAR(ulMinX, 240 - margin, 6);
  EXPECT_NEAR(ulMinY, 760 - margin, 2);
  EXPECT_NEAR(lrMaxX, 840 + margin, 6);
  EXPECT_NEAR(lrMaxY, 1160 + margin, 2);
}

TEST_F(DrawList, BestFitShrinksAndWrapBreaksLines) {
  RequireFont();
  GameObject& o = Label(*canvas, "Long", "A LONG LABEL THAT DOES NOT FIT", {300, 80}, TextAnchor::MiddleCenter);
  Text& t = *o.GetComponent<Text>();
  const Vec2 natural = t.PreferredSize();
  // The text must be too wide at its natural size, or neither fitting nor wrapping would have
  // anything to do.
  ASSERT_GT(natural.x, 300);

  t.bestFit = true;
  t.minFontSize = 10;
  const Text::Block& fitted = t.LayoutFor({300, 80});
  EXPECT_LT(fitted.fontSize, 60);
  EXPECT_LE(fitted.size.x, 300.5f);

  // Fitting is switched off so that the font size stays at 60 and only the line breaks can bring
  // the width down.
  t.bestFit = false;
  t.wrap = true;
  const Text::Block wrapped = t.LayoutFor({300, 400});
  EXPECT_LE(wrapped.size.x, 300.5f);
  EXPECT_GT(wrapped.size.y, 2 * natural.y);  // at least three lines
  EXPECT_EQ(wrapped.fontSize, 60);
}

TEST_F(DrawList, ShadowDrawsBeforeTheGlyphsItSitsUnder) {
  RequireFont();
  GameObject& o = Label(*canvas, "Title", "WIN", {600, 200}, TextAnchor::MiddleCenter);
  Text& t = *o.GetComponent<Text>();
  t.shadowOffset = {0, -6};
  t.shadowColor = Color(0, 0, 0, 0.5f);
  t.outlineWidth = 5;
  const auto items = Items();
  // All three shadow quads come first, then the three glyphs in the same order, so items i and i +
  // 3 belong to the same letter.
  ASSERT_EQ(items.size(), 6u);  // three glyphs, twice
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(items[i].color, t.shadowColor);
    EXPECT_NEAR(items[i].corners[0].y - items[i + 3].corners[0].y, 6, 1e-3);  // 6 px lower on screen
    EXPECT_LT(items[i + 3].outline, 0);                                       // outline threshold set
  }
}

TEST_F(DrawList, FillAmountCutsFromTheRight) {
  GameObject& bar = Element("Bar", {0, 0}, {400, 50});
  // The bar spans x 340 to 740, and a quarter of 400 leaves 340 to 440. The uv is cut to 0.25 as
  // well, so the image is cropped rather than squeezed.
  bar.GetComponent<Image>()->fillAmount = 0.25f;
  const auto items = Items();
  ASSERT_EQ(items.size(), 1u);
  EXPECT_NEAR(items[0].corners[0].x, 340, 1e-3);
  EXPECT_NEAR(items[0].corners[1].x, 440, 1e-3);
  EXPECT_NEAR(items[0].uv[1].x, 0.25f, 1e-6);
}

}  // namespace
