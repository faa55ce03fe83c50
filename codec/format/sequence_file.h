// An opened zyd sequence: its validated header and frame index over a byte source.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "codec/io/byte_source.h"
#include "codec/format/zyd_format.h"

namespace zyd {

class SequenceFile {
public:
    // Opens `path` (file or http/https address) and reads and checks the header and
    // the frame index. Null with `error` saying why: no such file, not a zyd file,
    // unsupported version, damaged header or index, HTTP status, connection failure.
    // With `endOpen` false the source stays in its open (an HTTP source's reads stay
    // within the open's deadline) until EndOpen(): a player reads its first record there.
    static std::unique_ptr<SequenceFile> Open(const std::string& path, std::string* error, bool endOpen = true);
    // Same, over a source the caller made (tests, the fuzzer).
    static std::unique_ptr<SequenceFile> Open(std::unique_ptr<ByteSource> source, std::string* error,
                                              bool endOpen = true);
    void EndOpen() { source->EndOpen(); }

    const SequenceHeader& Header() const { return header; }
    const std::vector<IndexEntry>& Index() const { return index; }
    ByteSource& Source() { return *source; }

    // The largest record the index names: what one record buffer can need, however
    // large the header's maxRecordSize claims records may be.
    uint32_t LargestRecord() const { return largestRecord; }

    // Why a record could not be had: its bytes could not be read (a download failed, the
    // file shrank: worth trying again later), or they were read and are damaged.
    enum class Fault { None, Unreadable, Damaged };

    // Reads frame `frame`'s record into `buffer` (grown to the record's size when it is
    // smaller, never shrunk) and checks its CRC. A record that fails its CRC although it
    // came from the source's cache is read once more past the cache. Returns the record
    // size, or 0 with `error` and `fault` (may be null) saying why.
    size_t ReadRecord(uint32_t frame, std::vector<uint8_t>& buffer, std::string* error, Fault* fault = nullptr);

private:
    std::unique_ptr<ByteSource> source;
    SequenceHeader header;
    std::vector<IndexEntry> index;
    uint32_t largestRecord = 0;
};

}  // namespace zyd
