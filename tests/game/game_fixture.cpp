// The game tests' world.
#include "tests/game/game_fixture.h"

#include <unistd.h>

#include <fstream>
#include <sstream>

#include "game/one_shot_audio.h"
#include "game/register_types.h"
#include "platform/engine/audio/audio_source.h"
#include "platform/engine/core/resources.h"
#include "platform/fsm/register_types.h"
#include "platform/fsm/state.h"

namespace ardeno::game::testing {

namespace fs = std::filesystem;

namespace {

const char* const kEvents[] = {"clicked", "answer-correct", "answer-wrong", "reset"};

// Appends "<object>:<event>" for the event that led into its state.
class RecordEvent : public fsm::StateAction {
public:
    std::shared_ptr<std::vector<std::string>> events;
    std::string eventName;
    void OnEnter() override {
        if (events) events->push_back(Owner()->Name() + ":" + eventName);
        Finish();
    }
};

}  // namespace

GameFixture::GameFixture() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir = fs::temp_directory_path() /
          ("game-" + std::to_string(::getpid()) + "-" + info->test_suite_name() + "-" + info->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    persistent = dir / "persistent";
    world->GetSettings().persistentDataPath = persistent.string();
    world->GetSettings().workingFolder = dir.string();
    fsm::RegisterTypes(*world);
    game::RegisterTypes(*world);
}

GameFixture::~GameFixture() {
    world.reset();
    std::error_code ec;
    fs::permissions(SettingsFolder(), fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(dir, ec);
}

std::optional<std::string> GameFixture::ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void GameFixture::WriteFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

void GameFixture::WriteAnswers(const std::string& text) const { WriteFile(AnswerFile(), text); }

ArdenoSaveDataManager* GameFixture::MakeStore(const atomic_file::StepHook& hook) {
    return Make("Store")->AddComponentWith<ArdenoSaveDataManager>(
        [&](ArdenoSaveDataManager& m) { m.writeStepHook = hook; });
}

fsm::StateMachine* GameFixture::Recorder(engine::GameObject* go) {
    auto* machine = go->AddComponent<fsm::StateMachine>();
    machine->fsmName = go->Name();
    machine->startState = "Listening";
    std::vector<fsm::State*> states{&machine->AddState("Listening")};
    for (const char* e : kEvents) {
        fsm::State& s = machine->AddState(std::string("got ") + e);
        auto* record = s.AddAction<RecordEvent>();
        record->events = events;
        record->eventName = e;
        states.push_back(&s);
    }
    for (fsm::State* s : states)
        for (const char* e : kEvents) s->AddTransition(e, std::string("got ") + e);
    return machine;
}

std::vector<std::string> GameFixture::TakeEvents() {
    std::vector<std::string> out = *events;
    events->clear();
    return out;
}

std::shared_ptr<engine::AudioClip> GameFixture::Clip(const std::string& name, float seconds) {
    return engine::AudioClip::Create(name, static_cast<int>(seconds * 1000.0f + 0.5f), 1, 1000);
}

void GameFixture::RegisterOneShotAudio() {
    std::shared_ptr<engine::GameObject> tmpl = world->CreateTemplate("OneShotAudio");
    tmpl->GetTransform().SetPosition({1, 2, 3});
    tmpl->AddComponentWith<engine::AudioSource>([](engine::AudioSource& s) {
        s.volume = 0.5f;
        s.playOnAwake = false;
    });
    tmpl->AddComponent<OneShotAudio>();
    world->GetResources().Register("OneShotAudio", tmpl);
}

}  // namespace ardeno::game::testing
