// The named phases of one frame, in the order World::Step runs them (the list in
// world.h says what happens in each). World::CurrentPhase() tells which is running.
#pragma once

namespace engine {

enum class FramePhase {
    Idle,          // outside World::Step: building a scene, a test setting up
    FrameBegin,    // time advanced, the frame's input in place; systems: OnFrameBegin
    Start,         // Start hooks due this frame
    BeforeUpdate,  // systems: OnBeforeUpdate
    Update,        // Update hooks
    Routines,      // routines whose wait has ended
    AfterUpdate,   // systems: OnAfterUpdate
    LateUpdate,    // LateUpdate hooks
    Gui,           // OnGUI hooks
    Render,        // systems: OnRender
    FrameEnd,      // systems: OnFrameEnd
    Destroy,       // objects marked for destruction are destroyed
};

constexpr const char* FramePhaseName(FramePhase phase) {
    switch (phase) {
        case FramePhase::Idle: return "Idle";
        case FramePhase::FrameBegin: return "FrameBegin";
        case FramePhase::Start: return "Start";
        case FramePhase::BeforeUpdate: return "BeforeUpdate";
        case FramePhase::Update: return "Update";
        case FramePhase::Routines: return "Routines";
        case FramePhase::AfterUpdate: return "AfterUpdate";
        case FramePhase::LateUpdate: return "LateUpdate";
        case FramePhase::Gui: return "Gui";
        case FramePhase::Render: return "Render";
        case FramePhase::FrameEnd: return "FrameEnd";
        case FramePhase::Destroy: return "Destroy";
    }
    return "?";
}

}  // namespace engine
