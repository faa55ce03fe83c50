// A write of the answer file interrupted at every step: a child process is killed
// at each point of the write, and the file then holds the old or the new answers,
// never an empty or half-written one; the next start removes the leftover.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "game/ardeno_save_data_manager.h"
#include "tests/game/game_fixture.h"

namespace ardeno::game {
namespace {

// The fixture steps frames (Step), so the write steps keep a name of their own here.
using WriteStep = atomic_file::Step;

namespace fs = std::filesystem;

constexpr const char* kOld = R"({"lakeAnswer":2,"forestAnswer":4,"desertAnswer":7})";
constexpr const char* kNew = R"({"lakeAnswer":8,"forestAnswer":4,"desertAnswer":7})";

class AnswerFileCrashTest : public testing::GameFixture {
protected:
    // Runs SetLakeAnswer(8) in a child that is killed right before the step'th
    // call of the write-step hook; returns the child's wait status.
    int WriteAndDieAt(WriteStep killAt) {
        ArdenoSaveDataManager* m = MakeStore();
        const pid_t pid = ::fork();
        if (pid == 0) {
            m->writeStepHook = [killAt](WriteStep s) {
                if (s == killAt) ::raise(SIGKILL);
                return 0;
            };
            m->SetLakeAnswer(8);
            ::_exit(3);  // the step never came
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        return status;
    }
};

TEST_F(AnswerFileCrashTest, KilledAtEachStepLeavesTheOldOrTheNewAnswers) {
    struct Case {
        WriteStep step;
        const char* left;  // what the file holds after the crash
        bool tempLeft;     // the temporary file is still there
    };
    const Case cases[] = {
        {WriteStep::OpenTemp, kOld, false},  {WriteStep::WriteTemp, kOld, true}, {WriteStep::SyncTemp, kOld, true},
        {WriteStep::CloseTemp, kOld, true},  {WriteStep::Rename, kOld, true},    {WriteStep::SyncFolder, kNew, false},
    };
    const std::string temp = AnswerFile().string() + ".tmp";
    for (const Case& c : cases) {
        WriteAnswers(kOld);
        const int status = WriteAndDieAt(c.step);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << atomic_file::StepName(c.step);
        EXPECT_EQ(ReadFile(AnswerFile()), c.left) << "killed before " << atomic_file::StepName(c.step);
        EXPECT_EQ(fs::exists(temp), c.tempLeft) << atomic_file::StepName(c.step);

        // The next start reads what is there and clears the leftover.
        log->Clear();
        ArdenoSaveDataManager* next = MakeStore();
        EXPECT_EQ(next->GetLakeAnswer(), c.left == kOld ? 2 : 8) << atomic_file::StepName(c.step);
        EXPECT_FALSE(fs::exists(temp)) << atomic_file::StepName(c.step);
        EXPECT_EQ(ReadFile(AnswerFile()), c.left) << "not rewritten at start";
        EXPECT_TRUE(LogTexts(engine::LogLevel::Error).empty()) << atomic_file::StepName(c.step);
    }
}

TEST_F(AnswerFileCrashTest, KilledDuringTheFirstEverWriteLeavesNoBrokenFile) {
    // The very first start is the one write with no old file behind it.
    const std::string temp = AnswerFile().string() + ".tmp";
    for (WriteStep step : {WriteStep::WriteTemp, WriteStep::Rename}) {
        fs::remove_all(SettingsFolder());
        fs::create_directories(SettingsFolder());
        const pid_t pid = ::fork();
        if (pid == 0) {
            MakeStore([step](WriteStep s) {
                if (s == step) ::raise(SIGKILL);
                return 0;
            });
            ::_exit(3);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << atomic_file::StepName(step);
        EXPECT_FALSE(fs::exists(AnswerFile())) << "no file rather than an empty one";
        ArdenoSaveDataManager* m = MakeStore();
        EXPECT_EQ(m->GetForestAnswer(), 4);
        EXPECT_EQ(ReadFile(AnswerFile()), R"({"lakeAnswer":1,"forestAnswer":4,"desertAnswer":7})");
        EXPECT_FALSE(fs::exists(temp));
    }
}

}  // namespace
}  // namespace ardeno::game
