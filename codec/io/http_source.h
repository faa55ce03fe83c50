// Reading a sequence over HTTP or HTTPS with range requests (libcurl).
#pragma once

#include <curl/curl.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "codec/io/byte_source.h"
#include "codec/io/http_cache.h"

namespace zyd {

// Limits of one HTTP source; FromEnvironment() is what CreateSequence uses.
struct HttpOptions {
    static constexpr int kDefaultDownloadSize = 1 << 20;
    // The whole open (every request, retry and back-off until header and index are in).
    std::chrono::milliseconds openTimeout{5000};
    // A read request that moves less than 1 KiB a second for this long fails (the
    // player's reader then tries again).
    std::chrono::milliseconds stallTimeout{10000};
    // The most a server that ignores Range may send: its whole body is held in memory.
    size_t wholeBodyLimit = size_t(256) << 20;
    int downloadSize = kDefaultDownloadSize;
    // The first back-off between tries of a request; it doubles with each try.
    std::chrono::milliseconds retryBackoff{50};

    // The defaults, with ZYD_HTTP_OPEN_TIMEOUT_MS and ZYD_HTTP_STALL_TIMEOUT_MS (whole
    // milliseconds, at least 1) in their place when set.
    static HttpOptions FromEnvironment();
};

// Which protocols a redirect from `url` may go to: an https address stays on https.
const char* RedirectProtocols(const std::string& url);

// Opening reads what the header and index need (a first request of at most 4 KiB, then
// the index) within the open deadline, retrying a 5xx answer or a failed connection with
// back-off and failing at once on a 4xx. Later reads fetch windows of at most the download
// size (bytes per range request), one window held in memory. A window blocks the reader
// until all of it has arrived, so while the reader is short of play time ahead
// (SetReadLead) a window is only what the measured link rate brings in half that time
// (at least kMinWindow): a 1 MiB window takes 0.4 s at 20 Mbit/s, longer than a player
// starting from nothing can wait. A read that begins inside the window keeps what it has
// there. A transfer that drops is resumed by range, up to kMaxRetries times with doubling
// back-off; a 4xx fails the read at once.
// A server that ignores Range (answers 200) has its whole body kept in memory instead, up
// to the options' limit. TLS peers are verified, and an https address is never
// redirected to plain http.
//
// With keep-in-cache on, downloaded bytes also go to a cache file in the cache folder
// ($ZYD_CACHE_DIR, else $XDG_CACHE_HOME/zyd, else $HOME/.cache/zyd), named after the
// address. The cache is read only while keep-in-cache is on, and an earlier open's cache
// only when the server reports the same size and ETag (or Last-Modified). Range requests
// carry If-Range with that validator, so a file changed on the server while open fails
// the read ("changed on the server") instead of mixing two versions; bytes from the cache
// that fail a checksum drop the cache and are fetched again (DiscardCached).
class HttpSource final : public ByteSource {
public:
    static constexpr int kDefaultDownloadSize = HttpOptions::kDefaultDownloadSize;
    static constexpr int kMinDownloadSize = 64 << 10;
    static constexpr int kMaxDownloadSize = 64 << 20;
    static constexpr int kMaxRetries = 5;
    static constexpr size_t kProbeBytes = 4096;
    // The smallest window a short read lead asks for. It holds two or three frames of a
    // stream sequence: with 64 KiB (about one frame of the scanned figure's stream file,
    // 45-60 KB a frame with its video) the frames just after Play took a request each and
    // the third came late over 20 Mbit/s; 128 KiB (52 ms at that rate) left none late.
    static constexpr size_t kMinWindow = 128 << 10;

    // Null with `error` ("HTTP status 404", "connection failed: ...", "no answer within
    // ...", "the server ignored the range request ...") when it cannot be read.
    static std::unique_ptr<HttpSource> Open(const std::string& url, std::string* error,
                                            const HttpOptions& options = HttpOptions());
    ~HttpSource() override;

    uint64_t Size() const override { return total; }
    bool Read(uint64_t offset, void* out, size_t size, std::string* error) override;
    bool IsLocal() const override { return false; }
    void Cancel() override { cancelled = true; }
    void EndOpen() override;
    void LimitOpen(double seconds) override;
    bool DiscardCached(uint64_t offset, size_t size) override;
    void SetDownloadSize(int bytes) override;
    int DownloadSize() const override { return downloadSize; }
    void SetReadLead(double seconds) override { readLead = seconds; }
    void SetKeepInCache(bool keep) override { keepInCache = keep; }
    bool KeepInCache() const override { return keepInCache; }

    // Number of HTTP requests made so far (tests and diagnostics).
    int RequestCount() const { return requests; }

    // State of one transfer, shared with libcurl's callbacks.
    struct Transfer;

private:
    HttpSource(std::string url, const HttpOptions& options);
    bool Probe(std::string* error);
    // One GET of [offset, offset+size) with resume. Fills `out`; measures the link rate.
    bool Fetch(uint64_t offset, uint8_t* out, size_t size, std::string* error);
    void NoteLinkRate(size_t bytes, double seconds);
    // The bytes of the next window (the download size, or less while the reader is short
    // of lead). Caller holds the lock.
    size_t WindowBytesLocked() const;
    int Perform(Transfer* t, uint64_t from, uint64_t to, long* status, std::string* error);
    bool SleepBackoff(int attempt);
    // Time left of the open; zero when none (or after the open).
    std::chrono::milliseconds OpenTimeLeft() const;
    // Opens the cache files once keep-in-cache is on (on the reader's thread: the caller
    // must not wait on a download holding the lock). Caller holds the lock.
    void PrepareCache();
    void ChangedOnServer(std::string* error);

    std::string url;
    HttpOptions options;
    CURL* curl = nullptr;
    std::mutex mutex;
    std::atomic<bool> cancelled{false};
    std::atomic<int> downloadSize{kDefaultDownloadSize};
    std::atomic<bool> keepInCache{false};
    std::atomic<int> requests{0};
    // Play time the reader holds ahead; infinite until told (whole windows).
    static constexpr double kUnlimitedLead = 1e9;
    std::atomic<double> readLead{kUnlimitedLead};
    // The link's rate over the fetches so far (fading sums), and the last window's size.
    double rateBytes = 0, rateSeconds = 0;
    size_t lastWindow = 0;
    uint64_t total = 0;
    std::string validator;  // ETag or Last-Modified of the file, for If-Range and the cache
    bool opening = true;    // before EndOpen: exact reads within the deadline
    std::chrono::steady_clock::time_point openDeadline{};
    bool whole = false;  // the server ignores Range: `wholeBody` is the file
    std::vector<uint8_t> wholeBody;
    std::vector<uint8_t> window;
    uint64_t windowStart = 0;
    size_t windowLength = 0;
    std::unique_ptr<HttpCache> cache;
    bool cacheFailed = false;
};

}  // namespace zyd
