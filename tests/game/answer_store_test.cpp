// The answer store: first start, existing folder and file, member order, setters
// that write at once, and the file's faults (corrupt, missing member, unwritable).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <functional>
#include <thread>

#include "game/ardeno_save_data_manager.h"
#include "tests/game/game_fixture.h"

namespace ardeno::game {
namespace {

// The fixture steps frames (Step), so the write steps keep a name of their own here.
using WriteStep = atomic_file::Step;

namespace fs = std::filesystem;
using engine::LogLevel;

constexpr const char* kDefaults = R"({"lakeAnswer":1,"forestAnswer":4,"desertAnswer":7})";

class AnswerStoreTest : public testing::GameFixture {
protected:
    static std::vector<int> Answers(const ArdenoSaveDataManager* m) {
        return {m->GetLakeAnswer(), m->GetForestAnswer(), m->GetDesertAnswer()};
    }
    // Error lines that name the answer file.
    std::vector<std::string> FileErrors() const {
        std::vector<std::string> out;
        for (const auto& t : LogTexts(LogLevel::Error))
            if (t.find(AnswerFile().string()) != std::string::npos) out.push_back(t);
        return out;
    }
};

TEST_F(AnswerStoreTest, FirstStartMakesTheFolderAndWritesTheDefaults) {
    ASSERT_FALSE(fs::exists(persistent));
    ArdenoSaveDataManager* m = MakeStore();
    EXPECT_TRUE(fs::is_directory(SettingsFolder()));
    EXPECT_EQ(ReadFile(AnswerFile()), kDefaults);
    EXPECT_EQ(Answers(m), (std::vector<int>{1, 4, 7}));
    EXPECT_EQ(m->FilePath(), persistent.string() + "/settings/instruments-setting.txt");
    EXPECT_EQ(ArdenoSaveDataManager::Instance.Get(), m) << "published at creation";
    EXPECT_TRUE(LogTexts(LogLevel::Error).empty());
}

TEST_F(AnswerStoreTest, ExistingFolderWithoutTheFileGetsTheDefaults) {
    fs::create_directories(SettingsFolder());
    MakeStore();
    EXPECT_EQ(ReadFile(AnswerFile()), kDefaults);
}

TEST_F(AnswerStoreTest, ExistingFileIsReadAndNotRewritten) {
    // Spaces and a newline, which a rewrite would take out.
    const std::string text = "{ \"lakeAnswer\": 9, \"forestAnswer\": 3, \"desertAnswer\": 5 }\n";
    WriteAnswers(text);
    int writes = 0;
    ArdenoSaveDataManager* m = MakeStore([&](WriteStep) { return ++writes, 0; });
    EXPECT_EQ(Answers(m), (std::vector<int>{9, 3, 5}));
    EXPECT_EQ(ReadFile(AnswerFile()), text);
    EXPECT_EQ(writes, 0);
}

TEST_F(AnswerStoreTest, MembersAreMatchedByNameInAnyOrder) {
    const char* texts[] = {
        R"({"desertAnswer":5,"lakeAnswer":9,"forestAnswer":3})",
        R"({"forestAnswer":3,"desertAnswer":5,"lakeAnswer":9})",
        "\xEF\xBB\xBF{\"forestAnswer\":3,\"lakeAnswer\":9,\"desertAnswer\":5}",  // with a byte-order mark
        R"({"lakeAnswer":9,"extra":"ignored","forestAnswer":3,"desertAnswer":5})",
    };
    for (const char* text : texts) {
        WriteAnswers(text);
        EXPECT_EQ(Answers(MakeStore()), (std::vector<int>{9, 3, 5})) << text;
    }
    EXPECT_TRUE(LogTexts(LogLevel::Error).empty());
}

TEST_F(AnswerStoreTest, EachSetterStoresTheNumberUnchangedAndWritesTheWholeFileAtOnce) {
    struct Case {
        void (ArdenoSaveDataManager::*set)(std::int32_t);
        std::int32_t value;
        const char* file;
    };
    const Case cases[] = {
        {&ArdenoSaveDataManager::SetForestAnswer, 2, R"({"lakeAnswer":1,"forestAnswer":2,"desertAnswer":7})"},
        {&ArdenoSaveDataManager::SetLakeAnswer, 9, R"({"lakeAnswer":9,"forestAnswer":2,"desertAnswer":7})"},
        {&ArdenoSaveDataManager::SetDesertAnswer, 3, R"({"lakeAnswer":9,"forestAnswer":2,"desertAnswer":3})"},
        // Outside 1..9: stored and written as it stands.
        {&ArdenoSaveDataManager::SetLakeAnswer, 0, R"({"lakeAnswer":0,"forestAnswer":2,"desertAnswer":3})"},
        {&ArdenoSaveDataManager::SetDesertAnswer, -4, R"({"lakeAnswer":0,"forestAnswer":2,"desertAnswer":-4})"},
        {&ArdenoSaveDataManager::SetForestAnswer, 12, R"({"lakeAnswer":0,"forestAnswer":12,"desertAnswer":-4})"},
    };
    ArdenoSaveDataManager* m = MakeStore();
    for (const Case& c : cases) {
        (m->*c.set)(c.value);
        EXPECT_EQ(ReadFile(AnswerFile()), c.file) << "right after the setter returned";
    }
    EXPECT_EQ(Answers(m), (std::vector<int>{0, 12, -4}));
    EXPECT_EQ(Answers(MakeStore()), (std::vector<int>{0, 12, -4})) << "a new store reads them back";
    EXPECT_FALSE(fs::exists(AnswerFile().string() + ".tmp"));
}

TEST_F(AnswerStoreTest, AFileThatIsNoJsonObjectIsKeptAsBadAndTheDefaultsAreWrittenBack) {
    const char* texts[] = {"", "lake=9", R"({"lakeAnswer":9,)", "[9,3,5]", "42", "\"text\"", "null"};
    for (const char* text : texts) {
        log->Clear();
        WriteAnswers(text);
        ArdenoSaveDataManager* m = MakeStore();
        EXPECT_EQ(Answers(m), (std::vector<int>{1, 4, 7})) << text;
        EXPECT_EQ(ReadFile(AnswerFile()), kDefaults) << text;
        EXPECT_EQ(ReadFile(AnswerFile().string() + ".bad"), text) << "nothing the user had is lost";
        EXPECT_EQ(FileErrors().size(), 1u) << text;
        EXPECT_EQ(LogTexts(LogLevel::Error).size(), 1u) << text;
    }
}

TEST_F(AnswerStoreTest, AFileThatCannotBeReadIsKeptAsBadToo) {
    fs::create_directories(AnswerFile());  // a folder where the file should be
    ArdenoSaveDataManager* m = MakeStore();
    EXPECT_EQ(Answers(m), (std::vector<int>{1, 4, 7}));
    EXPECT_EQ(ReadFile(AnswerFile()), kDefaults);
    EXPECT_TRUE(fs::is_directory(AnswerFile().string() + ".bad"));
    ASSERT_EQ(FileErrors().size(), 1u);
    EXPECT_NE(FileErrors()[0].find("cannot be read"), std::string::npos) << FileErrors()[0];
}

// Opening a FIFO for reading waits for a writer, and a device such as /dev/zero never
// ends: in the answer file's place each is refused at once, kept aside, and the
// defaults are written, so the next start is clean.
TEST_F(AnswerStoreTest, AFifoADeviceOrAFolderInThePlaceOfTheFileIsRefusedWithoutBlocking) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
        const char* kind;
    };
    const Case cases[] = {
        {"fifo", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, "a FIFO"},
        {"device", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }, "a device"},
        {"folder", [](const fs::path& p) { fs::create_directories(p / "inside"); }, "a folder"},
    };
    for (const Case& c : cases) {
        log->Clear();
        fs::remove_all(SettingsFolder());
        fs::create_directories(SettingsFolder());
        c.make(AnswerFile());
        // Should the store block on the FIFO, a writer comes along after a while and
        // releases it, so the test fails instead of hanging.
        std::atomic<bool> done{false};
        std::thread watchdog([&] {
            for (int i = 0; i < 100 && !done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
            if (done || std::string(c.name) != "fifo") return;
            const int fd = ::open(AnswerFile().c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) ::close(fd);
        });
        const auto start = std::chrono::steady_clock::now();
        ArdenoSaveDataManager* m = MakeStore();
        done = true;
        watchdog.join();
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2)) << c.name;
        EXPECT_EQ(Answers(m), (std::vector<int>{1, 4, 7})) << c.name;
        EXPECT_EQ(ReadFile(AnswerFile()), kDefaults) << c.name << ": the next start reads a clean file";
        EXPECT_TRUE(fs::exists(fs::symlink_status(AnswerFile().string() + ".bad"))) << c.name << ": kept aside";
        ASSERT_EQ(LogTexts(LogLevel::Error).size(), 1u) << c.name;
        const std::string line = FileErrors().empty() ? "" : FileErrors()[0];
        EXPECT_NE(line.find(c.kind), std::string::npos) << line;
        EXPECT_NE(line.find(".bad"), std::string::npos) << line;

        log->Clear();
        EXPECT_EQ(Answers(MakeStore()), (std::vector<int>{1, 4, 7})) << c.name;
        EXPECT_TRUE(LogTexts(LogLevel::Error).empty()) << c.name << ": the next start has nothing to say";
    }
}

// When the broken file cannot be moved (here a folder whose .bad name is taken by a
// file of an earlier start), it is left as it is: one line, the defaults in memory,
// and no write that would fail with a line of its own.
TEST_F(AnswerStoreTest, AFolderThatCannotBeKeptAsideIsLeftUntouched) {
    fs::create_directories(AnswerFile() / "inside");
    WriteFile(AnswerFile().string() + ".bad", "an earlier broken file");
    int writes = 0;
    ArdenoSaveDataManager* m = MakeStore([&](WriteStep) { return ++writes, 0; });
    EXPECT_EQ(Answers(m), (std::vector<int>{1, 4, 7}));
    EXPECT_TRUE(fs::is_directory(AnswerFile() / "inside"));
    EXPECT_EQ(ReadFile(AnswerFile().string() + ".bad"), "an earlier broken file");
    EXPECT_EQ(writes, 0);
    ASSERT_EQ(LogTexts(LogLevel::Error).size(), 1u);
    EXPECT_EQ(FileErrors().size(), 1u);
    EXPECT_NE(FileErrors()[0].find("left as it is"), std::string::npos) << FileErrors()[0];
}

TEST_F(AnswerStoreTest, AMissingOrNonIntegerMemberTakesItsDefaultWithOneLineEach) {
    struct Case {
        const char* text;
        std::vector<int> answers;
        size_t errors;
    };
    const Case cases[] = {
        {R"({"lakeAnswer":9,"desertAnswer":5})", {9, 4, 5}, 1},
        {R"({})", {1, 4, 7}, 3},
        {R"({"lakeAnswer":"Oboe","forestAnswer":3.5,"desertAnswer":5})", {1, 4, 5}, 2},
        {R"({"lakeAnswer":9,"forestAnswer":3,"desertAnswer":4294967296})", {9, 3, 7}, 1},
        {R"({"lakeAnswer":null,"forestAnswer":true,"desertAnswer":[5]})", {1, 4, 7}, 3},
        {R"({"lakeAnswer":-2147483648,"forestAnswer":2147483647,"desertAnswer":0})", {INT32_MIN, INT32_MAX, 0}, 0},
    };
    for (const Case& c : cases) {
        log->Clear();
        WriteAnswers(c.text);
        EXPECT_EQ(Answers(MakeStore()), c.answers) << c.text;
        EXPECT_EQ(FileErrors().size(), c.errors) << c.text;
        EXPECT_EQ(LogTexts(LogLevel::Error).size(), c.errors) << c.text;
        EXPECT_EQ(ReadFile(AnswerFile()), c.text) << "a readable file is not rewritten";
        EXPECT_FALSE(fs::exists(AnswerFile().string() + ".bad"));
    }
}

TEST_F(AnswerStoreTest, AFailedWriteIsOneErrorLineAndTheAnswersStayInMemory) {
    struct Case {
        WriteStep step;
        int error;
        const char* reason;
        bool newContent;  // only a failed folder flush comes after the rename
    };
    const Case cases[] = {
        {WriteStep::OpenTemp, EROFS, "Read-only file system", false},
        {WriteStep::OpenTemp, EACCES, "Permission denied", false},
        {WriteStep::WriteTemp, ENOSPC, "No space left on device", false},
        {WriteStep::SyncTemp, EIO, "Input/output error", false},
        {WriteStep::CloseTemp, EIO, "Input/output error", false},
        {WriteStep::Rename, EXDEV, "Invalid cross-device link", false},
        {WriteStep::SyncFolder, EIO, "Input/output error", true},
    };
    for (const Case& c : cases) {
        log->Clear();
        fs::remove_all(SettingsFolder());
        bool failing = false;
        ArdenoSaveDataManager* m = MakeStore([&](WriteStep s) { return failing && s == c.step ? c.error : 0; });
        failing = true;
        m->SetLakeAnswer(6);
        EXPECT_EQ(m->GetLakeAnswer(), 6) << atomic_file::StepName(c.step);
        EXPECT_EQ(ReadFile(AnswerFile()),
                  c.newContent ? R"({"lakeAnswer":6,"forestAnswer":4,"desertAnswer":7})" : kDefaults)
            << atomic_file::StepName(c.step);
        EXPECT_FALSE(fs::exists(AnswerFile().string() + ".tmp")) << atomic_file::StepName(c.step);
        ASSERT_EQ(LogTexts(LogLevel::Error).size(), 1u) << atomic_file::StepName(c.step);
        const std::string line = LogTexts(LogLevel::Error)[0];
        EXPECT_NE(line.find(AnswerFile().string()), std::string::npos) << line;
        EXPECT_NE(line.find(c.reason), std::string::npos) << line;
        EXPECT_NE(line.find(atomic_file::StepName(c.step)), std::string::npos) << line;
        failing = false;
        m->SetForestAnswer(2);  // the fault has passed: everything in memory goes out
        EXPECT_EQ(ReadFile(AnswerFile()), R"({"lakeAnswer":6,"forestAnswer":2,"desertAnswer":7})");
    }
}

TEST_F(AnswerStoreTest, AFolderThatCannotBeMadeLeavesTheDefaultsInMemory) {
    WriteFile(persistent, "a file where the folder should be");
    ArdenoSaveDataManager* m = MakeStore();
    EXPECT_EQ(Answers(m), (std::vector<int>{1, 4, 7}));
    ASSERT_EQ(LogTexts(LogLevel::Error).size(), 1u);
    EXPECT_NE(LogTexts(LogLevel::Error)[0].find(SettingsFolder().string()), std::string::npos);
    m->SetDesertAnswer(9);
    EXPECT_EQ(m->GetDesertAnswer(), 9);
    EXPECT_EQ(LogTexts(LogLevel::Error).size(), 2u) << "the write fails with its own line";
}

TEST_F(AnswerStoreTest, AReadOnlyFolderKeepsTheOldFile) {
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not stop root; the injected faults above cover it";
    MakeStore();
    fs::permissions(SettingsFolder(), fs::perms::owner_read | fs::perms::owner_exec);
    ArdenoSaveDataManager* m = MakeStore();
    m->SetLakeAnswer(3);
    EXPECT_EQ(m->GetLakeAnswer(), 3);
    EXPECT_EQ(ReadFile(AnswerFile()), kDefaults);
    ASSERT_EQ(FileErrors().size(), 1u);
    EXPECT_NE(FileErrors()[0].find("Permission denied"), std::string::npos);
}

TEST_F(AnswerStoreTest, TheStoreCreatedLastHoldsTheInstance) {
    ArdenoSaveDataManager* first = MakeStore();
    ArdenoSaveDataManager* second = MakeStore();
    EXPECT_EQ(ArdenoSaveDataManager::Instance.Get(), second);
    world->Destroy(second->GetGameObject());
    Step();
    EXPECT_EQ(ArdenoSaveDataManager::Instance.Get(), nullptr) << "never falls back to the earlier one";
    (void)first;
}

}  // namespace
}  // namespace ardeno::game
