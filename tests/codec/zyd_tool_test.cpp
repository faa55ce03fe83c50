// The zyd tool end to end: synth, info, dump, and encode from dumped OBJ and PNG.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "tests/codec/test_sequences.h"

namespace zyd::test {
namespace {

// A status of -1 means there is no exit code: the command could not be started or did not exit
// normally.
struct ToolRun {
    int status;
    std::string out;
};

// The arguments pass through a shell, which splits them at spaces and interprets its special
// characters. Errors are merged into standard output, so a test need not know which stream carries
// a message.
ToolRun Tool(const std::string& args) {
    const std::string command = std::string(ZYD_TOOL_PATH) + " " + args + " 2>&1";
    ToolRun r{-1, {}};
    FILE* p = popen(command.c_str(), "r");
    if (!p) return r;
    // Reads until fread returns 0, that is, until the command has closed its output. Draining
    // comes before pclose because a child can block on a full pipe.
    std::array<char, 4096> buf;
    while (size_t n = fread(buf.data(), 1, buf.size(), p)) r.out.append(buf.data(), n);
    // pclose waits for the command and returns a wait status, not the exit code. WEXITSTATUS
    // extracts the code, and is valid only if WIFEXITED holds.
    const int status = pclose(p);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// Gives an empty string for a file that cannot be opened.
std::string Text(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The leading newline keeps "f " from matching inside a line, and leaves out a face on the first
// line.
size_t Faces(const std::string& obj) {
    size_t n = 0;
    for (size_t at = obj.find("\nf "); at != std::string::npos; at = obj.find("\nf ", at + 1)) ++n;
    return n;
}

TEST(ZydTool, SynthInfoDumpEncodeRoundTrip) {
    TempDir dir;
    const std::string seq = dir.Path("s.zyd");
    ToolRun r = Tool("synth -o " + seq + " --frames 3 --fps 25 --vertices 500 --texture-size 64 --encoding dxt1");
    ASSERT_EQ(r.status, 0) << r.out;
    r = Tool("info " + seq);
    ASSERT_EQ(r.status, 0) << r.out;
    for (const char* line : {"frames: 3", "frame rate: 25", "encoding: dxt1 (1)", "texture size: 64",
                             "max vertices: 500", "geometry: lossless", "checksums: 3 of 3 frames good"})
        EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;

    // Dump two frames, encode them back, dump again: the second generation is a
    // fixed point (what the OBJ reader rebuilds, the format keeps exactly).
    for (const char* f : {"0", "2"}) {
        std::string args = "dump " + seq + " --frame ";
        args += f;
        args += " -o " + dir.Path(std::string("a") + f + ".obj");
        ASSERT_EQ(Tool(args).status, 0);
    }
    const std::string again = dir.Path("again.zyd");
    // The pair from source frame 2 comes second, so it is frame 1 here and in the dump below.
    r = Tool("encode -o " + again + " --fps 25 --encoding dxt1 " + dir.Path("a0.obj") + " " + dir.Path("a0.png") + " " +
             dir.Path("a2.obj") + " " + dir.Path("a2.png"));
    ASSERT_EQ(r.status, 0) << r.out;
    ASSERT_EQ(Tool("dump " + again + " --frame 1 -o " + dir.Path("b.obj")).status, 0);
    r = Tool("encode -o " + dir.Path("third.zyd") + " --fps 25 --encoding dxt1 " + dir.Path("b.obj") + " " +
             dir.Path("b.png"));
    ASSERT_EQ(r.status, 0) << r.out;
    ASSERT_EQ(Tool("dump " + dir.Path("third.zyd") + " --frame 0 -o " + dir.Path("c.obj")).status, 0);
    // Past the two material lines, which name the file.
    const std::string b = Text(dir.Path("b.obj")), c = Text(dir.Path("c.obj"));
    // Starts at the second newline, or is empty if there are fewer than two, thanks to min. The
    // view is valid only while its argument lives.
    auto body = [](const std::string& t) {
        return std::string_view(t).substr(std::min(t.size(), t.find('\n', t.find('\n') + 1)));
    };
    EXPECT_EQ(body(b), body(c));
    EXPECT_EQ(Faces(Text(dir.Path("a2.obj"))), Faces(Text(dir.Path("b.obj"))));
    // Rules out a match between empty files.
    EXPECT_GT(Faces(Text(dir.Path("b.obj"))), 500);
}

// Here only the unknown command ends with 2. The other rows expect 1, including the encode with an
// incomplete pair.
TEST(ZydTool, ReportsBadInputAndDamage) {
    TempDir dir;
    const struct {
        std::string args;
        int status;
        const char* says;
    } cases[] = {
        {"info " + dir.Path("missing.zyd"), 1, "no such file"},
        {"info " + std::string(ZYD_GOLDEN_DIR) + "/damaged_frame.zyd", 1, "checksums: 2 of 3 frames good"},
        {"synth -o " + dir.Path("x.zyd") + " --encoding pvrtc4 --texture-size 96 --frames 1", 1, "power-of-two"},
        {"dump " + std::string(ZYD_GOLDEN_DIR) + "/good.zyd --frame 9 -o " + dir.Path("x.obj"), 1, "not in 0..2"},
        {"encode -o " + dir.Path("y.zyd") + " --fps 30 --encoding etc1 " + dir.Path("none.obj"), 1,
         "one .obj and one .png"},
        {"frobnicate", 2, "usage"},
    };
    // Every row runs even after a mismatch, and the printed arguments identify it.
    for (const auto& c : cases) {
        const ToolRun r = Tool(c.args);
        EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.out;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << c.args << "\n" << r.out;
    }
}

}  // namespace
}  // namespace zyd::test
