// Where a sequence's bytes come from: a local file or an HTTP(S) address.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace zyd {

// Random-access reads of a sequence. Read() may be called from the reader thread
// and, for local sources, also from the caller's thread at the same time.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual uint64_t Size() const = 0;
    // Reads exactly `size` bytes at `offset` into `out`; false with `error` else.
    virtual bool Read(uint64_t offset, void* out, size_t size, std::string* error) = 0;
    // True when reads are quick enough to do on the caller's thread (a seek).
    virtual bool IsLocal() const = 0;
    // Makes blocked and future reads fail soon (used when a sequence closes).
    virtual void Cancel() {}
    // Called once the header and index have been read: the open is over (an HTTP source
    // ends its open deadline and starts reading ahead).
    virtual void EndOpen() {}
    // Bytes in [offset, offset + size) failed a checksum: a source that served them from
    // a cache drops that cache and returns true (a second read fetches them afresh).
    virtual bool DiscardCached(uint64_t /*offset*/, size_t /*size*/) { return false; }
    // HTTP settings; local sources ignore them.
    virtual void SetDownloadSize(int /*bytes*/) {}
    virtual int DownloadSize() const { return 0; }
    virtual void SetKeepInCache(bool /*keep*/) {}
    virtual bool KeepInCache() const { return false; }
};

// Opens `path`: an http:// or https:// address goes to the HTTP source, anything
// else is a local file. Returns null with `error` ("no such file: ...", "HTTP
// status 404", "connection failed: ...") when it cannot be opened.
std::unique_ptr<ByteSource> OpenByteSource(const std::string& path, std::string* error);

}  // namespace zyd
