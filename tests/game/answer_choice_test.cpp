// Answer selection and checking: storing a pick for the first set area, marking
// the buttons of the stored answers, and judging quiz answers area by area.
#include <gtest/gtest.h>

#include "game/fairy_check_answer.h"
#include "game/set_instrument_answer.h"
#include "game/setup_option_instrument_on_start.h"
#include "tests/game/game_fixture.h"

namespace ardeno::game {
namespace {

using engine::LogLevel;
using Events = std::vector<std::string>;

// The member order lake, forest, desert matters, because the tables fill this by position: {true,
// false, false} means lake only.
struct Flags {
    bool lake, forest, desert;
};

class AnswerChoiceTest : public testing::GameFixture {
protected:
    // Made afresh for each test. Once a test destroys the store's game object, as the last one
    // does, this pointer must not be used again.
    ArdenoSaveDataManager* store = nullptr;
    void SetUp() override { store = MakeStore(); }
    void Store(int lake, int forest, int desert) {
        store->SetLakeAnswer(lake);
        store->SetForestAnswer(forest);
        store->SetDesertAnswer(desert);
    }
    // A panel of `count` buttons "b0".. each with a recording state machine, built
    // as one scene load so the panel starts with its buttons.
    std::vector<engine::GameObject*> MakePanel(size_t count) {
        // Button "b<i>" sits at index i in both lists: `refs` goes to the panel, and `buttons`
        // goes back to the caller.
        std::vector<engine::GameObject*> buttons;
        engine::World::LoadScope scope(*world);
        std::vector<engine::Ref<engine::GameObject>> refs;
        for (size_t i = 0; i < count; ++i) {
            engine::GameObject* b = Make("b" + std::to_string(i));
            Recorder(b);
            buttons.push_back(b);
            refs.emplace_back(b);
        }
        Make("Panel")->AddComponentWith<SetupOptionInstrumentOnStart>(
            [&](SetupOptionInstrumentOnStart& s) { s.optionButtons = refs; });
        return buttons;
    }
    FairyCheckAnswer* MakeChecker(Flags f, bool withMachine = true) {
        engine::GameObject* go = Make("Checker");
        if (withMachine) Recorder(go);
        auto* c = go->AddComponentWith<FairyCheckAnswer>([&](FairyCheckAnswer& k) {
            k.isLake = f.lake;
            k.isForest = f.forest;
            k.isDesert = f.desert;
        });
        // One step lets the checker start, and whatever was recorded up to then is thrown away.
        // What a test takes afterwards comes from its own CheckIsAnswer calls.
        Step();
        TakeEvents();
        return c;
    }
};

TEST_F(AnswerChoiceTest, SetAnswerStoresForTheFirstSetAreaOnly) {
    struct Case {
        Flags flags;
        int answer;
        std::vector<int> stored;  // lake, forest, desert afterwards
        const char* file;
    };
    // Every case starts from 1, 4, 7. With lake and desert both set and answer 5, only lake
    // changes, giving 5, 4, 7. With no flag set nothing changes.
    const Case cases[] = {
        {{true, false, false}, 5, {5, 4, 7}, R"({"lakeAnswer":5,"forestAnswer":4,"desertAnswer":7})"},
        {{false, true, false}, 2, {1, 2, 7}, R"({"lakeAnswer":1,"forestAnswer":2,"desertAnswer":7})"},
        {{false, false, true}, 9, {1, 4, 9}, R"({"lakeAnswer":1,"forestAnswer":4,"desertAnswer":9})"},
        {{true, false, true}, 5, {5, 4, 7}, R"({"lakeAnswer":5,"forestAnswer":4,"desertAnswer":7})"},
        {{false, true, true}, 3, {1, 3, 7}, R"({"lakeAnswer":1,"forestAnswer":3,"desertAnswer":7})"},
        {{false, false, false}, 6, {1, 4, 7}, R"({"lakeAnswer":1,"forestAnswer":4,"desertAnswer":7})"},
    };
    for (const Case& c : cases) {
        // The cases share one store, so it is reset here, or an earlier case's answer would show
        // up in the next.
        Store(1, 4, 7);
        auto* s = Make("Option")->AddComponentWith<SetInstrumentAnswer>([&](SetInstrumentAnswer& a) {
            a.isLake = c.flags.lake;
            a.isForest = c.flags.forest;
            a.isDesert = c.flags.desert;
        });
        s->SetAnswer(c.answer);
        EXPECT_EQ((std::vector<int>{store->GetLakeAnswer(), store->GetForestAnswer(), store->GetDesertAnswer()}),
                  c.stored);
        // No Step lies between SetAnswer and this read, so the file has to be written inside the
        // call itself.
        EXPECT_EQ(ReadFile(AnswerFile()), c.file) << "written at once";
    }
}

TEST_F(AnswerChoiceTest, OptionButtonsOfTheStoredAnswersGetClickedInAreaOrder) {
    struct Case {
        int lake, forest, desert;
        Events events;
    };
    // Answers count from 1 and buttons from 0, so answer n clicks b<n-1>: 6, 6, 2 gives b5, b5,
    // b1. Two areas with the same answer click that button twice.
    const Case cases[] = {
        {1, 4, 7, {"b0:clicked", "b3:clicked", "b6:clicked"}},
        {6, 6, 2, {"b5:clicked", "b5:clicked", "b1:clicked"}},
        {9, 1, 9, {"b8:clicked", "b0:clicked", "b8:clicked"}},
    };
    for (const Case& c : cases) {
        Store(c.lake, c.forest, c.desert);
        // Panels from earlier cases are not destroyed. The exact event list therefore also shows
        // that they do not click again in later steps.
        MakePanel(9);
        Step(2);
        EXPECT_EQ(TakeEvents(), c.events);
    }
    EXPECT_TRUE(LogTexts(LogLevel::Error).empty());
}

TEST_F(AnswerChoiceTest, APanelReadsTheStoreOnceBeforeItsFirstFrame) {
    std::vector<engine::GameObject*> buttons = MakePanel(9);
    Step(2);
    EXPECT_EQ(TakeEvents().size(), 3u);
    // A second read of the store would now click b1 three times, so any repeat would show in the
    // events.
    Store(2, 2, 2);
    engine::GameObject* panel = world->Find("Panel");
    panel->SetActive(false);
    panel->SetActive(true);
    Step(2);
    EXPECT_TRUE(TakeEvents().empty()) << "enabling again repeats nothing";
}

TEST_F(AnswerChoiceTest, AnAnswerWithoutAButtonIsSkippedWithOneErrorLine) {
    struct Case {
        int lake, forest, desert;
        size_t buttons;
        Events events;
        size_t errors;
    };
    // The index is the answer minus one, and it must fall inside the array. Answer 0 gives -1 and
    // answer 10 gives 9, both outside nine buttons. With five buttons, answer 7 gives 6, past the
    // end. Each such area costs one error, and the rest are still clicked.
    const Case cases[] = {
        {0, 4, 7, 9, {"b3:clicked", "b6:clicked"}, 1},
        {1, 10, -3, 9, {"b0:clicked"}, 2},
        {1, 4, 7, 5, {"b0:clicked", "b3:clicked"}, 1},  // a short array
        {1, 4, 7, 0, {}, 3},
    };
    for (const Case& c : cases) {
        // Error lines pile up across cases, so the log is emptied for the count to belong to this
        // case alone.
        log->Clear();
        Store(c.lake, c.forest, c.desert);
        MakePanel(c.buttons);
        Step(2);
        EXPECT_EQ(TakeEvents(), c.events) << c.lake << "," << c.forest << "," << c.desert;
        EXPECT_EQ(LogTexts(LogLevel::Error).size(), c.errors) << c.lake << "," << c.forest << "," << c.desert;
    }
}

TEST_F(AnswerChoiceTest, AButtonWithoutAStateMachineIsOneErrorLineTheOthersStillGetTheirs) {
    {
        // Built by hand, since MakePanel gives every button a state machine and leaves no entry
        // empty.
        engine::World::LoadScope scope(*world);
        std::vector<engine::Ref<engine::GameObject>> refs;
        for (int i = 0; i < 9; ++i) {
            engine::GameObject* b = Make("b" + std::to_string(i));
            if (i != 3) Recorder(b);
            refs.emplace_back(i == 8 ? nullptr : b);  // and one entry left empty
        }
        Make("Panel")->AddComponentWith<SetupOptionInstrumentOnStart>(
            [&](SetupOptionInstrumentOnStart& s) { s.optionButtons = refs; });
    }
    // Answers 1, 4, 9 pick indices 0, 3 and 8: a working button, the one without a machine, and
    // the empty entry. That makes one click and two errors, in that order.
    Store(1, 4, 9);
    Step(2);
    EXPECT_EQ(TakeEvents(), (Events{"b0:clicked"}));
    ASSERT_EQ(LogTexts(LogLevel::Error).size(), 2u);
    EXPECT_NE(LogTexts(LogLevel::Error)[0].find("b3 has no state machine"), std::string::npos)
        << LogTexts(LogLevel::Error)[0];
}

TEST_F(AnswerChoiceTest, CheckIsAnswerJudgesEverySetAreaInOrder) {
    struct Case {
        Flags flags;
        int input;
        Events verdicts;
    };
    // Stored: lake 1, forest 4, desert 7.
    const Case cases[] = {
        {{true, false, false}, 1, {"Checker:answer-correct"}},
        {{true, false, false}, 4, {"Checker:answer-wrong"}},
        {{false, true, false}, 4, {"Checker:answer-correct"}},
        {{false, true, false}, 7, {"Checker:answer-wrong"}},
        {{false, false, true}, 7, {"Checker:answer-correct"}},
        {{false, false, true}, 1, {"Checker:answer-wrong"}},
        {{true, true, false}, 1, {"Checker:answer-correct", "Checker:answer-wrong"}},
        {{true, true, true}, 4, {"Checker:answer-wrong", "Checker:answer-correct", "Checker:answer-wrong"}},
        {{false, false, false}, 1, {}},
        // Outside 1..9: plain equality, so always wrong against answers in range.
        {{true, false, false}, 0, {"Checker:answer-wrong"}},
        {{false, true, false}, 13, {"Checker:answer-wrong"}},
    };
    for (const Case& c : cases) {
        FairyCheckAnswer* checker = MakeChecker(c.flags);
        checker->CheckIsAnswer(c.input);
        Step();
        EXPECT_EQ(TakeEvents(), c.verdicts) << "input " << c.input;
        // The checker is removed before the next case makes another of the same name, since both
        // would record as "Checker".
        world->Destroy(checker->GetGameObject());
        Step();
    }
}

TEST_F(AnswerChoiceTest, AStoredAnswerOutsideOneToNineIsJudgedByEqualityToo) {
    // Input 0 matches lake and misses forest, and 12 does the reverse, which gives the four
    // verdicts below in call order. No range check may step in on either side.
    Store(0, 12, 7);
    FairyCheckAnswer* checker = MakeChecker({true, true, false});
    checker->CheckIsAnswer(0);
    checker->CheckIsAnswer(12);
    Step();
    EXPECT_EQ(TakeEvents(), (Events{"Checker:answer-correct", "Checker:answer-wrong", "Checker:answer-wrong",
                                    "Checker:answer-correct"}));
}

TEST_F(AnswerChoiceTest, WithoutStoreOrStateMachineEachCallIsOneErrorLineAndNothingElse) {
    FairyCheckAnswer* bare = MakeChecker({true, false, false}, /*withMachine=*/false);
    bare->CheckIsAnswer(1);
    EXPECT_EQ(LogTexts(LogLevel::Error).size(), 1u);

    world->Destroy(store->GetGameObject());
    Step();
    // Drops the error from the checker without a machine, so the count below covers only the part
    // without a store.
    log->Clear();
    FairyCheckAnswer* checker = MakeChecker({true, false, false});
    checker->CheckIsAnswer(1);
    auto* setter = Make("Option")->AddComponentWith<SetInstrumentAnswer>([](SetInstrumentAnswer& a) { a.isLake = true; });
    setter->SetAnswer(3);
    MakePanel(9);
    Step(2);
    EXPECT_TRUE(TakeEvents().empty());
    // One error each from the checker, the setter and the panel. The panel reports once for the
    // missing store, not once per area.
    EXPECT_EQ(LogTexts(LogLevel::Error).size(), 3u);
    // SetAnswer(3) would have made lakeAnswer 3. The file still holding 1 shows that nothing was
    // written without a store.
    EXPECT_EQ(ReadFile(AnswerFile()), R"({"lakeAnswer":1,"forestAnswer":4,"desertAnswer":7})");
}

}  // namespace
}  // namespace ardeno::game
