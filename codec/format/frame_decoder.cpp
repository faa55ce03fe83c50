// Frame record decoding: unwrap, run the stream codec, dequantise, check indices.
#include "codec/format/frame_decoder.h"

#include <lz4.h>
#include <meshoptimizer.h>
#include <zstd.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

#include "codec/format/normal_rebuild.h"
#include "codec/format/octahedral.h"
#include "codec/format/stream_bounds.h"
#include "codec/format/stream_coding.h"

namespace zyd {
namespace {

// lz4 writes at least one byte per 255 it restores (a run's length bytes), plus its
// last literals: a block claiming more than this from its stored size is damaged.
size_t Lz4Bound(size_t stored) { return stored * 255 + 16; }

// Streams are read in place as the host's integers and floats.
static_assert(std::endian::native == std::endian::little);

// Little-endian u16 indices (at any alignment) to u32; returns the largest.
uint32_t WidenIndices(const uint8_t* src, size_t count, uint32_t* dst) {
    uint16_t worst = 0;
    size_t i = 0;
    // Blocks of 16 keep the loop free of dependencies the compiler cannot
    // vectorise; the tail is done one by one.
    for (; i + 16 <= count; i += 16) {
        uint16_t v[16];
        std::memcpy(v, src + i * 2, sizeof v);
        uint16_t m = 0;
        for (int k = 0; k < 16; ++k) {
            dst[i + size_t(k)] = v[k];
            m = std::max(m, v[k]);
        }
        worst = std::max(worst, m);
    }
    for (; i < count; ++i) {
        const uint16_t v = uint16_t(src[i * 2] | (src[i * 2 + 1] << 8));
        dst[i] = v;
        worst = std::max(worst, v);
    }
    return worst;
}

}  // namespace

const char* FrameErrorText(FrameError error) {
    switch (error) {
        case FrameError::None:
            return "no error";
        case FrameError::RecordHeader:
            return "damaged record header";
        case FrameError::OutOfMemory:
            return "not enough memory for the frame";
        case FrameError::StreamTooLarge:
            return "stream larger than its bound";
        case FrameError::Lz4Damaged:
            return "lz4 stream damaged";
        case FrameError::ZstdDamaged:
            return "zstd stream damaged";
        case FrameError::TextureSize:
            return "texture stream has the wrong size";
        case FrameError::IndexSize:
            return "index stream has the wrong size";
        case FrameError::IndexDamaged:
            return "index stream damaged";
        case FrameError::IndexOutOfRange:
            return "triangle index out of range";
        case FrameError::VertexDamaged:
            return "vertex stream damaged";
        case FrameError::RawVertexSize:
            return "raw vertex stream has the wrong size";
        case FrameError::UnexpectedMethod:
            return "unexpected stream method";
        case FrameError::ReferenceMissing:
            return "the frame before was not decoded";
        case FrameError::ReferenceMismatch:
            return "predicted frame does not fit the frame before";
        case FrameError::VideoDamaged:
            return "texture video damaged";
    }
    return "unknown frame error";
}

struct FrameDecoder::Job {
    FrameDecoder* self;
    const uint8_t* payloads[kStreamCount];
    Model* out;
    unsigned streams;  // bit s: stream s is this job's
    bool indicesFirst;  // the vertex streams are predicted across the triangles
    FrameError error;
    int zstd;  // which of the decoder's zstd contexts this job uses
};

void FrameDecoder::ZstdFree::operator()(ZSTD_DCtx_s* context) const { ZSTD_freeDCtx(context); }

FrameDecoder::FrameDecoder(const SequenceHeader& h)
    : header(h), textureBytes(TextureBytes(h.encoding, h.textureSize)) {}

FrameError FrameDecoder::CheckStreamSizes(const uint8_t* payloads[kStreamCount]) const {
    for (int s = 0; s < kStreamCount; ++s) {
        const StreamEntry& e = record.streams[s];
        const StreamKind kind = StreamKind(s + 1);
        const bool video = kind == StreamKind::Texture && e.method == StreamMethod::Video &&
                           header.profile == GeometryProfile::Stream;
        if (video) {
            if (e.unwrappedSize == 0 || e.unwrappedSize > VideoPacketBound(header.textureSize))
                return FrameError::StreamTooLarge;
        } else {
            if (kind == StreamKind::Texture && e.unwrappedSize != textureBytes) return FrameError::TextureSize;
            if (e.unwrappedSize > UnwrappedBound(kind, record.vertexCount, record.triangleCount, textureBytes))
                return FrameError::StreamTooLarge;
        }
        if (e.wrap == StreamWrap::Lz4 && e.unwrappedSize > Lz4Bound(e.storedSize)) return FrameError::Lz4Damaged;
        if (e.wrap == StreamWrap::Zstd &&
            ZSTD_getFrameContentSize(payloads[s], e.storedSize) != uint64_t(e.unwrappedSize))
            return FrameError::ZstdDamaged;
    }
    return FrameError::None;
}

void FrameDecoder::Grow(Model* out) {
    const uint32_t v = record.vertexCount;
    out->Fit(v, record.triangleCount, textureBytes);
    for (int s = 0; s < kStreamCount; ++s) {
        const StreamEntry& e = record.streams[s];
        if (s == 4 && e.method == StreamMethod::Raw) continue;  // unwrapped straight into the slot
        // The texture video decodes from the stored packet (or its unwrapped copy).
        if (e.wrap != StreamWrap::None && scratch[s].size() < e.unwrappedSize) scratch[s].resize(e.unwrappedSize);
    }
    bool zstdStream = false;
    for (const StreamEntry& e : record.streams) zstdStream = zstdStream || e.wrap == StreamWrap::Zstd;
    if (zstdStream && !zstd[0])
        for (ZstdContext& c : zstd) {
            c.reset(ZSTD_createDCtx());
            if (!c) throw std::bad_alloc();
        }
    if (header.profile != GeometryProfile::Lossless) {
        const size_t need[3] = {size_t(v) * 8, size_t(v) * 4, size_t(v) * 4};
        for (int i = 0; i < 3; ++i)
            if (quantised[i].size() < need[i]) quantised[i].resize(need[i]);
    }
    if (header.profile == GeometryProfile::Stream) {
        auto grow = [](auto& vec, size_t n) {
            if (vec.size() < n) vec.resize(n);
        };
        grow(referencePositions, size_t(v) * 4);
        grow(referenceNormals, size_t(v) * 4);
        grow(referenceUvs, size_t(v) * 2);
        grow(referenceIndices, size_t(record.triangleCount) * 3);
        parallelogram.Reserve(v);  // the decode threads allocate nothing
    }
}

FrameError FrameDecoder::Unwrap(int s, const uint8_t* payload, Model* out, ZSTD_DCtx_s* zctx, const uint8_t** data,
                                 bool* done) {
    const StreamEntry& e = record.streams[s];
    *data = payload;
    *done = false;
    if (e.wrap == StreamWrap::None) return FrameError::None;
    // A wrapped texture is unwrapped straight into the slot: it needs nothing else.
    const bool direct = s == 4 && e.method == StreamMethod::Raw && e.unwrappedSize == textureBytes;
    uint8_t* unwrapTo = direct ? out->texture.data() : scratch[s].data();
    if (!direct && e.unwrappedSize > scratch[s].size()) return FrameError::StreamTooLarge;
    if (e.wrap == StreamWrap::Lz4) {
        const int n = LZ4_decompress_safe(reinterpret_cast<const char*>(payload), reinterpret_cast<char*>(unwrapTo),
                                          int(e.storedSize), int(e.unwrappedSize));
        if (n < 0 || uint32_t(n) != e.unwrappedSize) return FrameError::Lz4Damaged;
    } else {
        if (!zctx) return FrameError::ZstdDamaged;  // Grow makes them for every zstd record
        const size_t n = ZSTD_decompressDCtx(zctx, unwrapTo, e.unwrappedSize, payload, e.storedSize);
        if (ZSTD_isError(n) || n != e.unwrappedSize) return FrameError::ZstdDamaged;
    }
    *done = direct;
    *data = scratch[s].data();
    return FrameError::None;
}

FrameError FrameDecoder::DecodeTexture(const StreamEntry& e, const uint8_t* data, Model* out) {
    if (e.method == StreamMethod::Video && header.profile == GeometryProfile::Stream) {
        if (!video && !videoOpenFailed) {
            auto made = std::make_unique<TextureVideoDecoder>();
            if (made->Open(int(header.textureSize), &videoError))
                video = std::move(made);
            else
                videoOpenFailed = true;
        }
        if (!video) return FrameError::VideoDamaged;
        const std::span<const uint8_t> packet(data, e.unwrappedSize);
        if (!record.NeedsFrameBefore()) {
            // A key frame starts the pictures afresh, as it starts the geometry.
            video->Reset();
            if (!IsKeyPacket(packet)) return FrameError::VideoDamaged;
        }
        const texture::Format format = header.encoding == Encoding::Dxt1     ? texture::Format::DXT1
                                       : header.encoding == Encoding::Etc1   ? texture::Format::ETC_RGB4
                                       : header.encoding == Encoding::Yuv420 ? texture::Format::YUV420
                                                                             : texture::Format::RGBA32;
        if (!deliverTexture) return video->DecodeReference(packet, &videoError) ? FrameError::None
                                                                                 : FrameError::VideoDamaged;
        if (!video->DecodeTo(packet, format, {out->texture.data(), textureBytes}, &videoError))
            return FrameError::VideoDamaged;
        ++texturesDelivered;
        return FrameError::None;
    }
    if (e.method != StreamMethod::Raw || e.unwrappedSize != textureBytes) return FrameError::TextureSize;
    std::memcpy(out->texture.data(), data, e.unwrappedSize);
    return FrameError::None;
}

FrameError FrameDecoder::DecodeIndices(const StreamEntry& e, const uint8_t* data, Model* out) {
    const uint32_t nv = record.vertexCount;
    const size_t count = size_t(record.triangleCount) * 3, size = e.unwrappedSize;
    if (e.method == StreamMethod::Kept) {  // stream profile: checked against the reference already
        if (header.profile != GeometryProfile::Stream) return FrameError::UnexpectedMethod;
        if (count) std::memcpy(out->indices.data(), referenceIndices.data(), count * 4);
        return FrameError::None;
    }
    if (e.method == StreamMethod::RecentIndex) {
        // Bounds-checked as it decodes: every index below the vertex count, every byte used.
        if (size < count) return FrameError::IndexSize;
        return DecodeRecentIndices(data, size, out->indices.data(), count, nv) ? FrameError::None
                                                                                : FrameError::IndexDamaged;
    }
    if (e.method == StreamMethod::Traversal) {
        // Stream key frames only (CheckStreamFrame); the walk checks itself as it goes and
        // gives only vertices below the count.
        if (header.profile != GeometryProfile::Stream) return FrameError::UnexpectedMethod;
        try {
            return traversal.Decode(data, size, record.triangleCount, nv, out->indices.data())
                       ? FrameError::None
                       : FrameError::IndexDamaged;
        } catch (const std::bad_alloc&) {
            return FrameError::OutOfMemory;
        }
    }
    if (e.method == StreamMethod::NarrowIndex) {
        if (size != count * 2) return FrameError::IndexSize;
        // Widening and the range check in one pass over the bytes.
        if (count && WidenIndices(data, count, out->indices.data()) >= nv) return FrameError::IndexOutOfRange;
        return FrameError::None;
    }
    // A frame without triangles has an empty stream; files written before that carry
    // the codec's encoding of no indices, which decodes as such.
    int rc = -1;
    if (count == 0 && size == 0)
        rc = 0;
    else if (e.method == StreamMethod::MeshoptIndex)
        rc = meshopt_decodeIndexBuffer(out->indices.data(), count, 4, data, size);
    else if (e.method == StreamMethod::MeshoptSequence)
        rc = meshopt_decodeIndexSequence(out->indices.data(), count, 4, data, size);
    else if (e.method == StreamMethod::Raw && size == count * 4) {
        std::memcpy(out->indices.data(), data, size);
        rc = 0;
    }
    if (rc != 0) return FrameError::IndexDamaged;
    // The codec is safe on bad input but may produce garbage; a bad index would
    // reach the player's mesh, so every one is checked. A flag of comparisons
    // vectorises on plain x86-64 where an unsigned maximum does not (52k triangles:
    // 0.025 against 0.1 ms).
    uint32_t bad = 0;
    const uint32_t* idx = out->indices.data();
    for (size_t i = 0; i < count; ++i) bad |= uint32_t(idx[i] >= nv);
    if (bad) return FrameError::IndexOutOfRange;
    return FrameError::None;
}

FrameError FrameDecoder::DecodeVertices(StreamKind kind, const StreamEntry& e, const uint8_t* data, Model* out) {
    const uint32_t nv = record.vertexCount;
    const size_t size = e.unwrappedSize;
    float* dst = kind == StreamKind::Positions ? out->positions.data()
                 : kind == StreamKind::Uvs     ? out->uvs.data()
                                               : out->normals.data();
    if (header.profile == GeometryProfile::Stream) {  // methods checked by CheckStreamFrame
        if (kind == StreamKind::Positions) return DecodeStreamPositions(e, data, *out, dst);
        if (kind == StreamKind::Normals) return DecodeStreamNormals(e, data, dst);
        if (e.method == StreamMethod::Kept) {
            if (nv) std::memcpy(dst, referenceUvs.data(), size_t(nv) * 8);
            return FrameError::None;
        }
        if (nv == 0 && size == 0) return FrameError::None;
        const FrameError uv = e.method == StreamMethod::Parallelogram ? DecodeParallelogramUvs(e, data, *out, dst)
                                                                      : DecodeQuantisedVertices(kind, e, data, dst);
        if (uv == FrameError::None && nv) std::memcpy(referenceUvs.data(), dst, size_t(nv) * 8);
        return uv;
    }
    const size_t dims = kind == StreamKind::Uvs ? 2 : 3;
    // A frame without vertices (a hidden or empty model) has empty vertex streams; files
    // written before that carry the codec's encoding of no vertices, which decodes as such.
    if (nv == 0 && size == 0) return FrameError::None;
    if (e.method == StreamMethod::MeshoptVertex)
        return meshopt_decodeVertexBuffer(dst, nv, dims * 4, data, size) != 0 ? FrameError::VertexDamaged
                                                                              : FrameError::None;
    if (e.method == StreamMethod::Raw) {
        if (size != nv * dims * 4) return FrameError::RawVertexSize;
        std::memcpy(dst, data, size);
        return FrameError::None;
    }
    if (e.method != StreamMethod::QuantisedVertex || header.profile != GeometryProfile::Quantised)
        return FrameError::UnexpectedMethod;
    return DecodeQuantisedVertices(kind, e, data, dst);
}

FrameError FrameDecoder::DecodeQuantisedVertices(StreamKind kind, const StreamEntry& e, const uint8_t* data,
                                                 float* dst) {
    const uint32_t nv = record.vertexCount;
    const size_t size = e.unwrappedSize;
    const Quantisation& q = record.quant;
    if (kind == StreamKind::Positions) {
        auto* tmp = reinterpret_cast<uint16_t*>(quantised[0].data());
        if (meshopt_decodeVertexBuffer(tmp, nv, 8, data, size) != 0) return FrameError::VertexDamaged;
        for (size_t i = 0; i < nv; ++i)
            for (int d = 0; d < 3; ++d) dst[i * 3 + d] = q.positionMin[d] + float(tmp[i * 4 + d]) * q.positionScale[d];
    } else if (kind == StreamKind::Uvs) {
        auto* tmp = reinterpret_cast<uint16_t*>(quantised[1].data());
        if (meshopt_decodeVertexBuffer(tmp, nv, 4, data, size) != 0) return FrameError::VertexDamaged;
        for (size_t i = 0; i < nv; ++i)
            for (int d = 0; d < 2; ++d) dst[i * 2 + d] = q.uvMin[d] + float(tmp[i * 2 + d]) * q.uvScale[d];
    } else {
        auto* tmp = reinterpret_cast<int8_t*>(quantised[2].data());
        if (meshopt_decodeVertexBuffer(tmp, nv, 4, data, size) != 0) return FrameError::VertexDamaged;
        DecodeOctahedral(tmp, nv);
        constexpr float k = 1.0f / 127.0f;
        for (size_t i = 0; i < nv; ++i)
            for (int d = 0; d < 3; ++d) dst[i * 3 + d] = float(tmp[i * 4 + d]) * k;
    }
    return FrameError::None;
}

FrameError FrameDecoder::DecodeStreamPositions(const StreamEntry& e, const uint8_t* data, const Model& out, float* dst) {
    const uint32_t nv = record.vertexCount;
    if (nv == 0) return e.unwrappedSize == 0 ? FrameError::None : FrameError::VertexDamaged;
    uint16_t* ref = referencePositions.data();
    if (e.method == StreamMethod::QuantisedVertex) {
        if (meshopt_decodeVertexBuffer(ref, nv, 8, data, e.unwrappedSize) != 0) return FrameError::VertexDamaged;
    } else if (e.method == StreamMethod::Parallelogram) {
        if (!PlanAcrossTriangles(out) || !parallelogram.Decode(data, e.unwrappedSize, 3, ref, 4))
            return FrameError::VertexDamaged;
    } else {
        auto* delta = reinterpret_cast<uint16_t*>(quantised[0].data());
        if (meshopt_decodeVertexBuffer(delta, nv, 8, data, e.unwrappedSize) != 0) return FrameError::VertexDamaged;
        for (size_t i = 0; i < size_t(nv) * 4; ++i) {
            const uint16_t z = delta[i];
            ref[i] = uint16_t(ref[i] + uint16_t((z >> 1) ^ uint16_t(0u - (z & 1u))));
        }
    }
    const Quantisation& q = record.quant;
    for (size_t i = 0; i < nv; ++i)
        for (int d = 0; d < 3; ++d) dst[i * 3 + d] = q.positionMin[d] + float(ref[i * 4 + d]) * q.positionScale[d];
    return FrameError::None;
}

// Positions and UVs share one walk over the frame's triangles (decoded and range-checked
// by then: the job decodes them first).
bool FrameDecoder::PlanAcrossTriangles(const Model& out) {
    return parallelogram.Planned(record.vertexCount) ||
           parallelogram.Plan(record.vertexCount, out.indices.data(), record.triangleCount);
}

FrameError FrameDecoder::DecodeParallelogramUvs(const StreamEntry& e, const uint8_t* data, const Model& out,
                                                float* dst) {
    const uint32_t nv = record.vertexCount;
    auto* tmp = reinterpret_cast<uint16_t*>(quantised[1].data());
    if (!PlanAcrossTriangles(out) || !parallelogram.Decode(data, e.unwrappedSize, 2, tmp, 2))
        return FrameError::VertexDamaged;
    const Quantisation& q = record.quant;
    for (size_t i = 0; i < nv; ++i)
        for (int d = 0; d < 2; ++d) dst[i * 2 + d] = q.uvMin[d] + float(tmp[i * 2 + d]) * q.uvScale[d];
    return FrameError::None;
}

FrameError FrameDecoder::DecodeStreamNormals(const StreamEntry& e, const uint8_t* data, float* dst) {
    const uint32_t nv = record.vertexCount;
    if (e.method == StreamMethod::Rebuilt) return FrameError::None;  // after positions and indices
    if (nv == 0) return e.unwrappedSize == 0 ? FrameError::None : FrameError::VertexDamaged;
    int8_t* ref = referenceNormals.data();
    auto* tmp = reinterpret_cast<int8_t*>(quantised[2].data());
    if (e.method == StreamMethod::QuantisedVertex) {
        if (meshopt_decodeVertexBuffer(ref, nv, 4, data, e.unwrappedSize) != 0) return FrameError::VertexDamaged;
    } else {
        if (meshopt_decodeVertexBuffer(tmp, nv, 4, data, e.unwrappedSize) != 0) return FrameError::VertexDamaged;
        for (size_t i = 0; i < size_t(nv) * 4; ++i) {
            const auto z = uint8_t(tmp[i]);
            ref[i] = int8_t(uint8_t(uint8_t(ref[i]) + uint8_t((z >> 1) ^ uint8_t(0u - (z & 1u)))));
        }
    }
    std::memcpy(tmp, ref, size_t(nv) * 4);
    DecodeOctahedral(tmp, nv);
    constexpr float k = 1.0f / 127.0f;
    for (size_t i = 0; i < nv; ++i)
        for (int d = 0; d < 3; ++d) dst[i * 3 + d] = float(tmp[i * 4 + d]) * k;
    return FrameError::None;
}

FrameError FrameDecoder::CheckStreamFrame() const {
    const StreamEntry* st = record.streams;
    auto empty = [](const StreamEntry& e) { return e.storedSize == 0 && e.unwrappedSize == 0; };
    const StreamMethod pos = st[0].method, uv = st[1].method, nrm = st[2].method, idx = st[3].method;
    const bool rebuilt = nrm == StreamMethod::Rebuilt;
    if (rebuilt != ((header.flags & kFlagNormalsRebuilt) != 0) || (rebuilt && !empty(st[2])))
        return FrameError::UnexpectedMethod;
    const bool videoDeliverable = header.encoding == Encoding::Dxt1 || header.encoding == Encoding::Etc1 ||
                                  IsVideoDelivery(header.encoding);
    if (st[4].method != StreamMethod::Raw && !(st[4].method == StreamMethod::Video && videoDeliverable))
        return FrameError::UnexpectedMethod;
    if (!record.predicted) {
        // Prediction across triangles from version 4 on (ParseRecordHeader refuses the
        // method in older files).
        auto keyVertex = [](StreamMethod m) {
            return m == StreamMethod::QuantisedVertex || m == StreamMethod::Parallelogram;
        };
        if (!keyVertex(pos) || !keyVertex(uv) ||
            (!rebuilt && nrm != StreamMethod::QuantisedVertex) ||
            (idx != StreamMethod::MeshoptIndex && idx != StreamMethod::MeshoptSequence &&
             idx != StreamMethod::Traversal))
            return FrameError::UnexpectedMethod;
        if (!record.texturePredicted) return FrameError::None;
        // A new topology under a texture video that goes on from the frame before.
        if (st[4].method != StreamMethod::Video) return FrameError::UnexpectedMethod;
        if (referenceFrame < 0 || uint64_t(referenceFrame) + 1 != record.frameNumber)
            return FrameError::ReferenceMissing;
        return FrameError::None;
    }
    if (pos != StreamMethod::PredictedDelta || uv != StreamMethod::Kept || idx != StreamMethod::Kept ||
        (!rebuilt && nrm != StreamMethod::PredictedDelta) || !empty(st[1]) || !empty(st[3]))
        return FrameError::UnexpectedMethod;
    if (referenceFrame < 0 || uint64_t(referenceFrame) + 1 != record.frameNumber) return FrameError::ReferenceMissing;
    // The deltas are on the reference's grid, over its vertices and triangles.
    if (record.vertexCount != reference.vertexCount || record.triangleCount != reference.triangleCount ||
        std::memcmp(&record.quant, &reference.quant, sizeof(Quantisation)) != 0)
        return FrameError::ReferenceMismatch;
    return FrameError::None;
}

bool FrameDecoder::IsPredicted(std::span<const uint8_t> bytes) const {
    RecordHeader r;
    std::string ignored;
    return ParseRecordHeader(bytes, header, &r, &ignored) && r.NeedsFrameBefore();
}

FrameError FrameDecoder::DecodeStream(int s, const uint8_t* payload, Model* out, ZSTD_DCtx_s* zctx) {

    const uint8_t* data = nullptr;
    bool done = false;
    if (const FrameError unwrapped = Unwrap(s, payload, out, zctx, &data, &done); unwrapped != FrameError::None)
        return unwrapped;
    if (done) return FrameError::None;
    const StreamEntry& e = record.streams[s];
    switch (const StreamKind kind = StreamKind(s + 1)) {
        case StreamKind::Texture:
            return DecodeTexture(e, data, out);
        case StreamKind::Indices:
            return DecodeIndices(e, data, out);
        case StreamKind::Positions:
        case StreamKind::Uvs:
        case StreamKind::Normals:
            return DecodeVertices(kind, e, data, out);
    }
    return FrameError::UnexpectedMethod;
}

void FrameDecoder::RunJob(void* p) {
    auto* job = static_cast<Job*>(p);
    job->error = FrameError::None;
    static constexpr int kTableOrder[kStreamCount] = {0, 1, 2, 3, 4};
    static constexpr int kIndicesFirst[kStreamCount] = {3, 0, 1, 2, 4};
    const int* order = job->indicesFirst ? kIndicesFirst : kTableOrder;
    for (int i = 0; i < kStreamCount && job->error == FrameError::None; ++i) {
        const int s = order[i];
        if (job->streams & (1u << s))
            job->error = job->self->DecodeStream(s, job->payloads[s], job->out, job->self->zstd[job->zstd].get());
    }
}

bool FrameDecoder::DecodeReference(std::span<const uint8_t> bytes, Model* out, std::string* error) {
    deliverTexture = false;
    const bool decoded = Decode(bytes, out, nullptr, error);
    deliverTexture = true;
    return decoded;
}

bool FrameDecoder::Decode(std::span<const uint8_t> bytes, Model* out, JobThread* helper, std::string* error) {
    out->vertexCount = 0;
    out->triangleCount = 0;
    lastError = FrameError::None;
    parallelogram.Forget();  // a plan is for one record's triangles
    const bool stream = header.profile == GeometryProfile::Stream;
    // Whatever happens below, a stream frame that fails leaves no reference to build on.
    const int64_t before = referenceFrame;
    referenceFrame = -1;
    if (!ParseRecordHeader(bytes, header, &record, error)) {
        lastError = FrameError::RecordHeader;
        return false;
    }
    auto fail = [&](FrameError e) {
        lastError = e;
        *error = FrameErrorText(e);
        return false;
    };
    if (stream) {
        referenceFrame = before;
        const FrameError fits = CheckStreamFrame();
        referenceFrame = -1;
        if (fits != FrameError::None) return fail(fits);
    }
    // Positions and normals here, the rest on the helper: with narrow indices the
    // two halves take about the same time (measured on the 30k frame). The index
    // codec alone takes as long as the three vertex streams (the scanned figure's
    // 52k triangles), so then this thread takes those three and the helper the
    // indices and the texture; so too with recent indices (on the scan 0.29 against 0.15
    // ms, which measured faster than splitting them as narrow ones).
    // Positions or UVs predicted across triangles need the indices first: this thread
    // then takes all the geometry and the helper the texture alone.
    const StreamMethod indexMethod = record.streams[3].method;
    const bool codedIndices = indexMethod == StreamMethod::MeshoptIndex ||
                              indexMethod == StreamMethod::MeshoptSequence ||
                              indexMethod == StreamMethod::RecentIndex || indexMethod == StreamMethod::Traversal;
    const bool acrossTriangles = record.streams[0].method == StreamMethod::Parallelogram ||
                                 record.streams[1].method == StreamMethod::Parallelogram;
    const unsigned vertexStreams = acrossTriangles ? 0b01111u : codedIndices ? 0b00111u : 0b00101u;
    Job vertexJob{this, {}, out, vertexStreams, acrossTriangles, FrameError::None, 0};
    const uint8_t* at = bytes.data() + kRecordPrefixSize;
    for (int s = 0; s < kStreamCount; ++s) {
        vertexJob.payloads[s] = at;
        at += record.streams[s].storedSize;
    }
    // Every size is checked against the counts before anything grows for them.
    if (const FrameError sizes = CheckStreamSizes(vertexJob.payloads); sizes != FrameError::None) return fail(sizes);
    try {
        Grow(out);
    } catch (const std::bad_alloc&) {
        return fail(FrameError::OutOfMemory);
    }
    Job restJob = vertexJob;
    restJob.streams = 0b11111u & ~vertexStreams;
    restJob.indicesFirst = false;
    restJob.zstd = 1;
    if (helper) {
        helper->Start(&FrameDecoder::RunJob, &restJob);
        RunJob(&vertexJob);
        helper->Wait();
    } else {
        RunJob(&vertexJob);
        if (vertexJob.error == FrameError::None) RunJob(&restJob);
    }
    if (vertexJob.error != FrameError::None) return fail(vertexJob.error);
    if (restJob.error != FrameError::None) return fail(restJob.error);
    if (stream) {
        if (record.streams[2].method == StreamMethod::Rebuilt)
            RebuildNormals(out->positions.data(), record.vertexCount, out->indices.data(), record.triangleCount,
                           out->normals.data());
        if (!record.predicted && record.triangleCount)
            std::memcpy(referenceIndices.data(), out->indices.data(), size_t(record.triangleCount) * 12);
        reference = record;
        referenceFrame = record.frameNumber;
    }
    out->vertexCount = record.vertexCount;
    out->triangleCount = record.triangleCount;
    return true;
}

}  // namespace zyd
