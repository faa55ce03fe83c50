// Decodes one zyd frame record into a model slot, checking everything it reads.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "codec/format/model.h"
#include "codec/format/parallelogram.h"
#include "codec/format/job_thread.h"
#include "codec/format/texture_video.h"
#include "codec/format/traversal.h"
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
    ReferenceMissing,      // "the frame before was not decoded" (stream profile)
    ReferenceMismatch,     // "predicted frame does not fit the frame before"
    VideoDamaged,          // "texture video damaged"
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
    // the index codec, indices and texture; with positions or UVs predicted across
    // triangles, which need the indices first, the texture alone) while this one does
    // the rest. Returns false
    // with `error` on any damage (bad table, codec failure, index out of range, sizes
    // that disagree); `out`'s counts are then 0 and LastError() names the fault. The
    // record may be untrusted.
    //
    // Stream profile: the decoder keeps the last frame it decoded as the reference of the
    // next. A predicted frame decodes only right after its frame before (ReferenceFrame()
    // == its number - 1), else ReferenceMissing; any failure forgets the reference, so
    // nothing after a damaged frame decodes until the next key frame.
    bool Decode(std::span<const uint8_t> record, Model* out, JobThread* helper, std::string* error);
    // Stream profile: Decode, but a texture video's picture is decoded only as the next
    // frame's reference and not delivered (`out`'s texture is left unspecified): the way a
    // seek reaches its frame, and how a frame too late to show keeps the chain, at the cost
    // of the video decode alone (on the scan a quarter of a delivered frame's).
    bool DecodeReference(std::span<const uint8_t> record, Model* out, std::string* error);
    // Texture video pictures delivered into a model since this decoder was made (for tests
    // and benchmarks: a seek delivers only the picture sought).
    uint64_t TexturesDelivered() const { return texturesDelivered; }
    // The fault of the last Decode; None after a success.
    FrameError LastError() const { return lastError; }
    // The frame held as reference (stream profile), -1 when none.
    int64_t ReferenceFrame() const { return referenceFrame; }
    // Whether `record`'s prefix names a frame that needs the frame before it decoded first
    // (a predicted frame, or a key frame whose texture video is predicted; false for
    // anything unreadable).
    bool IsPredicted(std::span<const uint8_t> record) const;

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
    FrameError DecodeTexture(const StreamEntry& e, const uint8_t* data, Model* out);
    FrameError DecodeIndices(const StreamEntry& e, const uint8_t* data, Model* out);
    FrameError DecodeVertices(StreamKind kind, const StreamEntry& e, const uint8_t* data, Model* out);
    FrameError DecodeQuantisedVertices(StreamKind kind, const StreamEntry& e, const uint8_t* data, float* dst);
    // Checks every stream's sizes against the record's counts before anything grows.
    FrameError CheckStreamSizes(const uint8_t* payloads[kStreamCount]) const;
    // Stream profile: which methods each stream may have in a key or a predicted frame,
    // and that a predicted frame fits its reference.
    FrameError CheckStreamFrame() const;
    FrameError DecodeStreamPositions(const StreamEntry& e, const uint8_t* data, const Model& out, float* dst);
    FrameError DecodeParallelogramUvs(const StreamEntry& e, const uint8_t* data, const Model& out, float* dst);
    bool PlanAcrossTriangles(const Model& out);
    FrameError DecodeStreamNormals(const StreamEntry& e, const uint8_t* data, float* dst);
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
    // The stream profile's reference: the frame before, as integers on its grid.
    int64_t referenceFrame = -1;
    RecordHeader reference;
    std::vector<uint16_t> referencePositions;  // 4 per vertex
    std::vector<int8_t> referenceNormals;      // 4 per vertex, octahedral before its filter
    std::vector<float> referenceUvs;
    std::vector<uint32_t> referenceIndices;
    // Key frames' positions and UVs predicted across the decoded triangles.
    ParallelogramCoder parallelogram;
    // Key frames' triangles stored as a walk (on whichever job decodes the indices).
    TraversalDecoder traversal;
    // The texture video's decoder, made at the first video stream; it holds the pictures
    // of the reference chain as the geometry's reference holds its frame.
    std::unique_ptr<TextureVideoDecoder> video;
    bool deliverTexture = true;  // false inside DecodeReference
    uint64_t texturesDelivered = 0;
    bool videoOpenFailed = false;
    std::string videoError;
};

}  // namespace zyd
