// UI rectangles: anchored position and size from the parent's rectangle.
#include "platform/engine/ui/rect_transform.h"

#include <algorithm>

#include "platform/engine/core/world.h"
#include "platform/engine/ui/canvas.h"
#include "platform/engine/ui/canvas_scaler.h"
#include "platform/engine/ui/safe_area.h"

namespace engine {

namespace {

Vector2 ScreenSize(const GameObject& go) {
    const World* w = go.GetWorld();
    return w ? Vector2(w->GetSettings().screenWidth, w->GetSettings().screenHeight) : Vector2(0, 0);
}

bool HoldsRootCanvas(const GameObject& go) {
    const Canvas* c = go.GetComponent<Canvas>();
    return c && c->IsRootCanvas();
}

// A root canvas's rectangle in pixels: the screen, or its safe area.
Rect RootPixels(const GameObject& go) {
    const Vector2 screen = ScreenSize(go);
    const SafeArea* area = go.GetComponent<SafeArea>();
    if (!area || !area->Enabled()) return {0, 0, screen.x, screen.y};
    return area->PixelRect();
}

}  // namespace

std::optional<UiScreenFrame> ScreenFrameOf(const Transform& t) {
    const GameObject& go = *t.GetGameObject();
    if (HoldsRootCanvas(go)) {
        const RectTransform* rt = go.GetComponent<RectTransform>();
        const float k = CanvasScaleOf(go);
        const Rect r = RootPixels(go);
        const Vector2 pivot = rt ? rt->pivot : Vector2(0, 0);
        return UiScreenFrame{Vector2(r.x, r.y) + pivot * Vector2(r.width, r.height), {k, k}};
    }
    const Transform* parent = t.Parent();
    if (!parent) return std::nullopt;
    const std::optional<UiScreenFrame> up = ScreenFrameOf(*parent);
    if (!up) return std::nullopt;
    const Vector3 p = t.LocalPosition(), s = t.LocalScale();
    return UiScreenFrame{up->origin + up->scale * Vector2(p.x, p.y), up->scale * Vector2(s.x, s.y)};
}

Rect RectTransform::ParentRect() const {
    const Transform* t = GetTransform();
    const Transform* parent = t ? t->Parent() : nullptr;
    const RectTransform* pr = parent ? parent->GetComponent<RectTransform>() : nullptr;
    return pr ? pr->GetRect() : Rect{};
}

Vector2 RectTransform::AnchorPoint() const {
    const Rect parent = ParentRect();
    const Vector2 anchor = anchorMin + (anchorMax - anchorMin) * pivot;
    return {parent.x + anchor.x * parent.width, parent.y + anchor.y * parent.height};
}

Rect RectTransform::GetRect() const {
    const GameObject* go = GetGameObject();
    if (go && HoldsRootCanvas(*go)) {
        const Rect pixels = RootPixels(*go);
        const Vector2 screen = Vector2(pixels.width, pixels.height) / CanvasScaleOf(*go);
        return {-pivot.x * screen.x, -pivot.y * screen.y, screen.x, screen.y};
    }
    const Rect parent = ParentRect();
    const Vector2 size = sizeDelta + (anchorMax - anchorMin) * Vector2(parent.width, parent.height);
    return {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
}

Vector2 RectTransform::AnchoredPosition() const {
    const Transform* t = GetTransform();
    if (!t) return {0, 0};
    const Vector3 p = t->LocalPosition();
    return Vector2(p.x, p.y) - AnchorPoint();
}

void RectTransform::SetAnchoredPosition(const Vector2& position) {
    Transform* t = GetTransform();
    if (!t) return;
    const Vector2 anchor = AnchorPoint();
    const Vector2 local = anchor + position;
    t->SetLocalPosition({local.x, local.y, t->LocalPosition().z});
    laidAnchor_ = anchor;
    pendingPosition_.reset();
}

void RectTransform::FollowParent() {
    Transform* t = GetTransform();
    if (!t) return;
    if (pendingPosition_) return SetAnchoredPosition(*pendingPosition_);
    const Vector2 anchor = AnchorPoint();
    if (laidAnchor_ && *laidAnchor_ != anchor) {
        const Vector3 p = t->LocalPosition();
        const Vector2 moved = anchor - *laidAnchor_;
        t->SetLocalPosition({p.x + moved.x, p.y + moved.y, p.z});
    }
    laidAnchor_ = anchor;
}

Vector2 RectTransform::PreferredSize() {
    if (!preferredSize_) preferredSize_ = sizeDelta;
    return *preferredSize_;
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
    const Rect parent = ParentRect();
    const int i = axis == Axis::Horizontal ? 0 : 1;
    const float parentSize = i == 0 ? parent.width : parent.height;
    sizeDelta[i] = size - (anchorMax[i] - anchorMin[i]) * parentSize;
}

std::optional<Rect> RectTransform::ScreenRect() const {
    const Transform* t = GetTransform();
    if (!t) return std::nullopt;
    const std::optional<UiScreenFrame> f = ScreenFrameOf(*t);
    if (!f) return std::nullopt;
    const Rect r = GetRect();
    const Vector2 a = f->origin + f->scale * Vector2(r.x, r.y);
    const Vector2 b = f->origin + f->scale * Vector2(r.x + r.width, r.y + r.height);
    const Vector2 lo = glm::min(a, b), hi = glm::max(a, b);  // a negative scale mirrors
    return Rect{lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

}  // namespace engine
