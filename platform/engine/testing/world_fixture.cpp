// The shared world fixture.
#include "platform/engine/testing/world_fixture.h"

namespace engine::testing {

// Gives each test its own world, logging to memory, and advances it by whole frames. Press and
// Release set the pointer before the button and then step, so that one frame sees both; Click
// therefore takes two frames.
WorldFixture::WorldFixture() : world(std::make_unique<World>()), log(std::make_shared<MemorySink>()) {
    // Tests read the memory sink; stderr stays quiet unless asked for.
    world->GetLog().ClearSinks();
    world->GetLog().AddSink(log);
}

WorldFixture::~WorldFixture() = default;

GameObject* WorldFixture::Make(const std::string& name, GameObject* parent) {
    return world->CreateGameObject(name, parent ? &parent->GetTransform() : nullptr);
}

void WorldFixture::Step(int n) {
    // Zero or a negative n steps nothing.
    for (int i = 0; i < n; ++i) world->Step(frameTime);
}

void WorldFixture::Press(Vector2 at) {
    world->GetInput().SetMousePosition(at);
    world->GetInput().PressMouse(0);
    Step();
}

void WorldFixture::Release(Vector2 at) {
    world->GetInput().SetMousePosition(at);
    world->GetInput().ReleaseMouse(0);
    Step();
}

void WorldFixture::Click(Vector2 at) {
    Press(at);
    Release(at);
}

void WorldFixture::StepSeconds(float seconds) {
    // The end is relative to the current time; the small tolerance below keeps rounding from
    // costing an extra frame.
    const float end = world->GetTime().time + seconds;
    while (world->GetTime().time + 1e-6f < end) world->Step(frameTime);
}

}  // namespace engine::testing
