// Reading a sequence over HTTP or HTTPS with range requests (libcurl).
#pragma once

#include <curl/curl.h>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <utility>
#include <vector>

#include "codec/io/byte_source.h"

namespace zyd {

// Bytes are fetched in windows of the download size (bytes per range request),
// one window held in memory. A server that ignores Range (answers 200) has its
// whole body kept in memory instead, up to kMaxWholeBytes. TLS peers are
// verified. A transfer that drops is resumed by range from where it stopped,
// up to kMaxRetries times with doubling back-off. With keep-in-cache on, every
// downloaded byte also goes to a cache file in the cache folder
// ($ZYD_CACHE_DIR, else $XDG_CACHE_HOME/zyd, else $HOME/.cache/zyd), named
// after the address; an open of the same address whose server reports the same
// size reads what the cache holds instead of downloading it again.
class HttpSource final : public ByteSource {
public:
    static constexpr int kDefaultDownloadSize = 1 << 20;
    static constexpr int kMinDownloadSize = 64 << 10;
    static constexpr int kMaxDownloadSize = 64 << 20;
    static constexpr size_t kMaxWholeBytes = size_t(1) << 30;
    static constexpr int kMaxRetries = 5;

    // Probes the address with a first range request of `downloadSize` bytes. Null
    // with `error` ("HTTP status 404", "connection failed: ...") when it cannot be read.
    static std::unique_ptr<HttpSource> Open(const std::string& url, std::string* error,
                                            int downloadSize = kDefaultDownloadSize);
    ~HttpSource() override;

    uint64_t Size() const override { return total; }
    bool Read(uint64_t offset, void* out, size_t size, std::string* error) override;
    bool IsLocal() const override { return false; }
    void Cancel() override { cancelled = true; }
    void SetDownloadSize(int bytes) override;
    int DownloadSize() const override { return downloadSize; }
    void SetKeepInCache(bool keep) override;
    bool KeepInCache() const override { return keepInCache; }

    // Number of HTTP requests made so far (tests and diagnostics).
    int RequestCount() const { return requests; }

    // State of one transfer, shared with libcurl's callbacks.
    struct Transfer;

private:
    explicit HttpSource(std::string url);
    // One GET of [offset, offset+size) with resume; whole-body answers are skipped
    // forward to `offset`. Fills `out`.
    bool Fetch(uint64_t offset, uint8_t* out, size_t size, std::string* error);
    bool Probe(std::string* error);
    int Perform(Transfer* t, uint64_t from, uint64_t to, long* status, std::string* error);
    bool CacheCovers(uint64_t offset, size_t size) const;
    void AddCached(uint64_t begin, uint64_t end);
    void CacheStore(uint64_t offset, const uint8_t* data, size_t size);
    void LoadCache();
    void OpenCacheForWriting();
    bool SleepBackoff(int attempt);

    std::string url;
    std::string cachePath;
    CURL* curl = nullptr;
    std::mutex mutex;
    std::atomic<bool> cancelled{false};
    std::atomic<int> downloadSize{kDefaultDownloadSize};
    std::atomic<bool> keepInCache{false};
    std::atomic<int> requests{0};
    uint64_t total = 0;
    bool whole = false;  // the server ignores Range: `wholeBody` is the file
    std::vector<uint8_t> wholeBody;
    std::vector<uint8_t> window;
    uint64_t windowStart = 0;
    size_t windowLength = 0;
    std::vector<std::pair<uint64_t, uint64_t>> cached;  // [begin, end) ranges in the cache file
    std::FILE* cacheFile = nullptr;
    std::FILE* cacheMap = nullptr;
    bool cacheFailed = false;
};

}  // namespace zyd
