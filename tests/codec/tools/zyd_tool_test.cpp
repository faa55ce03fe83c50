// The zyd tool end to end: synth, info, dump, and encode from dumped OBJ and PNG; the
// command line as a user meets it (help, mistakes, write failures, all-or-nothing outputs).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "codec/testing/test_sequences.h"
#include "tests/codec/tools/tool_run.h"

namespace zyd::test {
namespace {

using ToolRun = ToolOutput;

// The tool's exit status and what it printed; `redirect` says where its error stream goes.
ToolRun RunTool(const std::string& args, const char* redirect) { return RunZyd(args, redirect); }

// Standard output and errors together.
ToolRun Tool(const std::string& args) { return RunZyd(args); }

// A path that cannot be opened yields an empty string and no error, so two unreadable files would
// compare equal. Tests that read a dump therefore check the exit status of the run that wrote it
// first.
std::string Text(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Counts the lines that start with "f ". The newline is part of the pattern, so a face on the very
// first line would not count. In "v 0 0 0\nf 1 2 3\nf 1 3 4\n" the matches are at 7 and 15, giving
// 2. Empty text gives 0.
size_t Faces(const std::string& obj) {
    size_t n = 0;
    for (size_t at = obj.find("\nf "); at != std::string::npos; at = obj.find("\nf ", at + 1)) ++n;
    return n;
}

// Later steps read files written by earlier ones, so a failed write stops the test with ASSERT,
// while the checks on printed text use EXPECT and let the rest run.
TEST(ZydTool, SynthInfoDumpEncodeRoundTrip) {
    TempDir dir;
    const std::string seq = dir.Path("s.zyd");
    // Three frames are numbered 0 to 2, so the dumps of frames 0 and 2 below take the first and
    // the last and skip the middle one.
    ToolRun r = Tool("synth -o " + seq + " --frames 3 --fps 25 --vertices 500 --texture-size 64 --encoding dxt1");
    ASSERT_EQ(r.status, 0) << r.out;
    r = Tool("info " + seq);
    ASSERT_EQ(r.status, 0) << r.out;
    // Each entry is looked up on its own as a substring of the whole output: order and
    // neighbouring text are free, the wording is not.
    for (const char* line : {"frames: 3", "frame rate: 25", "encoding: dxt1 (1)", "texture size: 64",
                             "max vertices: 500", "geometry: lossless", "checksums: 3 of 3 frames good"})
        EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
    // Per stream: bytes per frame, share of the frame, how it is stored, its error.
    for (const char* line : {"streams (per frame, over 3 good frames", "  positions", "vertex codec", "exact",
                             "  indices", "recent indices", "  texture", "raw", "blocks as given"})
        EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
    // The format version follows from the options: 4 for this default lossless file, 2 with narrow
    // indices below, and 5 for the stream profile in the next test.
    EXPECT_NE(r.out.find("version: 4"), std::string::npos) << r.out;
    // Narrow indices: the 16-bit form, in a file a version 2 reader reads.
    r = Tool("synth -o " + dir.Path("n.zyd") + " --frames 2 --vertices 500 --texture-size 64 --narrow-indices");
    ASSERT_EQ(r.status, 0) << r.out;
    r = Tool("info " + dir.Path("n.zyd"));
    for (const char* line : {"version: 2", "narrow indices", "exact", "checksums: 2 of 2 frames good"})
        EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
    r = Tool("synth -o " + dir.Path("q.zyd") + " --frames 2 --vertices 500 --texture-size 64 --profile quantised");
    ASSERT_EQ(r.status, 0) << r.out;
    r = Tool("info " + dir.Path("q.zyd"));
    for (const char* line : {"quantised", "position error <= ", "normal error <= ", "index codec"})
        EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
    // Compact indices: a lossless file with its indices through the index codec, still exact.
    r = Tool("synth -o " + dir.Path("c.zyd") + " --frames 2 --vertices 500 --texture-size 64 --compact-indices");
    ASSERT_EQ(r.status, 0) << r.out;
    r = Tool("info " + dir.Path("c.zyd"));
    for (const char* line : {"geometry: lossless", "index codec", "exact", "checksums: 2 of 2 frames good"})
        EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
    // Compact and narrow indices are two different storage forms, so info must not report the
    // narrow one for a file made with the compact one.
    EXPECT_EQ(r.out.find("narrow indices"), std::string::npos) << r.out;
    // The same file was just listed by info without the option, so the failure here comes from the
    // option and not from the file.
    EXPECT_NE(Tool("info " + dir.Path("c.zyd") + " --compact-indices").status, 0) << "an encoder's option only";
    // The two index forms exclude each other. The message is checked as well as the status, since
    // a nonzero exit alone could have another cause.
    r = Tool("synth -o " + dir.Path("x.zyd") + " --frames 1 --vertices 500 --compact-indices --narrow-indices");
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.out.find("choose one"), std::string::npos) << r.out;

    // Dump two frames, encode them back, dump again: the second generation is a
    // fixed point (what the OBJ reader rebuilds, the format keeps exactly).
    for (const char* f : {"0", "2"}) {
        std::string args = "dump " + seq + " --frame ";
        args += f;
        // Only the OBJ path is given. The dump puts the image beside it under the same stem,
        // a0.obj with a0.png, and the encode below relies on that.
        args += " -o " + dir.Path(std::string("a") + f + ".obj");
        ASSERT_EQ(Tool(args).status, 0);
    }
    const std::string again = dir.Path("again.zyd");
    // Frames are numbered by the order of the pairs on the command line, so source frame 2 becomes
    // frame 1 of this two-frame file. That is why the next dump asks for frame 1.
    r = Tool("encode -o " + again + " --fps 25 --encoding dxt1 " + dir.Path("a0.obj") + " " + dir.Path("a0.png") + " " +
             dir.Path("a2.obj") + " " + dir.Path("a2.png"));
    ASSERT_EQ(r.status, 0) << r.out;
    ASSERT_EQ(Tool("dump " + again + " --frame 1 -o " + dir.Path("b.obj")).status, 0);
    r = Tool("encode -o " + dir.Path("third.zyd") + " --fps 25 --encoding dxt1 " + dir.Path("b.obj") + " " +
             dir.Path("b.png"));
    ASSERT_EQ(r.status, 0) << r.out;
    // The third file was made from a single pair, so frame 0 is its only frame.
    ASSERT_EQ(Tool("dump " + dir.Path("third.zyd") + " --frame 0 -o " + dir.Path("c.obj")).status, 0);
    // Past the two material lines, which name the file.
    const std::string b = Text(dir.Path("b.obj")), c = Text(dir.Path("c.obj"));
    // Finds the second newline and returns the text from there on: for "aa\nbb\nv 1" the newlines
    // are at 2 and 5, and the result is "\nv 1". With fewer than two newlines the search ends in
    // npos, and min turns that into the text's size, which gives an empty view where substr would
    // otherwise throw. The view points into its argument, so pass a string that outlives it, as b
    // and c do.
    auto body = [](const std::string& t) {
        return std::string_view(t).substr(std::min(t.size(), t.find('\n', t.find('\n') + 1)));
    };
    EXPECT_EQ(body(b), body(c));
    // Against the first generation only the number of faces is compared. Exact text is required
    // only between the second and the third.
    EXPECT_EQ(Faces(Text(dir.Path("a2.obj"))), Faces(Text(dir.Path("b.obj"))));
    // Keeps the two comparisons above from passing on nothing: unreadable or empty files would be
    // equal and have 0 faces each.
    EXPECT_GT(Faces(Text(dir.Path("b.obj"))), 500);
}

// The stream profile through the tool: encode from OBJ and PNG files with a stated bound
// (bounds measured first), info naming the key frames, the video and the measured errors,
// dump of a predicted frame; bounds 16 bits cannot keep and rgba32 blocks are refused.
TEST(ZydTool, StreamProfileEncodesInfosAndDumps) {
    TempDir dir;
    ToolRun r = Tool("synth -o " + dir.Path("s.zyd") + " --frames 3 --vertices 500 --texture-size 64");
    ASSERT_EQ(r.status, 0) << r.out;
    for (const char* f : {"0", "1", "2"})
        ASSERT_EQ(Tool("dump " + dir.Path("s.zyd") + " --frame " + f + " -o " + dir.Path(std::string("f") + f + ".obj"))
                      .status,
                  0);
    // OBJ and PNG alternate in frame order. Every encode below takes this same list as its last
    // arguments, so their results differ only through their options.
    const std::string frames = dir.Path("f0.obj") + " " + dir.Path("f0.png") + " " + dir.Path("f1.obj") + " " +
                               dir.Path("f1.png") + " " + dir.Path("f2.obj") + " " + dir.Path("f2.png");
    // With three frames and a key at least every 2, frames 0 and 2 are keys and frame 1 lies
    // between them. That gives the "2 of 3" expected from info.
    r = Tool("encode -o " + dir.Path("v.zyd") + " --fps 30 --encoding etc1 --profile stream --max-error 0.001 "
             "--key-interval 2 " + frames);
    ASSERT_EQ(r.status, 0) << r.out;
    r = Tool("info " + dir.Path("v.zyd"));
    ASSERT_EQ(r.status, 0) << r.out;
    // Entries that end in "+", ">= " or ": " stop before a part that may vary, such as a measured
    // value, so a changed measurement does not break the test.
    for (const char* line : {"version: 5", "geometry: stream, key frames at least every 2", "(bound 0.001",
                             "parallelogram+", "walk+", "delta+zstd", "kept", "h264; video, PSNR >= ", "key frames: 2 of 3 good frames",
                             "bit rate: ", "checksums: 3 of 3 frames good"})
        EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
    // Frame 1 is the one that is not a key, so this dump takes the prediction path.
    r = Tool("dump " + dir.Path("v.zyd") + " --frame 1 -o " + dir.Path("p.obj"));
    EXPECT_EQ(r.status, 0) << r.out;
    // Positions may move within the bound, so the text can differ from the source dump. The number
    // of faces may not.
    EXPECT_EQ(Faces(Text(dir.Path("p.obj"))), Faces(Text(dir.Path("f1.obj"))));
    // The video with all of H.264's tools: fewer bytes, the same frames.
    r = Tool("encode -o " + dir.Path("c.zyd") + " --fps 30 --encoding etc1 --profile stream --max-error 0.001 "
             "--key-interval 2 --compact-video " + frames);
    ASSERT_EQ(r.status, 0) << r.out;
    // Both files come from the same inputs with the same bound and key interval, so the difference
    // in size is due to --compact-video alone.
    EXPECT_LT(std::filesystem::file_size(dir.Path("c.zyd")), std::filesystem::file_size(dir.Path("v.zyd")));
    r = Tool("dump " + dir.Path("c.zyd") + " --frame 1 -o " + dir.Path("c.obj"));
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(Faces(Text(dir.Path("c.obj"))), Faces(Text(dir.Path("f1.obj"))));
    // A uniform 16-bit grid that rounds to the nearest value has 65535 steps of at most 2e-9 under
    // this bound, a span of about 0.00013. The 0.001 used above allows about 131.
    r = Tool("encode -o " + dir.Path("x.zyd") + " --fps 30 --encoding etc1 --profile stream --max-error 1e-9 " + frames);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("needs more than 16 bits"), std::string::npos) << r.out;
    // No profile or bound is given here, so the refusal is about the encoding. It ends with 1 and
    // not 2 because rgba32 is a known name, unlike dxt5 in the table below.
    r = Tool("encode -o " + dir.Path("y.zyd") + " --fps 30 --encoding rgba32 " + frames);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("rgba32 is the delivery of a stream texture video"), std::string::npos) << r.out;
}

// Pins the two failure codes: 2 when the command line itself is wrong, 1 when it is well formed
// but the work fails or finds damage.
TEST(ZydTool, ReportsBadInputAndDamage) {
    TempDir dir;
    // A row is the arguments, the expected exit status and a piece of the expected message. Rows
    // with a.obj and a.png name files the test does not create: the option error must be reported
    // before any input is missed. In the row for damage, one bad frame of three is enough for
    // status 1, though info still prints its summary.
    const struct {
        std::string args;
        int status;
        const char* says;
    } cases[] = {
        {"info " + dir.Path("missing.zyd"), 1, "no such file"},
        {"info " + std::string(ZYD_GOLDEN_DIR) + "/damaged_frame.zyd", 1, "checksums: 2 of 3 frames good"},
        {"synth -o " + dir.Path("x.zyd") + " --encoding pvrtc4 --texture-size 96 --frames 1", 1, "power-of-two"},
        {"dump " + std::string(ZYD_GOLDEN_DIR) + "/good.zyd --frame 9 -o " + dir.Path("x.obj"), 1, "not in 0..2"},
        {"encode -o " + dir.Path("y.zyd") + " --fps 30 --encoding etc1 " + dir.Path("none.obj"), 2,
         "one .obj and one .png"},
        {"frobnicate", 2, "zyd: unknown command 'frobnicate'"},
        {"synth -o " + dir.Path("x.zyd") + " --encoding dxt5", 2, "unknown encoding 'dxt5' (one of etc1"},
        {"synth -o " + dir.Path("x.zyd") + " --profile lossy", 2, "unknown geometry profile 'lossy'"},
        {"synth -o " + dir.Path("x.zyd") + " --colour red", 2, "unknown option '--colour' for synth"},
        {"dump " + std::string(ZYD_GOLDEN_DIR) + "/good.zyd -o " + dir.Path("x.obj"), 2, "dump needs --frame K"},
        {"dump " + std::string(ZYD_GOLDEN_DIR) + "/good.zyd --frame abc -o " + dir.Path("x.obj"), 2,
         "--frame needs a frame number, not 'abc'"},
        {"dump " + std::string(ZYD_GOLDEN_DIR) + "/good.zyd --frame", 2, "--frame needs a value"},
        {"encode -o " + dir.Path("y.zyd") + " --fps abc --encoding etc1 a.obj a.png", 2,
         "--fps needs a number, not 'abc'"},
        {"synth -o " + dir.Path("x.zyd") + " --frames 3x", 2, "--frames needs a whole number, not '3x'"},
        {"encode -o " + dir.Path("y.zyd") + " --encoding etc1 a.obj a.png", 2, "encode needs --fps F"},
        {"info " + std::string(ZYD_GOLDEN_DIR), 1, "(a folder)"},
    };
    // EXPECT lets the remaining rows run after a mismatch, and the arguments in the message tell
    // which row it was.
    for (const auto& c : cases) {
        const ToolRun r = Tool(c.args);
        EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.out;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << c.args << "\n" << r.out;
    }
}

}  // namespace
}  // namespace zyd::test

namespace zyd::test {
namespace {

// Standard output only (the usage a user asked for goes there, not to stderr).
ToolRun ToolStdout(const std::string& args) { return RunTool(args, "2>/dev/null"); }

// Bare names of the direct entries, subfolders included but not entered. The iteration order is
// unspecified, so the names are sorted to compare with a fixed list. A folder that does not exist
// throws.
std::vector<std::string> Listing(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The error stream is discarded, so usage text printed there would fail these checks. With both
// streams merged they would pass either way.
TEST(ZydTool, HelpGoesToStandardOutput) {
    for (const char* args : {"--help", "-h", "help", "help dump", "info --help", "dump -h", "synth --help"}) {
        const ToolRun r = ToolStdout(args);
        EXPECT_EQ(r.status, 0) << args;
        EXPECT_NE(r.out.find("usage:"), std::string::npos) << args << "\n" << r.out;
    }
    EXPECT_NE(ToolStdout("help dump").out.find("zyd dump FILE --frame K"), std::string::npos);
    // Together with the line above: help for one command shows that command's usage and leaves out
    // another's.
    EXPECT_EQ(ToolStdout("help dump").out.find("zyd synth"), std::string::npos) << "that command's usage only";
}

// Write failures name the path and the reason, and leave nothing behind.
TEST(ZydTool, WriteFailuresSayWhereAndWhyAndLeaveNothing) {
    TempDir dir;
    const std::string good = std::string(ZYD_GOLDEN_DIR) + "/good.zyd";
    // The folder "missing" is never created, so opening a file in it fails with the reason the
    // messages must quote.
    const std::string missing = dir.Path("missing/x.zyd");
    ToolRun r = Tool("synth -o " + missing + " --frames 2 --vertices 40 --texture-size 16");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("cannot create " + missing + ": No such file or directory"), std::string::npos) << r.out;
    r = Tool("dump " + good + " --frame 1 -o " + dir.Path("missing/f.obj"));
    EXPECT_EQ(r.status, 1);
    // The option names f.obj, but the failure reported is the one for the image beside it.
    EXPECT_NE(r.out.find(dir.Path("missing/f.png") + ": No such file or directory"), std::string::npos) << r.out;
    // An empty path gives the temporary folder itself. Its being empty also shows that the tool
    // did not create "missing" on the way.
    EXPECT_TRUE(Listing(dir.Path("")).empty()) << "no stray files";
}

// `-o out.d/frame`: the OBJ where asked, its image and material beside it, referenced
// by their own names.
TEST(ZydTool, DumpWritesItsMaterialBesideItsObj) {
    TempDir dir;
    // The folder has a dot in its name and the file has none. Cutting the path at its last dot
    // would turn out.d/frame into out.png, outside the folder.
    std::filesystem::create_directories(dir.Path("out.d"));
    const ToolRun r = Tool("dump " + std::string(ZYD_GOLDEN_DIR) + "/good.zyd --frame 1 -o " + dir.Path("out.d/frame"));
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(Listing(dir.Path("out.d")), (std::vector<std::string>{"frame", "frame.mtl", "frame.png"}));
    // rfind with position 0 can match only at the start, so this requires the material line to be
    // the first of the OBJ.
    EXPECT_EQ(Text(dir.Path("out.d/frame")).rfind("mtllib frame.mtl\n", 0), 0u);
    EXPECT_NE(Text(dir.Path("out.d/frame.mtl")).find("map_Kd frame.png\n"), std::string::npos);
    // Catches a stray out.png or out.mtl, which the listing of out.d alone would not show.
    EXPECT_TRUE(Listing(dir.Path("")) == std::vector<std::string>{"out.d"}) << "nothing outside out.d";
}

// Encoding writes the whole file or none: a failure keeps what was at the output, and
// an output that is one of the inputs is refused.
TEST(ZydTool, EncodeWritesAllOrNothing) {
    TempDir dir;
    const std::string good = std::string(ZYD_GOLDEN_DIR) + "/good.zyd";
    for (const char* f : {"0", "1"})
        ASSERT_EQ(Tool("dump " + good + " --frame " + f + " -o " + dir.Path(std::string("f") + f + ".obj")).status, 0);
    // Three known bytes stand in for an earlier output, so a truncated or replaced file is noticed
    // at once.
    WriteBytes(dir.Path("out.zyd"), {'o', 'l', 'd'});
    // Holds three of the four inputs and ends in a space. Each run below adds its own last image:
    // a missing one, or the real f1.png.
    const std::string frames = dir.Path("f0.obj") + " " + dir.Path("f0.png") + " " + dir.Path("f1.obj") + " ";
    // The missing image comes last, after three inputs that exist, so the failure is not at the
    // first file read.
    ToolRun r = Tool("encode -o " + dir.Path("out.zyd") + " --fps 30 --encoding etc1 " + frames + dir.Path("no.png"));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find(dir.Path("no.png")), std::string::npos) << r.out;
    EXPECT_EQ(Text(dir.Path("out.zyd")), "old") << "the earlier file stays";
    r = Tool("encode -o " + dir.Path("f1.png") + " --fps 30 --encoding etc1 " + frames + dir.Path("f1.png"));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("is also an input"), std::string::npos) << r.out;
    // A check on size, not on content: it fails if the input was emptied or cut to a few bytes.
    EXPECT_GT(ReadBytes(dir.Path("f1.png")).size(), 16u) << "the input is untouched";
    // Two dumps of three files each, OBJ, material and image, make 6, and out.zyd is the seventh.
    // A temporary file left by either failed run would make 8.
    EXPECT_EQ(Listing(dir.Path("")).size(), 7u) << "no partial files";

    // Comes last because a success replaces the "old" bytes the checks above depend on. Reading
    // standard output only also shows that the summary is printed there.
    r = ToolStdout("encode -o " + dir.Path("out.zyd") + " --fps 30 --encoding etc1 " + frames + dir.Path("f1.png"));
    ASSERT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("wrote " + dir.Path("out.zyd") + ": 2 frames, "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(" bytes in "), std::string::npos) << r.out;
}

// An OBJ without faces is an empty frame, written and read back as one; a folder is no mesh.
TEST(ZydTool, EmptyMeshesEncodeAndFoldersAreRefused) {
    TempDir dir;
    const std::string good = std::string(ZYD_GOLDEN_DIR) + "/good.zyd";
    // Dumped for its image: an encode takes pairs, so the empty mesh below needs a PNG too.
    ASSERT_EQ(Tool("dump " + good + " --frame 0 -o " + dir.Path("f.obj")).status, 0);
    // One vertex and no face line, so the file is readable and not zero bytes long, but has
    // nothing to draw.
    WriteBytes(dir.Path("empty.obj"), {'v', ' ', '0', ' ', '0', ' ', '0', '\n'});
    ToolRun r = Tool("encode -o " + dir.Path("e.zyd") + " --fps 30 --encoding etc1 " + dir.Path("empty.obj") + " " +
                     dir.Path("f.png"));
    ASSERT_EQ(r.status, 0) << r.out;
    r = Tool("info " + dir.Path("e.zyd") + " --frames");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("checksums: 1 of 1 frames good"), std::string::npos) << r.out;
    ASSERT_EQ(Tool("dump " + dir.Path("e.zyd") + " --frame 0 -o " + dir.Path("back.obj")).status, 0);
    // Faces also gives 0 for a file that is not there, so this means something only after the dump
    // was asserted to succeed.
    EXPECT_EQ(Faces(Text(dir.Path("back.obj"))), 0u);
    // The temporary folder itself takes the place of the OBJ, next to an image that is valid.
    r = Tool("encode -o " + dir.Path("d.zyd") + " --fps 30 --encoding etc1 " + dir.Path("") + " " + dir.Path("f.png"));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("not a regular file"), std::string::npos) << r.out;
}

// One of the three frames is damaged, yet all three must be listed, on standard output, while the
// exit status still reports the damage.
TEST(ZydTool, InfoListsEveryFramesChecksumWithFrames) {
    const ToolRun r = ToolStdout("info " + std::string(ZYD_GOLDEN_DIR) + "/damaged_frame.zyd --frames");
    EXPECT_EQ(r.status, 1);
    for (const char* frame : {"frame 0: ", "frame 1: ", "frame 2: "})
        EXPECT_NE(r.out.find(frame), std::string::npos) << frame << "\n" << r.out;
    EXPECT_NE(r.out.find(", checksum "), std::string::npos) << r.out;
    // The comma and the newline tie this to a frame's own row. The summary's "frames good" does
    // not match.
    EXPECT_NE(r.out.find(", good\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("frame 1: "), std::string::npos);
    EXPECT_NE(r.out.find("damaged (checksum mismatch)"), std::string::npos) << r.out;
}

// A FIFO without a writer would hold a blocking open for good.
TEST(ZydTool, InfoOnAFifoComesBack) {
    TempDir dir;
    // Mode 0600 lets the owner read and write, so a refusal is not a matter of permissions. No
    // writer is ever attached.
    ASSERT_EQ(::mkfifo(dir.Path("fifo").c_str(), 0600), 0);
    const ToolRun r = Tool("info " + dir.Path("fifo"));
    EXPECT_EQ(r.status, 1);
    // The message must name the kind of file, which shows that the tool looked at its type and did
    // not merely fail to read it.
    EXPECT_NE(r.out.find("not a regular file: " + dir.Path("fifo") + " (a FIFO)"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace zyd::test
