// The pointer-over-control query: nesting, inactive, non-target, overlap, shields, scaling, override.
#include <gtest/gtest.h>

#include "UITestScene.h"
#include "platform/core/Math.h"

using namespace platform;
using uitest::UIScene;

namespace {

// Checks which elements lie under a point and where the layout puts them on the screen. NamesAt
// and RaycastAll answer for a point given to them, whereas IsPointerOverControl takes none and
// depends on the pointer, so tests move it and run a frame first. Points are written from the
// screen centre with y up and pass through Screen, which turns them into the pointer's
// coordinates. The later tests use ScreenRectOf to check canvas scaling, anchors and pivots as
// numbers instead of hits.
struct HitCase {
  const char* what;
  Vec2 point;  // reference px from the screen centre, y up
  std::vector<std::string> frontFirst;
};

class PointerQuery : public UIScene, public ::testing::WithParamInterface<HitCase> {
 protected:
  // Child positions count from the centre of the parent. The panel spans -400 to 400 on both axes,
  // and its children are kept apart so that each table row has a single reason for its result.
  PointerQuery() {
    GameObject& panel = Element("Panel", {0, 0}, {800, 800});
    GameObject& button = Element(panel, "Button", {0, -200}, {400, 200});
    button.AddComponent<Button>();
    GameObject& label = w.CreateObject("Label", &button);
    // Fills the whole button, so if texts were targets the label would be listed in front of it in
    // every button row.
    label.AddComponent<UIRect>().Stretch();
    label.AddComponent<Text>("PLAY");  // texts are not targets by default
    Element(button, "Icon", {150, 0}, {60, 60});
    Element(panel, "Decor", {0, 200}, {300, 100}, false);
    Element(panel, "Hidden", {-300, 300}, {100, 100}).SetActive(false);
    // Only the image component is off; the object stays active, unlike Hidden above.
    Element(panel, "DisabledImage", {-300, -300}, {100, 100}).GetComponent<Image>()->SetEnabled(false);
    Element(panel, "Locked", {300, -300}, {100, 100}).AddComponent<Button>().interactable = false;
    GameObject& shielded = Element(panel, "Shielded", {-300, 0}, {100, 100});
    // The group sits on the element itself, so it takes that element out of the query as well as
    // anything below it.
    shielded.AddComponent<CanvasGroup>().blocksRaycasts = false;
    // Spans 250 to 450 on both axes, past the panel's edge at 400: (380, 380) is over both, (440,
    // 440) over this one alone.
    Element("Overlay", {350, 350}, {200, 200});  // a later root sibling: drawn over the panel
  }
};

TEST_P(PointerQuery, ListsTargetsUnderThePointFrontMostFirst) {
  const HitCase& c = GetParam();
  EXPECT_EQ(NamesAt(c.point), c.frontFirst) << c.what;
  w.pointer().Move(Screen(c.point));
  w.Frame(1.0 / 60);
  EXPECT_EQ(IsPointerOverControl(w), !c.frontFirst.empty()) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Table, PointerQuery,
    ::testing::Values(HitCase{"plain panel", {0, 0}, {"Panel"}},
                      HitCase{"button over panel, label is no target", {0, -200}, {"Button", "Panel"}},
                      HitCase{"nested icon in the button", {150, -200}, {"Icon", "Button", "Panel"}},
                      HitCase{"non-target decoration", {0, 200}, {"Panel"}},
                      HitCase{"overlap, later root sibling in front", {380, 380}, {"Overlay", "Panel"}},
                      HitCase{"overlay only", {440, 440}, {"Overlay"}},
                      HitCase{"inactive element", {-300, 300}, {"Panel"}},
                      HitCase{"disabled image component", {-300, -300}, {"Panel"}},
                      HitCase{"non-interactable button still blocks", {300, -300}, {"Locked", "Panel"}},
                      HitCase{"group that does not block raycasts", {-300, 0}, {"Panel"}},
                      HitCase{"edge counts as inside", {400, 0}, {"Panel"}}, HitCase{"just outside", {401, 0}, {}},
                      HitCase{"empty screen", {-500, -900}, {}}),
    uitest::RowName());

TEST_F(PointerQuery, EachCallReturnsAFreshList) {
  auto first = RaycastAll(w, Screen({0, 0}));
  ASSERT_EQ(first.size(), 1u);
  first.clear();
  EXPECT_EQ(RaycastAll(w, Screen({0, 0})).size(), 1u);
  // No frame runs between hiding the panel and asking again, so the answer must come from the
  // current state of the scene.
  w.roots()[0]->FindChild("Panel")->SetActive(false);
  EXPECT_TRUE(RaycastAll(w, Screen({0, 0})).empty());
}

TEST_F(PointerQuery, OverrideForcesTheAnswerUntilCleared) {
  w.pointer().Move(Screen({-500, -900}));  // over nothing
  w.Frame(1.0 / 60);
  // The override has three states: true and false force an answer, nullopt hands the question back
  // to the scene.
  SetPointerOverControlOverride(w, true);
  EXPECT_TRUE(IsPointerOverControl(w));
  const auto fake = RaycastAll(w, Screen({-500, -900}));
  ASSERT_EQ(fake.size(), 1u);
  // The forced hit names no object, so code that reads raycast results must allow for a null
  // gameObject.
  EXPECT_EQ(fake[0].gameObject, nullptr);

  SetPointerOverControlOverride(w, false);
  EXPECT_TRUE(RaycastAll(w, Screen({0, -200})).empty());  // even over the button

  SetPointerOverControlOverride(w, std::nullopt);
  EXPECT_EQ(NamesAt({0, -200}), (std::vector<std::string>{"Button", "Panel"}));
}

TEST_F(PointerQuery, DisabledCanvasHidesEverything) {
  canvas->GetComponent<Canvas>()->SetEnabled(false);
  EXPECT_TRUE(NamesAt({0, 0}).empty());
}

TEST_F(UIScene, HigherSortOrderCanvasIsInFrontWhateverTheCreationOrder) {
  // Needed to bring this canvas to the front: the other one is created later but has the lower
  // order, 0.
  canvas->GetComponent<Canvas>()->sortOrder = 5;
  Element("TopImage", {0, 0}, {100, 100});
  GameObject& later = w.CreateObject("LaterCanvas");
  later.AddComponent<Canvas>().sortOrder = 0;
  Element(later, "BottomImage", {0, 0}, {100, 100});
  EXPECT_EQ(NamesAt({0, 0}), (std::vector<std::string>{"TopImage", "BottomImage"}));
}

TEST_F(UIScene, TransformScaleRotationAndOffsetMoveTheRectangle) {
  GameObject& bar = Element("Bar", {0, 0}, {400, 100});
  EXPECT_EQ(NamesAt({150, 0}).size(), 1u);
  EXPECT_TRUE(NamesAt({0, 150}).empty());

  // The angle is in degrees. The half extents change from 200 by 50 to 50 by 200, so (150, 0)
  // falls outside and (0, 150) inside.
  bar.transform().SetLocalRotation(Euler(0, 0, 90));  // now 100 wide, 400 tall
  EXPECT_TRUE(NamesAt({150, 0}).empty());
  EXPECT_EQ(NamesAt({0, 150}).size(), 1u);

  bar.transform().SetLocalRotation(IdentityQuat());
  // The rotation is reset first, so the zero scale alone explains the miss.
  bar.transform().SetLocalScale(Vec3(0));  // a pop-in at its start is not hit
  EXPECT_TRUE(NamesAt({0, 0}).empty());

  bar.transform().SetLocalScale(Vec3(1));
  // The bar now spans x 100 to 500, which leaves out -150 and takes in 450.
  bar.transform().SetLocalPosition(Vec3(300, 0, 0));  // offset in reference px
  EXPECT_TRUE(NamesAt({-150, 0}).empty());
  EXPECT_EQ(NamesAt({450, 0}).size(), 1u);
}

TEST_F(UIScene, ObjectWithoutRectCoversItsParent) {
  GameObject& box = Element("Box", {0, 0}, {200, 200}, false);
  GameObject& plain = w.CreateObject("Plain", &box);
  // Without a UIRect the object takes the parent's rectangle, -100 to 100, so 90 is inside and 110
  // outside. Box is not a target itself and does not show up in the list.
  plain.AddComponent<Image>();
  EXPECT_EQ(NamesAt({90, 90}), (std::vector<std::string>{"Plain"}));
  EXPECT_TRUE(NamesAt({110, 0}).empty());
}

struct ScaleCase {
  const char* what;
  Vec2 screen;
  CanvasScaleMode mode;
  Vec2 min, max;  // expected screen rect of a 100×100 element pinned to the top-right corner
};

class CanvasScaling : public UIScene, public ::testing::WithParamInterface<ScaleCase> {};

TEST_P(CanvasScaling, CornerElementKeepsItsCornerAndScales) {
  const ScaleCase& c = GetParam();
  w.pointer().screenSize = c.screen;
  canvas->GetComponent<Canvas>()->scaleMode = c.mode;
  GameObject& corner = w.CreateObject("Corner", canvas);
  corner.AddComponent<UIRect>().Place({1, 1}, {0, 0}, {100, 100});
  corner.AddComponent<Image>();
  auto rect = w.Get<UISystem>().ScreenRectOf(corner);
  ASSERT_TRUE(rect.has_value()) << c.what;
  EXPECT_NEAR(rect->min.x, c.min.x, 0.01) << c.what;
  EXPECT_NEAR(rect->min.y, c.min.y, 0.01) << c.what;
  EXPECT_NEAR(rect->max.x, c.max.x, 0.01) << c.what;
  EXPECT_NEAR(rect->max.y, c.max.y, 0.01) << c.what;
}

// Shrink scales by the smaller of width / 1080 and height / 1920: for 1920 by 1080 that is 0.5625,
// so 100 px become 56.25. At 1080 by 2400 the ratios are 1 and 1.25; Shrink keeps 100 px while
// MatchHeight gives 125. MatchWidth at 720 wide scales by 2/3.
INSTANTIATE_TEST_SUITE_P(
    Table, CanvasScaling,
    ::testing::Values(
        ScaleCase{"reference screen", {1080, 1920}, CanvasScaleMode::Shrink, {980, 0}, {1080, 100}},
        ScaleCase{"half size", {540, 960}, CanvasScaleMode::Shrink, {490, 0}, {540, 50}},
        ScaleCase{
            "landscape shrinks by height", {1920, 1080}, CanvasScaleMode::Shrink, {1920 - 56.25f, 0}, {1920, 56.25f}},
        ScaleCase{"taller phone shrinks by width", {1080, 2400}, CanvasScaleMode::Shrink, {980, 0}, {1080, 100}},
        ScaleCase{"taller phone matching height", {1080, 2400}, CanvasScaleMode::MatchHeight, {955, 0}, {1080, 125}},
        ScaleCase{
            "matching width", {720, 1280}, CanvasScaleMode::MatchWidth, {720 - 200.0f / 3, 0}, {720, 200.0f / 3}}),
    uitest::RowName());

TEST_F(UIScene, AnchoredPositionAndPivotPlaceTheRect) {
  w.pointer().screenSize = {540, 960};  // scale 0.5
  GameObject& o = w.CreateObject("Box", canvas);
  auto& r = o.AddComponent<UIRect>();
  r.anchorMin = r.anchorMax = {0.5f, 0.5f};
  r.pivot = {0, 0};  // bottom-left corner on the pivot point
  r.anchoredPosition = {100, 50};
  r.sizeDelta = {200, 100};
  const auto rect = w.Get<UISystem>().ScreenRectOf(o);
  ASSERT_TRUE(rect);
  // The centre of the screen is (270, 480). At scale 0.5 the offset (100, 50) becomes 50 right and
  // 25 up, and the size 100 by 50, so the box covers x 320 to 420 and y 405 to 455.
  EXPECT_NEAR(rect->min.x, 270 + 50, 1e-3);
  EXPECT_NEAR(rect->max.x, 270 + 150, 1e-3);
  EXPECT_NEAR(rect->max.y, 480 - 25, 1e-3);  // bottom edge (screen y grows downwards)
  EXPECT_NEAR(rect->min.y, 480 - 75, 1e-3);

  r.anchorMin = {0, 0};  // stretched horizontally with 20 px margins each side
  r.anchorMax = {1, 0};
  r.pivot = {0.5f, 0};
  r.anchoredPosition = {0, 0};
  // Between separate anchors sizeDelta is added to the distance they span: 1080 - 40 = 1040
  // reference px, centred by the pivot from 20 to 1060, which is 10 to 530 on this screen.
  r.sizeDelta = {-40, 100};
  const auto stretched = w.Get<UISystem>().ScreenRectOf(o);
  ASSERT_TRUE(stretched);
  EXPECT_NEAR(stretched->min.x, 10, 1e-3);
  EXPECT_NEAR(stretched->max.x, 530, 1e-3);
  EXPECT_NEAR(stretched->max.y, 960, 1e-3);
}

}  // namespace
