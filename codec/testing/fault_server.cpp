// FaultServer: cpp-httplib with handlers that decide for themselves what they honour.
#include "codec/testing/fault_server.h"

#include <chrono>
#include <cstdio>

namespace zyd::test {

FaultServer::FaultServer(std::vector<uint8_t> bytes) {
    SetBody(std::move(bytes));
    server.Get(R"(/(range|norange|drop|cut|stall|slow|endless|claim|skewed)/seq\.zyd)",
               [this](const httplib::Request& req, httplib::Response& res) { Serve(req, res); });
    port = server.bind_to_any_port("127.0.0.1");
    thread = std::thread([this] { server.listen_after_bind(); });
}

FaultServer::~FaultServer() {
    stopping = true;
    server.stop();
    thread.join();
}

std::string FaultServer::Url(const std::string& mode) const {
    return "http://127.0.0.1:" + std::to_string(port) + "/" + mode + "/seq.zyd";
}

void FaultServer::SetBody(std::vector<uint8_t> bytes) {
    std::lock_guard lock(mutex);
    auto v = std::make_shared<Version>();
    v->bytes = std::move(bytes);
    v->etag = "\"v" + std::to_string(++versions) + "\"";
    current = std::move(v);
}

std::shared_ptr<const FaultServer::Version> FaultServer::Current() {
    std::lock_guard lock(mutex);
    return current;
}

void FaultServer::Serve(const httplib::Request& req, httplib::Response& res) {
    ++requests;
    // The library would cut ranges itself; this server decides what it honours.
    const_cast<httplib::Request&>(req).ranges.clear();
    const std::string mode = req.matches[1];
    if (notFound) {
        res.status = 404;
        return;
    }
    for (int e = errorsLeft.load(); e > 0;)
        if (errorsLeft.compare_exchange_weak(e, e - 1)) {
            res.status = 500;
            return;
        }
    if (mode == "stall") {
        while (!stopping) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        res.status = 503;
        return;
    }
    if (mode == "endless") {
        res.set_chunked_content_provider("application/octet-stream", [this](size_t, httplib::DataSink& sink) {
            static const std::string block(64 << 10, 'z');
            return !stopping && sink.write(block.data(), block.size());
        });
        return;
    }
    const auto version = Current();
    const std::vector<uint8_t>& body = version->bytes;
    if (etags) res.set_header("ETag", version->etag);
    const size_t size = mode == "claim" ? size_t(claimedSize.load()) : body.size();
    const bool stale = req.has_header("If-Range") && req.get_header_value("If-Range") != version->etag;
    if (mode == "norange" || !req.has_header("Range") || stale) {
        res.set_content(std::string(body.begin(), body.end()), "application/octet-stream");
        return;
    }
    size_t first = 0, last = size - 1;
    if (std::sscanf(req.get_header_value("Range").c_str(), "bytes=%zu-%zu", &first, &last) < 1 || first >= size) {
        res.status = 416;
        return;
    }
    last = std::min(last, size - 1);
    if (mode == "skewed") first = 0;  // answers every range from the start of the file
    const size_t length = last - first + 1;
    const bool cut = mode == "cut" || (mode == "drop" && first > 0 && drops.fetch_sub(1) > 0);
    const bool slow = mode == "slow";
    res.status = 206;
    res.set_header("Content-Range",
                   "bytes " + std::to_string(first) + "-" + std::to_string(last) + "/" + std::to_string(size));
    res.set_content_provider(
        length, "application/octet-stream",
        [this, version, first, length, cut, slow](size_t offset, size_t want, httplib::DataSink& sink) {
            const size_t end = cut ? (length + 1) / 2 : length;  // at least one byte of each answer
            if (offset >= end || stopping) return false;  // drops the connection
            const size_t n = std::min({want, end - offset, slow ? size_t(256) : want});
            std::string chunk(n, '\0');
            const std::vector<uint8_t>& b = version->bytes;
            for (size_t i = 0; i < n; ++i) {
                const size_t at = first + offset + i;
                chunk[i] = at < b.size() ? char(b[at]) : '\0';  // a claimed size reads as zeros
            }
            if (slow) std::this_thread::sleep_for(std::chrono::milliseconds(62));  // 256 bytes at 4 KB/s
            // Counted before the write, so that a client never holds bytes the count
            // does not include yet (a test reading it right after a read would miss them).
            rangeBytesSent += n;
            const bool wrote = sink.write(chunk.data(), n);
            if (!wrote) rangeBytesSent -= n;
            return wrote;
        });
}

}  // namespace zyd::test
