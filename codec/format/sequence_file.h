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
    static std::unique_ptr<SequenceFile> Open(const std::string& path, std::string* error);
    // Same, over a source the caller made (tests, the fuzzer).
    static std::unique_ptr<SequenceFile> Open(std::unique_ptr<ByteSource> source, std::string* error);

    const SequenceHeader& Header() const { return header; }
    const std::vector<IndexEntry>& Index() const { return index; }
    ByteSource& Source() { return *source; }

    // Reads frame `frame`'s record into `buffer` (capacity >= header.maxRecordSize,
    // never resized) and checks its CRC. Returns the record size, 0 with `error` on
    // a read failure or a damaged record.
    size_t ReadRecord(uint32_t frame, std::vector<uint8_t>& buffer, std::string* error);

private:
    std::unique_ptr<ByteSource> source;
    SequenceHeader header;
    std::vector<IndexEntry> index;
};

}  // namespace zyd
