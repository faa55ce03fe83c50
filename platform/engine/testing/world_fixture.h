// The test fixture every layer's tests build on: a world with a memory log, helpers
// to make objects, step frames with a fixed frame time and feed input.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/core/world.h"

namespace engine::testing {

class WorldFixture : public ::testing::Test {
protected:
    WorldFixture();
    ~WorldFixture() override;

    // A scene object, under parent when given.
    GameObject* Make(const std::string& name, GameObject* parent = nullptr);
    // Steps n frames of frameTime seconds each.
    void Step(int n = 1);
    void StepSeconds(float seconds);  // whole frames until at least that much time passed
    // The left mouse button (and so the first touch's emulation) at a screen point,
    // each a frame: pressed, released, or both in turn.
    void Press(Vector2 at);
    void Release(Vector2 at);
    void Click(Vector2 at);

    std::vector<std::string> LogTexts() const { return log->Texts(); }
    std::vector<std::string> LogTexts(LogLevel level) const { return log->Texts(level); }
    bool Logged(LogLevel level, const std::string& text) const { return log->Contains(level, text); }

    float frameTime = 1.0f / 30.0f;
    std::unique_ptr<World> world;
    std::shared_ptr<MemorySink> log;
};

// Records hook calls of its components into one shared list as "name.Hook".
class HookRecorder : public Component {
public:
    std::shared_ptr<std::vector<std::string>> calls;
    std::string id;
    void Awake() override { Add("Awake"); }
    void OnEnable() override { Add("OnEnable"); }
    void Start() override { Add("Start"); }
    void Update() override { Add("Update"); }
    void LateUpdate() override { Add("LateUpdate"); }
    void OnGUI() override { Add("OnGUI"); }
    void OnPointerDown() override { Add("OnPointerDown"); }
    void OnPointerUp() override { Add("OnPointerUp"); }
    void OnDisable() override { Add("OnDisable"); }
    void OnDestroy() override { Add("OnDestroy"); }
    void OnValidate() override { Add("OnValidate"); }

private:
    void Add(const char* hook) {
        if (calls) calls->push_back(id + "." + hook);
    }
};

// A fixture whose HookRecorders all write into one list, read with Take().
class RecordingFixture : public WorldFixture {
protected:
    using Calls = std::vector<std::string>;
    std::shared_ptr<Calls> calls = std::make_shared<Calls>();
    HookRecorder* Rec(GameObject* go, const std::string& id) {
        return go->AddComponentWith<HookRecorder>([&](HookRecorder& r) {
            r.calls = calls;
            r.id = id;
        });
    }
    // The calls so far, emptying the list.
    Calls Take() {
        Calls c = *calls;
        calls->clear();
        return c;
    }
};

}  // namespace engine::testing
