// UI rectangles: anchored position and size from the parent's rectangle.
#include "platform/engine/ui/rect_transform.h"

#include "platform/engine/core/game_object.h"

namespace engine {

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
    const Vector2 local = AnchorPoint() + position;
    t->SetLocalPosition({local.x, local.y, t->LocalPosition().z});
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
    const Rect parent = ParentRect();
    const int i = axis == Axis::Horizontal ? 0 : 1;
    const float parentSize = i == 0 ? parent.width : parent.height;
    sizeDelta[i] = size - (anchorMax[i] - anchorMin[i]) * parentSize;
}

}  // namespace engine
