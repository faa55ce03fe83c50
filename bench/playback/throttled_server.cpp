// ThrottledServer: cpp-httplib with a range handler of its own and a shared token bucket.
#include "bench/playback/throttled_server.h"

#include <algorithm>
#include <cstdio>

namespace zyd::bench {

TokenBucket::TokenBucket(double bitsPerSecond, double burstBytes)
    : bytesPerSecond(std::max(1.0, bitsPerSecond / 8.0)),
      burst(std::max(1.0, burstBytes)),
      tokens(burst),
      refilled(std::chrono::steady_clock::now()) {}

void TokenBucket::Take(size_t bytes) {
    std::unique_lock lock(mutex);
    for (;;) {
        const auto now = std::chrono::steady_clock::now();
        tokens = std::min(burst, tokens + std::chrono::duration<double>(now - refilled).count() * bytesPerSecond);
        refilled = now;
        // A piece larger than the burst goes once the bucket is full, and owes the rest.
        const double need = std::min(double(bytes), burst);
        if (tokens >= need) {
            tokens -= double(bytes);
            return;
        }
        const auto wait = std::chrono::duration<double>((need - tokens) / bytesPerSecond);
        // Others wait their turn behind this one: one link, served in order.
        std::this_thread::sleep_for(wait);
    }
}

namespace {
constexpr size_t kPiece = 16 << 10;  // bytes per paced write
}

ThrottledServer::ThrottledServer(std::vector<uint8_t> bytes, double bitsPerSecond)
    : body(std::move(bytes)), bucket(bitsPerSecond, 4.0 * kPiece) {
    server.Get("/seq.zyd", [this](const httplib::Request& req, httplib::Response& res) { Serve(req, res); });
    port = server.bind_to_any_port("127.0.0.1");
    // Bound already: a client connecting before the loop runs waits in the backlog.
    thread = std::thread([this] { server.listen_after_bind(); });
}

ThrottledServer::~ThrottledServer() {
    stopping = true;
    server.stop();
    thread.join();
}

std::string ThrottledServer::Url() const { return "http://127.0.0.1:" + std::to_string(port) + "/seq.zyd"; }

uint64_t ThrottledServer::BytesSent() const { return sent.load(); }

void ThrottledServer::Serve(const httplib::Request& req, httplib::Response& res) {
    // The library would cut ranges itself, unpaced; this handler answers them.
    const_cast<httplib::Request&>(req).ranges.clear();
    res.set_header("ETag", "\"bench\"");
    const size_t size = body.size();
    size_t first = 0, last = size ? size - 1 : 0;
    if (req.has_header("Range")) {
        if (size == 0 || std::sscanf(req.get_header_value("Range").c_str(), "bytes=%zu-%zu", &first, &last) < 1 ||
            first >= size) {
            res.status = 416;
            return;
        }
        last = std::min(last, size - 1);
        res.status = 206;
        res.set_header("Content-Range",
                       "bytes " + std::to_string(first) + "-" + std::to_string(last) + "/" + std::to_string(size));
    }
    const size_t length = size ? last - first + 1 : 0;
    if (length == 0) {
        res.set_content("", "application/octet-stream");
        return;
    }
    res.set_content_provider(length, "application/octet-stream",
                             [this, first, length](size_t offset, size_t want, httplib::DataSink& sink) {
                                 if (offset >= length || stopping) return false;
                                 const size_t n = std::min({want, length - offset, kPiece});
                                 bucket.Take(n);
                                 if (stopping) return false;
                                 sent += n;
                                 return sink.write(reinterpret_cast<const char*>(body.data() + first + offset), n);
                             });
}

}  // namespace zyd::bench
