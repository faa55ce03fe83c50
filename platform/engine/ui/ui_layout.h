// The layout pass: UI rectangles follow the screen, safe areas and layout groups.
#pragma once

#include "platform/engine/core/engine_system.h"

namespace engine {

class World;

// Made by the first canvas to wake. Twice a frame, once the frame's input is in
// place (before presses look for UI elements) and after the per-frame hooks (before
// the GUI pass and drawing), it walks the UI trees from each root canvas down,
// parents before children: a SafeArea takes the safe area's anchors, each
// RectTransform follows its parent (rect_transform.h), and a LayoutGroup places its
// children. A screen that changes size is thus followed in the next frame; LayOut
// can be called at any time to follow it at once (a visit's tap does, before it
// looks for the object's place).
class UiLayout : public EngineSystem {
public:
    SystemOrder Order() const override { return SystemOrder::UiLayout; }
    explicit UiLayout(World&) {}
    void OnFrameBegin(World& world) override { LayOut(world); }
    void OnAfterUpdate(World& world) override { LayOut(world); }

    static void LayOut(World& world);
};

}  // namespace engine
