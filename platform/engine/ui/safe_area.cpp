// The safe area's anchors from the settings.
#include "platform/engine/ui/safe_area.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/core/world.h"
#include "platform/engine/ui/canvas.h"
#include "platform/engine/ui/rect_transform.h"

namespace engine {

namespace {

// Converts the settings' insets from pixels into fractions of the screen, which serve two users:
// Apply writes them as the anchors of an ordinary rectangle, and PixelRect turns them back into
// pixels. Negative or non-finite insets count as 0. Without a world or a screen size there are no
// fractions, and then Apply changes nothing and PixelRect is empty.
float Inset(float v) { return std::isfinite(v) && v > 0 ? v : 0; }

}  // namespace

bool SafeArea::Fractions(Vector2& lo, Vector2& hi) const {
    const World* w = GetWorld();
    if (!w) return false;
    const Settings& s = w->GetSettings();
    const float width = static_cast<float>(s.screenWidth), height = static_cast<float>(s.screenHeight);
    if (width <= 0 || height <= 0) return false;
    const ScreenInsets& in = s.safeArea;
    lo = {Inset(in.left) / width, Inset(in.bottom) / height};
    hi = {1 - Inset(in.right) / width, 1 - Inset(in.top) / height};
    for (int i = 0; i < 2; ++i)
        if (lo[i] > hi[i]) {
            if (!warned_) {
                warned_ = true;
                GetWorld()->GetLog().Warning("SafeArea on " + GetGameObject()->Name() +
                                             ": the safe area's insets are larger than the screen");
            }
            // Only the axis whose edges cross collapses to its middle: on a width of 100, insets
            // of 70 and 60 give 0.7 and 0.4, so both become 0.5.
            lo[i] = hi[i] = 0.5f;
        }
    return true;
}

Rect SafeArea::PixelRect() const {
    Vector2 lo, hi;
    if (!Fractions(lo, hi)) return {};
    const Settings& s = GetWorld()->GetSettings();
    const Vector2 screen(s.screenWidth, s.screenHeight);
    return {lo.x * screen.x, lo.y * screen.y, (hi.x - lo.x) * screen.x, (hi.y - lo.y) * screen.y};
}

void SafeArea::Apply() {
    RectTransform* rt = GetComponent<RectTransform>();
    if (!rt) return;
    if (const Canvas* c = GetComponent<Canvas>(); c && c->IsRootCanvas()) return;
    Vector2 lo, hi;
    if (!Fractions(lo, hi)) return;
    rt->anchorMin = lo;
    rt->anchorMax = hi;
    rt->sizeDelta = {0, 0};
    // Comes after the anchors, because the zero offset is measured from the anchor point they
    // give.
    rt->SetAnchoredPosition({0, 0});
}

}  // namespace engine
