// Reading sequences over HTTP from a loopback server started by the test: range
// requests, a server that ignores Range, 404, refused and dropped connections,
// and keep-in-cache reuse.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "codec/bridge_codec_zyd.h"
#include "codec/io/http_source.h"
#include "codec/format/sequence_file.h"
#include "tests/codec/test_sequences.h"

namespace zyd::test {
namespace {

// Serves one file under /range/ (ranges honoured), /norange/ (always the whole
// body with 200) and /drop/ (ranges honoured, but the next `drops` requests
// that do not start at 0 are cut off half-way).
class TestServer {
public:
    // The pattern's first capture group is the mode that Serve reads back. A path outside the
    // pattern gets the library's own 404, which OpenFailuresSayWhy relies on.
    explicit TestServer(std::vector<uint8_t> bytes) : body(std::move(bytes)) {
        server.Get(R"(/(range|norange|drop)/seq\.zyd)",
                   [this](const httplib::Request& req, httplib::Response& res) { Serve(req, res); });
        // The port is bound here, before the thread starts, so Url() is right as soon as the
        // constructor returns.
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
    }
    ~TestServer() {
        // stop() makes listen_after_bind() return. Without it join() would wait for ever, and
        // destroying a thread that was not joined ends the program.
        server.stop();
        thread.join();
    }
    std::string Url(const std::string& mode) const {
        return "http://127.0.0.1:" + std::to_string(port) + "/" + mode + "/seq.zyd";
    }
    // Atomic because the server's threads change both counters while the test thread reads or sets
    // them.
    std::atomic<int> requests{0};
    std::atomic<int> drops{0};

private:
    void Serve(const httplib::Request& req, httplib::Response& res) {
        ++requests;
        // The library would cut ranges itself; this server decides what it honours.
        const_cast<httplib::Request&>(req).ranges.clear();
        const std::string mode = req.matches[1];
        const size_t size = body.size();
        if (mode == "norange" || !req.has_header("Range")) {
            res.set_content(std::string(body.begin(), body.end()), "application/octet-stream");
            return;
        }
        const std::string range = req.get_header_value("Range");
        // `last` starts at the final byte, so an open range such as "bytes=100-", where sscanf
        // fills only `first` and returns 1, runs to the end of the file.
        size_t first = 0, last = size - 1;
        if (std::sscanf(range.c_str(), "bytes=%zu-%zu", &first, &last) < 1 || first >= size) {
            res.status = 416;
            return;
        }
        // A range may reach past the end: with a 1000-byte body, "bytes=900-1999" becomes 900 to
        // 999, a length of 100.
        last = std::min(last, size - 1);
        const size_t length = last - first + 1;
        // The order of the tests matters: `drops` is only counted down for /drop/ requests that
        // start past 0. fetch_sub returns the old value, so drops = 2 cuts two requests, and later
        // ones take the counter below zero.
        const bool cut = mode == "drop" && first > 0 && drops.fetch_sub(1) > 0;
        res.status = 206;
        res.set_header("Content-Range",
                       "bytes " + std::to_string(first) + "-" + std::to_string(last) + "/" + std::to_string(size));
        // The full length is announced even when the reply will be cut, so the client can tell
        // that bytes are missing. The provider runs after Serve has returned, hence the captures
        // by value.
        res.set_content_provider(length, "application/octet-stream",
                                 [this, first, length, cut](size_t offset, size_t want, httplib::DataSink& sink) {
                                     const size_t end = cut ? length / 2 : length;
                                     if (offset >= end) return false;  // drops the connection
                                     // `offset` counts from the start of the range, not of the
                                     // file, so `first` is added to it.
                                     sink.write(reinterpret_cast<const char*>(body.data()) + first + offset,
                                                std::min(want, end - offset));
                                     return true;
                                 });
    }

    // Not changed after construction, so the server's threads read it without a lock.
    std::vector<uint8_t> body;
    httplib::Server server;
    std::thread thread;
    int port = 0;
};

class HttpSourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        SynthParams params;
        params.frames = 30;
        WriteSynth(dir.Path("seq.zyd"), params);
        server = std::make_unique<TestServer>(ReadBytes(dir.Path("seq.zyd")));
        // The final 1 replaces the value left by the previous test. The request counts below
        // depend on each test using a cache folder of its own.
        setenv("ZYD_CACHE_DIR", dir.Path("cache").c_str(), 1);
    }
    // Reads every frame through a fresh source (checksums included).
    void ReadAll(const std::string& url, bool keep = false, int downloadSize = 64 << 10) {
        std::string error;
        auto source = HttpSource::Open(url, &error, downloadSize);
        ASSERT_TRUE(source) << error;
        // Has to come before Open below, which takes the source over and leaves this pointer
        // empty.
        source->SetKeepInCache(keep);
        auto file = SequenceFile::Open(std::move(source), &error);
        ASSERT_TRUE(file) << error;
        // One buffer of the largest record size serves every frame.
        std::vector<uint8_t> record(file->Header().maxRecordSize);
        for (uint32_t f = 0; f < file->Header().frameCount; ++f)
            ASSERT_GT(file->ReadRecord(f, record, &error), 0u) << "frame " << f << ": " << error;
    }
    TempDir dir;
    std::unique_ptr<TestServer> server;
};

TEST_F(HttpSourceTest, ReadsEveryFrameWithRangeRequests) {
    const size_t size = ReadBytes(dir.Path("seq.zyd")).size();
    ASSERT_GT(size, size_t(3 * (64 << 10))) << "the file should span several windows";
    ReadAll(server->Url("range"));
    // One request per 64 KiB window, give or take records that straddle one.
    EXPECT_GE(server->requests, int(size / (64 << 10)));
    // For a file of 300000 bytes the division gives 4, so 4 to 10 requests pass.
    EXPECT_LE(server->requests, int(size / (64 << 10)) * 2 + 2);
}

TEST_F(HttpSourceTest, HandlesAServerThatIgnoresRange) {
    ReadAll(server->Url("norange"));
    // The single 200 reply already carries the whole body, so no later read may ask again.
    EXPECT_EQ(server->requests, 1);
}

TEST_F(HttpSourceTest, ResumesADroppedConnection) {
    // Set before reading starts. The opening request begins at 0 and is spared, so the cuts hit
    // requests further into the file.
    server->drops = 2;
    ReadAll(server->Url("drop"));
    EXPECT_LE(server->drops, 0) << "both cuts happened";
}

TEST_F(HttpSourceTest, KeepInCacheServesTheNextOpenFromTheCache) {
    ReadAll(server->Url("range"), true);
    // The counter runs on through the whole test, so later checks use the difference from this
    // point.
    const int first = server->requests;
    ReadAll(server->Url("range"), false);
    EXPECT_EQ(server->requests - first, 1) << "only the opening probe goes to the server";
    ReadAll(server->Url("norange"), false);  // another address: no cache of its own
    EXPECT_EQ(server->requests - first, 2);
}

TEST_F(HttpSourceTest, OpenFailuresSayWhy) {
    const struct {
        std::string url;
        const char* expected;
    } cases[] = {
        {server->Url("range").replace(server->Url("range").find("seq"), 3, "nope"), "HTTP status 404"},
        {"http://127.0.0.1:1/seq.zyd", "connection failed"},
    };
    // The error text is searched for the expected part only, so the words around it may change.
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
    // `v` is declared first because `uv` and `n` take their size from it.
    std::vector<float> v(size_t(GetSequenceMaxVertices(key)) * 3), uv(v.size()), n(v.size());
    std::vector<int32_t> t(size_t(GetSequenceMaxTriangles(key)) * 3);
    std::vector<uint8_t> tex(TextureBytes(Encoding(GetTextureEncoding(key)), uint32_t(GetTextureSize(key))));
    int nv = 0, nt = 0, last = -1, delivered = 0;
    Play(key, 1);
    const auto start = std::chrono::steady_clock::now();
    // Polls for half a second. An id of -1 means no new frame, and each id that does arrive must
    // be higher than the one before.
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
