// A rectangle that covers the part of the screen the safe area leaves (no notch,
// rounded corner or system bar), for the UI to anchor to.
#pragma once

#include "platform/engine/core/component.h"
#include "platform/engine/math/math.h"

namespace engine {

// On a root canvas (canvas.h): the canvas's rectangle is the safe area instead of
// the whole screen, so its children anchor to the safe area's edges and corners.
//
// On an object with a RectTransform whose parent is a root canvas (whose rectangle
// is the screen): at each layout pass its anchors become the safe area's share of
// the screen (Settings::safeArea), its sizeDelta and anchored position zero, so its
// rectangle is the safe area at every screen size and its children anchor to the
// safe area's edges and corners. Insets larger than the screen leave an empty
// rectangle at the screen's centre, with one warning.
class SafeArea : public Component {
public:
    // Lays out the rectangle (not on a root canvas, whose rectangle follows by itself).
    void Apply();
    // The safe area in screen pixels (bottom left origin).
    Rect PixelRect() const;

private:
    // The safe area's share of the screen (lower left and upper right corners).
    bool Fractions(Vector2& lo, Vector2& hi) const;
    mutable bool warned_ = false;
};

}  // namespace engine
