// HttpSource: range requests through one libcurl handle, resume with back-off,
// a whole-body fallback for servers that ignore Range, and the keep-in-cache file.
#include "codec/io/http_source.h"

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

namespace zyd {
namespace {

std::once_flag curlInit;

std::string CacheFolder() {
    if (const char* d = std::getenv("ZYD_CACHE_DIR"); d && *d) return d;
    if (const char* x = std::getenv("XDG_CACHE_HOME"); x && *x) return std::string(x) + "/zyd";
    if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.cache/zyd";
    return "/tmp/zyd-cache";
}

std::string AddressName(const std::string& url) {
    uint64_t h = 1469598103934665603ull;  // FNV-1a
    for (unsigned char c : url) h = (h ^ c) * 1099511628211ull;
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016" PRIx64, h);
    return buf;
}

}  // namespace

struct HttpSource::Transfer {
    CURL* curl = nullptr;
    uint8_t* out = nullptr;  // fixed destination, or null to grow `grow`
    std::vector<uint8_t>* grow = nullptr;
    size_t capacity = 0;  // bytes wanted
    size_t got = 0;
    uint64_t skip = 0;  // bytes to drop first (a 200 answer starts at 0)
    uint64_t from = 0;
    long status = 0;
    bool statusKnown = false;
    bool enough = false;      // we stopped the transfer ourselves
    uint64_t rangeTotal = 0;  // from Content-Range
    std::atomic<bool>* cancelled = nullptr;
};

static size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<HttpSource::Transfer*>(user);
    const size_t n = size * count;
    std::string line(data, n);
    for (auto& c : line) c = char(std::tolower(static_cast<unsigned char>(c)));
    if (line.rfind("http/", 0) == 0) t->rangeTotal = 0;  // a new response (redirect)
    if (line.rfind("content-range:", 0) == 0) {
        const auto slash = line.find('/');
        if (slash != std::string::npos) t->rangeTotal = std::strtoull(line.c_str() + slash + 1, nullptr, 10);
    }
    return n;
}

static size_t OnWrite(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<HttpSource::Transfer*>(user);
    size_t n = size * count;
    if (!t->statusKnown) {
        curl_easy_getinfo(t->curl, CURLINFO_RESPONSE_CODE, &t->status);
        t->statusKnown = true;
        if (t->status == 200) t->skip = t->from;
    }
    if (t->status != 200 && t->status != 206) return size * count;  // an error page: drop it
    const size_t all = n;
    if (t->skip > 0) {
        const size_t s = size_t(std::min<uint64_t>(t->skip, n));
        t->skip -= s;
        data += s;
        n -= s;
    }
    const size_t room = t->capacity - t->got;
    const size_t take = std::min(room, n);
    if (take > 0) {
        if (t->grow)
            t->grow->insert(t->grow->end(), data, data + take);
        else
            std::memcpy(t->out + t->got, data, take);
        t->got += take;
    }
    if (take < n) {
        t->enough = true;  // more than we asked for: stop here
        return 0;
    }
    return all;
}

static int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* t = static_cast<HttpSource::Transfer*>(user);
    return t->cancelled->load() ? 1 : 0;
}

HttpSource::HttpSource(std::string address) : url(std::move(address)) {}

HttpSource::~HttpSource() {
    OpenCacheForWriting();  // keeps what was downloaded if the setting came last
    if (curl) curl_easy_cleanup(curl);
    if (cacheFile) std::fclose(cacheFile);
    if (cacheMap) std::fclose(cacheMap);
}

std::unique_ptr<HttpSource> HttpSource::Open(const std::string& url, std::string* error, int downloadSize) {
    std::call_once(curlInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    std::unique_ptr<HttpSource> s(new HttpSource(url));
    s->curl = curl_easy_init();
    if (!s->curl) {
        *error = "connection failed: cannot start libcurl";
        return nullptr;
    }
    s->cachePath = CacheFolder() + "/" + AddressName(url);
    s->SetDownloadSize(downloadSize);
    if (!s->Probe(error)) return nullptr;
    s->LoadCache();
    return s;
}

int HttpSource::Perform(Transfer* t, uint64_t from, uint64_t to, long* status, std::string* error) {
    ++requests;
    char range[64];
    std::snprintf(range, sizeof range, "%" PRIu64 "-%" PRIu64, from, to);
    char errbuf[CURL_ERROR_SIZE] = {0};
    t->curl = curl;
    t->from = from;
    t->cancelled = &cancelled;
    curl_easy_reset(curl);
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 10L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1024L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, 15L);
    curl_easy_setopt(curl, CURLOPT_RANGE, range);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnWrite);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, t);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, t);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, t);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errbuf);
    const CURLcode rc = curl_easy_perform(curl);
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, status);
    if (rc != CURLE_OK && !(t->enough && rc == CURLE_WRITE_ERROR))
        *error = std::string("connection failed: ") + (errbuf[0] ? errbuf : curl_easy_strerror(rc));
    return (t->enough && rc == CURLE_WRITE_ERROR) ? int(CURLE_OK) : int(rc);
}

bool HttpSource::SleepBackoff(int attempt) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(50 << attempt);
    while (std::chrono::steady_clock::now() < until) {
        if (cancelled) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return !cancelled;
}

bool HttpSource::Probe(std::string* error) {
    const size_t w = size_t(downloadSize.load());
    for (int attempt = 0;; ++attempt) {
        wholeBody.clear();
        Transfer t;
        t.grow = &wholeBody;
        t.capacity = kMaxWholeBytes;
        long status = 0;
        std::string err;
        const int rc = Perform(&t, 0, w - 1, &status, &err);
        if (status >= 400) {
            *error = "HTTP status " + std::to_string(status);
            return false;
        }
        if (status == 206 && t.rangeTotal > 0 && t.got > 0) {
            total = t.rangeTotal;
            window = std::move(wholeBody);
            wholeBody = {};
            windowStart = 0;
            windowLength = std::min(window.size(), w);
            window.resize(std::max(windowLength, w));
            return true;
        }
        if (status == 200 && rc == CURLE_OK) {
            whole = true;
            total = wholeBody.size();
            return true;
        }
        if (status == 206 && t.rangeTotal == 0) {
            *error = "HTTP answer without a usable Content-Range";
            return false;
        }
        if (attempt >= kMaxRetries || !SleepBackoff(attempt)) {
            *error = err.empty() ? "connection failed: no answer" : err;
            return false;
        }
    }
}

bool HttpSource::Fetch(uint64_t offset, uint8_t* out, size_t size, std::string* error) {
    size_t got = 0;
    std::string err;
    for (int attempt = 0;; ++attempt) {
        if (cancelled) {
            *error = "cancelled";
            return false;
        }
        Transfer t;
        t.out = out + got;
        t.capacity = size - got;
        long status = 0;
        err.clear();
        Perform(&t, offset + got, offset + size - 1, &status, &err);
        got += t.got;
        if (got == size) return true;
        if (status >= 400 && status < 500) {
            *error = "HTTP status " + std::to_string(status);
            return false;
        }
        if (attempt >= kMaxRetries || !SleepBackoff(attempt)) break;
    }
    *error = "download failed after " + std::to_string(kMaxRetries) + " retries" +
             (err.empty() ? std::string() : ": " + err);
    return false;
}

bool HttpSource::Read(uint64_t offset, void* out, size_t size, std::string* error) {
    std::lock_guard lock(mutex);
    OpenCacheForWriting();
    if (offset > total || size > total - offset) {
        *error = "read past the end";
        return false;
    }
    auto* dst = static_cast<uint8_t*>(out);
    if (whole) {
        std::memcpy(dst, wholeBody.data() + offset, size);
        return true;
    }
    if (offset >= windowStart && offset + size <= windowStart + windowLength) {
        std::memcpy(dst, window.data() + (offset - windowStart), size);
        return true;
    }
    if (cacheFile && CacheCovers(offset, size)) {
        if (std::fseek(cacheFile, long(offset), SEEK_SET) == 0 && std::fread(dst, 1, size, cacheFile) == size)
            return true;
    }
    const size_t w = size_t(downloadSize.load());
    if (size >= w) {
        if (!Fetch(offset, dst, size, error)) return false;
        CacheStore(offset, dst, size);
        return true;
    }
    if (window.size() != w) window.assign(w, 0);  // the download size changed
    const size_t length = size_t(std::min<uint64_t>(w, total - offset));
    windowLength = 0;
    if (!Fetch(offset, window.data(), length, error)) return false;
    windowStart = offset;
    windowLength = length;
    CacheStore(offset, window.data(), length);
    std::memcpy(dst, window.data(), size);
    return true;
}

void HttpSource::SetDownloadSize(int bytes) { downloadSize = std::clamp(bytes, kMinDownloadSize, kMaxDownloadSize); }

// Keeps `cached` sorted and merged, so a record that spans two downloads is
// still found in one range.
void HttpSource::AddCached(uint64_t begin, uint64_t end) {
    cached.emplace_back(begin, end);
    std::sort(cached.begin(), cached.end());
    std::vector<std::pair<uint64_t, uint64_t>> merged;
    for (const auto& r : cached) {
        if (!merged.empty() && r.first <= merged.back().second)
            merged.back().second = std::max(merged.back().second, r.second);
        else
            merged.push_back(r);
    }
    cached = std::move(merged);
}

bool HttpSource::CacheCovers(uint64_t offset, size_t size) const {
    for (const auto& [b, e] : cached)
        if (offset >= b && offset + size <= e) return true;
    return false;
}

void HttpSource::LoadCache() {
    std::FILE* map = std::fopen((cachePath + ".zydmap").c_str(), "r");
    if (!map) return;
    char line[4096];
    bool ok = std::fgets(line, sizeof line, map) && std::strtoull(line, nullptr, 10) == total &&
              std::fgets(line, sizeof line, map) && url + "\n" == line;
    unsigned long long b = 0, e = 0;
    while (ok && std::fscanf(map, "%llu %llu", &b, &e) == 2)
        if (b < e && e <= total) AddCached(b, e);
    std::fclose(map);
    if (!ok) {
        cached.clear();
        return;
    }
    cacheFile = std::fopen((cachePath + ".zydcache").c_str(), "r+b");
    if (!cacheFile) cached.clear();
}

// The cache files are opened by the next read (or at close), on the reader's
// thread: a download may hold the lock for a while and the caller must not wait.
void HttpSource::SetKeepInCache(bool keep) { keepInCache = keep; }

void HttpSource::OpenCacheForWriting() {
    if (!keepInCache || cacheMap || cacheFailed) return;
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(cachePath).parent_path(), ec);
    if (!cacheFile || cached.empty()) {
        if (cacheFile) std::fclose(cacheFile);
        cached.clear();
        cacheFile = std::fopen((cachePath + ".zydcache").c_str(), "w+b");
        cacheMap = std::fopen((cachePath + ".zydmap").c_str(), "w");
        if (cacheMap) std::fprintf(cacheMap, "%llu\n%s\n", (unsigned long long)total, url.c_str());
    } else {
        cacheMap = std::fopen((cachePath + ".zydmap").c_str(), "a");
    }
    if (!cacheFile || !cacheMap) {
        std::fprintf(stderr, "zyd: cannot write the cache at %s; not caching\n", cachePath.c_str());
        if (cacheMap) std::fclose(cacheMap);
        cacheMap = nullptr;
        cacheFailed = true;
        return;
    }
    // What was downloaded before the setting arrived is kept too.
    if (whole)
        CacheStore(0, wholeBody.data(), wholeBody.size());
    else if (windowLength > 0)
        CacheStore(windowStart, window.data(), windowLength);
}

void HttpSource::CacheStore(uint64_t offset, const uint8_t* data, size_t size) {
    if (!keepInCache || !cacheFile || !cacheMap || size == 0 || CacheCovers(offset, size)) return;
    if (std::fseek(cacheFile, long(offset), SEEK_SET) != 0 || std::fwrite(data, 1, size, cacheFile) != size ||
        std::fflush(cacheFile) != 0)
        return;
    std::fprintf(cacheMap, "%llu %llu\n", (unsigned long long)offset, (unsigned long long)(offset + size));
    std::fflush(cacheMap);
    AddCached(offset, offset + size);
}

}  // namespace zyd
