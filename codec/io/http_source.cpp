// HttpSource: range requests through one libcurl handle, an open within one deadline,
// resume with back-off, a whole-body fallback for servers that ignore Range, and the
// keep-in-cache file validated by the server's ETag or Last-Modified.
#include "codec/io/http_source.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace zyd {
namespace {

using SteadyClock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// curl_global_init must run once per process before any handle is made, and several threads may
// open sources at the same time; Open goes through this flag.
std::once_flag curlInit;

// The first variable that is set and not empty wins; one set to an empty string counts as unset,
// so the path cannot turn into something like "/zyd" at the file system root. With no usable
// variable the cache goes under /tmp.
std::string CacheFolder() {
    if (const char* d = std::getenv("ZYD_CACHE_DIR"); d && *d) return d;
    if (const char* x = std::getenv("XDG_CACHE_HOME"); x && *x) return std::string(x) + "/zyd";
    if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.cache/zyd";
    return "/tmp/zyd-cache";
}

// Turns an address into a fixed-length file name without slashes or other characters a path cannot
// hold. The 64-bit hash prints as exactly 16 hex digits, and the 17th byte of the buffer is the
// terminator.
std::string AddressName(const std::string& url) {
    uint64_t h = 1469598103934665603ull;  // FNV-1a
    for (unsigned char c : url) h = (h ^ c) * 1099511628211ull;
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016" PRIx64, h);
    return buf;
}

// An unset or empty variable gives the fallback silently; anything else that is not a whole number
// of at least 1 gives it with a line on stderr. "250" is accepted, while "250ms" fails because
// parsing stops at the "m", and "0" fails the lower bound.
milliseconds EnvMilliseconds(const char* name, milliseconds fallback) {
    const char* v = std::getenv(name);
    if (!v || !*v) return fallback;
    char* end = nullptr;
    const long long n = std::strtoll(v, &end, 10);
    if (*end != '\0' || n < 1) {
        std::fprintf(stderr, "zyd: %s=%s is not a whole number of milliseconds; using %lld\n", name, v,
                     (long long)fallback.count());
        return fallback;
    }
    return milliseconds(n);
}

// Header lines arrive from libcurl with their CR LF still on, and the value follows the colon and
// usually a space; both ends are stripped so that a validator can be sent back in If-Range as it
// was received.
std::string Trim(std::string s) {
    while (!s.empty() && (s.back() == '\r' || s.back() == '\n' || s.back() == ' ')) s.pop_back();
    size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    return s.substr(i);
}

// Rounds down to whole MiB, so it suits limits and messages, not exact sizes.
std::string Megabytes(size_t bytes) { return std::to_string(bytes >> 20) + " MiB"; }

}  // namespace

HttpOptions HttpOptions::FromEnvironment() {
    HttpOptions o;
    o.openTimeout = EnvMilliseconds("ZYD_HTTP_OPEN_TIMEOUT_MS", o.openTimeout);
    o.stallTimeout = EnvMilliseconds("ZYD_HTTP_STALL_TIMEOUT_MS", o.stallTimeout);
    return o;
}

// An https address may only be redirected to https, so a redirect cannot move the download to an
// unencrypted connection. A plain http address may go to either.
const char* RedirectProtocols(const std::string& url) { return url.rfind("https://", 0) == 0 ? "https" : "http,https"; }

// The state of one request, shared between Perform and the libcurl callbacks. Callers make a fresh
// one for each attempt, because the counters and stop flags are not reset. Either `out` or `grow`
// receives the bytes, and the caller keeps that memory alive until Perform returns.
struct HttpSource::Transfer {
    CURL* curl = nullptr;
    uint8_t* out = nullptr;  // fixed destination, or null to grow `grow`
    std::vector<uint8_t>* grow = nullptr;
    size_t capacity = 0;  // bytes wanted (the most kept, for `grow`)
    // Counts the bytes stored, not those received: skipped bytes and error pages are left out, so
    // a caller can resume at its offset plus this.
    size_t got = 0;
    uint64_t skip = 0;  // bytes to drop first (a 200 answer starts at 0)
    uint64_t from = 0;
    bool ifRange = false;  // the request carries If-Range: a 200 answer means the file changed
    long status = 0;
    // Set when the first body bytes arrive, the point at which OnWrite decides what to do with the
    // answer.
    bool statusKnown = false;
    bool enough = false;     // we stopped the transfer: all we asked for is in
    bool overLimit = false;  // we stopped it: more than `capacity` bytes
    bool changed = false;    // we stopped it: the file is not the one the validator names
    bool wrongRange = false;  // we stopped it: a 206 for bytes other than those asked for
    // A total of 0 means no usable Content-Range was seen, which Probe reports as an error.
    uint64_t rangeStart = 0, rangeTotal = 0;  // from Content-Range
    // Stays at -1 when the server announces no length, as with a chunked answer; the size is then
    // only limited while the bytes come in.
    long long contentLength = -1;
    std::string etag, lastModified;
    std::atomic<bool>* cancelled = nullptr;
};

// Called by libcurl once for each header line, which is not null-terminated, hence the copy with
// an explicit length. Names are matched in lower case since HTTP ignores their case, but values
// are cut from the untouched line because an ETag is case-sensitive.
static size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<HttpSource::Transfer*>(user);
    const size_t n = size * count;
    const std::string line(data, n);
    std::string lower = line;
    for (auto& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
    auto value = [&](size_t nameLength) { return Trim(line.substr(nameLength)); };
    if (lower.rfind("http/", 0) == 0) {  // a new response (after a redirect): forget the last one's
        t->rangeStart = t->rangeTotal = 0;
        t->contentLength = -1;
        t->etag.clear();
        t->lastModified.clear();
    } else if (lower.rfind("content-range:", 0) == 0) {
        // For "bytes 100-199/5000" this yields start 100 and total 5000. A total of "*" parses as
        // 0, the same as no total at all.
        const auto slash = lower.find('/');
        if (slash != std::string::npos) t->rangeTotal = std::strtoull(lower.c_str() + slash + 1, nullptr, 10);
        const auto bytes = lower.find("bytes ");
        if (bytes != std::string::npos) t->rangeStart = std::strtoull(lower.c_str() + bytes + 6, nullptr, 10);
    } else if (lower.rfind("content-length:", 0) == 0) {
        t->contentLength = std::strtoll(lower.c_str() + 15, nullptr, 10);
    } else if (lower.rfind("etag:", 0) == 0) {
        t->etag = value(5);
    } else if (lower.rfind("last-modified:", 0) == 0) {
        t->lastModified = value(14);
    }
    // libcurl takes any other count as a failure and ends the transfer, so lines of no interest
    // are accepted too.
    return n;
}

// Stores body bytes and decides on the first call whether the answer can be used. Returning less
// than was handed in makes libcurl stop with CURLE_WRITE_ERROR; each deliberate stop sets a flag
// first, by which Perform tells it from a real failure.
static size_t OnWrite(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<HttpSource::Transfer*>(user);
    size_t n = size * count;
    if (!t->statusKnown) {
        curl_easy_getinfo(t->curl, CURLINFO_RESPONSE_CODE, &t->status);
        t->statusKnown = true;
        if (t->status == 200) {
            // With If-Range, a server sends the range while the validator still matches and the
            // whole file with status 200 once it does not. Without If-Range a 200 just means the
            // range was ignored, and the bytes before `from` are skipped.
            if (t->ifRange) {
                t->changed = true;
                return 0;
            }
            t->skip = t->from;
        }
        // A 206 without Content-Range leaves rangeStart at 0, so it is refused here for any
        // request that does not begin at 0. Probe does begin at 0 and catches that case by its
        // missing total.
        if (t->status == 206 && t->rangeStart != t->from) {
            t->wrongRange = true;  // bytes from elsewhere in the file would pass for these
            return 0;
        }
        if (t->grow && t->status == 200 && t->contentLength > 0 && uint64_t(t->contentLength) > t->capacity) {
            t->overLimit = true;  // announced too large: not a byte is held
            return 0;
        }
    }
    if (t->status != 200 && t->status != 206) return size * count;  // an error page: drop it
    // The return value must be the count handed in, and `n` shrinks below when leading bytes are
    // skipped.
    const size_t all = n;
    // The bytes to skip may span several calls. With 1000 to skip and chunks of 600, the first
    // chunk is dropped whole, then 400 bytes of the second, and its last 200 are kept.
    if (t->skip > 0) {
        const size_t s = size_t(std::min<uint64_t>(t->skip, n));
        t->skip -= s;
        data += s;
        n -= s;
    }
    // With a capacity of 100, 60 bytes stored and 64 arriving, 40 are taken and the transfer
    // stops. An answer that fills the capacity exactly ends by itself without setting a flag.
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
        (t->grow && t->status == 200 ? t->overLimit : t->enough) = true;  // more than asked for: stop here
        return 0;
    }
    return all;
}

// libcurl calls this regularly even while no data arrives, so a cancelled source leaves a stalled
// transfer. Any result other than 0 aborts it.
static int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* t = static_cast<HttpSource::Transfer*>(user);
    return t->cancelled->load() ? 1 : 0;
}

HttpSource::HttpSource(std::string address, const HttpOptions& opts) : url(std::move(address)), options(opts) {}

HttpSource::~HttpSource() {
    {
        std::lock_guard lock(mutex);
        PrepareCache();  // keeps what was downloaded if the setting came last
    }
    if (curl) curl_easy_cleanup(curl);
}

// Returns a source only once Probe has learnt the file's size; on failure the result is null and
// `error` is set. The deadline is set before Probe because Perform and SleepBackoff both take
// their limits from it.
std::unique_ptr<HttpSource> HttpSource::Open(const std::string& url, std::string* error, const HttpOptions& options) {
    std::call_once(curlInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    std::unique_ptr<HttpSource> s(new HttpSource(url, options));
    s->curl = curl_easy_init();
    if (!s->curl) {
        *error = "connection failed: cannot start libcurl";
        return nullptr;
    }
    s->SetDownloadSize(options.downloadSize);
    s->openDeadline = SteadyClock::now() + options.openTimeout;
    if (!s->Probe(error)) return nullptr;
    return s;
}

// Gives 0 both when the open is over and when its time has run out, so callers check `opening` as
// well.
milliseconds HttpSource::OpenTimeLeft() const {
    if (!opening) return milliseconds(0);
    return std::max(milliseconds(0), std::chrono::duration_cast<milliseconds>(openDeadline - SteadyClock::now()));
}

// Runs one request for the bytes `from` to `to`, both included, without retrying. A stop made by
// OnWrite comes back as CURLE_OK with no error text, so callers must look at the flags in `t`
// before they trust the result.
int HttpSource::Perform(Transfer* t, uint64_t from, uint64_t to, long* status, std::string* error) {
    ++requests;
    char range[64];
    std::snprintf(range, sizeof range, "%" PRIu64 "-%" PRIu64, from, to);
    char errbuf[CURL_ERROR_SIZE] = {0};
    t->curl = curl;
    t->from = from;
    t->cancelled = &cancelled;
    // Probe sets the validator only when it succeeds, so its own requests go without If-Range and
    // later ones carry it whenever the server sent a usable one.
    t->ifRange = !validator.empty();
    curl_slist* headers = nullptr;
    if (t->ifRange) headers = curl_slist_append(headers, ("If-Range: " + validator).c_str());
    // Clears every option of the last request, including its pointers to an old Transfer, but
    // keeps the live connections, so successive ranges can reuse one.
    curl_easy_reset(curl);
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, RedirectProtocols(url));
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    // Keeps libcurl from using signals for timeouts, which do not work well in a program with
    // several threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // During the open the whole request must fit in the time left. Afterwards a long download may
    // take as long as it needs, provided it does not stall.
    if (opening) {
        // At least 1 ms, because libcurl reads a TIMEOUT_MS of 0 as no limit.
        const long left = std::max(1L, long(OpenTimeLeft().count()));
        curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, left);
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, left);
    } else {
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 10L);
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1024L);
        // libcurl takes this in whole seconds, so the setting is rounded up: 1500 ms becomes 2 s.
        // The transfer fails once it has stayed below 1024 bytes a second for that long.
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME,
                         std::max(1L, long((options.stallTimeout.count() + 999) / 1000)));
    }
    curl_easy_setopt(curl, CURLOPT_RANGE, range);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnWrite);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, t);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, t);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, t);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errbuf);
    const CURLcode rc = curl_easy_perform(curl);
    curl_slist_free_all(headers);
    // Asked again here because an answer without a body never reaches OnWrite, which would leave
    // its status unread.
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, status);
    const bool stoppedByUs = rc == CURLE_WRITE_ERROR && (t->enough || t->overLimit || t->changed || t->wrongRange);
    if (rc != CURLE_OK && !stoppedByUs)
        *error = std::string("connection failed: ") + (errbuf[0] ? errbuf : curl_easy_strerror(rc));
    return stoppedByUs ? int(CURLE_OK) : int(rc);
}

// Waits the base delay doubled per attempt: 1 time for attempt 0, 8 times for attempt 3 and at
// most 64 times from attempt 6 on. The short sleeps let a cancel end the wait early. False means
// do not try again: cancelled, or the open is out of time.
bool HttpSource::SleepBackoff(int attempt) {
    auto until = SteadyClock::now() + options.retryBackoff * (1 << std::min(attempt, 6));
    if (opening) until = std::min(until, openDeadline);
    while (SteadyClock::now() < until) {
        if (cancelled) return false;
        std::this_thread::sleep_for(milliseconds(5));
    }
    return !cancelled && (!opening || OpenTimeLeft().count() > 0);
}

// Learns the size and validator by asking for the first kProbeBytes. A 206 leaves those bytes as
// the first window; a 200 means the server ignored the range, and the whole body is kept in
// memory. Server errors and lost connections are retried until the deadline, while a 4xx status or
// an unusable answer fails at once.
bool HttpSource::Probe(std::string* error) {
    std::string last;
    for (int attempt = 0;; ++attempt) {
        // A failed attempt may have left bytes here, and the next answer would be appended after
        // them.
        wholeBody.clear();
        Transfer t;
        t.grow = &wholeBody;
        t.capacity = options.wholeBodyLimit;
        long status = 0;
        std::string err;
        const int rc = Perform(&t, 0, kProbeBytes - 1, &status, &err);
        if (t.overLimit) {
            wholeBody = {};
            *error = "the server ignored the range request and " +
                     (t.contentLength > 0 ? "announced " + std::to_string(t.contentLength) + " bytes"
                                          : std::string("sent more than ") + Megabytes(options.wholeBodyLimit)) +
                     ", more than the " + Megabytes(options.wholeBodyLimit) +
                     " a reader keeps in memory for such a server";
            return false;
        }
        if (status >= 400 && status < 500) {
            *error = "HTTP status " + std::to_string(status);
            return false;
        }
        if (t.wrongRange) {
            *error = "the server answered the range request with other bytes than asked for";
            return false;
        }
        // If-Range needs a strong validator, so an ETag marked weak by "W/" is passed over for
        // Last-Modified. The result is empty when the server sent neither, and changes to the file
        // then go unnoticed by range requests.
        const std::string found = !t.etag.empty() && t.etag.rfind("W/", 0) != 0 ? t.etag : t.lastModified;
        // A 206 cut short still brought the file's first bytes: the open goes on with them
        // and fetches the rest by range, as a read cut during playback is resumed.
        if (status == 206 && t.rangeTotal > 0 && t.got > 0) {
            total = t.rangeTotal;
            validator = found;
            window = std::move(wholeBody);
            wholeBody = {};
            windowStart = 0;
            windowLength = window.size();
            return true;
        }
        // The transfer must also have ended well: the size is taken from the body, so one cut
        // short would pass for a smaller file.
        if (status == 200 && rc == CURLE_OK) {
            whole = true;
            total = wholeBody.size();
            validator = found;
            return true;
        }
        if (status == 206 && t.rangeTotal == 0) {
            *error = "HTTP answer without a usable Content-Range";
            return false;
        }
        last = status >= 500 ? "HTTP status " + std::to_string(status) : err.empty() ? "no answer" : err;
        if (attempt >= 50 || !SleepBackoff(attempt)) break;
    }
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.1f", double(options.openTimeout.count()) / 1000.0);
    *error = cancelled ? std::string("cancelled") : "no usable answer within " + std::string(seconds) + " s (" + last + ")";
    return false;
}

// Reached only when a request carried If-Range, so the validator in the message is not empty. The
// cached bytes belong to the old file and are dropped with it.
void HttpSource::ChangedOnServer(std::string* error) {
    *error = "the file changed on the server (it is no longer " + validator + "); open it again";
    if (cache) cache->Drop();
}

// Fills `out` with exactly `size` bytes, over as many requests as that takes. After a failure
// `out` may hold part of them, so callers must not use it. If 300 of 500 bytes at offset 1000
// arrive, the next request asks for 1300 to 1499.
bool HttpSource::Fetch(uint64_t offset, uint8_t* out, size_t size, std::string* error) {
    size_t got = 0;
    std::string err;
    const auto began = SteadyClock::now();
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
        // Checked before the flags and the status: once every byte is in, how the transfer ended
        // no longer matters.
        if (got == size) {
            NoteLinkRate(size, std::chrono::duration<double>(SteadyClock::now() - began).count());
            return true;
        }
        if (t.changed) {
            ChangedOnServer(error);
            return false;
        }
        if (t.wrongRange) {
            *error = "the server answered the range request with other bytes than asked for";
            return false;
        }
        if (status >= 400 && status < 500) {
            *error = "HTTP status " + std::to_string(status);
            return false;
        }
        // An answer cut short after some bytes is resumed at once; only tries that bring
        // nothing count against the retries and wait.
        if (t.got > 0) {
            // The loop's increment brings this back to 0, so any progress restores the full number
            // of retries and the shortest wait.
            attempt = -1;
            continue;
        }
        if (attempt >= kMaxRetries || !SleepBackoff(attempt)) break;
    }
    if (opening && OpenTimeLeft().count() == 0) {
        *error = "no usable answer within the open's " + std::to_string(options.openTimeout.count()) + " ms" +
                 (err.empty() ? std::string() : " (" + err + ")");
        return false;
    }
    *error = "download failed after " + std::to_string(kMaxRetries) + " retries" +
             (err.empty() ? std::string() : ": " + err);
    return false;
}

// Looks in the cheapest place first: the whole body, the window, the cache file, then the network.
// The mutex is held throughout, downloads included, so other calls that lock it wait; `cancelled`
// is checked without it.
bool HttpSource::Read(uint64_t offset, void* out, size_t size, std::string* error) {
    std::lock_guard lock(mutex);
    PrepareCache();
    // Comparing against what is left after `offset` avoids a sum that could wrap, and makes the
    // additions of offset and size below fit as well.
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
    const bool caching = keepInCache && cache;
    // A cache hit goes straight to the caller and leaves the window alone. If the file cannot be
    // read, the bytes come from the network instead.
    if (caching && cache->Covers(offset, size) && cache->Read(offset, dst, size)) return true;
    const size_t w = size_t(downloadSize.load());
    // A read that begins inside the window (a record across its end) keeps the bytes it
    // has there and fetches only the rest: in play order no byte is downloaded twice.
    size_t kept = 0;
    if (windowLength > 0 && offset >= windowStart && offset < windowStart + windowLength)
        kept = size_t(windowStart + windowLength - offset);  // less than `size`: not all inside
    if (opening || size >= w) {  // what the open needs, exactly; or larger than a window
        if (kept > 0) std::memcpy(dst, window.data() + (offset - windowStart), kept);
        if (!Fetch(offset + kept, dst + kept, size - kept, error)) return false;
        if (caching) cache->Store(offset + kept, dst + kept, size - kept);
        return true;
    }
    // Reads on past the request so that the next records are already in memory, but not beyond the
    // end of the file. With a window of 0 to 999, a read of 300 bytes at 900 and a length of 800,
    // the last 100 bytes move to the front and 1000 to 1699 are fetched.
    const size_t length = size_t(std::min<uint64_t>(std::max(WindowBytesLocked(), size), total - offset));
    kept = std::min(kept, length);
    // The buffer only grows here, so windowLength, not the vector's size, says how many bytes are
    // valid.
    if (window.size() < length) window.resize(length);
    // Source and destination may overlap, which memcpy does not allow.
    if (kept > 0) std::memmove(window.data(), window.data() + (offset - windowStart), kept);
    // The buffer no longer matches windowStart from here on. Marking it empty first means a failed
    // fetch cannot leave mixed bytes for a later read to return.
    windowLength = 0;
    if (!Fetch(offset + kept, window.data() + kept, length - kept, error)) return false;
    windowStart = offset;
    windowLength = length;
    lastWindow = length;
    if (caching) cache->Store(offset + kept, window.data() + kept, length - kept);
    std::memcpy(dst, window.data(), size);
    return true;
}

// If the sums stand at 10 MB and 1 s, a burst of 1 MB in 0.01 s makes them 8 MB and 0.71 s: about
// 11 MB/s, not the burst's 100. The floor on the time keeps the divisor above zero.
void HttpSource::NoteLinkRate(size_t bytes, double seconds) {
    // Sums that fade, so the rate follows the link within a few fetches without one
    // quick answer (a burst the network let through) counting for much.
    rateBytes = rateBytes * 0.7 + double(bytes);
    rateSeconds = rateSeconds * 0.7 + std::max(seconds, 1e-4);
}

// Chooses how much to fetch at once, so that a request arrives before playback needs it. At 2 MB/s
// and a lead of 3 s, 3 MB fit; after a window of 1 MB the result is still held to 2 MB. With no
// rate measured yet it starts from kMinWindow. The caller holds the mutex.
size_t HttpSource::WindowBytesLocked() const {
    const size_t most = size_t(downloadSize.load());
    const double lead = readLead.load();
    if (lead >= kUnlimitedLead) return most;
    // What the link brings in half the lead (the other half is for decoding), and at
    // most twice the last window while the rate is still being learnt.
    const double rate = rateSeconds > 0 ? rateBytes / rateSeconds : 0;
    const double fits = rate * std::max(0.0, lead) / 2;
    size_t w = fits >= double(most) ? most : std::max(kMinWindow, size_t(fits));
    w = std::min({w, most, std::max(kMinWindow, 2 * lastWindow)});
    return w;
}

// Can only bring the deadline forward. It takes effect from the next request or wait, as a running
// transfer keeps the timeout it was started with.
void HttpSource::LimitOpen(double seconds) {
    std::lock_guard lock(mutex);
    const auto until = SteadyClock::now() + std::chrono::duration_cast<SteadyClock::duration>(
                                                std::chrono::duration<double>(std::clamp(seconds, 0.0, 3600.0)));
    openDeadline = std::min(openDeadline, until);
}

// From here on requests use the stall limits in place of the deadline, and small reads fetch whole
// windows instead of just their own bytes.
void HttpSource::EndOpen() {
    std::lock_guard lock(mutex);
    opening = false;
}

// True tells the caller that a second read will fetch the bytes afresh. Bytes held in memory came
// from the server, not the cache file, and would be served again unchanged, so for them the answer
// is false.
bool HttpSource::DiscardCached(uint64_t offset, size_t size) {
    std::lock_guard lock(mutex);
    const bool fromWindow = whole || (offset >= windowStart && offset + size <= windowStart + windowLength);
    if (fromWindow || !keepInCache || !cache || !cache->Covers(offset, size)) return false;
    std::fprintf(stderr, "zyd: the cache of %s holds damaged bytes; dropped it, fetching again\n", url.c_str());
    // Without fresh files the source goes on uncached, and the next read still reaches the
    // network, so the result stays true.
    if (!cache->Drop()) {
        cache.reset();
        cacheFailed = true;
    }
    return true;
}

void HttpSource::SetDownloadSize(int bytes) { downloadSize = std::clamp(bytes, kMinDownloadSize, kMaxDownloadSize); }

// Creates the cache at the first call that finds the setting on, which may be well after the open.
// It needs the size and validator from Probe, and the caller holds the mutex. One failure is
// remembered in cacheFailed, so later reads neither try again nor repeat the message.
void HttpSource::PrepareCache() {
    if (!keepInCache || cache || cacheFailed) return;
    cache = std::make_unique<HttpCache>(CacheFolder() + "/" + AddressName(url), url, total, validator);
    if (!cache->Open()) {
        cache.reset();
        cacheFailed = true;
        return;
    }
    // What was downloaded before the setting arrived is kept too.
    if (whole)
        cache->Store(0, wholeBody.data(), wholeBody.size());
    else if (windowLength > 0)
        cache->Store(windowStart, window.data(), windowLength);
}

}  // namespace zyd
