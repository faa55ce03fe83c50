// Reading sequences over HTTP from a loopback server started by the test: range
// requests, a server that ignores Range, 404, refused and dropped connections, and the
// keep-in-cache folder (reuse, validation by ETag, damaged copies, the setting off).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

#include "codec/bridge_codec_zyd.h"
#include "codec/format/sequence_file.h"
#include "codec/io/http_source.h"
#include "codec/testing/fault_server.h"
#include "codec/testing/served_sequence_fixture.h"
#include "codec/testing/test_sequences.h"

namespace zyd::test {
namespace {

class HttpSourceTest : public ServedSequenceFixture {
protected:
    // Reads every frame through a fresh source (checksums included); true when all were good.
    bool ReadAll(const std::string& url, bool keep = false, int downloadSize = 64 << 10) {
        std::string error;
        HttpOptions options;
        options.downloadSize = downloadSize;
        auto source = HttpSource::Open(url, &error, options);
        EXPECT_TRUE(source) << error;
        if (!source) return false;
        source->SetKeepInCache(keep);
        auto file = SequenceFile::Open(std::move(source), &error);
        EXPECT_TRUE(file) << error;
        if (!file) return false;
        std::vector<uint8_t> record;
        bool all = true;
        for (uint32_t f = 0; f < file->Header().frameCount; ++f) {
            const bool good = file->ReadRecord(f, record, &error) > 0;
            EXPECT_TRUE(good) << "frame " << f << ": " << error;
            all &= good;
        }
        return all;
    }
    std::vector<uint8_t> Sequence() { return ReadBytes(dir.Path("seq.zyd")); }
};

TEST_F(HttpSourceTest, ReadsEveryFrameWithRangeRequests) {
    const size_t size = ReadBytes(dir.Path("seq.zyd")).size();
    ASSERT_GT(size, size_t(3 * (64 << 10))) << "the file should span several windows";
    ReadAll(server->Url("range"));
    // One request per 64 KiB window, give or take records that straddle one.
    EXPECT_GE(server->requests, int(size / (64 << 10)));
    EXPECT_LE(server->requests, int(size / (64 << 10)) * 2 + 2);
}

// A reader with no play time ahead gets the least window instead of the download size
// (a whole window must arrive before the reader goes on), and a record across a
// window's end keeps the bytes already there: read in order, every byte comes once.
TEST_F(HttpSourceTest, AReaderShortOfLeadGetsSmallWindowsAndEveryByteOnce) {
    const size_t size = Sequence().size();
    ASSERT_GT(size, 3 * HttpSource::kMinWindow);
    std::string error;
    auto source = HttpSource::Open(server->Url("range"), &error);  // 1 MiB windows
    ASSERT_TRUE(source) << error;
    HttpSource* http = source.get();
    auto file = SequenceFile::Open(std::move(source), &error);
    ASSERT_TRUE(file) << error;
    const uint64_t opened = server->rangeBytesSent;
    http->SetReadLead(0);
    std::vector<uint8_t> record;
    ASSERT_GT(file->ReadRecord(0, record, &error), 0u) << error;
    EXPECT_LE(server->rangeBytesSent - opened, std::max<uint64_t>(HttpSource::kMinWindow, record.size()));
    for (uint32_t f = 1; f < file->Header().frameCount; ++f)
        ASSERT_GT(file->ReadRecord(f, record, &error), 0u) << "frame " << f << ": " << error;
    EXPECT_LE(server->rangeBytesSent, size) << "a byte was downloaded twice";
    EXPECT_GT(server->requests, 3);
}

TEST_F(HttpSourceTest, HandlesAServerThatIgnoresRange) {
    ReadAll(server->Url("norange"));
    EXPECT_EQ(server->requests, 1);
}

TEST_F(HttpSourceTest, ResumesADroppedConnection) {
    server->drops = 2;
    ReadAll(server->Url("drop"));
    EXPECT_LE(server->drops, 0) << "both cuts happened";
}

// Every answer cut half-way, the probe's too: the open keeps the bytes that came and
// resumes from there, as reads during playback do, instead of asking again from the start
// until its deadline.
TEST_F(HttpSourceTest, ResumesAnswersThatAreAllCutShortFromTheOpenOn) {
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(ReadAll(server->Url("cut")));
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 4.0);
    EXPECT_GT(server->requests, 8) << "the answers were cut, so there were more requests than windows";
}

TEST_F(HttpSourceTest, KeepInCacheServesTheNextOpenFromTheCache) {
    EXPECT_TRUE(ReadAll(server->Url("range"), true));
    int before = server->requests;
    EXPECT_TRUE(ReadAll(server->Url("range"), true));
    EXPECT_EQ(server->requests - before, 1) << "only the opening probe goes to the server";
    before = server->requests;
    EXPECT_TRUE(ReadAll(server->Url("norange"), true));  // another address: no cache of its own
    EXPECT_EQ(server->requests - before, 1);
}

// With keep-in-cache off the cache folder is neither read nor written.
TEST_F(HttpSourceTest, KeepInCacheOffReadsNoCache) {
    EXPECT_TRUE(ReadAll(server->Url("range"), true));
    const int before = server->requests;
    EXPECT_TRUE(ReadAll(server->Url("range"), false));
    EXPECT_GT(server->requests - before, 3) << "every window comes from the server";
}

// The server's file changed (same size, new ETag): the cached copy of the old one is not
// served, neither at the next open nor to a reader that had it open.
TEST_F(HttpSourceTest, ACachedFileIsValidatedByTheServersETag) {
    EXPECT_TRUE(ReadAll(server->Url("range"), true));
    std::string error;
    HttpOptions options;
    options.downloadSize = 64 << 10;
    auto source = HttpSource::Open(server->Url("range"), &error, options);
    ASSERT_TRUE(source) << error;
    auto stale = SequenceFile::Open(std::move(source), &error);
    ASSERT_TRUE(stale) << error;

    // The same size, every record different (and checksummed as such).
    std::vector<uint8_t> changed = Sequence();
    SequenceHeader h;
    ASSERT_TRUE(ParseHeader({changed.data(), kHeaderSize}, changed.size(), &h, &error)) << error;
    for (uint32_t f = 0; f < h.frameCount; ++f) {
        uint8_t* entry = changed.data() + kHeaderSize + f * kIndexEntrySize;
        uint64_t offset = 0;
        uint32_t size = 0;
        std::memcpy(&offset, entry, 8);
        std::memcpy(&size, entry + 8, 4);
        changed[offset + size - 1] ^= 0x01;  // the texture's last byte
        const uint32_t crc = Crc32(changed.data() + offset, size);
        std::memcpy(entry + 12, &crc, 4);
    }
    h.indexCrc = Crc32(changed.data() + kHeaderSize, size_t(h.frameCount) * kIndexEntrySize);
    WriteHeader(h, changed.data());
    server->SetBody(changed);
    EXPECT_TRUE(ReadAll(server->Url("range"), true)) << "the new file reads whole, past the old cache";

    // A reader opened before the change gets no mix of the two files: its reads past the
    // first window say the file changed.
    std::vector<uint8_t> record;
    bool sawChange = false;
    for (uint32_t f = 0; f < stale->Header().frameCount && !sawChange; ++f) {
        SequenceFile::Fault fault;
        if (stale->ReadRecord(f, record, &error, &fault) == 0) {
            EXPECT_EQ(fault, SequenceFile::Fault::Unreadable) << error;
            sawChange = error.find("changed on the server") != std::string::npos;
        }
    }
    EXPECT_TRUE(sawChange) << error;
}

// A cached copy whose bytes fail their checksum is dropped and fetched again.
TEST_F(HttpSourceTest, DamagedCacheIsDroppedAndFetchedAgain) {
    EXPECT_TRUE(ReadAll(server->Url("range"), true));
    std::string cacheFile;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path("cache")))
        if (entry.path().extension() == ".zydcache") cacheFile = entry.path().string();
    ASSERT_FALSE(cacheFile.empty());
    std::vector<uint8_t> cached = ReadBytes(cacheFile);
    for (size_t at = 70000; at < cached.size(); at += 5000) cached[at] ^= 0x5A;
    WriteBytes(cacheFile, cached);
    testing::internal::CaptureStderr();
    EXPECT_TRUE(ReadAll(server->Url("range"), true));
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("holds damaged bytes"), std::string::npos) << log;
    const int before = server->requests;
    EXPECT_TRUE(ReadAll(server->Url("range"), true)) << "the fresh cache is good";
    // The probe, and the first window's bytes that were read before the drop.
    EXPECT_LE(server->requests - before, 2);
}

TEST_F(HttpSourceTest, OpenFailuresSayWhy) {
    const struct {
        std::string url;
        const char* expected;
    } cases[] = {
        {server->Url("range").replace(server->Url("range").find("seq"), 3, "nope"), "HTTP status 404"},
        {"http://127.0.0.1:1/seq.zyd", "connection failed"},
    };
    for (const auto& c : cases) {
        char error[600];
        EXPECT_EQ(CreateSequence(0, c.url.c_str(), 0, -1, 0, error), 0);
        EXPECT_NE(std::string(error).find(c.expected), std::string::npos) << error;
    }
}

TEST_F(HttpSourceTest, PlaysThroughTheEntryPoints) {
    char error[600];
    const int key = CreateSequence(0, server->Url("range").c_str(), 0, -1, 0, error);
    ASSERT_NE(key, 0) << error;
    SetHTTPDownloadSize(key, 100000);
    SetHTTPKeepInCache(key, 0);
    EXPECT_EQ(GetHTTPDownloadSize(key), 100000);
    EXPECT_EQ(GetHTTPKeepInCache(key), 0);
    std::vector<float> v(size_t(GetSequenceMaxVertices(key)) * 3), uv(v.size()), n(v.size());
    std::vector<int32_t> t(size_t(GetSequenceMaxTriangles(key)) * 3);
    std::vector<uint8_t> tex(TextureBytes(Encoding(GetTextureEncoding(key)), uint32_t(GetTextureSize(key))));
    int nv = 0, nt = 0, last = -1, delivered = 0;
    Play(key, 1);
    // The open has fetched and decoded the first frame: it is there at Play.
    last = UpdateModel(key, v.data(), uv.data(), t.data(), tex.data(), n.data(), last, &nv, &nt);
    EXPECT_EQ(last, 0);
    delivered += last == 0;
    const auto start = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(500)) {
        const int id = UpdateModel(key, v.data(), uv.data(), t.data(), tex.data(), n.data(), last, &nv, &nt);
        if (id != -1) {
            EXPECT_GT(id, last);
            last = id;
            ++delivered;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
    DestroySequence(key);
    EXPECT_GE(delivered, 8);
    EXPECT_EQ(nv, 600);
}

}  // namespace
}  // namespace zyd::test
