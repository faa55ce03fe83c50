// Opening and playing over HTTP against a server with faults: each case recovers or fails
// clearly within its deadline (the open's is 1 s here, set through the environment), with
// the address in its message and memory bounded by what the server really sends.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "codec/bridge_codec_zyd.h"
#include "codec/format/sequence_file.h"
#include "codec/io/http_source.h"
#include "codec/testing/fault_server.h"
#include "codec/testing/memory_meter.h"
#include "codec/testing/served_sequence_fixture.h"
#include "codec/testing/test_sequences.h"

namespace zyd::test {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

class HttpFaults : public ServedSequenceFixture {
protected:
    void TearDown() override {
        for (int key : keys) DestroySequence(key);
    }
    // CreateSequence; the key, or 0 with `error` holding the message.
    int Open(const std::string& url, std::string* error = nullptr, double* seconds = nullptr) {
        char buffer[600] = {};
        const auto start = Clock::now();
        const int key = CreateSequence(0, url.c_str(), 0, -1, 0, buffer);
        if (seconds) *seconds = SecondsSince(start);
        if (error) *error = buffer;
        if (key) keys.push_back(key);
        return key;
    }
    std::vector<int> keys;
};

TEST_F(HttpFaults, ATransientServerErrorAtOpenIsRetried) {
    server->errorsLeft = 2;
    std::string error;
    EXPECT_NE(Open(server->Url("range"), &error), 0) << error;
    EXPECT_GE(server->requests, 3);
}

// Each failure comes back within the open's deadline and names the address; a 4xx is
// never asked again.
TEST_F(HttpFaults, OpenFailuresComeBackInTimeNamingTheAddress) {
    const struct {
        std::string url;
        const char* says;
        int requests;  // at most, 0: any
    } cases[] = {
        {server->Url("range").replace(server->Url("range").find("seq"), 3, "nope"), "HTTP status 404", 1},
        {"http://127.0.0.1:1/seq.zyd", "connection failed", 0},
        {server->Url("stall"), "no usable answer within 1.0 s", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        const int before = server->requests;
        std::string error;
        double seconds = 0;
        EXPECT_EQ(Open(c.url, &error, &seconds), 0);
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        EXPECT_NE(error.find(c.url), std::string::npos) << "the address: " << error;
        EXPECT_LT(seconds, 1.8);
        if (c.requests) {
            EXPECT_LE(server->requests - before, c.requests);
        }
    }
}

// A server that ignores Range is held in memory only up to a limit: an endless body is
// cut there, an announced size above it is refused before a byte is kept.
TEST_F(HttpFaults, AServerThatIgnoresRangeIsHeldOnlyUpToTheLimit) {
    HttpOptions options;
    const struct {
        std::string mode;
        size_t limit;
        const char* says;
    } cases[] = {
        {"endless", size_t(4) << 20, "the server ignored the range request and sent more than 4 MiB"},
        {"norange", size_t(64) << 10, "the server ignored the range request and announced"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        options.wholeBodyLimit = c.limit;
        std::string error;
        std::unique_ptr<HttpSource> source;
        const auto start = Clock::now();
        const size_t peak = PeakBytesDuring([&] { source = HttpSource::Open(server->Url(c.mode), &error, options); });
        EXPECT_FALSE(source);
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        // The meter counts every thread's allocations, the loopback server's too, and a
        // body buffer may double once past the limit: a few MiB of slack, far from the
        // gigabyte an unbounded reader would hold.
        EXPECT_LT(peak, c.limit * 2 + (size_t(4) << 20));
        EXPECT_LT(SecondsSince(start), 3.0);  // loopback speed; generous under sanitizers
    }
}

// 4 KB/s: the open asks only for what the header and index need, so it comes back
// within its deadline; closing does not wait for the slow download under way.
TEST_F(HttpFaults, ASlowServerOpensWithinTheDeadline) {
    setenv("ZYD_HTTP_OPEN_TIMEOUT_MS", "3000", 1);
    std::string error;
    double seconds = 0;
    const int key = Open(server->Url("slow"), &error, &seconds);
    ASSERT_NE(key, 0) << error;
    EXPECT_LT(seconds, 3.0);
    Play(key, 1);
    std::this_thread::sleep_for(milliseconds(100));
    const auto start = Clock::now();
    DestroySequence(key);
    keys.clear();
    EXPECT_LT(SecondsSince(start), 1.5);
}

// A server that claims a 1 GiB file whose header claims 1 GiB records: only what the
// index really names is fetched and held; an index entry claiming more than a frame can
// be is refused at open.
TEST_F(HttpFaults, AClaimedGigabyteStaysSmall) {
    std::vector<uint8_t> bytes = ReadBytes(dir.Path("seq.zyd"));
    SequenceHeader h;
    std::string error;
    ASSERT_TRUE(ParseHeader({bytes.data(), kHeaderSize}, bytes.size(), &h, &error)) << error;
    h.fileSize = uint64_t(1) << 30;
    h.maxRecordSize = kMaxRecordBytes;
    WriteHeader(h, bytes.data());
    server->claimedSize = h.fileSize;
    server->SetBody(bytes);
    int delivered = 0;
    const size_t playing = PeakBytesDuring([&] {
        const int key = Open(server->Url("claim"), &error);
        ASSERT_NE(key, 0) << error;
        std::vector<float> v(600 * 3), uv(600 * 2), n(600 * 3);
        std::vector<int32_t> t(size_t(GetSequenceMaxTriangles(key)) * 3);
        std::vector<uint8_t> tex(TextureBytes(Encoding::Etc1, 64));
        int nv = 0, nt = 0, last = -1;
        Play(key, 1);
        for (int i = 0; i < 100; ++i) {
            const int id = UpdateModel(key, v.data(), uv.data(), t.data(), tex.data(), n.data(), last, &nv, &nt);
            if (id != -1) last = id, ++delivered;
            std::this_thread::sleep_for(milliseconds(3));
        }
        DestroySequence(key);
        keys.clear();
    });
    EXPECT_GT(delivered, 3);
    EXPECT_LT(playing, size_t(64) << 20);

    const uint32_t huge = kMaxRecordBytes - 4096;
    std::memcpy(&bytes[kHeaderSize + 8], &huge, 4);  // frame 0's record size
    h.indexCrc = Crc32(&bytes[kHeaderSize], size_t(h.frameCount) * kIndexEntrySize);
    WriteHeader(h, bytes.data());
    server->SetBody(bytes);
    const size_t refusing = PeakBytesDuring([&] { EXPECT_EQ(Open(server->Url("claim"), &error), 0); });
    EXPECT_NE(error.find("damaged index: frame 0 claims"), std::string::npos) << error;
    EXPECT_LT(refusing, size_t(64) << 20);
}

// The server answers 404 for a second and a half while the sequence plays: the reader backs
// off and retries, the outage is logged once with the address (and the fill level reads
// -1 meanwhile), and playback resumes in step with the clock once the file is back.
TEST_F(HttpFaults, PlaybackResumesAfterAFlappingNotFound) {
    // The reads made before the download size is set may fetch a first 1 MiB window:
    // enough frames, played fast, that it holds well under a second of them and the
    // outage falls on requests.
    constexpr int kFrames = 150;
    SynthParams params;
    params.frames = kFrames;
    WriteSynth(dir.Path("big.zyd"), params);
    server->SetBody(ReadBytes(dir.Path("big.zyd")));
    testing::internal::CaptureStderr();
    std::string error;
    const int key = Open(server->Url("range"), &error);
    ASSERT_NE(key, 0) << error;
    SetHTTPDownloadSize(key, 64 << 10);
    SetChunkBufferMaxSize(key, 4);
    SetMeshBufferMaxSize(key, 3);
    std::vector<float> v(600 * 3), uv(600 * 2), n(600 * 3);
    std::vector<int32_t> t(size_t(GetSequenceMaxTriangles(key)) * 3);
    std::vector<uint8_t> tex(TextureBytes(Encoding::Etc1, uint32_t(GetTextureSize(key))));
    int nv = 0, nt = 0, last = -1;
    auto poll = [&](double seconds, std::vector<std::pair<int, int>>* got) {
        bool sawOutage = false;
        const auto end = Clock::now() + std::chrono::duration<double>(seconds);
        while (Clock::now() < end) {
            const int id = UpdateModel(key, v.data(), uv.data(), t.data(), tex.data(), n.data(), last, &nv, &nt);
            if (id != -1) {
                last = id;
                if (got) got->emplace_back(id, GetSequenceCurrentFrame(key));
            }
            sawOutage |= GetChunkBufferSize(key) == -1;
            std::this_thread::sleep_for(milliseconds(3));
        }
        return sawOutage;
    };
    SetSpeed(key, 3);
    Play(key, 1);
    poll(0.2, nullptr);
    server->notFound = true;
    const int before = server->requests;
    const bool sawOutage = poll(1.5, nullptr);
    const int duringOutage = server->requests - before;
    server->notFound = false;
    poll(0.8, nullptr);
    std::vector<std::pair<int, int>> got;
    poll(0.5, &got);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(sawOutage) << duringOutage << " requests during the outage, last frame " << last << "\n" << log;
    ASSERT_GE(got.size(), 8u) << log;
    for (const auto& [frame, clock] : got) {
        const int behind = (clock - frame + kFrames) % kFrames;
        EXPECT_LE(behind, 2) << "frame " << frame << " with the clock at " << clock;
    }
    const std::string reported = "cannot read frame";
    ASSERT_NE(log.find(reported), std::string::npos) << log;
    EXPECT_EQ(log.find(reported), log.rfind(reported)) << "once per outage:\n" << log;
    EXPECT_NE(log.find(server->Url("range") + " (HTTP status 404)"), std::string::npos) << log;
    EXPECT_NE(log.find(server->Url("range") + " can be read again"), std::string::npos) << log;
}

// A 206 whose Content-Range starts elsewhere than asked: its bytes are not taken for the
// ones asked for (they could pass a checksum meant for another place).
TEST_F(HttpFaults, AnAnswerForOtherBytesIsRefused) {
    std::string error;
    HttpOptions options;
    options.downloadSize = HttpSource::kMinDownloadSize;
    auto source = HttpSource::Open(server->Url("skewed"), &error, options);
    ASSERT_TRUE(source) << error;  // the first request starts at 0 anyway
    std::vector<uint8_t> bytes(16);
    EXPECT_FALSE(source->Read(source->Size() - 16, bytes.data(), bytes.size(), &error));
    EXPECT_NE(error.find("other bytes than asked for"), std::string::npos) << error;
}

TEST(HttpRedirects, AnHttpsAddressIsNeverRedirectedToPlainHttp) {
    EXPECT_STREQ(RedirectProtocols("https://example.org/seq.zyd"), "https");
    EXPECT_STREQ(RedirectProtocols("http://example.org/seq.zyd"), "http,https");
}

}  // namespace
}  // namespace zyd::test
