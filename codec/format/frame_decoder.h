// Decodes one zyd frame record into a model slot, checking everything it reads.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "codec/format/model.h"
#include "codec/format/stream_helper.h"
#include "codec/format/zyd_format.h"

struct ZSTD_DCtx_s;

namespace zyd {

// Why a frame record did not decode. Each has a fixed text (FrameErrorText); a damaged
// record header keeps the reader's own more precise words (see ParseRecordHeader).
enum class FrameError {
    None,
    RecordHeader,          // "damaged record header"
    OutOfMemory,           // "not enough memory for the frame"
    StreamTooLarge,        // "stream larger than its bound"
    Lz4Damaged,            // "lz4 stream damaged"
    ZstdDamaged,           // "zstd stream damaged"
    TextureSize,           // "texture stream has the wrong size"
    IndexSize,             // "index stream has the wrong size"
    IndexDamaged,          // "index stream damaged"
    IndexOutOfRange,       // "triangle index out of range"
    VertexDamaged,         // "vertex stream damaged"
    RawVertexSize,         // "raw vertex stream has the wrong size"
    UnexpectedMethod,      // "unexpected stream method"
};
const char* FrameErrorText(FrameError error);

// One decoder per decoding thread: it owns scratch space that grows with the frames it
// decodes (never beyond what the largest frame so far needed), so decoding a sequence
// allocates only while frames keep getting larger, and a header's maxima alone allocate
// nothing.
class FrameDecoder {
public:
    explicit FrameDecoder(const SequenceHeader& header);

    // Decodes `record` into `out`, whose arrays grow to the frame's counts (Model::Fit)
    // once the record's sizes have been checked against them. With a helper, part of
    // the streams are decoded on the helper's thread (UVs, indices and texture; with
    // the index codec, indices and texture) while this one does the rest. Returns false
    // with `error` on any damage (bad table, codec failure, index out of range, sizes
    // that disagree); `out`'s counts are then 0 and LastError() names the fault. The
    // record may be untrusted.
    bool Decode(std::span<const uint8_t> record, Model* out, StreamHelper* helper, std::string* error);
    // The fault of the last Decode; None after a success.
    FrameError LastError() const { return lastError; }

private:
    struct Job;
    struct ZstdFree {
        void operator()(ZSTD_DCtx_s* context) const;
    };
    using ZstdContext = std::unique_ptr<ZSTD_DCtx_s, ZstdFree>;
    static void RunJob(void* job);
    // One stream: undo the wrap, then the step of its kind. `zstd` is the calling
    // thread's context (made by Grow when the record has a zstd stream).
    FrameError DecodeStream(int stream, const uint8_t* payload, Model* out, ZSTD_DCtx_s* zstd);
    // Undoes the stream's lz4 or zstd wrap into scratch, or for a raw texture of the
    // right size straight into the slot (`*done` then). `*data` is the unwrapped bytes.
    FrameError Unwrap(int stream, const uint8_t* payload, Model* out, ZSTD_DCtx_s* zstd, const uint8_t** data,
                      bool* done);
    FrameError DecodeTexture(const StreamEntry& e, const uint8_t* data, Model* out) const;
    FrameError DecodeIndices(const StreamEntry& e, const uint8_t* data, Model* out) const;
    FrameError DecodeVertices(StreamKind kind, const StreamEntry& e, const uint8_t* data, Model* out);
    FrameError DecodeQuantisedVertices(StreamKind kind, const StreamEntry& e, const uint8_t* data, float* dst);
    // Checks every stream's sizes against the record's counts before anything grows.
    FrameError CheckStreamSizes(const uint8_t* payloads[kStreamCount]) const;
    void Grow(Model* out);

    SequenceHeader header;
    RecordHeader record;
    size_t textureBytes;
    FrameError lastError = FrameError::None;
    std::vector<uint8_t> scratch[kStreamCount];  // unwrapped stream bytes
    std::vector<uint8_t> quantised[3];           // integer vertex data before dequantisation
    // One per job (this thread's and the helper's), kept from frame to frame: a fresh
    // context per stream was five allocations of about 100 KiB a frame.
    ZstdContext zstd[2];
};

}  // namespace zyd
