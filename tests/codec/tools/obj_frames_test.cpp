// `zyd encode` on the OBJ and PNG frames other tools write: the picture the right way up
// (OBJ's v counts from the image's bottom, PNG rows from its top) and a model in units
// other than metres coded as finely as one in metres.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "codec/testing/decoded_frame.h"
#include "codec/testing/test_sequences.h"
#include "codec/tools/mesh_io.h"
#include "codec/tools/synth_performer.h"
#include "tests/codec/tools/tool_run.h"

namespace zyd::test {
namespace {

// A picture no flip or mirror maps onto itself: its four quadrants in four colours.
struct Quadrants {
    static constexpr uint8_t kTopLeft[3] = {230, 20, 20}, kTopRight[3] = {20, 200, 20}, kBottomLeft[3] = {20, 20, 230},
                             kBottomRight[3] = {240, 240, 240};
    // The colour an OBJ texture coordinate (v from the bottom) points at.
    static const uint8_t* AtObjUv(float u, float v) {
        return v > 0.5f ? (u < 0.5f ? kTopLeft : kTopRight) : (u < 0.5f ? kBottomLeft : kBottomRight);
    }
    static void Write(const std::string& path, uint32_t side) {
        std::vector<uint8_t> rgba(size_t(side) * side * 4, 255);
        for (uint32_t y = 0; y < side; ++y)  // row 0 is the picture's top
            for (uint32_t x = 0; x < side; ++x) {
                const uint8_t* c = AtObjUv((float(x) + 0.5f) / float(side), 1.0f - (float(y) + 0.5f) / float(side));
                std::copy(c, c + 3, &rgba[(size_t(y) * side + x) * 4]);
            }
        std::string error;
        ASSERT_TRUE(SavePng(path, rgba.data(), side, side, &error)) << error;
    }
};

int ColourDistance(const uint8_t* a, const uint8_t* b) {
    return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
}

// A square of four vertices, one in each quadrant's middle; each vertex's position is its
// OBJ texture coordinate, so that a decoded vertex says which colour it must show.
void WriteSquareObj(const std::string& path) {
    std::ofstream obj(path);
    for (const char* v : {"0.25 0.25", "0.75 0.25", "0.75 0.75", "0.25 0.75"}) obj << "v " << v << " 0\n";
    for (const char* v : {"0.25 0.25", "0.75 0.25", "0.75 0.75", "0.25 0.75"}) obj << "vt " << v << "\n";
    obj << "vn 0 0 1\nf 1/1/1 2/2/1 3/3/1\nf 1/1/1 3/3/1 4/4/1\n";
}

TEST(ObjFrames, PlayWithTheirPictureUpright) {
    const struct {
        const char* name;
        const char* options;
    } cases[] = {
        {"lossless", "--encoding dxt1"},
        {"quantised", "--encoding etc1 --profile quantised"},
        {"stream video", "--encoding etc1 --profile stream"},
        {"stream blocks", "--encoding dxt1 --profile stream --texture blocks"},
    };
    TempDir dir;
    WriteSquareObj(dir.Path("square.obj"));
    Quadrants::Write(dir.Path("square.png"), 64);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string seq = dir.Path(std::string(c.name) + ".zyd");
        const ToolOutput r = RunZyd("encode -o '" + seq + "' --fps 30 " + c.options + " " + dir.Path("square.obj") +
                                    " " + dir.Path("square.png"));
        ASSERT_EQ(r.status, 0) << r.out;
        DecodedFrame f;
        ASSERT_TRUE(DecodeFrame(seq, 0, &f));
        ASSERT_EQ(f.model.vertexCount, 4u);
        for (uint32_t i = 0; i < 4; ++i) {
            const float x = f.model.positions[i * 3], y = f.model.positions[i * 3 + 1];
            const uint8_t* got = f.Texel(f.model.uvs[i * 2], f.model.uvs[i * 2 + 1]);
            EXPECT_LT(ColourDistance(got, Quadrants::AtObjUv(x, y)), 60)
                << "vertex at (" << x << ", " << y << ") shows " << int(got[0]) << "," << int(got[1]) << ","
                << int(got[2]);
        }
    }
    // Dumped again, the OBJ's coordinates count from the bottom once more: each vertex
    // keeps its own texture coordinate (its position), and the image is the one given.
    ASSERT_EQ(RunZyd("dump '" + dir.Path("lossless.zyd") + "' --frame 0 -o " + dir.Path("back.obj")).status, 0);
    std::ifstream in(dir.Path("back.obj"));
    std::vector<std::pair<float, float>> positions, uvs;
    for (std::string line; std::getline(in, line);) {
        std::istringstream s(line);
        std::string kind;
        float a = 0, b = 0;
        s >> kind >> a >> b;
        if (kind == "v") positions.emplace_back(a, b);
        if (kind == "vt") uvs.emplace_back(a, b);
    }
    ASSERT_EQ(positions.size(), 4u);
    ASSERT_EQ(uvs.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(uvs[i].first, positions[i].first);
        EXPECT_FLOAT_EQ(uvs[i].second, positions[i].second);
    }
    std::vector<uint8_t> rgba;
    uint32_t w = 0, h = 0;
    std::string error;
    ASSERT_TRUE(LoadPng(dir.Path("back.png"), &rgba, &w, &h, &error)) << error;
    EXPECT_LT(ColourDistance(&rgba[0], Quadrants::kTopLeft), 60) << "the dumped image's first row is its top";
}

// The figure of `zyd synth` (1.8 units tall) written as OBJ frames in metres and in millimetres.
void WriteFigureFrames(const TempDir& dir, const std::string& name, float scale, std::string* args) {
    SynthPerformer performer(500, 64);
    for (uint32_t f = 0; f < 3; ++f) {
        Model m;
        std::vector<uint8_t> rgba;
        performer.Frame(f, &m, &rgba);
        for (float& p : m.positions) p *= scale;
        const std::string obj = dir.Path(name + std::to_string(f) + ".obj"),
                          png = dir.Path(name + std::to_string(f) + ".png");
        std::string error;
        ASSERT_TRUE(SaveObj(obj, m, "", &error)) << error;
        ASSERT_TRUE(SavePng(png, rgba.data(), 64, 64, &error)) << error;
        *args += " " + obj + " " + png;
    }
}

// What `zyd info` says about a stream file: its bound and its bits per axis.
struct StreamInfo {
    double bound = 0;
    std::string bits;
};

StreamInfo Info(const std::string& path) {
    const ToolOutput r = RunZyd("info " + path);
    EXPECT_EQ(r.status, 0) << r.out;
    StreamInfo s;
    const size_t at = r.out.find("(bound ");
    if (at == std::string::npos) {
        ADD_FAILURE() << r.out;
        return s;
    }
    s.bound = std::strtod(r.out.c_str() + at + 7, nullptr);
    // "... (bound B, X/Y/Z bits)" on the positions line.
    const size_t end = r.out.find(" bits)");
    const size_t comma = end == std::string::npos ? end : r.out.rfind(", ", end);
    if (comma != std::string::npos) s.bits = r.out.substr(comma + 2, end - comma - 2);
    return s;
}

TEST(ObjFrames, StreamBoundFollowsTheModelsSize) {
    TempDir dir;
    std::string metres, millimetres;
    WriteFigureFrames(dir, "m", 1.0f, &metres);
    WriteFigureFrames(dir, "mm", 1000.0f, &millimetres);
    ToolOutput r = RunZyd("encode -o " + dir.Path("m.zyd") + " --fps 30 --encoding etc1 --profile stream" + metres);
    ASSERT_EQ(r.status, 0) << r.out;
    r = RunZyd("encode -o " + dir.Path("mm.zyd") + " --fps 30 --encoding etc1 --profile stream" + millimetres);
    ASSERT_EQ(r.status, 0) << r.out;
    const StreamInfo m = Info(dir.Path("m.zyd")), mm = Info(dir.Path("mm.zyd"));
    // 1/4000 of the figure's height, whatever its units: the same grid.
    EXPECT_NEAR(m.bound, 1.8 / 4000, 1.8 / 4000 * 0.01);
    EXPECT_NEAR(mm.bound, m.bound * 1000, m.bound * 1000 * 1e-4);
    EXPECT_EQ(mm.bits, m.bits);
    EXPECT_FALSE(m.bits.empty());
    // The decoded figure in millimetres lies within its bound of the input's box.
    DecodedFrame f;
    ASSERT_TRUE(DecodeFrame(dir.Path("mm.zyd"), 0, &f));
    SynthPerformer performer(500, 64);
    Model want;
    std::vector<uint8_t> rgba;
    performer.Frame(0, &want, &rgba);
    float top = 0, gotTop = 0;
    for (uint32_t i = 0; i < want.vertexCount; ++i) top = std::max(top, want.positions[i * 3 + 1] * 1000.0f);
    for (uint32_t i = 0; i < f.model.vertexCount; ++i) gotTop = std::max(gotTop, f.model.positions[i * 3 + 1]);
    EXPECT_NEAR(gotTop, top, mm.bound * 1.001);
    // A bound named on the command line still wins.
    r = RunZyd("encode -o " + dir.Path("x.zyd") + " --fps 30 --encoding etc1 --profile stream --max-error 0.001" +
               millimetres);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("needs more than 16 bits"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace zyd::test
