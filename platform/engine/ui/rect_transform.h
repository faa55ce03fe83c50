// UI rectangles: a rectangle anchored in its parent's rectangle, and its place on
// the screen.
#pragma once

#include <optional>

#include "platform/engine/core/component.h"
#include "platform/engine/math/math.h"

namespace engine {

// A UI element's rectangle, in its parent's units, y up. The anchors are fractions
// of the parent rectangle (the parent's RectTransform on the parent object); an
// element without such a parent is anchored in an empty rectangle at its parent's
// origin, so its anchors never stretch it. The pivot is the element's own origin as
// a fraction of its rectangle.
//
// The anchored position is the pivot's offset from the anchor point (the anchors'
// spot in the parent rectangle, interpolated by the pivot); it is kept in the
// object's Transform: setting it moves the local position's x and y, z stays. The
// size is sizeDelta plus the anchors' share of the parent size, so with both
// anchors on one point the size is sizeDelta.
//
// The anchored position follows the parent: when the parent's rectangle or the
// element's anchors change (the screen turns, a canvas scaler or a safe area moves
// them), the layout pass (ui_layout.h) moves the Transform by as much as the anchor
// point moved, so an element anchored to a corner keeps its offset from that corner
// at every screen size. A scene gives the anchored position as the field
// anchoredPosition (taken at the first layout pass, against the anchors of that
// moment) or as the Transform's localPosition (the position from the parent's
// origin, for the screen the scene first meets).
//
// On the screen: an element under a root canvas (canvas.h) has a place in screen
// pixels, found from the canvas down (ScreenFrameOf): each transform's local
// position (x, y) moves its origin from its parent's origin, and local scales (x, y)
// multiply on the way down. Rotations of UI elements are not followed: UI
// rectangles stay upright. This one place is where the element is drawn and where
// it takes presses, at every screen size.
class RectTransform : public Component {
public:
    enum class Axis { Horizontal, Vertical };

    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 sizeDelta{100, 100};
    // Whether a press on the rectangle reaches this element when it shows a graphic
    // (a sprite or a text; ui_raycaster.h): a rectangle without one never takes a
    // press. Clear it on decorative graphics that lie over an element that takes
    // the press (a button's label).
    bool raycastTarget = true;

    Vector2 AnchoredPosition() const;
    void SetAnchoredPosition(const Vector2& position);
    // The scene field: the anchored position to take at the next layout pass.
    void SetAnchoredPositionField(const Vector2& position) { pendingPosition_ = position; }
    // The layout pass: takes a pending anchored position, or moves the Transform by
    // as much as the anchor point moved since the last pass.
    void FollowParent();
    // The size a layout group shrinks from: sizeDelta when a group first lays the
    // element out (a group may make sizeDelta smaller when its row does not fit).
    Vector2 PreferredSize();

    // The rectangle relative to the pivot (x, y: its lower left corner).
    Rect GetRect() const;
    float Width() const { return GetRect().width; }
    float Height() const { return GetRect().height; }
    // Gives the rectangle that size along the axis, keeping the anchors (and the
    // pivot's position): only sizeDelta changes.
    void SetSizeWithCurrentAnchors(Axis axis, float size);

    // The rectangle in screen pixels (bottom left origin), or none when the element
    // lies under no root canvas.
    // The same rectangle is where the element is drawn and where presses find it.
    std::optional<Rect> ScreenRect() const;

private:
    std::optional<Vector2> pendingPosition_;
    std::optional<Vector2> laidAnchor_;  // the anchor point of the last layout pass
    std::optional<Vector2> preferredSize_;
    // The parent's rectangle relative to the parent's pivot; empty without one.
    Rect ParentRect() const;
    Vector2 AnchorPoint() const;
};

// Where a transform's origin lies on the screen, in pixels from the bottom left,
// and how many pixels one of its local units makes along x and y there (negative:
// mirrored). A root canvas's frame is its pivot's spot on the screen at its scale
// factor (canvas_scaler.h; one pixel per unit without a scaler), whatever its own
// Transform says.
struct UiScreenFrame {
    Vector2 origin;
    Vector2 scale;
};

// The frame of t when t holds a root canvas or lies below one; none otherwise.
std::optional<UiScreenFrame> ScreenFrameOf(const Transform& t);

}  // namespace engine
