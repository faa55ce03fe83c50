// A loopback HTTP server for the codec's HTTP tests: one file, served with the faults a
// real network and real servers bring, switched on by path or by the test.
#pragma once

#include <httplib.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zyd::test {

// Paths (Url(mode)), each serving the file as seq.zyd:
//   range    ranges honoured (206 with Content-Range)
//   norange  always the whole body with 200
//   drop     ranges honoured, but the next `drops` requests not at 0 are cut half-way
//   cut      ranges honoured, every answer cut half-way (fewer bytes than its
//            Content-Length, then the connection closes)
//   stall    accepts and never answers
//   slow     ranges honoured at 4 KB/s
//   endless  ignores Range: a 200 whose chunked body never ends
//   claim    ranges honoured over the file padded with zeros to `claimedSize` bytes
//   skewed   every range answered from the file's first byte (a 206 for other bytes)
// Every answer carries the file's ETag (unless `etags` is off), and If-Range with another
// one gets the whole new file with 200, as a server does after the file changed.
class FaultServer {
public:
    explicit FaultServer(std::vector<uint8_t> bytes);
    ~FaultServer();
    std::string Url(const std::string& mode) const;
    // Replaces the file (a new version: a new ETag).
    void SetBody(std::vector<uint8_t> bytes);

    std::atomic<int> requests{0};
    std::atomic<int> drops{0};
    std::atomic<int> errorsLeft{0};     // the next requests are answered 500
    std::atomic<bool> notFound{false};  // while set, every request is answered 404
    std::atomic<uint64_t> claimedSize{0};
    std::atomic<bool> etags{true};
    std::atomic<uint64_t> rangeBytesSent{0};  // body bytes of the 206 answers so far

private:
    struct Version {
        std::vector<uint8_t> bytes;
        std::string etag;
    };
    void Serve(const httplib::Request& req, httplib::Response& res);
    std::shared_ptr<const Version> Current();

    std::mutex mutex;
    std::shared_ptr<const Version> current;
    int versions = 0;
    std::atomic<bool> stopping{false};
    httplib::Server server;
    std::thread thread;
    int port = 0;
};

}  // namespace zyd::test
