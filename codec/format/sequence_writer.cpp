// SequenceWriter.
#include "codec/format/sequence_writer.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "codec/format/self_contained_encoder.h"

namespace zyd {

// Closes a file that Finish() has not closed. Such a file stays on disk with zeros where its
// header and index belong.
SequenceWriter::~SequenceWriter() {
    if (file) std::fclose(file);
}

// Always returns false, so a caller can return its result directly. It reads errno, so it has to
// run before another call can change that; an errno of 0 is reported as EIO.
bool SequenceWriter::WriteFailed(std::string* error) {
    *error = "cannot write " + path + ": " + std::strerror(errno ? errno : EIO);
    return false;
}

bool SequenceWriter::Open(const std::string& target, uint32_t frameCount, float frameRate, Encoding encoding,
                          uint32_t textureSize, const EncodeOptions& opts, std::string* error) {
    // The rate test is a negated range, so a NaN rate, which fails both comparisons, is refused
    // too.
    if (frameCount == 0 || frameCount > kMaxFrames || !(frameRate > 0 && frameRate <= kMaxFrameRate) ||
        textureSize == 0 || textureSize > kMaxTextureSize) {
        *error = "bad sequence parameters (frames 1.." + std::to_string(kMaxFrames) +
                 ", fps in (0, 1000], texture 1.." + std::to_string(kMaxTextureSize) + ")";
        return false;
    }
    // Cleared before Begin(), which is handed the header; the fields below are then set one by
    // one, so anything else Begin() put there stays. Begin() also runs before fopen, so options it
    // refuses neither create nor truncate a file.
    header = SequenceHeader{};
    if (opts.profile == GeometryProfile::Stream &&
        !streamEncoder.Begin(opts, encoding, textureSize, frameRate, &header, error))
        return false;
    path = target;
    file = std::fopen(path.c_str(), "wb");
    if (!file) {
        *error = "cannot create " + path + ": " + std::strerror(errno);
        return false;
    }
    header.frameCount = frameCount;
    header.frameRate = frameRate;
    header.encoding = encoding;
    header.textureSize = textureSize;
    header.profile = opts.profile;
    header.indexOffset = kHeaderSize;
    options = opts;
    index.clear();
    keyFrames = 0;
    // Records start behind an index whose size is fixed here by frameCount, which is why the count
    // must be known before the first frame.
    offset = kHeaderSize + uint64_t(frameCount) * kIndexEntrySize;
    // Placeholders; Finish() writes the real header and index.
    std::vector<uint8_t> zeros(size_t(offset), 0);
    if (std::fwrite(zeros.data(), 1, zeros.size(), file) != zeros.size()) return WriteFailed(error);
    return true;
}

bool SequenceWriter::Add(const Model& model, std::string* error) {
    // The file is null before Open() and after Finish(), and the index has room for exactly
    // frameCount entries.
    if (!file || index.size() >= header.frameCount) {
        *error = "more frames than announced";
        return false;
    }
    EncodeStats st;
    const uint32_t frame = uint32_t(index.size());
    const bool encoded = options.profile == GeometryProfile::Stream
                             ? streamEncoder.Encode(model, frame, &record, &st, error)
                             : EncodeFrame(model, frame, header.encoding, header.textureSize, options, &record, &st,
                                           error);
    if (!encoded) return false;
    return Append(record, st, model.vertexCount, model.triangleCount, error);
}

bool SequenceWriter::AddEncoded(const std::vector<uint8_t>& bytes, const EncodeStats& st, uint32_t vertices,
                                uint32_t triangles, std::string* error) {
    if (!file || index.size() >= header.frameCount) {
        *error = "more frames than announced";
        return false;
    }
    if (options.profile == GeometryProfile::Stream) {
        *error = "a stream frame builds on the one before; the writer encodes it";
        return false;
    }
    return Append(bytes, st, vertices, triangles, error);
}

bool SequenceWriter::Append(const std::vector<uint8_t>& bytes, const EncodeStats& st, uint32_t vertices,
                            uint32_t triangles, std::string* error) {
    keyFrames += st.keyFrame;
    if (std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) return WriteFailed(error);
    // The entry takes the offset before it advances: records of 500 and 300 bytes starting at P
    // get entries P and P + 500, and leave the offset at P + 800.
    index.push_back({offset, uint32_t(bytes.size()), Crc32(bytes.data(), bytes.size())});
    offset += bytes.size();
    // RecordBound() works out the largest acceptable record from the vertex and triangle maxima,
    // so they have to cover every frame.
    header.maxVertices = std::max(header.maxVertices, vertices);
    header.maxTriangles = std::max(header.maxTriangles, triangles);
    header.maxRecordSize = std::max(header.maxRecordSize, uint32_t(bytes.size()));
    header.maxPositionError = std::max(header.maxPositionError, st.maxPositionError);
    header.maxUvError = std::max(header.maxUvError, st.maxUvError);
    header.maxNormalError = std::max(header.maxNormalError, st.maxNormalError);
    header.storedMethodsMajor = std::max(header.storedMethodsMajor, st.storedMethodsMajor);
    // A minimum of 0 means no value yet, as a plain min would stick at 0. Frames of 41, 0 and 38
    // give 41, 41, then 38.
    if (st.texturePsnr > 0)
        header.minTexturePsnr = header.minTexturePsnr > 0 ? std::min(header.minTexturePsnr, st.texturePsnr)
                                                          : st.texturePsnr;
    geometryRaw += st.geometryRawBytes;
    geometryStored += st.geometryStoredBytes;
    return true;
}

bool SequenceWriter::Finish(std::string* error) {
    if (!file || index.size() != header.frameCount) {
        *error = "expected " + std::to_string(header.frameCount) + " frames, got " + std::to_string(index.size());
        return false;
    }
    std::vector<uint8_t> raw(index.size() * kIndexEntrySize);
    for (size_t i = 0; i < index.size(); ++i) WriteIndexEntry(index[i], raw.data() + i * kIndexEntrySize);
    // The header holds this checksum of the serialised index, so the index is built first.
    header.indexCrc = Crc32(raw.data(), raw.size());
    header.fileSize = offset;
    uint8_t head[kHeaderSize];
    WriteHeader(header, head);
    // Keeps an older error from being blamed for a short write that sets no errno.
    errno = 0;
    // Header and index are adjacent from byte 0, so one seek serves both.
    const bool ok = std::fseek(file, 0, SEEK_SET) == 0 && std::fwrite(head, 1, kHeaderSize, file) == kHeaderSize &&
                    std::fwrite(raw.data(), 1, raw.size(), file) == raw.size();
    // Saved because fclose may overwrite it.
    const int writeErrno = errno;
    const bool closed = std::fclose(file) == 0;  // a full disk may show only here
    // The stream is gone even if closing failed; null keeps the destructor from closing it twice.
    file = nullptr;
    if (ok && closed) return true;
    // Only the close failed, so errno is still its own.
    if (ok) return WriteFailed(error);
    errno = writeErrno;
    return WriteFailed(error);
}

}  // namespace zyd
