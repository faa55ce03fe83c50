// Memory bounded by what a file really holds: headers that claim the largest frames,
// textures and records the format allows (the crafted golden files, and sparse files as
// large as their claims) open, play and check within 64 MiB.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "codec/format/sequence_file.h"
#include "codec/format/trial_decode.h"
#include "codec/playback/playback_sequence.h"
#include "codec/testing/memory_meter.h"
#include "codec/testing/test_sequences.h"

namespace zyd::test {
namespace {

constexpr size_t kLimit = size_t(64) << 20;

std::string Golden(const std::string& name) { return std::string(ZYD_GOLDEN_DIR) + "/" + name; }

// The player's staging buffers come from malloc: they are the caller's, not the codec's.
struct Staging {
    explicit Staging(const SequenceHeader& h)
        : vertices(Malloc(size_t(h.maxVertices) * 12)),
          uvs(Malloc(size_t(h.maxVertices) * 8)),
          normals(Malloc(size_t(h.maxVertices) * 12)),
          triangles(Malloc(size_t(h.maxTriangles) * 12)),
          texture(Malloc(TextureBytes(h.encoding, h.textureSize))) {}
    ~Staging() {
        for (void* p : {vertices, uvs, normals, triangles, texture}) std::free(p);
    }
    static void* Malloc(size_t n) { return std::malloc(n ? n : 1); }
    void* vertices;
    void* uvs;
    void* normals;
    void* triangles;
    void* texture;
};

// Opens `path`, plays it for a while and closes it; returns the frames delivered.
int PlayFor(const std::string& path, std::chrono::milliseconds time) {
    std::string error;
    auto seq = PlaybackSequence::Open(path, 0, -1, 0, &error);
    EXPECT_TRUE(seq) << path << ": " << error;
    if (!seq) return 0;
    Staging s(seq->Header());
    seq->SetSpeed(4);
    seq->Play(true);
    int delivered = 0, last = -1, nv = 0, nt = 0;
    const auto end = std::chrono::steady_clock::now() + time;
    while (std::chrono::steady_clock::now() < end) {
        const int id = seq->UpdateModel(static_cast<float*>(s.vertices), static_cast<float*>(s.uvs),
                                        static_cast<int32_t*>(s.triangles), static_cast<uint8_t*>(s.texture),
                                        static_cast<float*>(s.normals), last, &nv, &nt);
        if (id != -1) {
            last = id;
            ++delivered;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return delivered;
}

// What `zyd info` does: every frame read and decoded.
CheckResult CheckFile(const std::string& path) {
    std::string error;
    auto file = SequenceFile::Open(path, &error);
    if (!file) return {false, error, 0, 0};
    return CheckFrames(*file, UINT32_MAX);
}

TEST(MemoryBound, CraftedHeadersOpenPlayAndCheckInLittleMemory) {
    const struct {
        const char* file;
        bool plays;  // its frames still fit the claims
    } cases[] = {
        {"crafted_max_vertices.zyd", true}, {"crafted_max_vertices_quantised.zyd", true},
        {"crafted_max_record.zyd", true},   {"crafted_texture_8192.zyd", false},
        {"crafted_all_maxima.zyd", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        int delivered = 0;
        const size_t playing = PeakBytesDuring([&] { delivered = PlayFor(Golden(c.file), std::chrono::milliseconds(150)); });
        EXPECT_LT(playing, kLimit);
        EXPECT_EQ(delivered > 0, c.plays);
        CheckResult r;
        const size_t checking = PeakBytesDuring([&] { r = CheckFile(Golden(c.file)); });
        EXPECT_LT(checking, kLimit);
        EXPECT_TRUE(r.opened) << r.error;
        EXPECT_EQ(r.goodFrames == r.frames, c.plays);
    }
}

// A sparse file as large as its header claims (1 GiB, records up to 1 GiB): only its
// real records are read. An index entry that claims a record larger than any frame of
// the header's maxima can be is damage, refused at open.
TEST(MemoryBound, SparseFileWithHugeClaimsStaysSmall) {
    TempDir dir;
    std::vector<uint8_t> bytes = ReadBytes(Golden("good.zyd"));
    SequenceHeader h;
    std::string error;
    ASSERT_TRUE(ParseHeader({bytes.data(), kHeaderSize}, bytes.size(), &h, &error)) << error;
    h.fileSize = (uint64_t(1) << 30) + 4096;
    h.maxRecordSize = kMaxRecordBytes;
    auto write = [&](const std::string& name, uint32_t frame0Size) {
        std::vector<uint8_t> b = bytes;
        std::memcpy(&b[kHeaderSize + 8], &frame0Size, 4);  // frame 0's record size
        SequenceHeader w = h;
        w.indexCrc = Crc32(&b[kHeaderSize], size_t(h.frameCount) * kIndexEntrySize);
        WriteHeader(w, b.data());
        WriteBytes(dir.Path(name), b);
        EXPECT_EQ(::truncate(dir.Path(name).c_str(), off_t(h.fileSize)), 0);
    };
    uint32_t frame0Size = 0;
    std::memcpy(&frame0Size, &bytes[kHeaderSize + 8], 4);
    write("honest.zyd", frame0Size);
    write("lying.zyd", kMaxRecordBytes - 4096);

    int delivered = 0;
    EXPECT_LT(PeakBytesDuring([&] { delivered = PlayFor(dir.Path("honest.zyd"), std::chrono::milliseconds(150)); }),
              kLimit);
    EXPECT_GT(delivered, 0);
    CheckResult r;
    EXPECT_LT(PeakBytesDuring([&] { r = CheckFile(dir.Path("honest.zyd")); }), kLimit);
    EXPECT_EQ(r.goodFrames, 3u);

    EXPECT_LT(PeakBytesDuring([&] { r = CheckFile(dir.Path("lying.zyd")); }), kLimit);
    EXPECT_FALSE(r.opened);
    EXPECT_NE(r.error.find("damaged index: frame 0 claims"), std::string::npos) << r.error;
}

}  // namespace
}  // namespace zyd::test
