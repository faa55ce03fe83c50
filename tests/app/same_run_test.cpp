// The same visit gives the same run: the lake part of the visit run headless several
// times, on all cores and on one or two, sends the same events on the same frames and
// records the same frames and sound, byte for byte. The sequences follow game time, so
// nothing a run records depends on how fast the machine decoded them.
#include <gtest/gtest.h>
#include <sched.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/runner.h"
#include "tests/app/lake_visit.h"

namespace ardeno::app {
namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct Recorded {
    nlohmann::json summary;
    std::vector<size_t> frameHashes;  // the PNG files' bytes, in frame order
    std::string sound;                // the WAV file's bytes
};

// Runs with the calling thread (and so every thread the run starts) on the first
// `cores` processors it may use (0: all of them).
Recorded RunOn(const fs::path& dir, int cores) {
    cpu_set_t all;
    CPU_ZERO(&all);
    EXPECT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
    if (cores > 0) {
        cpu_set_t some;
        CPU_ZERO(&some);
        for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < cores; ++cpu)
            if (CPU_ISSET(cpu, &all)) {
                CPU_SET(cpu, &some);
                ++taken;
            }
        EXPECT_EQ(sched_setaffinity(0, sizeof some, &some), 0);
    }
    RunOptions o = testing::LakeVisitOptions(dir, 135, 293);
    o.seconds = 7.0;  // past the performer's end (its sequence and sound track)
    o.framesPng = true;
    o.sound = true;
    std::FILE* sink = std::fopen("/dev/null", "w");
    const int status = Run(o, sink, sink);
    std::fclose(sink);
    sched_setaffinity(0, sizeof all, &all);
    EXPECT_EQ(status, kClean) << ReadAll(o.out / "log.txt");
    Recorded r;
    std::ifstream in(o.out / "summary.json");
    r.summary = nlohmann::json::parse(in, nullptr, false);
    std::vector<fs::path> frames;
    for (const auto& f : fs::directory_iterator(o.out / "frames")) frames.push_back(f.path());
    std::sort(frames.begin(), frames.end());
    for (const auto& f : frames) r.frameHashes.push_back(std::hash<std::string>{}(ReadAll(f)));
    r.sound = ReadAll(o.out / "sound.wav");
    return r;
}

TEST(SameRunTest, TheLakeVisitRecordsTheSameEventsFramesAndSoundOnAnyNumberOfCores) {
    // Per process: other checkouts on the same machine may run this test at the same time.
    const fs::path dir = fs::path(::testing::TempDir()) / ("same_run_" + std::to_string(::getpid()));
    const Recorded first = RunOn(dir / "all", 0);
    ASSERT_TRUE(first.summary.is_object());
    ASSERT_FALSE(first.frameHashes.empty());
    ASSERT_GT(first.sound.size(), 44u);
    const auto& events = first.summary["eventsSent"];
    ASSERT_FALSE(events.empty());
    // The performer's recording ends in every run, on game time.
    EXPECT_NE(events.dump().find("OnQuorraFinish"), std::string::npos) << events.dump(1);
    struct Case {
        const char* name;
        int cores;
    };
    for (const Case c : {Case{"all again", 0}, Case{"one core", 1}, Case{"two cores", 2}}) {
        SCOPED_TRACE(c.name);
        const Recorded again = RunOn(dir / c.name, c.cores);
        ASSERT_TRUE(again.summary.is_object());
        EXPECT_EQ(again.summary["eventsSent"], events) << "the same events on the same frames";
        EXPECT_EQ(again.summary["frames"], first.summary["frames"]);
        EXPECT_EQ(again.frameHashes.size(), first.frameHashes.size());
        for (size_t i = 0; i < std::min(again.frameHashes.size(), first.frameHashes.size()); ++i)
            if (again.frameHashes[i] != first.frameHashes[i]) {
                ADD_FAILURE() << "frame " << i + 1 << " differs";
                break;
            }
        EXPECT_TRUE(again.sound == first.sound) << "the sound differs (" << again.sound.size() << " and "
                                                << first.sound.size() << " bytes)";
    }
    fs::remove_all(dir);
}

}  // namespace
}  // namespace ardeno::app
