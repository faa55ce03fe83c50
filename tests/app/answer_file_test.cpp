// The runner's reading of the answer file for its summary and expectations: only a
// regular file is read, and whatever else stands in its place is passed over at once.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "app/answer_file.h"

namespace ardeno::app {
namespace {

namespace fs = std::filesystem;

class AnswerFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("answer_file_test_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "settings");
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path File() const { return AnswerFilePath(dir.string()); }
    fs::path dir;
};

TEST_F(AnswerFileTest, AFileOfAnObjectIsRead) {
    std::ofstream(File()) << R"({"lakeAnswer":9,"forestAnswer":3,"desertAnswer":5})";
    const auto answers = ReadAnswers(dir.string());
    ASSERT_TRUE(answers.has_value());
    EXPECT_EQ((*answers)["forestAnswer"], 3);
    std::ofstream(File()) << "[9,3,5]";
    EXPECT_FALSE(ReadAnswers(dir.string()).has_value()) << "no object";
}

TEST_F(AnswerFileTest, AFifoADeviceOrAFolderIsNoAnswerFileAndNothingWaitsOnIt) {
    const struct {
        const char* name;
        void (*make)(const fs::path&);
    } cases[] = {
        {"fifo", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
        {"device", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }},
        {"folder", [](const fs::path& p) { fs::create_directories(p); }},
    };
    for (const auto& c : cases) {
        fs::remove_all(File());
        c.make(File());
        std::atomic<bool> done{false};
        // A reader blocked on the FIFO is let go after a while: the test fails, not hangs.
        std::thread watchdog([&] {
            for (int i = 0; i < 100 && !done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
            if (done) return;
            const int fd = ::open(File().c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) ::close(fd);
        });
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(ReadAnswers(dir.string()).has_value()) << c.name;
        done = true;
        watchdog.join();
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2)) << c.name;
    }
}

}  // namespace
}  // namespace ardeno::app
