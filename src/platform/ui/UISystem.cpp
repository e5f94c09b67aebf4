// UISystem: layout of every canvas tree, the pointer query, button presses and the draw list.
#include "platform/ui/UISystem.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIRect.h"

namespace platform {

namespace {

// One laid-out object: `m` maps its local coordinates (reference pixels from its pivot, y up) to
// output pixels (origin top-left, y down); [lo, hi] is its rectangle in those local coordinates.
struct UINode {
  GameObject* object = nullptr;
  Mat3 m{1.0f};
  Vec2 lo{0, 0};
  Vec2 hi{0, 0};
  Color tint{1, 1, 1, 1};
  bool raycastable = true;
};

Mat3 Translate2(Vec2 p) {
  Mat3 m(1.0f);
  m[2] = Vec3(p, 1);
  return m;
}
Mat3 Rotate2(float radians) {
  const float c = std::cos(radians), s = std::sin(radians);
  Mat3 m(1.0f);
  m[0] = Vec3(c, s, 0);
  m[1] = Vec3(-s, c, 0);
  return m;
}
Mat3 Scale2(Vec2 s) {
  Mat3 m(1.0f);
  m[0][0] = s.x;
  m[1][1] = s.y;
  return m;
}
Vec2 Apply(const Mat3& m, Vec2 p) { return Vec2(m * Vec3(p, 1)); }

// Group alpha and raycast shield, button tint and (when drawing) the pressed scale.
void ApplyModifiers(UINode& n, bool forDrawing) {
  GameObject& o = *n.object;
  if (auto* g = o.GetComponent<CanvasGroup>(); g && g->enabled()) {
    n.tint.a *= std::clamp(g->alpha, 0.0f, 1.0f);
    // Only ever cleared here: a subtree under such a group stays out of pointer hits even if a
    // deeper group blocks raycasts.
    if (!g->blocksRaycasts) n.raycastable = false;
  }
  if (auto* b = o.GetComponent<Button>(); b && b->enabled()) {
    n.tint *= b->CurrentTint();
    // Multiplied on the right, the scale acts about the pivot and children inherit it. Pointer
    // queries pass forDrawing = false and keep the full area; otherwise a press near the edge
    // would shrink the button away from the pointer.
    if (forDrawing && b->isPressed()) n.m = n.m * Scale2(Vec2(b->pressedScale));
  }
}

UINode ChildNode(const UINode& p, GameObject& o, bool forDrawing) {
  UINode n;
  n.object = &o;
  n.tint = p.tint;
  n.raycastable = p.raycastable;
  const Transform& t = o.transform();
  const Vec3 lp = t.localPosition();
  const Vec3 ls = t.localScale();
  Vec2 pivotPos(lp.x, lp.y);
  if (const UIRect* r = o.GetComponent<UIRect>()) {
    const Vec2 parentSize = p.hi - p.lo;
    // Worked on one axis: a parent from -200 to 200 with anchors 0 and 1 and sizeDelta -20 gives
    // amin -200, amax 200, size 380; pivot 0.5 puts pivotPos at 0, and lo and hi become -190 and
    // 190, a margin of 10 on each side.
    const Vec2 amin = p.lo + r->anchorMin * parentSize;
    const Vec2 amax = p.lo + r->anchorMax * parentSize;
    const Vec2 size = (amax - amin) + r->sizeDelta;
    pivotPos += amin + (amax - amin) * r->pivot + r->anchoredPosition;
    n.lo = -r->pivot * size;
    n.hi = (Vec2(1) - r->pivot) * size;
  } else {
    n.lo = p.lo;
    n.hi = p.hi;
  }
  const Vec3 xAxis = t.localRotation() * Vec3(1, 0, 0);
  const float angle = std::atan2(xAxis.y, xAxis.x);
  // Applied right to left: scale and turn about the pivot, then move to the pivot point in the
  // parent's space. Scaling before the move keeps the object's scale from stretching its own
  // offset.
  n.m = p.m * Translate2(pivotPos) * Rotate2(angle) * Scale2(Vec2(ls.x, ls.y));
  ApplyModifiers(n, forDrawing);
  return n;
}

// Depth first, parent before children and siblings in list order, so visiting order is painting
// order. An inactive child cuts off its whole subtree, which is why activeSelf is enough here.
template <class Fn>
void VisitTree(const UINode& node, bool forDrawing, Fn& fn) {
  fn(node);
  for (const auto& child : node.object->children()) {
    if (!child->activeSelf()) continue;
    VisitTree(ChildNode(node, *child, forDrawing), forDrawing, fn);
  }
}

// Walks every root canvas in drawing order; fn(node) for each active object under it.
template <class Fn>
void WalkCanvases(const std::vector<Canvas*>& roots, Vec2 screen, Vec2 target, bool forDrawing, Fn&& fn) {
  for (Canvas* canvas : roots) {
    const float s = canvas->ScaleFor(screen);
    // k takes screen pixels to target pixels. With a 1080 × 1920 screen, s = 2 and a 540 × 960
    // target, the root is 540 × 960 reference pixels, k is 0.5, and one reference pixel covers one
    // target pixel.
    const Vec2 k = target / screen;
    UINode root;
    root.object = &canvas->gameObject();
    root.m = Mat3(1.0f);
    root.m[0] = Vec3(s * k.x, 0, 0);
    // The y flip happens here: local y = 0 lands on target.y, the bottom edge, and y = screen.y /
    // s lands on 0, the top. Layout below the root can then work with y up.
    root.m[1] = Vec3(0, -s * k.y, 0);
    root.m[2] = Vec3(0, target.y, 1);
    root.lo = Vec2(0, 0);
    root.hi = screen / s;
    ApplyModifiers(root, forDrawing);
    VisitTree(root, forDrawing, fn);
  }
}

bool Inside(const UINode& n, Vec2 target, Vec2& local) {
  if (std::fabs(glm::determinant(n.m)) < 1e-12f) return false;  // scaled to nothing
  // Bringing the point back into local coordinates lets a plain range test work on turned and
  // scaled elements. Points on the edge count as inside.
  local = Apply(glm::inverse(n.m), target);
  return local.x >= n.lo.x && local.x <= n.hi.x && local.y >= n.lo.y && local.y <= n.hi.y;
}

void SetQuad(UIDrawItem& item, const Mat3& m, Vec2 lo, Vec2 hi) {
  item.corners[0] = Apply(m, Vec2(lo.x, hi.y));
  item.corners[1] = Apply(m, Vec2(hi.x, hi.y));
  item.corners[2] = Apply(m, Vec2(hi.x, lo.y));
  item.corners[3] = Apply(m, Vec2(lo.x, lo.y));
}

void EmitImage(const UINode& n, const Image& image, std::vector<UIDrawItem>& out) {
  const Sprite& sprite = image.sprite();
  Vec2 lo = n.lo, hi = n.hi;
  Vec2 uv0(0, 0), uv1(1, 1);
  // Fits the texture's aspect inside the rectangle, centred: a square texture in 200 × 100 has 2 >
  // 1, so the width drops to 100. The height tests guard the two divisions by a height.
  if (sprite.texture && image.preserveAspect && sprite.texture->height > 0 && hi.y > lo.y) {
    const float texAspect = float(sprite.texture->width) / float(sprite.texture->height);
    const Vec2 size = hi - lo;
    const Vec2 c = (lo + hi) * 0.5f;
    Vec2 fit = size;
    if (size.x / size.y > texAspect)
      fit.x = size.y * texAspect;
    else
      fit.y = size.x / texAspect;
    lo = c - fit * 0.5f;
    hi = c + fit * 0.5f;
  }
  const float fill = std::clamp(image.fillAmount, 0.0f, 1.0f);
  if (fill <= 0 || hi.x <= lo.x || hi.y <= lo.y) return;
  if (fill < 1) {
    hi.x = lo.x + (hi.x - lo.x) * fill;
    uv1.x = fill;
  }
  UIDrawItem item;
  item.kind = UIDrawItem::Kind::Shape;
  item.source = &image;
  item.color = image.color * n.tint;
  if (item.color.a <= 0) return;
  SetQuad(item, n.m, lo, hi);
  item.uv[0] = Vec2(uv0.x, uv0.y);
  item.uv[1] = Vec2(uv1.x, uv0.y);
  item.uv[2] = Vec2(uv1.x, uv1.y);
  item.uv[3] = Vec2(uv0.x, uv1.y);
  // Column lengths are the target pixels per local unit on each axis, whatever the rotation.
  // Radius and border use the smaller one, so under uneven scaling they follow the tighter axis.
  const float sx = glm::length(Vec2(n.m[0])), sy = glm::length(Vec2(n.m[1]));
  const float k = std::min(sx, sy);
  item.halfSize = (hi - lo) * 0.5f * Vec2(sx, sy);
  const Vec2 h = item.halfSize;
  item.local[0] = Vec2(-h.x, h.y);
  item.local[1] = Vec2(h.x, h.y);
  item.local[2] = Vec2(h.x, -h.y);
  item.local[3] = Vec2(-h.x, -h.y);
  const float maxRadius = std::min(h.x, h.y);
  switch (sprite.shape) {
    case SpriteShape::Rect: item.radius = 0; break;
    case SpriteShape::RoundedRect: item.radius = std::clamp(sprite.cornerRadius * k, 0.0f, maxRadius); break;
    case SpriteShape::Circle: item.radius = maxRadius; break;
  }
  item.border = std::max(0.0f, sprite.borderWidth * k);
  item.borderColor = sprite.borderColor * n.tint;
  item.shade = sprite.shade;
  item.texture = sprite.texture;
  out.push_back(std::move(item));
}

void EmitText(const UINode& n, const Text& text, std::vector<UIDrawItem>& out) {
  const Vec2 rectSize = n.hi - n.lo;
  const Text::Block& block = text.LayoutFor(rectSize);
  if (!block.font || block.glyphs.empty()) return;
  const Color color = text.color * n.tint;
  if (color.a <= 0) return;
  // Block centre in the rectangle by the alignment.
  const int a = int(text.alignment);
  // The alignment counts row by row from the top left: 5 gives column 2 and row 1, so the block
  // sits against the right edge at mid height.
  const int column = a % 3, row = a / 3;
  Vec2 c(0, 0);
  c.x = column == 0   ? n.lo.x + block.size.x * 0.5f
        : column == 2 ? n.hi.x - block.size.x * 0.5f
                      : (n.lo.x + n.hi.x) * 0.5f;
  c.y = row == 0 ? n.hi.y - block.size.y * 0.5f : row == 2 ? n.lo.y + block.size.y * 0.5f : (n.lo.y + n.hi.y) * 0.5f;
  const float spread = block.font->sdfSpread();
  // The outline width is taken relative to the font size and capped just inside the distance
  // field's spread. A width of 2 at size 40 is 0.05; with a spread of 0.1, the threshold is -0.5.
  const float outlineEm = std::clamp(text.outlineWidth / std::max(block.fontSize, 1e-3f), 0.0f, spread * 0.95f);
  const float threshold = spread > 0 ? -outlineEm / spread : 0.0f;

  auto emit = [&](Vec2 offset, Color fill, Color outline) {
    for (const Text::Glyph& g : block.glyphs) {
      UIDrawItem item;
      item.kind = UIDrawItem::Kind::Glyph;
      item.source = &text;
      item.font = block.font;
      SetQuad(item, n.m, c + offset + g.min, c + offset + g.max);
      item.uv[0] = g.uvMin;
      item.uv[1] = Vec2(g.uvMax.x, g.uvMin.y);
      item.uv[2] = g.uvMax;
      item.uv[3] = Vec2(g.uvMin.x, g.uvMax.y);
      item.color = fill;
      item.borderColor = outline;
      item.outline = threshold;
      out.push_back(item);
    }
  };
  // Emitted as a full pass before the text, so no glyph's shadow falls over a neighbouring letter.
  // Passing one colour twice makes the outline part of the shadow's silhouette.
  if (text.shadowOffset != Vec2(0, 0) && text.shadowColor.a > 0) {
    const Color shadow = text.shadowColor * n.tint;
    emit(text.shadowOffset, shadow, shadow);
  }
  emit(Vec2(0, 0), color, text.outlineColor * n.tint);
}

}  // namespace

void UISystem::RegisterCanvas(Canvas& canvas) { canvases_.emplace_back(&canvas); }

std::vector<Canvas*> UISystem::RootCanvases() {
  std::vector<Canvas*> roots;
  RootCanvases(roots);
  return roots;
}

void UISystem::RootCanvases(std::vector<Canvas*>& roots) {
  std::erase_if(canvases_, [](const Handle<Canvas>& h) { return !h; });
  roots.clear();
  for (auto& h : canvases_) {
    Canvas* c = h.get();
    if (!c->isActiveAndEnabled()) continue;
    // A nested canvas is reached by its ancestor's walk, so listing it too would visit it twice.
    // An ancestor's Canvas counts even when disabled.
    bool nested = false;
    for (GameObject* p = c->gameObject().parent(); p && !nested; p = p->parent())
      nested = p->GetComponent<Canvas>() != nullptr;
    if (!nested) roots.push_back(c);
  }
  // By sort order, equal ones as registered: an insertion sort (stable, and a handful of canvases)
  // needs no buffer.
  for (size_t i = 1; i < roots.size(); ++i)
    for (size_t j = i; j > 0 && roots[j]->sortOrder < roots[j - 1]->sortOrder; --j) std::swap(roots[j], roots[j - 1]);
}

Vec2 UISystem::ScreenSize() const {
  const Vec2 s = world_.pointer().screenSize;
  // The floor of 1 keeps WalkCanvases from dividing by zero when the pointer has no screen size
  // yet.
  return Vec2(std::max(s.x, 1.0f), std::max(s.y, 1.0f));
}

std::vector<UIRaycastResult> UISystem::Hits(Vec2 screenPos) {
  std::vector<UIRaycastResult> hits;
  const Vec2 screen = ScreenSize();
  WalkCanvases(RootCanvases(), screen, screen, false, [&](const UINode& n) {
    if (!n.raycastable) return;
    Vec2 local(0, 0);
    bool inside = false, tested = false;
    for (const auto& c : n.object->components()) {
      auto* g = dynamic_cast<Graphic*>(c.get());
      if (!g || !g->enabled() || !g->raycastTarget) continue;
      if (!tested) {
        inside = Inside(n, screenPos, local);
        tested = true;
      }
      if (inside) hits.push_back(UIRaycastResult{n.object, g, local});
    }
  });
  std::reverse(hits.begin(), hits.end());  // drawn last = front-most
  return hits;
}

std::vector<UIRaycastResult> UISystem::RaycastAll(Vec2 screenPos) {
  // An override answers without looking at the point; its single default result just makes the
  // list non-empty. Button presses ignore it, because ButtonAt calls Hits directly.
  if (override_) return *override_ ? std::vector<UIRaycastResult>(1) : std::vector<UIRaycastResult>{};
  return Hits(screenPos);
}

Button* UISystem::ButtonAt(Vec2 screenPos) {
  const auto hits = Hits(screenPos);
  if (hits.empty()) return nullptr;
  // The front-most hit alone decides, so a raycast target over a button blocks it. The climb lets
  // a label or icon inside a button press it, passing over disabled buttons.
  for (GameObject* o = hits.front().gameObject; o; o = o->parent())
    if (auto* b = o->GetComponent<Button>(); b && b->enabled()) return b;
  return nullptr;
}

void UISystem::OnAnimate(float) {
  const PointerState& st = world_.pointer().state();
  // The steps share one snapshot of the pointer, so a press and release within one frame still
  // clicks. A press elsewhere or on a non-interactable button clears pressed_.
  if (st.pressed) {
    Button* b = ButtonAt(st.position);
    pressed_ = (b && b->interactable) ? b : nullptr;
  }
  Button* held = pressed_.get();
  pressedOver_ = held && st.held && held->interactable && ButtonAt(st.position) == held;
  if (st.released) {
    // State is settled before Click, which runs last: a click handler can then change or destroy
    // controls, and nothing here touches the button afterwards. held still points at it once the
    // handle is reset.
    pressed_.reset();
    pressedOver_ = false;
    if (held && held->interactable && held->isActiveAndEnabled() && ButtonAt(st.position) == held) held->Click();
  }
}

std::optional<ScreenRect> UISystem::ScreenRectOf(const GameObject& object) {
  std::optional<ScreenRect> found;
  const Vec2 screen = ScreenSize();
  WalkCanvases(RootCanvases(), screen, screen, false, [&](const UINode& n) {
    if (n.object != &object || found) return;
    const Vec2 p[4] = {Apply(n.m, n.lo), Apply(n.m, n.hi), Apply(n.m, Vec2(n.lo.x, n.hi.y)),
                       Apply(n.m, Vec2(n.hi.x, n.lo.y))};
    ScreenRect r{p[0], p[0]};
    for (const Vec2& q : p) {
      r.min = glm::min(r.min, q);
      r.max = glm::max(r.max, q);
    }
    found = r;
  });
  return found;
}

std::vector<UIDrawItem> UISystem::BuildDrawList(int width, int height) {
  std::vector<UIDrawItem> items;
  BuildDrawList(width, height, items);
  return items;
}

void UISystem::BuildDrawList(int width, int height, std::vector<UIDrawItem>& items) {
  items.clear();
  if (width <= 0 || height <= 0) return;
  RootCanvases(drawRoots_);
  // Layout uses the pointer's screen size while quads come out in target pixels, so drawing to
  // another size rescales the picture without moving controls relative to it.
  WalkCanvases(drawRoots_, ScreenSize(), Vec2(float(width), float(height)), true, [&](const UINode& n) {
    for (const auto& c : n.object->components()) {
      if (!c->enabled()) continue;
      if (auto* image = dynamic_cast<const Image*>(c.get()))
        EmitImage(n, *image, items);
      else if (auto* text = dynamic_cast<const Text*>(c.get()))
        EmitText(n, *text, items);
    }
  });
}

}  // namespace platform
