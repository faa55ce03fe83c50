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
    // What is left of the open may take at most `seconds` (less when its own deadline
    // comes first): a network source fails reads past that instead of waiting.
    virtual void LimitOpen(double /*seconds*/) {}
    // Bytes in [offset, offset + size) failed a checksum: a source that served them from
    // a cache drops that cache and returns true (a second read fetches them afresh).
    virtual bool DiscardCached(uint64_t /*offset*/, size_t /*size*/) { return false; }
    // How much play time the reader holds ahead of the clock (a network source keeps
    // each request short enough to arrive within it); local sources ignore it.
    virtual void SetReadLead(double /*seconds*/) {}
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
