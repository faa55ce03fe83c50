// Writing a zyd file: header and index up front, records after, patched at the end.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "codec/format/encode_options.h"
#include "codec/format/stream_encoder.h"
#include "codec/format/zyd_format.h"

namespace zyd {

// Usage: Open, Add every frame in order (exactly frameCount), Finish. Not thread-safe.
class SequenceWriter {
public:
    ~SequenceWriter();
    // Creates `path` for a sequence of `frameCount` frames. Every failure to create or
    // write names the path and the system's reason.
    bool Open(const std::string& path, uint32_t frameCount, float frameRate, Encoding encoding, uint32_t textureSize,
              const EncodeOptions& options, std::string* error);
    // Encodes and appends the next frame.
    bool Add(const Model& model, std::string* error);
    // The self-contained profiles only: appends the next frame as `record`, encoded by the
    // caller (EncodeFrame with the encoding, side and options given to Open, as frame
    // NextFrame()), so that frames can be encoded on several threads and added in order.
    // `stats` is what EncodeFrame said; `vertices` and `triangles` are the model's counts.
    bool AddEncoded(const std::vector<uint8_t>& record, const EncodeStats& stats, uint32_t vertices,
                    uint32_t triangles, std::string* error);
    uint32_t NextFrame() const { return uint32_t(index.size()); }
    // Writes the index and the final header; the file is complete after this.
    bool Finish(std::string* error);

    const SequenceHeader& Header() const { return header; }
    // Bytes written so far (the file's size after Finish).
    uint64_t Bytes() const { return offset; }
    // Sum over the frames so far (for reports).
    size_t GeometryRawBytes() const { return geometryRaw; }
    size_t GeometryStoredBytes() const { return geometryStored; }
    uint32_t KeyFrames() const { return keyFrames; }

private:
    bool WriteFailed(std::string* error);
    bool Append(const std::vector<uint8_t>& bytes, const EncodeStats& st, uint32_t vertices, uint32_t triangles,
                std::string* error);

    std::FILE* file = nullptr;
    std::string path;
    SequenceHeader header;
    EncodeOptions options;
    StreamEncoder streamEncoder;  // the stream profile's frames
    std::vector<IndexEntry> index;
    std::vector<uint8_t> record;
    uint64_t offset = 0;
    size_t geometryRaw = 0, geometryStored = 0;
    uint32_t keyFrames = 0;
};

}  // namespace zyd
