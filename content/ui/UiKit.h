// Small helpers for building the interface in code: placed nodes, images, outlined texts, buttons,
// tween clips, and the painted pictures (coin, padlocks, cell looks, switches, icons).
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/anim/Animator.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/render/Color.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIRect.h"

namespace trubelix::content {
class IconPainter;
}

namespace trubelix::content::ui {

using platform::Color;
using platform::GameObject;
using platform::Rgb;
using platform::Vec2;

// ---- palette --------------------------------------------------------------------------------
inline constexpr Color kInk = Rgb(0x1a2140);  // text outlines, dark labels
inline constexpr Color kGold = Rgb(0xffd23f);
inline constexpr Color kCoinGold = Rgb(0xffc533);
inline constexpr Color kGreen = Rgb(0x34c759);
inline constexpr Color kGreenDark = Rgb(0x1e7a3a);
inline constexpr Color kOrange = Rgb(0xff8a1f);
inline constexpr Color kOrangeDark = Rgb(0xb85a06);
inline constexpr Color kPanel = Rgb(0x22305a);
inline constexpr Color kPanelEdge = Rgb(0x4f67b0);
inline constexpr Color kWhite = Rgb(0xffffff);

// ---- nodes ----------------------------------------------------------------------------------
/// A child placed at `anchor` of the parent, offset by `pos`, of `size` reference px. The pivot is
/// the anchor unless given.
GameObject& Node(GameObject& parent, std::string name, Vec2 anchor, Vec2 pos, Vec2 size,
                 std::optional<Vec2> pivot = std::nullopt);
/// A child filling the parent, `inset` px in from every edge.
GameObject& Fill(GameObject& parent, std::string name, float inset = 0);
/// An image on `object`; decorations are no pointer targets, so they never swallow a shot.
platform::Image& AddImage(GameObject& object, const platform::Sprite& sprite, Color color, bool pointerTarget = false);
/// A rounded panel look: `radius` corners, a `border` px edge of `edge`, a vertical shade.
platform::Sprite Panel(float radius, float border, Color edge, float shade = 0.18f, std::string name = "Panel");
/// Bold text with the game's dark outline and drop shadow (outline 0 for plain labels).
platform::Text& AddText(GameObject& object, std::string text, float size, Color color,
                        platform::TextAnchor align = platform::TextAnchor::MiddleCenter, float outline = -1);
/// A button on `object` (which should carry a pointer-target image) running `action`.
platform::Button& AddButton(GameObject& object, std::function<void()> action);
/// A pill-shaped button with a label, coloured `color` with a darker `edge`.
/// Its pivot is its centre, so its pulses and pops grow evenly.
GameObject& PillButton(GameObject& parent, std::string name, Vec2 anchor, Vec2 pos, Vec2 size, std::string label,
                       float fontSize, Color color, Color edge, std::function<void()> action);
/// An animator in real time (interface motion keeps its pace in slow motion).
platform::Animator& AddAnimator(GameObject& object, platform::ControllerPtr controller);

// ---- painted pictures (built once per process) ---------------------------------------------
const platform::Sprite& CoinSprite();
/// The coin of CoinSprite drawn into any picture (the application icon too).
void PaintCoin(IconPainter& p, Vec2 center, float radius);
/// Shop cell looks, painted for a cell of kCellSize.
inline constexpr Vec2 kCellSize{480, 190};
const platform::Sprite& CellLockSprite();
const platform::Sprite& CellUnlockSprite();
const platform::Sprite& CellFrameSprite();
const platform::Sprite& CellSelectedSprite();
const platform::Sprite& SoundOnSprite();
const platform::Sprite& SoundOffSprite();
const platform::Sprite& VibrateOnSprite();
const platform::Sprite& VibrateOffSprite();
const platform::Sprite& GearSprite();
const platform::Sprite& RetrySprite();
const platform::Sprite& SunburstSprite();
const platform::Sprite& BulletSpeedIcon();
const platform::Sprite& FireRateIcon();
const platform::Sprite& RewardIcon();
const platform::Sprite& CrosshairIcon();

}  // namespace trubelix::content::ui
