// The interface: the canvas with UIManager; the top bar (level, coins), start screen, in-game
// overlay, win and lose screens, shop with its ten cells and three upgrades, the settings panel,
// the four announcement banners and the reward pop-up template.
#include <algorithm>
#include <array>
#include <memory>

#include "content/level/Course.h"
#include "content/ui/Celebration.h"
#include "content/ui/GunDrawings.h"
#include "content/ui/Ui.h"
#include "content/ui/UiKit.h"
#include "game/GameManager.h"
#include "gun/GunController.h"
#include "gun/GunModels.h"
#include "platform/anim/AnimationClip.h"
#include "platform/anim/AnimatorController.h"
#include "platform/core/World.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UIRect.h"
#include "ui/SuffixFormat.h"
#include "ui/UIManager.h"

namespace trubelix::content {

using namespace ui;
using platform::AnimationClip;
using platform::AnimatorController;
using platform::AnimProperty;
using platform::Ease;
using platform::Handle;
using platform::TextAnchor;
using platform::Vec3;
using platform::Vec4;

namespace {

// The progress bar runs from the gun's spawn to the front of the multiplier blocks.
constexpr float kProgressStartZ = 1.0f;
constexpr float kProgressEndZ = kCourseEndZ + kCourseEndRunUp;
// Half the fill's height, so its ends are half circles. Twice this is also the smallest width the
// fill may have.
constexpr float kProgressRadius = 13;

// ---- motion ------------------------------------------------------------------------------------

using ClipBuilder = std::shared_ptr<AnimationClip>;

ClipBuilder NewClip(std::string name, bool loop = false) {
  return std::make_shared<AnimationClip>(std::move(name), loop);
}

/// Removes the pop-up once its animator has played its clip to the end.
class PopupLifetime : public platform::Behaviour {
 public:
  void Update() override {
    auto* animator = gameObject().GetComponent<platform::Animator>();
    // An object without an animator is removed at once, because it would have no clip end to wait
    // for.
    if (!animator || animator->normalizedTime() >= 1) world().Destroy(gameObject());
  }
};

// A panel that slides between a closed pose and an open one on two triggers. Closing an already
// closed panel (the start of play always closes the shop) shows nothing.
platform::ControllerPtr TwoWayController(std::string openTrigger, std::string closeTrigger,
                                         platform::ClipPtr closedPose, platform::ClipPtr openClip,
                                         platform::ClipPtr closeClip) {
  // Three states, with "Closing" as a passing one that falls back to "Closed" by itself when its
  // clip ends. An open trigger is accepted in all three, so a panel can be reopened while it is
  // still closing. A close trigger in "Closed" leads back to the resting pose and not to
  // "Closing", which would show the panel shrinking or sliding away again.
  auto c = std::make_shared<AnimatorController>();
  c->AddState("Closed", std::move(closedPose));
  c->AddState("Open", std::move(openClip));
  c->AddState("Closing", std::move(closeClip));
  c->AddTransition("Closed", openTrigger, "Open");
  c->AddTransition("Closing", openTrigger, "Open");
  c->AddTransition("Open", openTrigger, "Open");
  c->AddTransition("Open", closeTrigger, "Closing");
  c->AddTransition("Closed", closeTrigger, "Closed");
  c->AddExitTransition("Closing", "Closed");
  return c;
}

platform::ClipPtr Pose(std::string name, AnimProperty property, Vec3 value) {
  auto clip = NewClip(std::move(name));
  clip->Key("", property, 0, value);
  return clip;
}

platform::ClipPtr Slide(std::string name, Vec3 from, Vec3 to, float seconds, Ease ease) {
  auto clip = NewClip(std::move(name));
  clip->Key("", AnimProperty::LocalPosition, 0, from);
  clip->Key("", AnimProperty::LocalPosition, seconds, to, ease);
  return clip;
}

platform::ClipPtr ScaleTween(std::string name, float from, float to, float seconds, Ease ease) {
  auto clip = NewClip(std::move(name));
  clip->Key("", AnimProperty::LocalScale, 0, Vec3(from, from, 1));
  clip->Key("", AnimProperty::LocalScale, seconds, Vec3(to, to, 1), ease);
  return clip;
}

// The first and last keys are equal, so the loop has no jump. Pulse(0.06, 1.1) grows to 1.06 at
// 0.55 s and is back at 1 after 1.1 s.
platform::ClipPtr Pulse(float amount, float period) {
  auto clip = NewClip("Pulse", true);
  clip->Key("", AnimProperty::LocalScale, 0, Vec3(1, 1, 1));
  clip->Key("", AnimProperty::LocalScale, period * 0.5f, Vec3(1 + amount, 1 + amount, 1), Ease::InOutQuad);
  clip->Key("", AnimProperty::LocalScale, period, Vec3(1, 1, 1), Ease::InOutQuad);
  return clip;
}

platform::ClipPtr Spin(float seconds) {
  auto clip = NewClip("Spin", true);
  clip->Key("", AnimProperty::LocalRotation, 0, Vec3(0, 0, 0));
  // A full turn looks the same as none, so the loop restarts without a visible step. Spin(18)
  // averages 20° per second.
  clip->Key("", AnimProperty::LocalRotation, seconds, Vec3(0, 0, 360));
  return clip;
}

// A banner flies in from the left with a pop, holds, and flies out to the right.
// Beyond the edge of the widest canvas (a 21:9 landscape screen is about 4600 reference px wide).
constexpr float kBannerAway = 3000;
platform::ControllerPtr BannerController() {
  auto run = NewClip("BannerRun");
  run->Key("", AnimProperty::LocalPosition, 0, Vec3(-kBannerAway, 0, 0));
  run->Key("", AnimProperty::LocalPosition, 0.22f, Vec3(0, 0, 0), Ease::OutBack);
  // Repeats the previous value to hold the banner in the middle from 0.22 s to 1.15 s; without
  // this key it would drift towards the exit from the start.
  run->Key("", AnimProperty::LocalPosition, 1.15f, Vec3(0, 0, 0));
  run->Key("", AnimProperty::LocalPosition, 1.4f, Vec3(kBannerAway, 0, 0), Ease::InCubic);
  run->Key("", AnimProperty::LocalScale, 0, Vec3(0.7f, 0.7f, 1));
  run->Key("", AnimProperty::LocalScale, 0.22f, Vec3(1.18f, 1.18f, 1), Ease::OutQuad);
  run->Key("", AnimProperty::LocalScale, 0.4f, Vec3(1, 1, 1), Ease::OutBack);
  // Holds full size until just before the end, then the last key drops it to nothing within 0.01
  // s. The clip ends at the right while the idle pose waits at the left, and at zero scale that
  // jump can't be seen.
  run->Key("", AnimProperty::LocalScale, 1.39f, Vec3(1, 1, 1));
  run->Key("", AnimProperty::LocalScale, 1.4f, Vec3(0, 0, 1));
  // Parked out of sight on any screen: far off to the side and shrunk to nothing.
  auto idle = NewClip("BannerAway");
  idle->Key("", AnimProperty::LocalPosition, 0, Vec3(-kBannerAway, 0, 0));
  idle->Key("", AnimProperty::LocalScale, 0, Vec3(0, 0, 1));
  return AnimatorController::Triggered({{"run", run, "Idle"}}, idle);
}

// The level picture of an upgrade swells and flashes once.
platform::ControllerPtr GlowController() {
  auto glow = NewClip("Glow");
  glow->Key("", AnimProperty::LocalScale, 0, Vec3(1, 1, 1));
  glow->Key("", AnimProperty::LocalScale, 0.14f, Vec3(1.3f, 1.3f, 1), Ease::OutQuad);
  glow->Key("", AnimProperty::LocalScale, 0.5f, Vec3(1, 1, 1), Ease::OutBack);
  // "Halo" is the name of the child that BuildUpgrade puts under the level picture; the two must
  // stay the same. Its alpha begins and ends at 0, so the halo shows only during the flash.
  glow->Key("Halo", AnimProperty::Alpha, 0, 0.0f);
  glow->Key("Halo", AnimProperty::Alpha, 0.1f, 0.85f, Ease::OutQuad);
  glow->Key("Halo", AnimProperty::Alpha, 0.6f, 0.0f, Ease::InQuad);
  return AnimatorController::Triggered({{"run", glow, "Idle"}});
}

// A screen fades in while its parts pop into place.
platform::ControllerPtr ScreenIntro(std::initializer_list<std::pair<const char*, float>> pops) {
  auto clip = NewClip("Intro");
  clip->Key("", AnimProperty::Alpha, 0, 0.0f);
  clip->Key("", AnimProperty::Alpha, 0.25f, 1.0f, Ease::OutQuad);
  // The paths are names of objects under the screen, so renaming one there means renaming it in
  // the list too.
  for (auto [path, delay] : pops) {
    clip->Key(path, AnimProperty::LocalScale, 0, Vec3(0.01f, 0.01f, 1));
    // A second equal key keeps the part tiny until its turn comes. The win screen's continue
    // button, with a delay of 0.35, starts to grow at 0.35 s and reaches full size at 0.75 s.
    clip->Key(path, AnimProperty::LocalScale, delay, Vec3(0.01f, 0.01f, 1));
    clip->Key(path, AnimProperty::LocalScale, delay + 0.4f, Vec3(1, 1, 1), Ease::OutBack);
  }
  return AnimatorController::Single(clip, "Intro");
}

// ---- bindings ----------------------------------------------------------------------------------

std::function<void()> Call(GameManager& game, void (GameManager::*method)()) {
  // The button keeps a handle instead of a reference, so a press after the manager is gone finds
  // null and does nothing.
  Handle<GameManager> handle(&game);
  return [handle, method] {
    if (auto* g = handle.get()) (g->*method)();
  };
}

std::function<void()> Call(UIManager& menus, void (UIManager::*method)()) {
  Handle<UIManager> handle(&menus);
  return [handle, method] {
    if (auto* m = handle.get()) (m->*method)();
  };
}

platform::Image& Icon(GameObject& parent, std::string name, Vec2 anchor, Vec2 pos, float size,
                      const platform::Sprite& sprite, Color tint = kWhite) {
  // The pivot is the icon's middle, so `pos` is where its centre lies relative to the parent's
  // anchor.
  return AddImage(Node(parent, std::move(name), anchor, pos, {size, size}, Vec2(0.5f, 0.5f)), sprite, tint);
}

// ---- parts of the interface --------------------------------------------------------------------

// The coin counter at the top right: a pill, the coin and the total. Returns the total's text.
platform::Text& CoinPanel(GameObject& parent, const char* name, Color back) {
  // Used for the top bar's counter and for the lit copy in BuildCelebration. Sharing the numbers
  // makes the copy cover the original exactly.
  GameObject& coins = Node(parent, name, {1, 1}, {-28, -34}, {340, 104});
  platform::Sprite pill = platform::Sprite::Circle("CoinPill");
  pill.borderWidth = 5;
  pill.borderColor = Rgb(0xffc533, 0.9f);
  AddImage(coins, pill, back);
  Icon(coins, "CoinIcon", {0, 0.5f}, {54, 0}, 88, CoinSprite());
  GameObject& coinText = Node(coins, "CoinText", {1, 0.5f}, {-30, 0}, {220, 96});
  return AddText(coinText, "0", 66, kWhite, TextAnchor::MiddleRight);
}

// The top layer: coins flying to the counter, its lit copy counting up, confetti.
void BuildCelebration(GameObject& root, UIManager& m) {
  GameObject& layer = Fill(root, "Celebration");
  auto& c = layer.AddComponent<Celebration>();
  // Reads what other builders have made: WinMenu and "TotalIcon" come from BuildWinMenu,
  // "CoinPanel" from BuildTopBar. This function must therefore run after both.
  c.winMenu = m.WinMenu;
  c.from = root.FindChild("TotalIcon");
  // Looks inside "CoinPanel" because the lit copy made below has a "CoinIcon" too, and the name
  // alone would not tell them apart.
  if (GameObject* panel = root.FindChild("CoinPanel")) c.to = panel->FindChild("CoinIcon");
  platform::Text& lit = CoinPanel(layer, "CoinCounterLit", Rgb(0x0d1330, 1.0f));
  GameObject& counter = *root.FindChild("CoinCounterLit");
  // Moves the pivot from the top right corner to the middle. The shift on the next line is half
  // the panel's 340 by 104, so the counter stays in the same place on the screen.
  counter.GetComponent<platform::UIRect>()->pivot = Vec2(0.5f, 0.5f);
  counter.GetComponent<platform::UIRect>()->anchoredPosition += Vec2(-170, -52);
  c.counter = &counter;
  c.counterText = &lit;
}

void BuildTopBar(GameObject& root, UIManager& m) {
  GameObject& level = Node(root, "LevelText", {0.5f, 1}, {0, -140}, {760, 130});
  m.LevelText = &AddText(level, "Level 1", 104, kWhite);

  m.CoinText = &CoinPanel(root, "CoinPanel", Rgb(0x0d1330, 0.6f));
}

// The gear button is 210 px square at (-56, 96) from the lower right corner. The panel's pivot is
// the middle of its bottom edge, hence x = -56 - 105 = -161, centred over the button, and y = 96 +
// 210 + 12 = 318, a gap of 12 px above it.
void BuildSettings(GameObject& start, GameManager& game, UIManager& m) {
  GameObject& button = Node(start, std::string(names::kSettingsButton), {1, 0}, {-56, 96}, {210, 210});
  AddImage(button, Panel(44, 8, Rgb(0x3b4766)), Rgb(0x5b6b8f), true);
  AddButton(button, Call(game, &GameManager::SettingController));
  Icon(button, "Gear", {0.5f, 0.5f}, {0, 0}, 150, GearSprite());

  // The panel pops out of the gear button: it grows from its bottom edge.
  // Short enough that its pop (which overshoots) stays clear of the pulsing start button.
  GameObject& panel = Node(start, "SettingsPanel", {1, 0}, {-161, 318}, {210, 380}, Vec2(0.5f, 0));
  AddImage(panel, Panel(48, 6, kPanelEdge, 0.1f), Rgb(0x22305a, 0.96f), true);
  GameObject& sound = Node(panel, std::string(names::kSoundSwitch), {0.5f, 1}, {0, -22}, {150, 150});
  m.SoundBTN = &AddImage(sound, SoundOnSprite(), kWhite, true);
  AddButton(sound, Call(game, &GameManager::SoundController));
  GameObject& vibrate = Node(panel, std::string(names::kVibrateSwitch), {0.5f, 1}, {0, -204}, {150, 150});
  m.VibrateBTN = &AddImage(vibrate, VibrateOnSprite(), kWhite, true);
  AddButton(vibrate, Call(game, &GameManager::VibrateController));
  AddAnimator(panel, TwoWayController("on", "off", Pose("SettingsHidden", AnimProperty::LocalScale, {0, 0, 1}),
                                      ScaleTween("SettingsPop", 0, 1, 0.3f, Ease::OutBack),
                                      ScaleTween("SettingsShrink", 1, 0, 0.18f, Ease::InQuad)));
  // Despite its name this field holds the sliding panel with the animator, not the gear button.
  m.SettingBTN = &panel;
  // Both pictures of each switch are handed over, so the manager has the on and the off sprite at
  // hand without building them.
  m.SoundIMGOn = SoundOnSprite();
  m.SoundIMGOff = SoundOffSprite();
  m.VibrateIMGOn = VibrateOnSprite();
  m.VibrateIMGOff = VibrateOffSprite();
}

void BuildStartMenu(GameObject& root, GameManager& game, UIManager& m) {
  GameObject& start = Fill(root, "StartMenu");
  m.StartMenu = &start;

  GameObject& go = PillButton(start, std::string(names::kStartButton), {0.5f, 0}, {0, 880}, {840, 210}, "TAP TO START",
                              86, kGreen, kGreenDark, Call(game, &GameManager::StartGameSetter));
  AddAnimator(go, AnimatorController::Single(Pulse(0.06f, 1.1f)));

  GameObject& shop = Node(start, std::string(names::kShopButton), {0, 0}, {56, 96}, {310, 210});
  AddImage(shop, Panel(44, 8, kOrangeDark, 0.25f), kOrange, true);
  AddButton(shop, Call(m, &UIManager::ShopMenuOpen));
  // The shop button shows model 1, the shotgun. The node and the drawing get the same size so that
  // the picture fills its place.
  BuildGunDrawing(Node(shop, "Icon", {0.5f, 0.5f}, {0, 30}, {210, 100}, Vec2(0.5f, 0.5f)), 1, {210, 100});
  AddText(Node(shop, "Label", {0.5f, 0}, {0, 14}, {290, 70}), "SHOP", 58, kWhite);

  BuildSettings(start, game, m);
}

/// The level's progress bar: the gun's way from the start base to the multiplier blocks.
class LevelProgressBar : public platform::Behaviour {
 public:
  // Both fields are set by BuildProgressBar after the component is added. Until then Update finds
  // no fill and returns.
  platform::Handle<platform::GameObject> fill;
  float fullWidth = 0;
  void Update() override {
    platform::GameObject* f = fill.get();
    if (!f) return;
    // The gun is looked up again only when it changes (the shop swaps it, a reload makes a new one).
    if (!gun_) gun_ = world().FindObjectOfType<GunController>();
    // Without a gun the share is 0, but the bar keeps its width through best_ and doesn't fall
    // back while a gun is being swapped.
    float share = 0;
    if (const GunController* gun = gun_.get())
      share =
          std::clamp((gun->transform().position().z - kProgressStartZ) / (kProgressEndZ - kProgressStartZ), 0.0f, 1.0f);
    // Never back: a gun knocked backwards keeps the best it reached this level.
    best_ = std::max(best_, share);
    // The lower limit of 26 px keeps the two rounded ends whole at the start. With a full width of
    // 606, half the way gives 303 px.
    f->GetComponent<platform::UIRect>()->sizeDelta.x = std::max(fullWidth * best_, 2 * kProgressRadius);
  }

 private:
  platform::Handle<GunController> gun_;
  // Starts at 0 with a new bar and is never lowered by this class.
  float best_ = 0;
};

void BuildProgressBar(GameObject& inGame) {
  GameObject& bar = Node(inGame, std::string(names::kProgressBar), {0.5f, 1}, {0, -290}, {620, 40});
  AddImage(bar, Panel(20, 5, kInk, 0.1f), Rgb(0x2a3358, 0.75f));
  // The same gap on all sides: the fill's height is 40 - 2 * 7 = 26, twice kProgressRadius, so the
  // three numbers have to change together.
  constexpr float inset = 7;
  // The pivot sits at the left edge, so a change of width moves only the right end.
  GameObject& fill = Node(bar, "Fill", {0, 0.5f}, {inset, 0}, {0, 40 - 2 * inset}, Vec2(0, 0.5f));
  AddImage(fill, Panel(kProgressRadius, 0, kGold, 0.25f), kGold);
  auto& p = bar.AddComponent<LevelProgressBar>();
  p.fill = &fill;
  p.fullWidth = 620 - 2 * inset;
}

void BuildInGameMenu(GameObject& root, UIManager& m) {
  GameObject& inGame = Fill(root, "InGameMenu");
  m.InGameMenu = &inGame;
  BuildProgressBar(inGame);
  GameObject& hint = Node(inGame, "Hint", {0.5f, 0}, {0, 300}, {960, 120}, Vec2(0.5f, 0.5f));
  AddText(hint, "TAP TO SHOOT!", 76, kWhite);
  // Fades in over 0.3 s, stays until 2.4 s and is gone at 3.2 s. In the meantime the text swells
  // twice, with peaks at 0.6 s and 1.8 s, and is back at normal size when the fade-out begins.
  auto fade = NewClip("HintFade");
  fade->Key("", AnimProperty::Alpha, 0, 0.0f);
  fade->Key("", AnimProperty::Alpha, 0.3f, 1.0f);
  fade->Key("", AnimProperty::Alpha, 2.4f, 1.0f);
  fade->Key("", AnimProperty::Alpha, 3.2f, 0.0f, Ease::InQuad);
  fade->Key("", AnimProperty::LocalScale, 0, Vec3(1, 1, 1));
  fade->Key("", AnimProperty::LocalScale, 0.6f, Vec3(1.08f, 1.08f, 1), Ease::InOutQuad);
  fade->Key("", AnimProperty::LocalScale, 1.2f, Vec3(1, 1, 1), Ease::InOutQuad);
  fade->Key("", AnimProperty::LocalScale, 1.8f, Vec3(1.08f, 1.08f, 1), Ease::InOutQuad);
  fade->Key("", AnimProperty::LocalScale, 2.4f, Vec3(1, 1, 1), Ease::InOutQuad);
  AddAnimator(hint, AnimatorController::Single(fade));
  inGame.SetActive(false);
}

// One shop cell as data. Pointers to members let one function build all ten cells and still store
// each widget in its own UIManager field and call its own GameManager method.
struct CellSpec {
  const char* label;
  platform::Handle<platform::Image> UIManager::*overlay;
  platform::Handle<platform::Text> UIManager::*price;  // null for the pistol
  void (GameManager::*selectOrBuy)();
};

// The row index is the model number. BuildCell uses it for the cell's name, the drawing and
// GunPrice, so moving a row would pair a label and its action with another gun's picture and
// price.
const std::array<CellSpec, 10> kCells{{
    {"PISTOL", &UIManager::PistolOverIMG, nullptr, &GameManager::SelectOrBuyPistol},
    {"SHOTGUN", &UIManager::ShotgunOverIMG, &UIManager::ShotgunText, &GameManager::SelectOrBuyShotgun},
    {"SMG", &UIManager::SMGOverIMG, &UIManager::SMGText, &GameManager::SelectOrBuySMG},
    {"M4", &UIManager::M4OverIMG, &UIManager::M4Text, &GameManager::SelectOrBuyM4},
    {"GRENADE LAUNCHER", &UIManager::GrenadeLuncherOverIMG, &UIManager::GrenadLuncherText,
     &GameManager::SelectOrBuyGrenadeLuncher},
    {"MP50", &UIManager::MP50OverIMG, &UIManager::MP50Text, &GameManager::SelectOrBuyMP50},
    {"CROSSBOW I", &UIManager::Cross1OverIMG, &UIManager::Cross1Text, &GameManager::SelectOrBuyCross1},
    {"CROSSBOW II", &UIManager::Cross2OverIMG, &UIManager::Cross2Text, &GameManager::SelectOrBuyCross2},
    {"CROSSBOW III", &UIManager::Cross3OverIMG, &UIManager::Cross3Text, &GameManager::SelectOrBuyCross3},
    {"CROSSBOW IV", &UIManager::Cross4OverIMG, &UIManager::Cross4Text, &GameManager::SelectOrBuyCross4},
}};

constexpr float kShopHeight = 1700;  // the lowest 60 px lie below the screen's edge
constexpr float kShopTop = 1640;     // visible height

void BuildCell(GameObject& shop, GameManager& game, UIManager& m, int model) {
  const CellSpec& spec = kCells[size_t(model)];
  // Two columns, filled row by row: model 3 lands in column 1, row 1.
  const int col = model % 2, row = model / 2;
  const float x = col == 0 ? -252.0f : 252.0f;
  // Measured down from the shop's top edge to the cell's centre: 208 px for the heading, 208 per
  // row, then half a cell. Row 1 is thus centred 416 px plus half a cell's height below the top.
  const float y = -(60 + 148 + float(row) * 208 + kCellSize.y * 0.5f);
  GameObject& cell = Node(shop, names::Cell(model), {0.5f, 1}, {x, y}, kCellSize, Vec2(0.5f, 0.5f));
  AddImage(cell, Panel(28, 4, Rgb(0xb9c6da), 0.16f), Rgb(0xe9eef6), true);
  AddButton(cell, Call(game, spec.selectOrBuy));

  BuildGunDrawing(Node(cell, "Picture", {0.5f, 0.5f}, {-28, -12}, {330, 104}, Vec2(0.5f, 0.5f)), model, {330, 104});
  // Added after the picture so that the lock lies over the gun.
  GameObject& over = Fill(cell, "Over");
  // The manager keeps this image so that it can exchange the sprite; the lock is just the starting
  // state.
  m.*spec.overlay = &AddImage(over, CellLockSprite(), kWhite);
  AddText(Node(cell, "Name", {0, 1}, {22, -10}, {360, 46}), spec.label, 30, kInk, TextAnchor::MiddleLeft, 0);

  // The pistol has no price field, so this test also protects the member access below, which must
  // not be done through a null pointer to member.
  if (spec.price) {
    // The coin hangs off the price text's left edge, so hiding the text hides both.
    GameObject& price = Node(cell, "Price", {1, 0}, {-16, 12}, {156, 58});
    m.*spec.price = &AddText(price, FormatSuffix(int64_t(GunPrice(model))), 46, kWhite, TextAnchor::MiddleLeft, 5);
    Icon(price, "Coin", {0, 0.5f}, {-32, 0}, 48, CoinSprite());
  } else {
    AddText(Node(cell, "Starter", {1, 0}, {-22, 14}, {200, 50}), "STARTER", 30, Rgb(0x55608a), TextAnchor::MiddleRight,
            0);
  }
}

// Describes one upgrade button in the same way as CellSpec. `icon` is a function that is called
// when the button is built, and the last three members say which UIManager fields receive its
// widgets.
struct UpgradeSpec {
  const char* name;
  const char* title;
  Color color;
  Color edge;
  const platform::Sprite& (*icon)();
  bool rewardValue;  // the level text shows the reward itself, next to a coin
  void (GameManager::*upgrade)();
  platform::Handle<platform::Button> UIManager::*button;
  platform::Handle<platform::Text> UIManager::*levelText;
  platform::Handle<platform::Image> UIManager::*levelBack;
};

void BuildUpgrade(GameObject& shop, GameManager& game, UIManager& m, const UpgradeSpec& spec, float x) {
  // The centre lies 1450 px below the shop's top, so the 300 px high button covers 1300 to 1600
  // and ends above the visible limit of 1640.
  GameObject& button = Node(shop, spec.name, {0.5f, 1}, {x, -(60 + 1240 + 150)}, {312, 300}, Vec2(0.5f, 0.5f));
  AddImage(button, Panel(40, 8, spec.edge, 0.26f), spec.color, true);
  m.*spec.button = &AddButton(button, Call(game, spec.upgrade));
  AddText(Node(button, "Title", {0.5f, 1}, {0, -12}, {296, 56}), spec.title, 40, kWhite);
  Icon(button, "Icon", {0.5f, 1}, {0, -124}, 108, spec.icon());

  GameObject& back = Node(button, "LevelBack", {0.5f, 0}, {0, 102}, {240, 66}, Vec2(0.5f, 0.5f));
  m.*spec.levelBack = &AddImage(back, Panel(33, 4, Rgb(0xffffff, 0.6f), 0.1f), Rgb(0x0d1330, 0.55f));
  if (spec.rewardValue)
    Icon(back, "Prefix", {0, 0.5f}, {36, 0}, 46, CoinSprite());
  else
    AddText(Node(back, "Prefix", {0, 0.5f}, {16, 0}, {70, 50}), "LV", 30, Rgb(0xc9d4f2), TextAnchor::MiddleLeft, 0);
  GameObject& value = Node(back, "Value", {1, 0.5f}, {-18, 0}, {150, 60});
  m.*spec.levelText = &AddText(value, "0", 42, kWhite, TextAnchor::MiddleRight, 4);
  GameObject& halo = Fill(back, "Halo", -10);
  // Starts fully transparent; the glow clip is what makes it appear.
  AddImage(halo, platform::Sprite::Circle("Halo"), Rgb(0xfff3a0, 0.0f));
  // Sits on the backing and not on the button, so that only the level display swells.
  AddAnimator(back, GlowController());

  GameObject& price = Node(button, "Price", {0.5f, 0}, {0, 14}, {200, 52}, Vec2(0.5f, 0));
  Icon(price, "Coin", {0, 0.5f}, {40, 0}, 44, CoinSprite());
  // All three upgrades show the same price constant, written once at build time.
  AddText(Node(price, "Text", {1, 0.5f}, {-18, 0}, {120, 52}), FormatSuffix(int64_t(UIManager::kUpgradePrice)), 40,
          kWhite, TextAnchor::MiddleLeft, 4);
}

void BuildShop(GameObject& root, GameManager& game, UIManager& m) {
  // The anchor is the bottom of the screen and the offset is -(1700 - 1640) = -60, which pushes
  // the panel's lower rounded corners out of view.
  GameObject& shop = Node(root, "ShopMenu", {0.5f, 0}, {0, -(kShopHeight - kShopTop)}, {1080, kShopHeight});
  m.ShopMenu = &shop;
  AddImage(shop, Panel(56, 8, kPanelEdge, 0.08f), kPanel, true);  // blocks the pointer while open
  AddText(Node(shop, "Title", {0.5f, 1}, {0, -84}, {600, 110}), "SHOP", 90, kGold);

  GameObject& close = Node(shop, std::string(names::kShopClose), {1, 1}, {-36, -90}, {112, 112});
  platform::Sprite round = platform::Sprite::Circle("Close");
  round.borderWidth = 7;
  round.borderColor = Rgb(0xa3202f);
  round.shade = 0.25f;
  AddImage(close, round, Rgb(0xff4d5e), true);
  AddButton(close, Call(m, &UIManager::ShopMenuClose));
  AddText(Fill(close, "X"), "X", 64, kWhite);

  // The ten rounds match the size of kCells and the models that PartsOf draws; a new gun has to be
  // added in all three places.
  for (int model = 0; model < 10; ++model) BuildCell(shop, game, m, model);

  AddText(Node(shop, "UpgradesTitle", {0.5f, 1}, {0, -(60 + 1192)}, {700, 70}, Vec2(0.5f, 0.5f)), "UPGRADES", 56,
          kWhite);
  // The names are constants made from string literals, so data() ends with a null character and
  // can serve as a plain C string.
  const std::array<UpgradeSpec, 3> upgrades{{
      {names::kUpgradeSpeed.data(), "SPEED", Rgb(0x2f9de0), Rgb(0x1b5f8a), &BulletSpeedIcon, false,
       &GameManager::BulletSpeedUpgrade, &UIManager::BulletSpeed, &UIManager::BulletSpeedLVLText,
       &UIManager::BulletSpeedLVLBack},
      {names::kUpgradeRate.data(), "FIRE RATE", kOrange, kOrangeDark, &FireRateIcon, false,
       &GameManager::BulletRateUpgrade, &UIManager::BulletRate, &UIManager::BulletRateLVLText,
       &UIManager::BulletRateLVLBack},
      {names::kUpgradeReward.data(), "REWARD", kGreen, kGreenDark, &RewardIcon, true, &GameManager::KillRewardUpgrade,
       &UIManager::KillReward, &UIManager::KillRewardLVLText, &UIManager::KillRewardLVLBack},
  }};
  // Places the buttons at -340, 0 and 340; at 312 px wide they leave 28 px between them.
  for (size_t i = 0; i < upgrades.size(); ++i) BuildUpgrade(shop, game, m, upgrades[i], -340.0f + 340.0f * float(i));

  // Closed: the panel waits below the screen.
  const Vec3 away(0, -kShopHeight - 40, 0);
  AddAnimator(shop, TwoWayController("open", "close", Pose("ShopAway", AnimProperty::LocalPosition, away),
                                     Slide("ShopSlideIn", away, {0, 0, 0}, 0.38f, Ease::OutCubic),
                                     Slide("ShopSlideOut", {0, 0, 0}, away, 0.28f, Ease::InCubic)));

  // The sprites for the cells' states, kept in the manager so that it can change the overlays
  // later.
  m.SelectedIMG = CellSelectedSprite();
  m.LockIMG = CellLockSprite();
  m.UnlockIMG = CellUnlockSprite();
  m.Frame = CellFrameSprite();
}

// A row of the win screen: label at the left, then an icon and the number after it.
platform::Text& WinRow(GameObject& panel, const char* name, float y, const char* label, Color labelColor,
                       float numberSize, Color numberColor, const platform::Sprite* icon, const char* sign) {
  // The parts are named after `name` plus a suffix. BuildCelebration looks up "TotalIcon", which
  // comes from the row called "Total".
  AddText(Node(panel, std::string(name) + "Label", {0, 0.5f}, {54, y}, {340, 90}), label, 52, labelColor,
          TextAnchor::MiddleLeft, 5);
  if (icon) Icon(panel, std::string(name) + "Icon", {0, 0.5f}, {466, y}, numberSize * 0.95f, *icon);
  if (sign)
    AddText(Node(panel, std::string(name) + "Sign", {0, 0.5f}, {492, y}, {100, 120}, Vec2(0.5f, 0.5f)), sign,
            numberSize, numberColor);
  GameObject& number = Node(panel, std::string(name) + "Value", {0, 0.5f}, {530, y}, {330, numberSize * 1.3f});
  platform::Text& text = AddText(number, "0", numberSize, numberColor, TextAnchor::MiddleLeft);
  // Lets a long number shrink to fit its 330 px instead of running over the panel, down to 40% of
  // the size: the total goes from 136 to 54.4 at the least.
  text.bestFit = true;
  text.minFontSize = numberSize * 0.4f;
  return text;
}

void BuildWinMenu(GameObject& root, GameManager& game, UIManager& m) {
  GameObject& win = Fill(root, "WinMenu");
  m.WinMenu = &win;
  // Gives the intro's alpha something to act on for the screen as a whole, so that the children
  // fade together with it.
  win.AddComponent<platform::CanvasGroup>();
  // Takes the pointer across the full screen, so that nothing behind the win screen can be
  // pressed.
  AddImage(Fill(win, "Backdrop"), platform::Sprite::Solid("Backdrop"), Rgb(0x00000d, 0.62f), true);
  GameObject& rays = Node(win, "Rays", {0.5f, 0.5f}, {0, 380}, {1400, 1400}, Vec2(0.5f, 0.5f));
  AddImage(rays, SunburstSprite(), Rgb(0xffd23f, 0.18f));
  AddAnimator(rays, AnimatorController::Single(Spin(18)));
  AddText(Node(win, "Title", {0.5f, 0.5f}, {0, 630}, {1040, 160}, Vec2(0.5f, 0.5f)), "LEVEL COMPLETE!", 98, kGold);

  GameObject& panel = Node(win, "Panel", {0.5f, 0.5f}, {0, 120}, {900, 780}, Vec2(0.5f, 0.5f));
  AddImage(panel, Panel(56, 8, kPanelEdge, 0.1f), kPanel);
  m.WinMenuScoreText = &WinRow(panel, "Kills", 250, "COINS", Rgb(0x9fb4e6), 92, kWhite, &CoinSprite(), nullptr);
  m.WinMenuXScoreText = &WinRow(panel, "Multiplier", 90, "BONUS", Rgb(0x9fb4e6), 100, kOrange, nullptr, "x");
  AddImage(Node(panel, "Divider", {0.5f, 0.5f}, {0, -30}, {780, 6}, Vec2(0.5f, 0.5f)), platform::Sprite::Circle("Line"),
           Rgb(0xffffff, 0.25f));
  m.WinMenuFinalScoreText = &WinRow(panel, "Total", -200, "TOTAL", kGold, 136, kGold, &CoinSprite(), nullptr);

  // Continue and the lose screen's retry both call Reset; the buttons themselves make no
  // difference between a won and a lost level.
  PillButton(win, std::string(names::kWinContinue), {0.5f, 0.5f}, {0, -470}, {680, 190}, "CONTINUE", 82, kGreen,
             kGreenDark, Call(game, &GameManager::Reset));
  AddAnimator(win, ScreenIntro({{"Panel", 0.0f}, {"Title", 0.12f}, {names::kWinContinue.data(), 0.35f}}));
  win.SetActive(false);
}

void BuildLoseMenu(GameObject& root, GameManager& game, UIManager& m) {
  GameObject& lose = Fill(root, "LoseMenu");
  m.LoseMenu = &lose;
  // Needed for the fade in ScreenIntro, as on the win screen.
  lose.AddComponent<platform::CanvasGroup>();
  AddImage(Fill(lose, "Backdrop"), platform::Sprite::Solid("Backdrop"), Rgb(0x2a030a, 0.8f), true);
  AddText(Node(lose, "Title", {0.5f, 0.5f}, {0, 560}, {1040, 160}, Vec2(0.5f, 0.5f)), "LEVEL FAILED", 110,
          Rgb(0xff5a6a));
  AddText(Node(lose, "Subtitle", {0.5f, 0.5f}, {0, 430}, {1000, 90}, Vec2(0.5f, 0.5f)), "Don't give up!", 58, kWhite);
  Icon(lose, "RetryIcon", {0.5f, 0.5f}, {0, 110}, 300, RetrySprite());
  PillButton(lose, std::string(names::kLoseRetry), {0.5f, 0.5f}, {0, -260}, {740, 200}, "TRY AGAIN", 88, kOrange,
             kOrangeDark, Call(game, &GameManager::Reset));
  AddAnimator(lose, ScreenIntro({{"Title", 0.0f}, {"RetryIcon", 0.1f}, {names::kLoseRetry.data(), 0.3f}}));
  lose.SetActive(false);
}

struct BannerSpec {
  const char* name;
  const char* text;
  Color color;
  float y;
  bool crosshairs;
};

void BuildBanners(GameObject& root, GameManager& game) {
  // The first three share one height. The headshot banner is 200 px lower, and with banners 180 px
  // high that leaves 20 px between them, so it can show together with one of the others.
  const std::array<BannerSpec, 4> banners{{
      {"DominatingBanner", "DOMINATING!", Rgb(0x8e44ff), 580, false},
      {"CrazyBanner", "CRAZY!", Rgb(0xff7a00), 580, false},
      {"RampageBanner", "RAMPAGE!", Rgb(0xe8253f), 580, false},
      {"HeadShotBanner", "HEADSHOT!", Rgb(0xd81b3c), 380, true},
  }};
  // Emptied first so that building the interface again doesn't leave the old banners in the list.
  // The indices then follow the order of the table above.
  game.ComboVoiceOBJ.clear();
  for (const BannerSpec& spec : banners) {
    GameObject& banner = Node(root, spec.name, {0.5f, 0.5f}, {0, spec.y}, {900, 180}, Vec2(0.5f, 0.5f));
    AddImage(Fill(banner, "Ribbon"), Panel(56, 8, Rgb(0xffffff, 0.95f), 0.3f), spec.color);
    AddText(Fill(banner, "Text", 8), spec.text, 104, kWhite);
    if (spec.crosshairs) {
      Icon(banner, "AimLeft", {0, 0.5f}, {76, 0}, 100, CrosshairIcon(), kGold);
      Icon(banner, "AimRight", {1, 0.5f}, {-76, 0}, 100, CrosshairIcon(), kGold);
    }
    AddAnimator(banner, BannerController());
    game.ComboVoiceOBJ.emplace_back(&banner);
  }
}

}  // namespace

const platform::Prefab& KillScorePrefab() {
  // Made on the first call and kept until the program ends, so the pointer that BuildUi stores in
  // game.KillScore stays valid.
  static const platform::Prefab prefab{
      "KillScore", [](GameObject& root) {
        root.AddComponent<platform::UIRect>().Place({0.5f, 0.5f}, {0, 0}, {440, 150});
        AddText(root, "+100", 96, kGold);
        auto clip = NewClip("KillScoreRise");
        clip->Key("", AnimProperty::LocalPosition, 0, Vec3(0, 0, 0));
        clip->Key("", AnimProperty::LocalPosition, 1.0f, Vec3(0, 260, 0), Ease::OutCubic);
        clip->Key("", AnimProperty::LocalScale, 0, Vec3(0.5f, 0.5f, 1));
        clip->Key("", AnimProperty::LocalScale, 0.14f, Vec3(1.25f, 1.25f, 1), Ease::OutQuad);
        clip->Key("", AnimProperty::LocalScale, 0.3f, Vec3(1, 1, 1), Ease::OutBack);
        clip->Key("", AnimProperty::Alpha, 0, 1.0f);
        // Holds the text fully opaque until 0.55 s, then the next key fades it out by the end of
        // the rise at 1 s.
        clip->Key("", AnimProperty::Alpha, 0.55f, 1.0f);
        clip->Key("", AnimProperty::Alpha, 1.0f, 0.0f, Ease::InQuad);
        AddAnimator(root, AnimatorController::Single(clip, "Rise"));
        // Needs the animator on the same object and a clip that does not loop; a looping one would
        // have no end to remove the pop-up at.
        root.AddComponent<PopupLifetime>();
      }};
  return prefab;
}

// The manager component is created first and handed to the builders, which fill its fields as they
// create their widgets; the game's own fields follow at the end. The order of the calls decides
// what covers what, and some builders also use the results of earlier ones.
platform::GameObject& BuildUi(platform::World& world, GameManager& game) {
  GameObject& root = world.CreateObject("UI");
  root.AddComponent<platform::Canvas>();
  UIManager& m = root.AddComponent<UIManager>();

  // Drawing order: later siblings on top.
  BuildInGameMenu(root, m);
  BuildStartMenu(root, game, m);
  BuildBanners(root, game);
  // An empty holder for the reward pop-ups. Its place in the order puts them above the banners but
  // below the shop and the end screens.
  GameObject& popups = Node(root, "KillScoreParent", {0.5f, 0.5f}, {0, -120}, {10, 10}, Vec2(0.5f, 0.5f));
  BuildShop(root, game, m);
  // After the shop, so that the coin total stays visible while the player is buying.
  BuildTopBar(root, m);
  BuildWinMenu(root, game, m);
  BuildLoseMenu(root, game, m);
  // Must be last: it looks up objects made by the calls above, and its flying coins and confetti
  // have to lie over the win screen.
  BuildCelebration(root, m);

  game.UI = &root;
  game.KillScore = &KillScorePrefab();
  game.KillScoreParent = &popups;
  return root;
}

}  // namespace trubelix::content
