// A loopback HTTP server for benchmarks: one file with range requests, its answers paced
// through one token bucket as if every connection shared one slow link.
#pragma once

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zyd::bench {

// Paces bytes to `bitsPerSecond`, letting at most `burstBytes` through at once after
// an idle spell. Take() blocks until its bytes may go; any thread may call it.
class TokenBucket {
public:
    TokenBucket(double bitsPerSecond, double burstBytes);
    void Take(size_t bytes);

private:
    std::mutex mutex;
    double bytesPerSecond, burst, tokens;
    std::chrono::steady_clock::time_point refilled;
};

// Serves `bytes` at Url() (GET with or without one Range, 206 / 200 as a plain static
// server does), every answer's body through the bucket in small pieces. The server
// listens on 127.0.0.1 on a free port from construction to destruction.
class ThrottledServer {
public:
    static constexpr double kDefaultBitsPerSecond = 20e6;

    explicit ThrottledServer(std::vector<uint8_t> bytes, double bitsPerSecond = kDefaultBitsPerSecond);
    ~ThrottledServer();
    ThrottledServer(const ThrottledServer&) = delete;
    ThrottledServer& operator=(const ThrottledServer&) = delete;

    std::string Url() const;
    uint64_t BytesSent() const;

private:
    void Serve(const httplib::Request& req, httplib::Response& res);

    const std::vector<uint8_t> body;
    TokenBucket bucket;
    std::atomic<uint64_t> sent{0};
    std::atomic<bool> stopping{false};
    httplib::Server server;
    std::thread thread;
    int port = 0;
};

}  // namespace zyd::bench
