// The sanitizer build's programs end cleanly where the leak checker's guess at a
// thread-local block's layout would fault, and still report a real leak.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ostream>
#include <string>
#include <vector>

// Each case spawns a helper program that loads a library, then judges the leak checker by the
// helper's standard error and wait status. RunToEnd gathers both into an Ended, and the
// parameterised test compares them with what its Case expects.
extern char** environ;

namespace {

struct Ended {
    // Keeps -1 when no child ran, which WIFEXITED does not read as a normal exit.
    int status = -1;
    std::string said;  // standard error
};

Ended RunToEnd(std::vector<std::string> args) {
    int fds[2];
    if (pipe(fds) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's write end must go before the read loop, which otherwise never sees end of file.
    close(fds[1]);
    Ended e;
    char buf[4096];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0) e.said.append(buf, static_cast<size_t>(n));
    close(fds[0]);
    if (spawned != 0) return e;
    // Reaped only after the pipe is drained: a child blocked on a full pipe would never exit.
    waitpid(pid, &e.status, 0);
    return e;
}

struct Case {
    const char* what;
    const char* mode;
    bool leaks;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.what; }

class SanitizerOptionsTest : public ::testing::TestWithParam<Case> {};

TEST_P(SanitizerOptionsTest, TheLeakCheckAtExitReadsAThreadLocalBlockOfALoadedLibraryAndReportsOnlyRealLeaks) {
    const Case& c = GetParam();
    std::vector<std::string> args = {EXIT_WITH_THREAD_BLOCK, LATE_THREAD_BLOCK};
    // An empty mode adds no argument, so the helper sees argc 2 and skips its leak; "leak" makes
    // it 3.
    if (*c.mode) args.emplace_back(c.mode);
    const Ended e = RunToEnd(args);
    // Without the block where the guess misreads it, this would show nothing.
    ASSERT_NE(e.said.find("thread-local block at page offset 16\n"), std::string::npos) << e.said;
    EXPECT_EQ(e.said.find("LeakSanitizer has encountered a fatal error"), std::string::npos) << e.said;
    EXPECT_EQ(e.said.find("Tracer caught signal"), std::string::npos) << e.said;
    if (c.leaks) {
        // Negated as a whole, so a non-zero exit code and death by a signal both pass.
        EXPECT_FALSE(WIFEXITED(e.status) && WEXITSTATUS(e.status) == 0) << e.said;
        EXPECT_NE(e.said.find("detected memory leaks"), std::string::npos) << e.said;
        // Exactly the helper's one malloc(100): its blocks still reachable through a global array
        // must not be counted.
        EXPECT_NE(e.said.find("100 byte(s) leaked in 1 allocation(s)"), std::string::npos) << e.said;
    } else {
        EXPECT_TRUE(WIFEXITED(e.status) && WEXITSTATUS(e.status) == 0) << "status " << e.status << "\n" << e.said;
        EXPECT_EQ(e.said.find("LeakSanitizer"), std::string::npos) << e.said;
    }
}

INSTANTIATE_TEST_SUITE_P(Ends, SanitizerOptionsTest,
                         ::testing::Values(Case{"clean", "", false}, Case{"leaking", "leak", true}),
                         [](const auto& info) { return std::string(info.param.what); });

}  // namespace
