// The same model on every processor: the golden files and the sequences in
// tests/codec/processors/ (written by the x86-64 tool in every profile) decode to the
// checksums in tests/codec/processors/decoded_checksums.txt, on x86-64 (`make test`) and
// on arm64 under emulation (`make test-arm64`). A decoder whose arithmetic depends on the
// processor (floating-point contraction, reduction order, host-order reads, char
// signedness) fails here on the processor that differs.
//
// After a deliberate change of what a file decodes to, tests/codec/processors/make_processors.sh
// rewrites the list (the test writes it when ZYD_WRITE_DECODED_CHECKSUMS names a file).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "codec/format/crc32c.h"
#include "codec/format/frame_decoder.h"
#include "codec/format/sequence_file.h"
#include "codec/tools/texture_compressor.h"

namespace zyd::test {
namespace {

namespace fs = std::filesystem;

// One frame's decoded model as CRC-32C values of its arrays' bytes (floats as IEEE-754
// bit patterns, little-endian on both processors), and of the texture both as stored
// blocks and as the RGBA pixels the texture codec reads them to.
struct FrameSums {
    uint32_t vertices = 0, triangles = 0;
    uint32_t positions = 0, uvs = 0, normals = 0, indices = 0, texture = 0, pixels = 0;
    bool operator==(const FrameSums&) const = default;
};

std::string Line(const std::string& file, uint32_t frame, const FrameSums& s) {
    char text[200];
    std::snprintf(text, sizeof text, "%s %u %u %u %08x %08x %08x %08x %08x %08x", file.c_str(), frame, s.vertices,
                  s.triangles, s.positions, s.uvs, s.normals, s.indices, s.texture, s.pixels);
    return text;
}

template <typename T>
uint32_t Sum(const std::vector<T>& v, size_t count) {
    return Crc32c(v.data(), count * sizeof(T));
}

// Decodes every frame of `path` in play order; fails the test on any error.
std::vector<FrameSums> DecodeSums(const fs::path& path) {
    std::vector<FrameSums> sums;
    std::string error;
    auto file = SequenceFile::Open(path.string(), &error);
    EXPECT_TRUE(file) << path << ": " << error;
    if (!file) return sums;
    const SequenceHeader& h = file->Header();
    FrameDecoder decoder(h);
    TextureCompressor textures;
    Model model;
    std::vector<uint8_t> record(h.maxRecordSize), rgba;
    for (uint32_t f = 0; f < h.frameCount; ++f) {
        const size_t n = file->ReadRecord(f, record, &error);
        EXPECT_GT(n, 0u) << path << " frame " << f << ": " << error;
        const bool decoded = n > 0 && decoder.Decode({record.data(), n}, &model, nullptr, &error);
        EXPECT_TRUE(decoded) << path << " frame " << f << ": " << error;
        if (!decoded) return sums;
        FrameSums s;
        s.vertices = model.vertexCount;
        s.triangles = model.triangleCount;
        s.positions = Sum(model.positions, size_t(model.vertexCount) * 3);
        s.uvs = Sum(model.uvs, size_t(model.vertexCount) * 2);
        s.normals = Sum(model.normals, size_t(model.vertexCount) * 3);
        s.indices = Sum(model.indices, size_t(model.triangleCount) * 3);
        const size_t textureBytes = TextureBytes(h.encoding, h.textureSize);
        s.texture = Sum(model.texture, textureBytes);
        if (h.encoding == Encoding::Rgba32) {
            s.pixels = s.texture;
        } else {
            EXPECT_TRUE(textures.Decompress(model.texture.data(), textureBytes, h.textureSize, h.encoding, &rgba, &error))
                << path << " frame " << f << ": " << error;
            s.pixels = Sum(rgba, rgba.size());
        }
        sums.push_back(s);
    }
    return sums;
}

// The files whose decoded models are pinned: every good golden file and every file of
// the processors folder, by name.
std::vector<fs::path> PinnedFiles() {
    std::vector<fs::path> files;
    for (const char* dir : {ZYD_GOLDEN_DIR, ZYD_PROCESSORS_DIR})
        for (const auto& entry : fs::directory_iterator(dir)) {
            const std::string name = entry.path().filename().string();
            const bool golden = dir == std::string(ZYD_GOLDEN_DIR);
            if (entry.path().extension() == ".zyd" && (!golden || name.rfind("good", 0) == 0))
                files.push_back(entry.path());
        }
    std::sort(files.begin(), files.end(), [](const fs::path& a, const fs::path& b) {
        return a.filename() < b.filename();
    });
    return files;
}

std::map<std::string, std::string> ReadExpected(const std::string& path) {
    std::map<std::string, std::string> lines;  // "file frame" -> its whole line
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        std::string file, frame;
        words >> file >> frame;
        lines[file + " " + frame] = line;
    }
    return lines;
}

TEST(DecodedChecksums, EveryPinnedFileDecodesToItsChecksums) {
    const std::string expectedPath = std::string(ZYD_PROCESSORS_DIR) + "/decoded_checksums.txt";
    std::vector<std::string> got;
    const auto files = PinnedFiles();
    for (const fs::path& path : files) {
        const auto sums = DecodeSums(path);
        for (uint32_t f = 0; f < sums.size(); ++f) got.push_back(Line(path.filename().string(), f, sums[f]));
    }
    if (const char* out = std::getenv("ZYD_WRITE_DECODED_CHECKSUMS")) {
        std::ofstream o(out);
        o << "# file frame vertices triangles, then CRC-32C of the decoded positions, UVs, normals,\n"
             "# indices, texture bytes and texture pixels (RGBA8): what every processor must decode\n";
        for (const auto& line : got) o << line << "\n";
        ASSERT_TRUE(o.good()) << out;
        GTEST_SKIP() << "wrote " << got.size() << " frames' checksums to " << out;
    }
    const auto expected = ReadExpected(expectedPath);
    ASSERT_FALSE(expected.empty()) << expectedPath;
    // Every pinned file is in the list and every listed frame was decoded, so a file
    // added without its checksums, or one that lost frames, fails as well.
    EXPECT_EQ(got.size(), expected.size());
    size_t differing = 0;
    for (const auto& line : got) {
        std::istringstream words(line);
        std::string file, frame;
        words >> file >> frame;
        const auto it = expected.find(file + " " + frame);
        if (it == expected.end()) {
            ADD_FAILURE() << "not in " << expectedPath << ": " << line;
        } else if (it->second != line) {
            ++differing;
            ADD_FAILURE() << "decoded differently:\n  expected " << it->second << "\n  got      " << line;
        }
    }
    EXPECT_EQ(differing, 0u) << "of " << got.size() << " frames";
}

}  // namespace
}  // namespace zyd::test
