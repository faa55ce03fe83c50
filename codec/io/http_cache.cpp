// HttpCache: a sparse copy of the file and a line per stored range beside it.
#include "codec/io/http_cache.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

namespace zyd {
namespace {

// The first line of the map file. Start() follows it with the size, address and validator, and
// Store() appends one "begin end" line per range. A map that opens with another version line is
// not reused.
constexpr const char* kMapVersion = "zydcache 2";

std::string Line(std::FILE* f) {
    char buf[4096];
    if (!std::fgets(buf, sizeof buf, f)) return {};
    std::string s(buf);
    if (!s.empty() && s.back() == '\n') s.pop_back();
    return s;
}

}  // namespace

HttpCache::HttpCache(std::string stem, std::string url, uint64_t size, std::string validator)
    : stem(std::move(stem)), url(std::move(url)), validator(std::move(validator)), size(size) {}

HttpCache::~HttpCache() { Close(); }

// Nulls both handles, so a second call, such as the destructor's after a failed Start(), closes
// nothing twice.
void HttpCache::Close() {
    if (data) std::fclose(data);
    if (map) std::fclose(map);
    data = map = nullptr;
}

bool HttpCache::Open() {
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(stem).parent_path(), ec);
    if (!validator.empty()) {
        if (std::FILE* old = std::fopen((stem + ".zydmap").c_str(), "r")) {
            // Each Line() call takes the next line of the map, so this order must match what
            // Start() writes.
            const bool same = Line(old) == kMapVersion && Line(old) == std::to_string(size) && Line(old) == url &&
                              Line(old) == validator;
            unsigned long long b = 0, e = 0;
            while (same && std::fscanf(old, "%llu %llu", &b, &e) == 2)
                if (b < e && e <= size) AddRange(b, e);
            std::fclose(old);
            if (same) {
                // These modes keep what is in the files; Start() opens them with "w" modes, which
                // empty both.
                data = std::fopen((stem + ".zydcache").c_str(), "r+b");
                map = std::fopen((stem + ".zydmap").c_str(), "a");
                if (data && map) return true;
                Close();
            }
            ranges.clear();
        }
    }
    return Start();
}

bool HttpCache::Start() {
    Close();
    // Drop() arrives here with the ranges of the old bytes; left in place, they would make
    // Covers() vouch for an emptied file.
    ranges.clear();
    data = std::fopen((stem + ".zydcache").c_str(), "w+b");
    map = std::fopen((stem + ".zydmap").c_str(), "w");
    if (map) {
        std::fprintf(map, "%s\n%llu\n%s\n%s\n", kMapVersion, (unsigned long long)size, url.c_str(),
                     validator.c_str());
        std::fflush(map);
    }
    if (data && map) return true;
    std::fprintf(stderr, "zyd: cannot write the cache at %s: %s; not caching\n", stem.c_str(), std::strerror(errno));
    Close();
    return false;
}

bool HttpCache::Drop() { return Start(); }

// Sorting puts neighbours side by side, so one pass joins ranges that overlap or touch: [0, 100)
// and [100, 300) become [0, 300). Covers() depends on this, since it looks for a single range that
// holds the whole request.
void HttpCache::AddRange(uint64_t begin, uint64_t end) {
    ranges.emplace_back(begin, end);
    std::sort(ranges.begin(), ranges.end());
    std::vector<std::pair<uint64_t, uint64_t>> merged;
    for (const auto& r : ranges) {
        if (!merged.empty() && r.first <= merged.back().second)
            merged.back().second = std::max(merged.back().second, r.second);
        else
            merged.push_back(r);
    }
    ranges = std::move(merged);
}

bool HttpCache::Covers(uint64_t offset, size_t n) const {
    if (!data) return false;
    for (const auto& [b, e] : ranges)
        if (offset >= b && offset + n <= e) return true;
    return false;
}

bool HttpCache::Read(uint64_t offset, void* out, size_t n) {
    return data && std::fseek(data, long(offset), SEEK_SET) == 0 && std::fread(out, 1, n, data) == n;
}

void HttpCache::Store(uint64_t offset, const uint8_t* bytes, size_t n) {
    if (!data || !map || n == 0 || Covers(offset, n)) return;
    // The bytes are flushed before their range goes into the map. A process that dies in between
    // leaves bytes that no range lists, not a range whose bytes are missing.
    if (std::fseek(data, long(offset), SEEK_SET) != 0 || std::fwrite(bytes, 1, n, data) != n ||
        std::fflush(data) != 0)
        return;
    std::fprintf(map, "%llu %llu\n", (unsigned long long)offset, (unsigned long long)(offset + n));
    std::fflush(map);
    AddRange(offset, offset + n);
}

}  // namespace zyd
