// The entry points' contract, driven as the sequence player drives them: open
// failures, descriptions, real-time delivery, pause, stop, seek, range modes,
// caps, several sequences, release on destroy.
#include <dirent.h>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

#include "codec/bridge_codec_zyd.h"
#include "codec/format/mesh_order.h"
#include "codec/testing/mesh_compare.h"
#include "codec/testing/test_sequences.h"
#include "codec/tools/synth_performer.h"
#include "codec/tools/texture_compressor.h"

namespace zyd::test {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr float kFps = 30;
constexpr uint32_t kFrames = 90;

// The player's staging buffers for one open sequence, filled with a sentinel so
// that writes (and their absence) show.
struct Staging {
    explicit Staging(int key) : key(key) {
        const int v = GetSequenceMaxVertices(key), t = GetSequenceMaxTriangles(key);
        const int s = GetTextureSize(key);
        vertices.assign(size_t(v) * 3, -7.0f);
        uvs.assign(size_t(v) * 2, -7.0f);
        normals.assign(size_t(v) * 3, -7.0f);
        triangles.assign(size_t(t) * 3, -7);
        texture.assign(TextureBytes(Encoding(GetTextureEncoding(key)), uint32_t(s)), 0xA5);
    }
    int Poll() {
        const int id = UpdateModel(key, vertices.data(), uvs.data(), triangles.data(), texture.data(), normals.data(),
                                   last, &vertexCount, &triangleCount);
        if (id != -1) last = id;
        return id;
    }
    // The frame number written into the texture now in the buffer.
    int TextureFrame() {
        TextureCompressor codec;
        std::vector<uint8_t> rgba;
        std::string error;
        const auto s = uint32_t(GetTextureSize(key));
        if (!codec.Decompress(texture.data(), texture.size(), s, Encoding(GetTextureEncoding(key)), &rgba, &error))
            return -2;
        return ReadFrameCode(rgba.data(), s);
    }
    int key;
    int last = -1;
    int vertexCount = -3, triangleCount = -3;
    std::vector<float> vertices, uvs, normals;
    std::vector<int32_t> triangles;
    std::vector<uint8_t> texture;
};

struct Delivery {
    int frame;
    double seconds;  // since the start of polling
    int vertexCount;
};

std::vector<Delivery> PollFor(Staging& s, double seconds, int intervalMs = 3) {
    std::vector<Delivery> out;
    const auto start = Clock::now();
    while (std::chrono::duration<double>(Clock::now() - start).count() < seconds) {
        const int id = s.Poll();
        if (id != -1) out.push_back({id, std::chrono::duration<double>(Clock::now() - start).count(), s.vertexCount});
        std::this_thread::sleep_for(milliseconds(intervalMs));
    }
    return out;
}

// The largest distance between a delivered position and the source's, matched through the
// order the stream encoder stores vertices in.
float MaxPositionError(const Model& shown, const Model& source) {
    std::vector<uint32_t> remap, ordered;
    StreamCodingOrder(source, &remap, &ordered);
    EXPECT_TRUE(SameTrianglesUpToRotation(shown.indices.data(), ordered.data(), source.triangleCount));
    float worst = 0;
    for (size_t v = 0; v < source.vertexCount; ++v)
        for (int d = 0; d < 3; ++d)
            worst = std::max(worst, std::fabs(shown.positions[remap[v] * 3 + d] - source.positions[v * 3 + d]));
    return worst;
}

int ThreadCount() {
    int n = 0;
    if (DIR* d = opendir("/proc/self/task")) {
        while (dirent* e = readdir(d)) n += e->d_name[0] != '.';
        closedir(d);
    }
    return n;
}

// Every case runs on a lossless sequence and on two stream ones (their predicted frames
// decoded from the key frame before on every seek, every fifth frame a key frame; their
// texture an H.264 video made into ETC1 blocks while playing, or delivered as its planes).
enum class Kind { Lossless, Stream, Planar };
class CodecContract : public ::testing::TestWithParam<Kind> {
protected:
    static void SetUpTestSuite() {
        dir = new TempDir();
        SynthParams params;
        params.frames = kFrames;
        params.fps = kFps;
        WriteSynth(dir->Path("seq.zyd"), params);
        params.profile = GeometryProfile::Stream;
        params.keyInterval = kStreamKeyInterval;
        params.textureVideo = true;
        WriteSynth(dir->Path("seq_stream.zyd"), params);
        params.encoding = Encoding::Yuv420;
        WriteSynth(dir->Path("seq_planar.zyd"), params);
        params.frames = 3;
        params.encoding = Encoding::Rgba32;
        WriteSynth(dir->Path("rgba32.zyd"), params);
    }
    static constexpr uint32_t kStreamKeyInterval = 5;
    bool Stream() const { return GetParam() != Kind::Lossless; }
    std::string Sequence() const {
        return GetParam() == Kind::Planar ? "seq_planar.zyd" : Stream() ? "seq_stream.zyd" : "seq.zyd";
    }
    static void TearDownTestSuite() {
        delete dir;
        dir = nullptr;
    }
    void TearDown() override {
        for (int key : keys) DestroySequence(key);
    }
    int Open(int begin = 0, int end = -1, int mode = 0, const std::string& name = "") {
        char error[600];
        const std::string path = dir->Path(name.empty() ? Sequence() : name);
        const int key = CreateSequence(0, path.c_str(), begin, end, mode, error);
        EXPECT_NE(key, 0) << error;
        if (key) keys.push_back(key);
        return key;
    }
    static TempDir* dir;
    std::vector<int> keys;
};
TempDir* CodecContract::dir = nullptr;

INSTANTIATE_TEST_SUITE_P(Profiles, CodecContract,
                         ::testing::Values(Kind::Lossless, Kind::Stream, Kind::Planar), [](const auto& info) {
                             return std::string(info.param == Kind::Planar   ? "Planar"
                                                : info.param == Kind::Stream ? "Stream"
                                                                             : "Lossless");
                         });

TEST_P(CodecContract, OpenFailuresSayWhy) {
    std::vector<uint8_t> good = ReadBytes(dir->Path("seq.zyd"));
    auto variant = [&](const std::string& name, auto change) {
        std::vector<uint8_t> b = good;
        change(b);
        WriteBytes(dir->Path(name), b);
        return dir->Path(name);
    };
    const std::string text = variant("text.zyd", [](auto& b) { b.assign(200, 'x'); });
    const std::string version = variant("version.zyd", [](auto& b) { b[8] = 9; });
    const std::string header = variant("header.zyd", [](auto& b) { b[20] ^= 0x40; });
    const std::string index = variant("index.zyd", [](auto& b) { b[kHeaderSize + 3] ^= 1; });
    const std::string truncated = variant("short.zyd", [](auto& b) { b.resize(b.size() / 2); });
    const std::string fifo = dir->Path("fifo.zyd");
    ::unlink(fifo.c_str());
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const struct {
        std::string path;
        std::string expected;
    } cases[] = {
        {dir->Path("absent.zyd"), "no such file"},
        {text, "not a zyd file"},
        {version, "unsupported version"},
        {header, "damaged header"},
        {index, "damaged index"},
        // The player sizes its texture buffer by block formats only.
        {dir->Path("rgba32.zyd"), "rgba32 textures cannot be delivered to the player"},
        {truncated, "damaged header"},
        {"/" + std::string(2000, 'a'), "aaaa"},  // a message longer than the buffer
        // What would block a reading open: refused before a byte is read.
        {fifo, "not a regular file: " + fifo + " (a FIFO)"},
        {"/dev/zero", "not a regular file: /dev/zero (a device)"},
        {dir->Path(""), "(a folder)"},
    };
    for (const auto& c : cases) {
        char error[600];
        std::memset(error, ' ', sizeof error);
        EXPECT_EQ(CreateSequence(0, c.path.c_str(), 0, -1, 0, error), 0) << c.path;
        const void* nul = std::memchr(error, '\0', sizeof error);
        ASSERT_NE(nul, nullptr) << "message not terminated inside the buffer";
        EXPECT_NE(std::string(error).find(c.expected), std::string::npos) << error;
    }
}

TEST_P(CodecContract, DescribesTheSequenceWithDistinctKeys) {
    const int a = Open(), b = Open();
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    for (int key : {a, b}) {
        EXPECT_EQ(GetSequenceNbFrames(key), int(kFrames));
        EXPECT_FLOAT_EQ(GetSequenceFramerate(key), kFps);
        EXPECT_EQ(GetTextureSize(key), 64);
        EXPECT_EQ(GetTextureEncoding(key), GetParam() == Kind::Planar ? 12 : 2);
        EXPECT_EQ(GetSequenceMaxVertices(key), 600);
        EXPECT_GT(GetSequenceMaxTriangles(key), 1000);
    }
    Play(a, 1);
    std::this_thread::sleep_for(milliseconds(50));
    EXPECT_EQ(GetSequenceNbFrames(a), int(kFrames));  // fixed while open
    EXPECT_EQ(GetSequenceMaxVertices(a), 600);
}

TEST_P(CodecContract, NothingIsDeliveredBeforePlayOrAfterDestroy) {
    const int key = Open();
    Staging s(key);
    std::this_thread::sleep_for(milliseconds(50));
    EXPECT_EQ(s.Poll(), -1);
    EXPECT_EQ(s.vertexCount, -3);
    EXPECT_EQ(s.vertices[0], -7.0f);
    EXPECT_EQ(s.texture[0], 0xA5);
    DestroySequence(key);
    keys.clear();
    EXPECT_EQ(s.Poll(), -1);
    EXPECT_EQ(GetSequenceNbFrames(key), 0);
}

// The open decodes the first active frame, so a Play right after it has that frame due
// and ready at the first poll: none of the first frames goes by unshown while it decodes.
TEST_P(CodecContract, TheFirstFrameIsReadyAtTheFirstPlay) {
    const int key = Open(10);  // a key frame of the stream sequence too
    Staging s(key);
    Play(key, 1);
    EXPECT_EQ(s.Poll(), 10);
    EXPECT_GT(s.vertexCount, 0);
}

TEST_P(CodecContract, DeliversWholeModelsOfTheFrameItNames) {
    const int key = Open();
    Staging s(key);
    Play(key, 1);
    const auto got = PollFor(s, 0.3);
    ASSERT_FALSE(got.empty());
    SynthPerformer performer(600, 64);
    Model expected;
    std::vector<uint8_t> rgba;
    performer.Frame(uint32_t(s.last), &expected, &rgba);
    ASSERT_EQ(s.vertexCount, int(expected.vertexCount));
    ASSERT_EQ(s.triangleCount, int(expected.triangleCount));
    Model shown;
    shown.vertexCount = uint32_t(s.vertexCount);
    shown.triangleCount = uint32_t(s.triangleCount);
    shown.positions.assign(s.vertices.begin(), s.vertices.begin() + s.vertexCount * 3);
    shown.uvs.assign(s.uvs.begin(), s.uvs.begin() + s.vertexCount * 2);
    shown.normals.assign(s.normals.begin(), s.normals.begin() + s.vertexCount * 3);
    shown.indices.assign(s.triangles.begin(), s.triangles.begin() + s.triangleCount * 3);
    if (!Stream()) {
        // The lossless profile hands back the same mesh, in the order the encoder chose.
        EXPECT_TRUE(SameMesh(shown, expected));
    } else {
        // The stream profile: the same triangles in the coding order, every position within
        // the error bound the file states.
        EXPECT_LE(MaxPositionError(shown, expected), 0.0005f);
    }
    EXPECT_EQ(s.TextureFrame(), s.last);
}

TEST_P(CodecContract, DeliversInRealTimeAtTheSpeedRatio) {
    for (float speed : {1.0f, 2.0f}) {
        SCOPED_TRACE(speed);
        const int key = Open();
        Staging s(key);
        SetSpeed(key, speed);
        Play(key, 1);
        const auto got = PollFor(s, 1.0);
        ASSERT_FALSE(got.empty());
        EXPECT_LE(got.front().seconds, 2.0 / kFps + 0.05) << "first model late";
        for (size_t i = 1; i < got.size(); ++i) EXPECT_GT(got[i].frame, got[i - 1].frame);
        for (const auto& d : got) {
            const double due = d.seconds * kFps * speed;
            EXPECT_LE(d.frame, due + 1.5) << "early at " << d.seconds;
            EXPECT_GE(d.frame, due - 5) << "late at " << d.seconds;
        }
        EXPECT_GE(got.size(), size_t(kFps * speed * 0.6));
    }
}

TEST_P(CodecContract, PauseHoldsAndPlayResumesWhereItStood) {
    const int key = Open();
    Staging s(key);
    Play(key, 1);
    PollFor(s, 0.3);
    Play(key, 0);
    PollFor(s, 0.05);  // a model due at the pause may still come
    const int held = s.last;
    EXPECT_TRUE(PollFor(s, 0.3).empty());
    Play(key, 1);
    const auto got = PollFor(s, 0.2);
    ASSERT_FALSE(got.empty());
    EXPECT_GT(got.front().frame, held);
    EXPECT_LE(got.front().frame, held + 3);
}

TEST_P(CodecContract, StopPausesAndRewinds) {
    const int key = Open(10, 60);
    Staging s(key);
    Play(key, 1);
    PollFor(s, 0.3);
    Stop(key);
    EXPECT_TRUE(PollFor(s, 0.2).empty());
    s.last = -1;
    Play(key, 1);
    const auto got = PollFor(s, 0.1);
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.front().frame, 10);
}

// A paused seek shows the sought frame and nothing else. A lossless frame is decoded
// inside GotoFrame; a stream frame off the key-frame interval comes from the decode thread
// (it needs the frames back to its key frame), at a poll soon after; one on the interval
// is decoded inside GotoFrame too. GotoFrame itself never takes long.
TEST_P(CodecContract, PausedSeekIsReadyAtOnceAndFrameAccurate) {
    const int key = Open();
    Staging s(key);
    for (int frame : {57, 3, 88, 3, 55}) {
        SCOPED_TRACE(frame);
        const auto start = Clock::now();
        GotoFrame(key, frame);
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        EXPECT_LT(ms, 100.0);  // a few ms normally; generous under sanitizers
        const bool atOnce = !Stream() || frame % int(kStreamKeyInterval) == 0;
        int id = s.Poll();
        if (!atOnce)
            for (int i = 0; i < 400 && id == -1 && s.last != frame; ++i) {
                std::this_thread::sleep_for(milliseconds(5));
                id = s.Poll();
            }
        EXPECT_EQ(id, frame == 3 && s.last == 3 && id == -1 ? -1 : frame);
        EXPECT_EQ(s.last, frame);
        EXPECT_EQ(s.TextureFrame(), frame);
        EXPECT_TRUE(PollFor(s, 0.1).empty()) << "paused, nothing newer";
    }
}

TEST_P(CodecContract, SeekWhilePlayingResumesFromTheSoughtFrame) {
    const int key = Open();
    Staging s(key);
    Play(key, 1);
    PollFor(s, 0.2);
    GotoFrame(key, 70);
    const auto got = PollFor(s, 0.2);
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.front().frame, 70);
    EXPECT_GT(got.back().frame, 70);
}

TEST_P(CodecContract, SpeedChangesTakeEffectAtOnce) {
    const int key = Open();
    Staging s(key);
    Play(key, 1);
    PollFor(s, 0.3);
    const int before = s.last;
    SetSpeed(key, 4);
    const auto got = PollFor(s, 0.4);
    ASSERT_FALSE(got.empty());
    // 0.4 s at 4 × 30 fps is 48 frames; at the old speed it would be 12.
    EXPECT_GT(got.back().frame - before, 30);
}

// Each mode over the active range 5..14 at 4× speed (a pass takes 83 ms), Hide at 1×.
TEST_P(CodecContract, EndsOfTheActiveRangeFollowTheMode) {
    for (int mode : {0, 1, 2, 3}) {
        SCOPED_TRACE(mode);
        const int key = Open(5, 14, mode);
        Staging s(key);
        // Hide ends after one pass, at 1x: a frame later than its step is skipped like any
        // other, the last one included, and under the sanitizers a stream frame with its
        // texture video can take longer than a step at 4x (8 ms) to decode.
        SetSpeed(key, mode == 3 ? 1 : 4);
        Play(key, 1);
        // 120 frames a second nominally; the margin is for a loaded machine under the
        // sanitizers, where decoding runs several times slower.
        const auto got = PollFor(s, 1.2, 1);
        ASSERT_GE(got.size(), 8u);
        bool wrapped = false, turnedDown = false, turnedUp = false;
        for (size_t i = 0; i < got.size(); ++i) {
            if (mode != 3 || got[i].frame != 15) {
                EXPECT_GE(got[i].frame, 5);
                EXPECT_LE(got[i].frame, 14);
            }
            if (i == 0) continue;
            const int step = got[i].frame - got[i - 1].frame;
            if (step < -5) wrapped = true;
            if (step < 0 && step > -5) turnedDown = true;
            if (step > 0 && turnedDown) turnedUp = true;
        }
        switch (mode) {
            case 0:
                EXPECT_TRUE(wrapped);
                break;
            case 1:
                EXPECT_FALSE(wrapped);
                EXPECT_TRUE(turnedDown);
                EXPECT_TRUE(turnedUp);
                break;
            case 2:
                EXPECT_EQ(got.back().frame, 14);
                for (size_t i = 1; i < got.size(); ++i) EXPECT_GT(got[i].frame, got[i - 1].frame);
                break;
            case 3:
                EXPECT_EQ(got.back().frame, 15);
                EXPECT_EQ(got.back().vertexCount, 0);
                EXPECT_EQ(s.triangleCount, 0);
                EXPECT_EQ(got[got.size() - 2].frame, 14);
                break;
        }
    }
}

TEST_P(CodecContract, FillLevelsStayWithinTheCaps) {
    const int key = Open();
    SetMeshBufferMaxSize(key, 3);
    SetChunkBufferMaxSize(key, 2);
    GotoFrame(key, 0);
    Play(key, 0);
    int maxMesh = 0, maxChunk = 0;
    for (int i = 0; i < 60; ++i) {
        maxMesh = std::max(maxMesh, GetMeshBufferSize(key));
        maxChunk = std::max(maxChunk, GetChunkBufferSize(key));
        std::this_thread::sleep_for(milliseconds(3));
    }
    EXPECT_EQ(maxMesh, 3) << "a paused sequence fills its model buffer to the cap";
    EXPECT_LE(maxChunk, 2);
    EXPECT_GE(maxChunk, 1);
    Staging s(key);
    Play(key, 1);
    for (int i = 0; i < 100; ++i) {
        s.Poll();
        EXPECT_LE(GetMeshBufferSize(key), 3);
        EXPECT_LE(GetChunkBufferSize(key), 2);
        std::this_thread::sleep_for(milliseconds(2));
    }
}

TEST_P(CodecContract, TwoSequencesPlayIndependently) {
    const int a = Open(0, -1, 0), b = Open(40, 89, 0);
    Staging sa(a), sb(b);
    Play(a, 1);
    Play(b, 1);
    SetSpeed(b, 2);
    const auto start = Clock::now();
    std::vector<int> fa, fb;
    while (Clock::now() - start < milliseconds(400)) {
        if (sa.Poll() != -1) fa.push_back(sa.last);
        if (sb.Poll() != -1) fb.push_back(sb.last);
        std::this_thread::sleep_for(milliseconds(3));
    }
    ASSERT_FALSE(fa.empty());
    ASSERT_FALSE(fb.empty());
    EXPECT_LT(fa.back(), 25);
    EXPECT_GE(fb.front(), 40);
    EXPECT_EQ(sa.TextureFrame(), sa.last);
    EXPECT_EQ(sb.TextureFrame(), sb.last);
}

TEST_P(CodecContract, DestroyJoinsItsThreads) {
    DestroySequence(Open());  // a sanitizer may start a helper thread with the first one
    keys.clear();
    // A joined thread can still be listed for a moment while it finishes exiting (under
    // qemu's user-mode emulation, for milliseconds after the join): the count is taken once
    // it holds still, and after the destroy it must come back to it; a thread never joined stays.
    int before = ThreadCount();
    for (int settled = 0; settled < 100; ++settled) {
        std::this_thread::sleep_for(milliseconds(20));
        const int now = ThreadCount();
        if (now == before) break;
        before = now;
    }
    const int key = Open();
    EXPECT_GT(ThreadCount(), before);
    Play(key, 1);
    std::this_thread::sleep_for(milliseconds(30));
    DestroySequence(key);
    keys.clear();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (ThreadCount() != before && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(milliseconds(5));
    EXPECT_EQ(ThreadCount(), before);
}

TEST_P(CodecContract, NullBuffersAreRefused) {
    const int key = Open();
    GotoFrame(key, 4);
    int v = -3, t = -3;
    EXPECT_EQ(UpdateModel(key, nullptr, nullptr, nullptr, nullptr, nullptr, -1, &v, &t), -1);
    EXPECT_EQ(v, -3);
}

TEST_P(CodecContract, DamagedFrameIsSkippedAndPlaybackGoesOn) {
    std::vector<uint8_t> b = ReadBytes(dir->Path(Sequence()));
    // Frame 3's record starts where the index says; flip a byte in its middle.
    const uint8_t* entry = b.data() + kHeaderSize + 3 * kIndexEntrySize;
    uint64_t offset = 0;
    std::memcpy(&offset, entry, 8);
    b[size_t(offset) + 200] ^= 0xFF;
    WriteBytes(dir->Path("damaged.zyd"), b);
    testing::internal::CaptureStderr();
    const int key = Open(0, 9, 0, "damaged.zyd");
    Staging s(key);
    SetSpeed(key, 3);
    Play(key, 1);
    const auto got = PollFor(s, 0.5);
    const std::string log = testing::internal::GetCapturedStderr();
    ASSERT_GT(got.size(), 10u);
    // A stream sequence skips to the next key frame (5): frame 4 was coded against frame 3.
    const int lastSkipped = Stream() ? 4 : 3;
    for (const auto& d : got) EXPECT_TRUE(d.frame < 3 || d.frame > lastSkipped) << d.frame;
    EXPECT_NE(log.find("frame 3"), std::string::npos);
    EXPECT_EQ(log.find("frame 3"), log.rfind("frame 3")) << "logged once:\n" << log;
    EXPECT_EQ(log.find("frame 4"), std::string::npos) << "the damage is reported once:\n" << log;
}

// A file that shrinks while it plays (its records past frame 4 unreadable) and grows back:
// the reader stays near the clock, retries the same record with a back-off instead of
// racing through the schedule, reports the outage once (the fill level reads -1 meanwhile)
// and, once the records are back, delivers again in step with the clock.
TEST_P(CodecContract, ReadFaultsAreRetriedAndPlaybackResumesWithTheClock) {
    const std::vector<uint8_t> whole = ReadBytes(dir->Path(Sequence()));
    WriteBytes(dir->Path("shrinking.zyd"), whole);
    uint64_t cut = 0;
    std::memcpy(&cut, whole.data() + kHeaderSize + 5 * kIndexEntrySize, 8);  // frame 5's record
    testing::internal::CaptureStderr();
    const int key = Open(0, -1, 0, "shrinking.zyd");
    SetChunkBufferMaxSize(key, 4);
    SetMeshBufferMaxSize(key, 3);
    Staging s(key);
    Play(key, 1);
    PollFor(s, 0.05);
    ASSERT_EQ(::truncate(dir->Path("shrinking.zyd").c_str(), off_t(cut)), 0);
    bool sawOutage = false;
    const auto outageEnd = Clock::now() + milliseconds(800);
    while (Clock::now() < outageEnd) {
        s.Poll();
        sawOutage |= GetChunkBufferSize(key) == -1;
        std::this_thread::sleep_for(milliseconds(5));
    }
    WriteBytes(dir->Path("shrinking.zyd"), whole);
    PollFor(s, 0.7);  // the back-off is at most half a second
    std::vector<std::pair<int, int>> got;  // frame delivered, the clock's frame then
    const auto end = Clock::now() + milliseconds(500);
    while (Clock::now() < end) {
        if (s.Poll() != -1) got.emplace_back(s.last, GetSequenceCurrentFrame(key));
        std::this_thread::sleep_for(milliseconds(3));
    }
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(sawOutage) << "the fill level shows the outage";
    ASSERT_GE(got.size(), 8u) << "delivery resumed\n" << log;
    for (const auto& [frame, clock] : got) {
        const int behind = (clock - frame + int(kFrames)) % int(kFrames);
        EXPECT_LE(behind, 2) << "frame " << frame << " with the clock at " << clock;
    }
    EXPECT_GE(GetChunkBufferSize(key), 0);
    const std::string reported = "cannot read frame";
    ASSERT_NE(log.find(reported), std::string::npos) << log;
    EXPECT_EQ(log.find(reported), log.rfind(reported)) << "once per outage:\n" << log;
    EXPECT_NE(log.find(dir->Path("shrinking.zyd") + " can be read again"), std::string::npos) << log;
    EXPECT_EQ(log.find("damaged"), std::string::npos) << "a read fault is not damage:\n" << log;
}

// ---- the driven clock (SetClockTime): the host's time, not the wall clock ----

// Steps a driven sequence as a game stepped at `dt` does, with no waiting between calls
// (far faster than real time), and returns the frame handed out at each step (-1: none new).
std::vector<int> DriveSteps(Staging& s, int steps, double dt, double start = 0) {
    std::vector<int> got;
    for (int i = 1; i <= steps; ++i) {
        SetClockTime(s.key, start + i * dt);
        got.push_back(s.Poll());
    }
    return got;
}

TEST_P(CodecContract, DrivenClockDeliversTheFrameOfEachTimeHoweverFastItIsStepped) {
    struct Case {
        double dt;
        float speed;
        int meshCap, chunkCap;
    };
    // One frame a step, two steps a frame, 2.5 frames a step, double speed; the tight caps
    // make the decode thread the bottleneck of every step.
    for (const Case c : {Case{1 / 30.0, 1, 10, 180}, Case{1 / 60.0, 1, 1, 1}, Case{1 / 12.0, 1, 3, 2},
                         Case{1 / 30.0, 2, 2, 2}}) {
        SCOPED_TRACE(testing::Message() << "dt " << c.dt << " speed " << c.speed << " caps " << c.meshCap);
        const int key = Open();
        SetMeshBufferMaxSize(key, c.meshCap);
        SetChunkBufferMaxSize(key, c.chunkCap);
        SetSpeed(key, c.speed);
        Staging s(key);
        EXPECT_EQ(SetClockTime(key, 100.0), -1) << "not playing yet";
        Play(key, 1);
        ASSERT_EQ(SetClockTime(key, 100.0), 0);
        ASSERT_EQ(s.Poll(), 0);
        const auto wallStart = Clock::now();
        const int steps = 130;
        const auto got = DriveSteps(s, steps, c.dt, 100.0);
        const double wall = std::chrono::duration<double>(Clock::now() - wallStart).count();
        int lastFrame = 0;
        for (int i = 1; i <= steps; ++i) {
            const int frame = int(std::floor(i * c.dt * kFps * c.speed + 1e-6)) % int(kFrames);
            const int expected = frame == lastFrame ? -1 : frame;
            ASSERT_EQ(got[size_t(i - 1)], expected) << "step " << i;
            lastFrame = frame;
        }
        EXPECT_EQ(s.TextureFrame(), lastFrame) << "the model's texture is its frame's";
        // The game time stepped is over four seconds; the test must not have waited it out
        // (with the default caps: tight ones make every step a hand-over between threads).
        if (c.meshCap == 10) {
            EXPECT_LT(wall, steps * c.dt) << "a driven step waits for decoding only";
        }
        DestroySequence(key);
        keys.pop_back();
    }
}

TEST_P(CodecContract, DrivenClockGivesTheSameDeliveriesEveryRun) {
    std::vector<int> first;
    for (int run = 0; run < 3; ++run) {
        const int key = Open(3, 40, 1);  // back and forth over 3..40
        SetMeshBufferMaxSize(key, 2);
        Staging s(key);
        SetClockTime(key, 0);
        Play(key, 1);
        std::vector<int> got = DriveSteps(s, 120, 0.021);  // a step that does not divide a frame
        // A seek mid-run lands on its frame at that time, a stream frame off its key frames too.
        GotoFrame(key, 17);
        std::vector<int> after = DriveSteps(s, 20, 0.021, 120 * 0.021);
        EXPECT_EQ(after.front(), 17) << "the sought frame is the one due";
        got.insert(got.end(), after.begin(), after.end());
        if (run == 0)
            first = got;
        else
            EXPECT_EQ(got, first) << "run " << run;
        DestroySequence(key);
        keys.pop_back();
    }
}

TEST_P(CodecContract, DrivenClockEndsOfTheRangeArriveAtTheirTime) {
    for (int mode : {2, 3}) {
        SCOPED_TRACE(mode);
        const int key = Open(5, 14, mode);
        Staging s(key);
        SetClockTime(key, 0);
        Play(key, 1);
        const auto got = DriveSteps(s, 15, 1 / 30.0);
        // Frames 6..14 at steps 1..9; Hide's empty model at step 10 exactly; then nothing.
        for (int i = 1; i <= 15; ++i) {
            int expected = -1;
            if (i <= 9) expected = 5 + i;
            if (mode == 3 && i == 10) expected = 15;
            EXPECT_EQ(got[size_t(i - 1)], expected) << "step " << i;
        }
        if (mode == 3) {
            EXPECT_EQ(s.vertexCount, 0);
        }
        EXPECT_EQ(SetClockTime(key, 1.0), 14) << "past the end the clock holds the last frame";
        DestroySequence(key);
        keys.pop_back();
    }
}

TEST_P(CodecContract, DrivenClockHoldsWhilePausedAndRefusesBadTimes) {
    const int key = Open();
    Staging s(key);
    SetClockTime(key, 10);
    Play(key, 1);
    ASSERT_EQ(s.Poll(), 0);
    EXPECT_EQ(SetClockTime(key, 10 + 4 / 30.0), 4);
    EXPECT_EQ(s.Poll(), 4);
    Play(key, 0);
    EXPECT_EQ(SetClockTime(key, 20), 4) << "paused, time passes without the clock";
    EXPECT_EQ(s.Poll(), -1);
    Play(key, 1);
    EXPECT_EQ(SetClockTime(key, 20 + 1 / 30.0), 5);
    EXPECT_EQ(s.Poll(), 5);
    testing::internal::CaptureStderr();
    EXPECT_EQ(SetClockTime(key, std::nan("")), -1);
    EXPECT_EQ(SetClockTime(key, 1e300), -1);
    EXPECT_EQ(SetClockTime(key, 5), 5) << "an earlier time holds the clock";
    EXPECT_EQ(SetClockTime(key, 4), 5);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("out of range"), std::string::npos) << log;
    EXPECT_EQ(log.find("before the last one"), log.rfind("before the last one")) << "logged once:\n" << log;
    EXPECT_EQ(SetClockTime(key, 20 + 2 / 30.0), 6);
    EXPECT_EQ(s.Poll(), 6);
    EXPECT_EQ(SetClockTime(999, 1), -1) << "an unknown key";
}

TEST_P(CodecContract, DrivenClockSkipsADamagedFrameWithoutWaitingForIt) {
    std::vector<uint8_t> b = ReadBytes(dir->Path(Sequence()));
    const uint8_t* entry = b.data() + kHeaderSize + 3 * kIndexEntrySize;
    uint64_t offset = 0;
    std::memcpy(&offset, entry, 8);
    b[size_t(offset) + 200] ^= 0xFF;
    WriteBytes(dir->Path("damaged_driven.zyd"), b);
    testing::internal::CaptureStderr();
    const int key = Open(0, 9, 0, "damaged_driven.zyd");
    Staging s(key);
    SetClockTime(key, 0);
    Play(key, 1);
    const auto start = Clock::now();
    const auto got = DriveSteps(s, 8, 1 / 30.0);
    testing::internal::GetCapturedStderr();
    EXPECT_LT(std::chrono::duration<double>(Clock::now() - start).count(), 5.0) << "no wait for the damaged frame";
    // The damaged frame (and for a stream sequence the one coded against it) shows nothing new.
    const std::vector<int> expected = Stream() ? std::vector<int>{1, 2, -1, -1, 5, 6, 7, 8}
                                               : std::vector<int>{1, 2, -1, 4, 5, 6, 7, 8};
    EXPECT_EQ(got, expected);
}

TEST(CodecLibrary, ExportsEveryEntryPointByName) {
    void* lib = dlopen(ZYD_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    for (const char* name : {"CreateSequence",
                             "DestroySequence",
                             "Stop",
                             "Play",
                             "UpdateModel",
                             "GetTextureSize",
                             "GetTextureEncoding",
                             "GetSequenceMaxVertices",
                             "GetSequenceMaxTriangles",
                             "GetSequenceFramerate",
                             "GetSequenceNbFrames",
                             "GotoFrame",
                             "SetSpeed",
                             "GetChunkBufferSize",
                             "GetMeshBufferSize",
                             "SetChunkBufferMaxSize",
                             "SetMeshBufferMaxSize",
                             "SetHTTPDownloadSize",
                             "SetHTTPKeepInCache",
                             "GetSequenceCurrentFrame",
                             "GetHTTPDownloadSize",
                             "GetHTTPKeepInCache",
                             "SetClockTime"})
        EXPECT_NE(dlsym(lib, name), nullptr) << name;
    EXPECT_EQ(dlsym(lib, "_ZN3zyd11Crc32EPKvm"), nullptr) << "internals stay hidden";
    dlclose(lib);
}

}  // namespace
}  // namespace zyd::test
