// The run's log file is written as the lines come, so it can be followed (tail -f) and a
// killed run leaves every line up to its last.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "app/run_log.h"
#include "platform/engine/core/world.h"

namespace ardeno::app {
namespace {

namespace fs = std::filesystem;

std::string Slurp(const fs::path& p) {
    std::ifstream in(p);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(RunLogTest, EachLineIsInTheFileAsSoonAsItIsLogged) {
    const fs::path file = fs::temp_directory_path() / ("run_log_test_" + std::to_string(::getpid()) + ".txt");
    engine::World world;
    RunLog log(world, file.string(), nullptr);
    ASSERT_TRUE(log.Opened());
    log.Write({engine::LogLevel::Info, "the first line"});
    // Read by another file handle while the log is still open, as tail -f would.
    EXPECT_EQ(Slurp(file), "[frame 0 t=0.000] info: the first line\n");
    log.Write({engine::LogLevel::Error, "the second line"});
    EXPECT_NE(Slurp(file).find("error: the second line\n"), std::string::npos) << Slurp(file);
    fs::remove(file);
}

std::string ReadAll(std::FILE* f) {
    std::rewind(f);
    std::string s;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
    return s;
}

// Debug lines are kept (an expectation may look for one) but written to the file only
// when the run is verbose; a verbose run shows every line on the terminal as well.
TEST(RunLogTest, DebugLinesAndTheTerminalFollowVerbose) {
    const fs::path file = fs::temp_directory_path() / ("run_log_verbose_" + std::to_string(::getpid()) + ".txt");
    for (const bool verbose : {false, true}) {
        engine::World world;
        std::FILE* terminal = std::tmpfile();
        {
            RunLog log(world, file.string(), terminal, verbose);
            log.Write({engine::LogLevel::Debug, "Create Instance"});
            log.Write({engine::LogLevel::Info, "FFmpeg (libx264): profile High"});
            log.Write({engine::LogLevel::Error, "it broke"});
            EXPECT_TRUE(log.Contains("Create Instance", "debug")) << verbose;
            EXPECT_EQ(log.Count(engine::LogLevel::Debug), 1) << verbose;
        }
        const std::string inFile = Slurp(file), shown = ReadAll(terminal);
        std::fclose(terminal);
        EXPECT_EQ(inFile.find("debug: Create Instance") != std::string::npos, verbose) << inFile;
        EXPECT_NE(inFile.find("info: FFmpeg (libx264): profile High\n"), std::string::npos) << inFile;
        EXPECT_EQ(shown.find("libx264") != std::string::npos, verbose) << shown;
        EXPECT_EQ(shown.find("Create Instance") != std::string::npos, verbose) << shown;
        EXPECT_NE(shown.find("error: it broke\n"), std::string::npos) << shown;
    }
    fs::remove(file);
}

// Lines from other threads (an encoder's) land whole, one a line, counted, stamped
// with the frame the run last reached.
TEST(RunLogTest, LinesFromOtherThreadsLandWholeWithTheRunsLastStamp) {
    const fs::path file = fs::temp_directory_path() / ("run_log_threads_" + std::to_string(::getpid()) + ".txt");
    engine::World world;
    world.GetLog().ClearSinks();
    {
        auto log = std::make_shared<RunLog>(world, file.string(), nullptr);
        world.GetLog().AddSink(log);
        world.Step(0.25f);
        world.Step(0.25f);
        log->Stamp();
        std::vector<std::thread> threads;
        for (int t = 0; t < 6; ++t)
            threads.emplace_back([&world, t] {
                for (int i = 0; i < 200; ++i) world.GetLog().Info(std::string(40, static_cast<char>('a' + t)));
            });
        for (auto& th : threads) th.join();
        EXPECT_EQ(log->Count(engine::LogLevel::Info), 1200);
        world.GetLog().ClearSinks();
    }
    std::ifstream in(file);
    int lines = 0;
    for (std::string line; std::getline(in, line); ++lines) {
        ASSERT_EQ(line.rfind("[frame 2 t=0.500] info: ", 0), 0u) << line;
        const std::string text = line.substr(std::string("[frame 2 t=0.500] info: ").size());
        ASSERT_EQ(text, std::string(40, text[0])) << line;
    }
    EXPECT_EQ(lines, 1200);
    fs::remove(file);
}

}  // namespace
}  // namespace ardeno::app
