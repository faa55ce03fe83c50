// The game tests' world: a fresh persistent data folder per test, the answer
// store's file helpers, state machines that record the events they get, and the
// "OneShotAudio" template the app provides.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/ardeno_save_data_manager.h"
#include "platform/engine/audio/audio_clip.h"
#include "platform/engine/testing/world_fixture.h"
#include "platform/fsm/state_machine.h"

namespace ardeno::game::testing {

class GameFixture : public engine::testing::WorldFixture {
protected:
    GameFixture();
    ~GameFixture() override;

    // <persistent>/settings and the answer file in it.
    std::filesystem::path SettingsFolder() const { return persistent / "settings"; }
    std::filesystem::path AnswerFile() const { return SettingsFolder() / "instruments-setting.txt"; }
    // A file's bytes, or nullopt when it does not exist.
    static std::optional<std::string> ReadFile(const std::filesystem::path& path);
    static void WriteFile(const std::filesystem::path& path, const std::string& text);
    // Writes the answer file (making its folder) before a store is made.
    void WriteAnswers(const std::string& text) const;

    // A store on a new object; hook (when given) is set before its creation hooks.
    ArdenoSaveDataManager* MakeStore(const atomic_file::StepHook& hook = {});

    // A state machine on go whose one state takes every event back to itself,
    // and the list every such machine of this fixture records its events in, as
    // "<object>:<event>" (FINISHED left out).
    fsm::StateMachine* Recorder(engine::GameObject* go);
    std::vector<std::string> TakeEvents();

    // A silent mono clip of that many seconds at 1000 Hz.
    static std::shared_ptr<engine::AudioClip> Clip(const std::string& name, float seconds);
    // Registers the "OneShotAudio" template: a root object with an audio source
    // (volume 0.5, so a fade's jump to full volume shows) and a OneShotAudio.
    void RegisterOneShotAudio();

    std::filesystem::path dir;         // removed after the test
    std::filesystem::path persistent;  // the world's persistent data path
    std::shared_ptr<std::vector<std::string>> events = std::make_shared<std::vector<std::string>>();
};

}  // namespace ardeno::game::testing
