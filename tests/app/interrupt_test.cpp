// A run stopped from outside, as a child process: SIGINT or SIGTERM stops it at the
// end of a frame with everything it made finished (the summary says "interrupted",
// the video plays, the sound file's header is right); a second signal ends it at once
// and a kill -9 anywhere: the log holds every line up to the last, and the next run
// in the same folders starts and ends cleanly.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

extern "C" {
#include <libavformat/avformat.h>
}

namespace ardeno::app {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::uint32_t Le32(const std::string& b, size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + static_cast<size_t>(i)]);
    return v;
}

class InterruptTest : public ::testing::Test {
protected:
    InterruptTest() {
        dir = fs::path(::testing::TempDir()) /
              ("interrupt_" + std::to_string(::getpid()) + "_" +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        std::ofstream(dir / "scene.json") << R"({"objects": [
            {"name": "ARCamera", "tag": "MainCamera", "components": [{"type": "Camera"}]}]})";
    }
    ~InterruptTest() override { fs::remove_all(dir); }

    // Starts an hour-long run with video and sound; returns once it has run frames.
    pid_t Start() {
        const std::vector<std::string> args = {ARDENO_BIN, "run", (dir / "scene.json").string(), "--seconds", "3600",
                                               "--video", "--sound", "--quiet", "--screen", "64x128",
                                               "--out", (dir / "out").string(), "--data", (dir / "data").string()};
        const pid_t pid = ::fork();
        if (pid == 0) {
            const std::string outFile = (dir / "stdout.txt").string(), errFile = (dir / "stderr.txt").string();
            if (!std::freopen(outFile.c_str(), "w", stdout) || !std::freopen(errFile.c_str(), "w", stderr)) ::_exit(99);
            std::vector<char*> argv;
            for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            ::_exit(98);
        }
        // Frames are running once the video has grown.
        const fs::path video = dir / "out";
        for (int i = 0; i < 400; ++i) {
            std::this_thread::sleep_for(25ms);
            std::error_code ec;
            for (const auto& e : fs::directory_iterator(video, ec))
                if (e.path().string().find("video") != std::string::npos && e.file_size(ec) > 4096)
                    return std::this_thread::sleep_for(200ms), pid;
        }
        ADD_FAILURE() << "the run made no video in 10 s: " << Slurp(dir / "stderr.txt");
        return pid;
    }
    // The child's exit status (128 + signal when a signal ended it), or -1 after 30 s.
    static int Wait(pid_t pid) {
        for (int i = 0; i < 1200; ++i) {
            int raw = 0;
            if (::waitpid(pid, &raw, WNOHANG) == pid)
                return WIFEXITED(raw) ? WEXITSTATUS(raw) : WIFSIGNALED(raw) ? 128 + WTERMSIG(raw) : -1;
            std::this_thread::sleep_for(25ms);
        }
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        return -1;
    }
    // Every line of the log is whole and stamped.
    void ExpectWholeLog() const {
        const std::string log = Slurp(dir / "out" / "log.txt");
        ASSERT_FALSE(log.empty()) << "the log is written as the run goes";
        EXPECT_EQ(log.back(), '\n');
        std::istringstream lines(log);
        for (std::string line; std::getline(lines, line);) EXPECT_EQ(line.rfind("[frame ", 0), 0u) << line;
    }
    // A run of a few frames in the same folders, as the next one would be.
    void ExpectACleanNextRun() const {
        const std::string cmd = std::string(ARDENO_BIN) + " run " + (dir / "scene.json").string() +
                                " --frames 3 --video --sound --quiet --screen 64x128 --out " + (dir / "out").string() +
                                " --data " + (dir / "data").string() + " > " + (dir / "next.txt").string() + " 2>&1";
        const int raw = std::system(cmd.c_str());
        ASSERT_TRUE(WIFEXITED(raw));
        EXPECT_EQ(WEXITSTATUS(raw), 0) << Slurp(dir / "next.txt");
        const auto summary = nlohmann::json::parse(Slurp(dir / "out" / "summary.json"));
        EXPECT_EQ(summary["status"], "ok");
        EXPECT_EQ(summary["frames"], 3);
    }

    fs::path dir;
};

TEST_F(InterruptTest, ASignalStopsAtTheEndOfAFrameWithEveryOutputFinished) {
    for (const int signal : {SIGINT, SIGTERM}) {
        fs::remove_all(dir / "out");
        const pid_t pid = Start();
        ASSERT_EQ(::kill(pid, signal), 0);
        ASSERT_EQ(Wait(pid), 128 + signal) << Slurp(dir / "stderr.txt");
        const std::string name = signal == SIGINT ? "SIGINT" : "SIGTERM";

        const auto summary = nlohmann::json::parse(Slurp(dir / "out" / "summary.json"));
        EXPECT_EQ(summary["status"], "interrupted");
        EXPECT_EQ(summary["interruptedBy"], name);
        const long long frames = summary["frames"].get<long long>();
        EXPECT_GT(frames, 0);
        EXPECT_LT(frames, summary["framesPlanned"].get<long long>());
        EXPECT_NE(Slurp(dir / "stdout.txt").find("interrupted by " + name + ": " + std::to_string(frames) + " frames"),
                  std::string::npos)
            << Slurp(dir / "stdout.txt");
        ExpectWholeLog();
        EXPECT_NE(Slurp(dir / "out" / "log.txt").find("stopped by " + name), std::string::npos);

        // The video has its index and every frame the run reached.
        AVFormatContext* format = nullptr;
        const std::string video = (dir / "out" / "video.mp4").string();
        ASSERT_EQ(avformat_open_input(&format, video.c_str(), nullptr, nullptr), 0) << name;
        ASSERT_GE(avformat_find_stream_info(format, nullptr), 0);
        long long videoFrames = -1;
        for (unsigned i = 0; i < format->nb_streams; ++i)
            if (format->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO)
                videoFrames = format->streams[i]->nb_frames;
        avformat_close_input(&format);
        EXPECT_EQ(videoFrames, frames) << name;

        // The sound file's sizes are those of the file.
        const std::string wav = Slurp(dir / "out" / "sound.wav");
        ASSERT_GT(wav.size(), 44u);
        EXPECT_EQ(wav.substr(0, 4), "RIFF");
        EXPECT_EQ(Le32(wav, 4), wav.size() - 8);
        const size_t data = wav.find("data");
        ASSERT_NE(data, std::string::npos);
        EXPECT_EQ(Le32(wav, data + 4), wav.size() - data - 8);
        EXPECT_GT(Le32(wav, data + 4), 0u);
    }
    ExpectACleanNextRun();
}

TEST_F(InterruptTest, ASecondSignalOrAKillEndsAtOnceAndLeavesNothingTheNextRunTripsOn) {
    const pid_t twice = Start();
    ASSERT_EQ(::kill(twice, SIGTERM), 0);
    ASSERT_EQ(::kill(twice, SIGTERM), 0);
    const int status = Wait(twice);
    // The first may already have stopped the run at its frame's end; never a hang.
    EXPECT_TRUE(status == 128 + SIGTERM) << status;
    ExpectWholeLog();
    ExpectACleanNextRun();

    fs::remove_all(dir / "out");
    const pid_t killed = Start();
    ASSERT_EQ(::kill(killed, SIGKILL), 0);
    EXPECT_EQ(Wait(killed), 128 + SIGKILL);
    ExpectWholeLog();
    EXPECT_FALSE(fs::exists(dir / "out" / "summary.json")) << "no summary of a run that did not end";
    ExpectACleanNextRun();
}

}  // namespace
}  // namespace ardeno::app
