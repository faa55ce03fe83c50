// Routines: first step at once, each kind of wait, and every way they stop.
#include <gtest/gtest.h>

#include "platform/engine/testing/world_fixture.h"

namespace engine {
namespace {

struct Runner : Component {
    std::vector<std::string> log;
    bool flag = false;
    Routine Frames(int n) {
        for (int i = 0; i < n; ++i) {
            log.push_back("frame " + std::to_string(i));
            co_await NextFrame();
        }
        log.push_back("done");
    }
    Routine Wait(float s) {
        log.push_back("before");
        co_await Seconds(s);
        log.push_back("after");
    }
    Routine Until() {
        co_await WaitUntil([this] { return flag; });
        log.push_back("flag");
    }
    // A wait whose predicate throws: a library error, or anything else.
    Routine UntilThrows(bool standard) {
        co_await WaitUntil([standard]() -> bool {
            if (standard) throw std::runtime_error("predicate failed");
            throw 42;
        });
        log.push_back("after predicate");
    }
    Routine Throws() {
        co_await NextFrame();
        throw std::runtime_error("routine failed");
    }
};

class RoutineTest : public testing::WorldFixture {
protected:
    Runner* r = nullptr;
    GameObject* go = nullptr;
    void SetUp() override {
        go = Make("runner");
        r = go->AddComponent<Runner>();
    }
};

TEST_F(RoutineTest, FirstStepRunsInsideTheStartCallThenOneStepPerFrame) {
    r->StartRoutine(r->Frames(2));
    EXPECT_EQ(r->log, (std::vector<std::string>{"frame 0"}));
    Step();
    EXPECT_EQ(r->log, (std::vector<std::string>{"frame 0", "frame 1"}));
    Step();
    EXPECT_EQ(r->log.back(), "done");
}

TEST_F(RoutineTest, SecondsWaitOnGameTime) {
    frameTime = 0.1f;
    r->StartRoutine(r->Wait(0.3f));
    Step(2);
    EXPECT_EQ(r->log.size(), 1u);
    Step();
    EXPECT_EQ(r->log.back(), "after") << "resumed on the first frame 0.3 s later";

    // With time frozen, a wait in seconds does not end.
    r->log.clear();
    world->SetTimeScale(0);
    r->StartRoutine(r->Wait(0.1f));
    Step(5);
    EXPECT_EQ(r->log.size(), 1u);
    world->SetTimeScale(1);
    Step();
    EXPECT_EQ(r->log.back(), "after");
}

TEST_F(RoutineTest, WaitUntilChecksOncePerFrame) {
    r->StartRoutine(r->Until());
    Step(3);
    EXPECT_TRUE(r->log.empty());
    r->flag = true;
    Step();
    EXPECT_EQ(r->log, (std::vector<std::string>{"flag"}));
}

TEST_F(RoutineTest, StoppedByHandleDeactivationAndDestruction) {
    RoutineHandle h = r->StartRoutine(r->Frames(100));
    r->StopRoutine(h);
    Step(2);
    EXPECT_EQ(r->log.size(), 1u) << "stopped by handle";

    r->log.clear();
    r->StartRoutine(r->Frames(100));
    go->SetActive(false);
    go->SetActive(true);
    Step(2);
    EXPECT_EQ(r->log.size(), 1u) << "deactivation stops routines for good";

    r->log.clear();
    r->SetEnabled(false);
    r->StartRoutine(r->Frames(100));
    Step(2);
    EXPECT_EQ(r->log.size(), 3u) << "disabling the component does not stop them";
    r->SetEnabled(true);

    // Destruction: the routine must not run (or touch freed memory) afterwards.
    auto keep = go->SharedFromThis();
    world->Destroy(go);
    Step(3);
    EXPECT_EQ(r->log.size(), 4u);
}

TEST_F(RoutineTest, InactiveObjectCannotStartAndThrowingRoutineIsLogged) {
    go->SetActive(false);
    EXPECT_FALSE(r->StartRoutine(r->Frames(1)));
    EXPECT_TRUE(Logged(LogLevel::Error, "Routine of Runner not started: object 'runner' is inactive"));
    go->SetActive(true);
    r->StartRoutine(r->Throws());
    Step(2);
    EXPECT_TRUE(Logged(LogLevel::Error, "Exception in Runner.routine on 'runner': routine failed"));
}

TEST_F(RoutineTest, ThrowingWaitPredicateIsLoggedAndEndsOnlyThatRoutine) {
    r->StartRoutine(r->UntilThrows(true));
    r->StartRoutine(r->UntilThrows(false));
    r->StartRoutine(r->Frames(3));
    Step(4);
    EXPECT_TRUE(Logged(LogLevel::Error, "Exception in Runner.routine on 'runner': predicate failed"));
    EXPECT_TRUE(Logged(LogLevel::Error, "Exception in Runner.routine on 'runner': unknown exception"))
        << ::testing::PrintToString(LogTexts());
    EXPECT_EQ(r->log, (std::vector<std::string>{"frame 0", "frame 1", "frame 2", "done"}))
        << "neither failed wait resumes; the other routine runs on";
}

}  // namespace
}  // namespace engine
