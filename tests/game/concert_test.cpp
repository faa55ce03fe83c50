// The concert: exactly the players of the stored answers are shown, once before
// the first frame; the manager's reset is one "reset" per call.
#include <gtest/gtest.h>

#include "game/concert_instrument_setup.h"
#include "game/concert_manager.h"
#include "tests/game/game_fixture.h"

namespace ardeno::game {
namespace {

using engine::LogLevel;

class ConcertTest : public testing::GameFixture {
protected:
    ArdenoSaveDataManager* store = nullptr;
    std::vector<engine::GameObject*> players;

    void SetUp() override { store = MakeStore(); }
    // `count` players p0.. (active as `initiallyActive` says, all active when
    // empty) and the set-up, made as one scene load.
    ConcertInstrumentSetup* MakeConcert(size_t count, std::vector<bool> initiallyActive = {}) {
        engine::World::LoadScope scope(*world);
        players.clear();
        std::vector<engine::Ref<engine::GameObject>> refs;
        for (size_t i = 0; i < count; ++i) {
            engine::GameObject* p = Make("p" + std::to_string(i));
            if (!initiallyActive.empty()) p->SetActive(initiallyActive[i]);
            players.push_back(p);
            refs.emplace_back(p);
        }
        return Make("Concert")->AddComponentWith<ConcertInstrumentSetup>(
            [&](ConcertInstrumentSetup& c) { c.instrumentPlayers = refs; });
    }
    std::vector<size_t> Active() const {
        std::vector<size_t> out;
        for (size_t i = 0; i < players.size(); ++i)
            if (players[i]->ActiveSelf()) out.push_back(i);
        return out;
    }
};

TEST_F(ConcertTest, ThePlayersOfTheStoredAnswersAndNoOthersAreShown) {
    struct Case {
        int lake, forest, desert;
        size_t entries;
        std::vector<size_t> active;
        size_t errors;
    };
    const Case cases[] = {
        {1, 4, 7, 9, {0, 3, 6}, 0},   // the defaults
        {6, 6, 6, 9, {5}, 0},         // one instrument shared by all areas
        {9, 9, 2, 9, {1, 8}, 0},
        {1, 4, 7, 5, {0, 3}, 1},      // a short array: the desert's 7 shows nobody
        {0, 10, 4, 9, {3}, 2},        // outside 1..9
        {1, 4, 7, 0, {}, 3},
    };
    for (const Case& c : cases) {
        log->Clear();
        store->SetLakeAnswer(c.lake);
        store->SetForestAnswer(c.forest);
        store->SetDesertAnswer(c.desert);
        MakeConcert(c.entries, std::vector<bool>(c.entries, true));
        Step();
        EXPECT_EQ(Active(), c.active) << c.lake << "," << c.forest << "," << c.desert << " on " << c.entries;
        EXPECT_EQ(LogTexts(LogLevel::Error).size(), c.errors) << c.lake << "," << c.forest << "," << c.desert;
        for (engine::GameObject* p : players) world->Destroy(p);
        Step();
    }
}

TEST_F(ConcertTest, EveryEntryIsSetExplicitlyWhateverItsStateInTheScene) {
    std::vector<bool> scene{false, true, false, false, true, true, false, true, true};
    MakeConcert(9, scene);
    Step();
    EXPECT_EQ(Active(), (std::vector<size_t>{0, 3, 6}));
}

TEST_F(ConcertTest, TheSetUpRunsOnceBeforeTheFirstFrame) {
    ConcertInstrumentSetup* concert = MakeConcert(9);
    Step();
    store->SetLakeAnswer(2);
    concert->GetGameObject()->SetActive(false);
    concert->GetGameObject()->SetActive(true);
    Step(2);
    EXPECT_EQ(Active(), (std::vector<size_t>{0, 3, 6})) << "answers stored later change nothing";
}

TEST_F(ConcertTest, AnEmptyEntryOrAMissingStoreIsAnErrorLineAndNothingBreaks) {
    ConcertInstrumentSetup* concert = MakeConcert(9);
    concert->instrumentPlayers[3].Reset();
    Step();
    EXPECT_EQ(Active(), (std::vector<size_t>{0, 3, 6})) << "entry 3 untouched (it was active)";
    EXPECT_EQ(LogTexts(LogLevel::Error).size(), 1u);

    world->Destroy(store->GetGameObject());
    Step();
    log->Clear();
    MakeConcert(9, std::vector<bool>(9, true));
    Step();
    EXPECT_EQ(Active().size(), 9u) << "left as they are";
    EXPECT_EQ(LogTexts(LogLevel::Error).size(), 1u);
}

TEST_F(ConcertTest, ResetSendsExactlyOneResetPerCallToTheManagersOwnStateMachine) {
    engine::GameObject* go = Make("ConcertManager");
    Recorder(go);
    engine::GameObject* other = Make("Other");
    Recorder(other);
    auto* manager = go->AddComponent<ConcertManager>();
    EXPECT_EQ(ConcertManager::Instance.Get(), manager);
    Step();
    ConcertManager::Instance->ConcertReset();
    Step();
    EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"ConcertManager:reset"}));
    manager->ConcertReset();
    manager->ConcertReset();
    Step();
    EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"ConcertManager:reset", "ConcertManager:reset"}));
}

TEST_F(ConcertTest, TheManagerCreatedLastWinsAndOneWithoutAStateMachineSaysSo) {
    Make("First")->AddComponent<ConcertManager>();
    auto* second = Make("Second")->AddComponent<ConcertManager>();
    EXPECT_EQ(ConcertManager::Instance.Get(), second);
    second->ConcertReset();
    EXPECT_EQ(LogTexts(LogLevel::Error).size(), 1u);
    EXPECT_TRUE(TakeEvents().empty());
}

}  // namespace
}  // namespace ardeno::game
