// The engine log from many threads: the libraries' encoder and sound threads log
// while the run's own thread does, so a sink must see one whole line at a time, and a
// world may go while another thread is logging.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine/core/library_log.h"
#include "platform/engine/core/world.h"

namespace engine {
namespace {

// A sink that is not thread-safe on purpose: it notes when two writes overlap.
class OneAtATimeSink : public LogSink {
public:
    void Write(const LogLine& line) override {
        if (inside_.fetch_add(1) != 0) overlapped = true;
        std::this_thread::yield();  // widens the window a second writer would need
        lines.push_back(line);
        inside_.fetch_sub(1);
    }
    std::vector<LogLine> lines;
    bool overlapped = false;

private:
    std::atomic<int> inside_{0};
};

TEST(LogThreadsTest, LinesFromManyThreadsReachTheSinkOneAtATimeAndWhole) {
    World world;
    world.GetLog().ClearSinks();
    auto sink = std::make_shared<OneAtATimeSink>();
    world.GetLog().AddSink(sink);
    constexpr int kThreads = 8, kLines = 300;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < kLines; ++i) LogInfo("thread " + std::to_string(t) + " line " + std::to_string(i));
        });
    for (auto& th : threads) th.join();
    EXPECT_FALSE(sink->overlapped);
    ASSERT_EQ(sink->lines.size(), static_cast<size_t>(kThreads * kLines));
    // Each thread's lines in the order it wrote them.
    std::vector<int> next(kThreads, 0);
    for (const auto& l : sink->lines) {
        const int t = std::stoi(l.text.substr(7));
        EXPECT_EQ(l.text, "thread " + std::to_string(t) + " line " + std::to_string(next[t]++));
    }
}

// The newest world goes while threads log into it: a line under way finishes first,
// and the next ones go to the older world, none to freed memory (the sanitizer build
// would say so) and none lost.
TEST(LogThreadsTest, AWorldThatGoesWhileOthersLogLosesNoLine) {
    World older;
    older.GetLog().ClearSinks();
    auto olderSink = std::make_shared<OneAtATimeSink>();
    older.GetLog().AddSink(olderSink);
    auto newer = std::make_unique<World>();
    newer->GetLog().ClearSinks();
    auto newerSink = std::make_shared<OneAtATimeSink>();
    newer->GetLog().AddSink(newerSink);

    std::atomic<bool> stop{false};
    std::atomic<int> written{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            while (!stop) {
                LogInfo("a line");
                ++written;
            }
        });
    while (written < 200) std::this_thread::yield();
    newer.reset();
    const int atTheGoing = written;
    while (written < atTheGoing + 200) std::this_thread::yield();
    stop = true;
    for (auto& th : threads) th.join();
    EXPECT_EQ(static_cast<int>(olderSink->lines.size() + newerSink->lines.size()), written.load());
    EXPECT_FALSE(olderSink->lines.empty());
    EXPECT_FALSE(olderSink->overlapped || newerSink->overlapped);
}

// A library's text becomes lines: parts joined until the line ends, per thread and
// library, named after the library, blank lines left out.
TEST(LogThreadsTest, LibraryTextBecomesWholeLinesNamedAfterTheLibrary) {
    World world;
    world.GetLog().ClearSinks();
    auto sink = std::make_shared<MemorySink>();
    world.GetLog().AddSink(sink);
    LibraryLine("x264", LogLevel::Info, "using cpu");
    LibraryLine("ALSA", LogLevel::Warning, "cannot find card '0'\n");
    LibraryLine("x264", LogLevel::Info, " capabilities: SSE2\nprofile High\n\n   \n");
    std::thread([] { LibraryLine("x264", LogLevel::Info, "another thread's own line\n"); }).join();
    LibraryLine("x264", LogLevel::Info, "cut short at the end, no newline");
    EXPECT_EQ(sink->Texts(), (std::vector<std::string>{"ALSA: cannot find card '0'", "x264: using cpu capabilities: SSE2",
                                                        "x264: profile High", "x264: another thread's own line"}));
    EXPECT_EQ(sink->lines[0].level, LogLevel::Warning);
    EXPECT_EQ(sink->lines[1].level, LogLevel::Info);
    LibraryLine("x264", LogLevel::Info, "\n");  // ends the pending one, for the next test
}

// A window opens before the run's world is made: what its libraries say then is held
// and written into the run's log when it is there, not printed on the terminal.
TEST(LogThreadsTest, LibraryLinesFromBeforeAnyWorldAreHeldForTheRunsLog) {
    ASSERT_EQ(World::Current(), nullptr);
    LibraryLine("ALSA", LogLevel::Warning, "cannot find card '0'\n");
    std::thread([] { LibraryLine("SDL", LogLevel::Info, "from the sound thread\n"); }).join();
    World world;
    world.GetLog().ClearSinks();
    auto sink = std::make_shared<MemorySink>();
    world.GetLog().AddSink(sink);
    EXPECT_TRUE(sink->lines.empty());
    FlushHeldLibraryLines(world.GetLog());
    FlushHeldLibraryLines(world.GetLog());  // once only
    EXPECT_EQ(sink->Texts(), (std::vector<std::string>{"ALSA: cannot find card '0'", "SDL: from the sound thread"}));
    EXPECT_EQ(sink->lines[0].level, LogLevel::Warning);
    // With a world alive, lines go straight in.
    LibraryLine("SDL", LogLevel::Info, "now\n");
    EXPECT_EQ(sink->Texts().back(), "SDL: now");
}

}  // namespace
}  // namespace engine
