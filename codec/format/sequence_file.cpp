// SequenceFile: header and index reading, record reads with CRC check.
#include "codec/format/sequence_file.h"

#include <algorithm>
#include <new>

namespace zyd {
namespace {

// The index is read in pieces of this size, so that its buffer grows only with bytes that
// really arrive (a server may claim any size).
constexpr size_t kIndexPiece = size_t(1) << 20;

}  // namespace

std::unique_ptr<SequenceFile> SequenceFile::Open(const std::string& path, std::string* error, bool endOpen) {
    auto source = OpenByteSource(path, error);
    if (!source) return nullptr;
    return Open(std::move(source), error, endOpen);
}

std::unique_ptr<SequenceFile> SequenceFile::Open(std::unique_ptr<ByteSource> source, std::string* error,
                                                 bool endOpen) {
    auto file = std::unique_ptr<SequenceFile>(new SequenceFile());
    const uint64_t size = source->Size();
    uint8_t head[kHeaderSize] = {};
    const size_t headBytes = size_t(std::min<uint64_t>(size, kHeaderSize));
    if (headBytes < 8) {
        *error = "not a zyd file";
        return nullptr;
    }
    if (!source->Read(0, head, headBytes, error)) return nullptr;
    if (!ParseHeader({head, headBytes}, size, &file->header, error)) return nullptr;
    // ParseHeader has checked that the index lies inside the file.
    const size_t indexBytes = size_t(file->header.frameCount) * kIndexEntrySize;
    std::vector<uint8_t> raw;
    try {
        for (size_t at = 0; at < indexBytes;) {
            const size_t n = std::min(kIndexPiece, indexBytes - at);
            raw.resize(at + n);
            if (!source->Read(file->header.indexOffset + at, raw.data() + at, n, error)) return nullptr;
            at += n;
        }
    } catch (const std::bad_alloc&) {
        *error = "not enough memory for a frame index of " + std::to_string(file->header.frameCount) + " frames";
        return nullptr;
    }
    if (!ParseIndex(raw, file->header, &file->index, error)) return nullptr;
    for (const IndexEntry& e : file->index) file->largestRecord = std::max(file->largestRecord, e.size);
    if (endOpen) source->EndOpen();
    file->source = std::move(source);
    return file;
}

size_t SequenceFile::ReadRecord(uint32_t frame, std::vector<uint8_t>& buffer, std::string* error, Fault* fault) {
    Fault ignored;
    Fault& why = fault ? *fault : ignored;
    why = Fault::Damaged;
    if (frame >= index.size()) {
        *error = "frame out of range";
        return 0;
    }
    const IndexEntry& e = index[frame];
    try {
        if (buffer.size() < e.size) buffer.resize(e.size);
    } catch (const std::bad_alloc&) {
        why = Fault::Unreadable;
        *error = "not enough memory for a record of " + std::to_string(e.size) + " bytes";
        return 0;
    }
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!source->Read(e.offset, buffer.data(), e.size, error)) {
            why = Fault::Unreadable;
            return 0;
        }
        if (Crc32(buffer.data(), e.size) == e.crc) {
            why = Fault::None;
            return e.size;
        }
        // A cached copy may be what is damaged: the source drops it and reads afresh.
        if (!source->DiscardCached(e.offset, e.size)) break;
    }
    *error = "checksum mismatch";
    return 0;
}

}  // namespace zyd
