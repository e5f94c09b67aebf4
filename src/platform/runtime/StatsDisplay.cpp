// The F3 frame-time panel: a canvas of its own with a dark rounded box and a text.
#include "platform/runtime/StatsDisplay.h"

#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/runtime/FrameStats.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIRect.h"

namespace platform {

// Toggle flips the visibility flag and builds the panel's objects the first time it is shown, and
// Update then fills the text from the FrameStats it is given. The two share the flag, the object
// handles and the time of the last refresh, so Update does nothing until Toggle has shown the
// panel.
void StatsDisplay::Toggle() {
  shown_ = !shown_;
  if (shown_ && !root_) {
    GameObject& root = world_.CreateObject("FrameStatsDisplay");
    Canvas& canvas = root.AddComponent<Canvas>();
    canvas.sortOrder = 1 << 20;  // over every game canvas
    world_.KeepAcrossReloads(root);
    GameObject& panel = world_.CreateObject("Panel", &root);
    panel.AddComponent<UIRect>().Place({0, 1}, {24, -24}, {360, 210});
    Image& box = panel.AddComponent<Image>(Sprite::Rounded(18), Color{0.05f, 0.06f, 0.1f, 0.72f});
    box.raycastTarget = false;
    GameObject& label = world_.CreateObject("Text", &panel);
    label.AddComponent<UIRect>().Stretch(16);
    Text& text = label.AddComponent<Text>(std::string(), 34.0f, Color{0.85f, 1.0f, 0.85f, 1.0f});
    text.alignment = TextAnchor::UpperLeft;
    text.bold = false;
    root_ = root;
    text_ = text;
  }
  if (GameObject* root = root_.get()) root->SetActive(shown_);
  // A negative time means no refresh yet, so the next Update after a show writes its text without
  // waiting out the half second.
  lastUpdate_ = -1;
}

void StatsDisplay::Update(const FrameStats& stats, double nowSeconds) {
  if (!shown_ || (lastUpdate_ >= 0 && nowSeconds - lastUpdate_ < 0.5)) return;
  lastUpdate_ = nowSeconds;
  if (Text* text = text_.get()) text->text = stats.OverlayText();
}

}  // namespace platform
