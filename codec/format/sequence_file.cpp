// SequenceFile: header and index reading, record reads with CRC check.
#include "codec/format/sequence_file.h"

namespace zyd {

std::unique_ptr<SequenceFile> SequenceFile::Open(const std::string& path, std::string* error) {
    auto source = OpenByteSource(path, error);
    if (!source) return nullptr;
    return Open(std::move(source), error);
}

std::unique_ptr<SequenceFile> SequenceFile::Open(std::unique_ptr<ByteSource> source, std::string* error) {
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
    std::vector<uint8_t> raw(size_t(file->header.frameCount) * kIndexEntrySize);
    if (!source->Read(file->header.indexOffset, raw.data(), raw.size(), error)) return nullptr;
    if (!ParseIndex(raw, file->header, &file->index, error)) return nullptr;
    file->source = std::move(source);
    return file;
}

size_t SequenceFile::ReadRecord(uint32_t frame, std::vector<uint8_t>& buffer, std::string* error) {
    if (frame >= index.size()) {
        *error = "frame out of range";
        return 0;
    }
    const IndexEntry& e = index[frame];
    if (buffer.size() < e.size) {
        *error = "record buffer too small";
        return 0;
    }
    if (!source->Read(e.offset, buffer.data(), e.size, error)) return 0;
    if (Crc32(buffer.data(), e.size) != e.crc) {
        *error = "checksum mismatch";
        return 0;
    }
    return e.size;
}

}  // namespace zyd
