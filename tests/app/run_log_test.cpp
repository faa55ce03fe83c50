// The run's log file is written as the lines come, so it can be followed (tail -f) and a
// killed run leaves every line up to its last.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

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

}  // namespace
}  // namespace ardeno::app
