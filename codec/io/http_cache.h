// The keep-in-cache files of one HTTP address: the bytes downloaded so far, and a map of
// the ranges they cover with what identifies the server's file (size and validator).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace zyd {

// Not thread-safe: the HTTP source calls it under its own lock.
class HttpCache {
public:
    // `stem` is the path without extension (".zydcache" holds the bytes, ".zydmap" the
    // ranges); `validator` is the server's ETag or Last-Modified for the file, empty when
    // it sent neither.
    HttpCache(std::string stem, std::string url, uint64_t size, std::string validator);
    ~HttpCache();
    HttpCache(const HttpCache&) = delete;
    HttpCache& operator=(const HttpCache&) = delete;

    // Opens the files for reading and writing. What an earlier open of the same address
    // left is reused only when the server still reports the same size and the same
    // validator (without a validator nothing can be trusted and the cache starts afresh).
    // False, with a line on stderr, when the cache cannot be written.
    bool Open();
    bool Covers(uint64_t offset, size_t size) const;
    // Reads bytes that Covers() said are there; false on a read failure.
    bool Read(uint64_t offset, void* out, size_t size);
    void Store(uint64_t offset, const uint8_t* data, size_t size);
    // Forgets every cached byte (they failed a checksum, or the file changed) and starts
    // afresh; false when the fresh files cannot be made.
    bool Drop();

private:
    bool Start();  // empty files with this file's identity
    void AddRange(uint64_t begin, uint64_t end);
    void Close();

    std::string stem, url, validator;
    uint64_t size;
    std::vector<std::pair<uint64_t, uint64_t>> ranges;  // [begin, end), sorted and merged
    std::FILE* data = nullptr;
    std::FILE* map = nullptr;
};

}  // namespace zyd
