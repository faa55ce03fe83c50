// StreamEncoder: grid choice, key / predicted decision, delta streams.
#include "codec/format/stream_encoder.h"

#include <meshoptimizer.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "codec/format/mesh_order.h"
#include "codec/format/normal_rebuild.h"
#include "codec/format/octahedral.h"
#include "codec/format/stream_coding.h"
#include "platform/texture/fast_block_decoder.h"
#include "platform/texture/yuv420_planes.h"

namespace zyd {
namespace {

constexpr int kMaxUvBits = 12;
constexpr int kNormalBits = 8;

// The fewest bits that give the key frame's UV range at least one level per texel of the
// texture (a rounding of about half a texel), at most kMaxUvBits: on a 1024^2 atlas 10
// bits, where a fixed 12 stored an eighth of a texel of precision the texture cannot show.
int UvBits(const float* uvs, size_t nv, uint32_t textureSize) {
    float lo[2], hi[2];
    Range(uvs, nv, 2, lo, hi);
    const double texels = double(std::max(hi[0] - lo[0], hi[1] - lo[1])) * double(textureSize);
    int bits = 1;
    while (bits < kMaxUvBits && double(1u << bits) < texels) ++bits;
    return bits;
}

// The smaller of two codings of one stream (the first on a tie).
void TakeSmaller(Coded candidate, Coded* best) {
    if (candidate.bytes.size() < best->bytes.size()) *best = std::move(candidate);
}

// Stores `values` (dims u16 a vertex, `stride` apart) predicted across the planned
// triangles instead, when that is smaller than `best`.
void TryAcrossTriangles(const ParallelogramCoder& coder, const uint16_t* values, size_t stride, int dims, Coded* best) {
    Coded across;
    across.method = StreamMethod::Parallelogram;
    std::vector<uint8_t> residuals;
    coder.Encode(values, stride, dims, &residuals);
    Wrap(std::move(residuals), true, &across);
    TakeSmaller(std::move(across), best);
}

std::string FrameText(uint32_t f) { return "frame " + std::to_string(f) + ": "; }

// Small changes of either sign become small unsigned numbers, whose high bytes the
// vertex codec then finds all zero.
uint16_t ZigZag16(uint16_t now, uint16_t before) {
    const auto d = int16_t(uint16_t(now - before));
    return uint16_t((uint16_t(d) << 1) ^ uint16_t(d >> 15));
}
uint8_t ZigZag8(int8_t now, int8_t before) {
    const auto d = int8_t(uint8_t(uint8_t(now) - uint8_t(before)));
    return uint8_t((uint8_t(d) << 1) ^ uint8_t(d >> 7));
}

float AngleDegrees(const float* a, const float* b) {
    const float la = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
    const float lb = std::sqrt(b[0] * b[0] + b[1] * b[1] + b[2] * b[2]);
    if (!(la > 0) || !(lb > 0)) return 0;
    const float dot = std::clamp((a[0] * b[0] + a[1] * b[1] + a[2] * b[2]) / (la * lb), -1.0f, 1.0f);
    return std::acos(dot) * 57.29578f;
}

}  // namespace

void GrowStreamBox(const Model& model, EncodeOptions* options, bool* seen) {
    for (size_t i = 0; i < model.vertexCount; ++i) {
        const float* p = &model.positions[i * 3];
        for (int d = 0; d < 3; ++d) {
            if (!*seen || p[d] < options->boxMin[d]) options->boxMin[d] = p[d];
            if (!*seen || p[d] > options->boxMax[d]) options->boxMax[d] = p[d];
        }
        *seen = true;
    }
    options->boxGiven = true;
}

float DefaultPositionError(const EncodeOptions& options) {
    double extent = 0;
    for (int d = 0; d < 3; ++d) extent = std::max(extent, double(options.boxMax[d]) - double(options.boxMin[d]));
    if (!std::isfinite(extent) || !(extent > 0)) extent = 1;
    return float(extent * double(kDefaultErrorShare));
}

bool StreamEncoder::Begin(const EncodeOptions& opts, Encoding enc, uint32_t side, float frameRate,
                          SequenceHeader* header, std::string* error) {
    options = opts;
    encoding = enc;
    textureSize = side;
    havePrevious = false;
    video.reset();
    check.reset();
    if (opts.textureVideo) {
        if (enc != Encoding::Dxt1 && enc != Encoding::Etc1 && enc != Encoding::Rgba32 && enc != Encoding::Yuv420) {
            *error = std::string("a texture video is delivered as yuv420, dxt1, etc1 or rgba32, not ") + EncodingName(enc);
            return false;
        }
        TextureVideoOptions videoOptions;
        videoOptions.crf = opts.videoCrf;
        videoOptions.preset = opts.videoPreset;
        videoOptions.cheapDecode = opts.videoCheapDecode;
        video = std::make_unique<TextureVideoEncoder>();
        check = std::make_unique<TextureVideoDecoder>();
        if (!video->Open(int(side), frameRate, videoOptions, error) || !check->Open(int(side), error)) return false;
        decoded.resize(size_t(side) * side * 4);
        if (enc != Encoding::Rgba32) shownBlocks.resize(TextureBytes(enc, side));
    } else if (enc == Encoding::Rgba32 || enc == Encoding::Yuv420) {
        *error = std::string(EncodingName(enc)) + " is the delivery of a texture video; stored textures take a block encoding";
        return false;
    }
    if (!opts.boxGiven) {
        *error = "the stream profile needs the sequence's bounds";
        return false;
    }
    if (!std::isfinite(opts.maxPositionError) || !(opts.maxPositionError > 0)) {
        *error = "the position error bound must be a positive number";
        return false;
    }
    if (opts.keyInterval == 0 || opts.keyInterval > kMaxKeyInterval) {
        *error = "the key-frame interval must be 1.." + std::to_string(kMaxKeyInterval);
        return false;
    }
    for (int d = 0; d < 3; ++d) {
        const float lo = opts.boxMin[d], hi = opts.boxMax[d];
        if (!std::isfinite(lo) || !std::isfinite(hi) || hi < lo) {
            *error = "the sequence's bounds are not a box of finite numbers";
            return false;
        }
        // A step of twice the bound keeps every rounding within it; the float arithmetic
        // of dequantisation is measured afterwards, frame by frame.
        const double extent = double(hi) - double(lo);
        const double levels = std::ceil(extent / (2.0 * double(opts.maxPositionError))) + 1.0;
        int bits = 1;
        while (bits < 16 && double((1u << bits) - 1) + 1.0 < levels) ++bits;
        if (double((1u << bits) - 1) + 1.0 < levels) {
            *error = "a position error of " + std::to_string(opts.maxPositionError) + " over an extent of " +
                     std::to_string(extent) + " needs more than 16 bits; the smallest bound for it is " +
                     std::to_string(extent / (2.0 * 65534.0));
            return false;
        }
        // The grid has just the levels the extent needs, not all that the bits could
        // hold: a finer step than the bound asks for would only cost bits (about half a
        // bit per axis on the scan, whose extents are not powers of two of the step).
        // The margin keeps the float step from rounding above twice the bound.
        gridMin[d] = lo;
        gridTop[d] = uint32_t(std::max(1.0, std::ceil(extent / (2.0 * double(opts.maxPositionError)) * (1.0 + 1e-6))));
        gridTop[d] = std::min(gridTop[d], (1u << bits) - 1);
        gridStep[d] = extent > 0 ? float(extent / double(gridTop[d])) : 0.0f;
        header->positionBits[d] = uint8_t(bits);
    }
    header->keyInterval = opts.keyInterval;
    header->positionErrorBound = opts.maxPositionError;
    header->flags = opts.rebuildNormals ? kFlagNormalsRebuilt : 0;
    return true;
}

bool StreamEncoder::Encode(const Model& in, uint32_t frame, std::vector<uint8_t>* record, EncodeStats* stats,
                           std::string* error) {
    const size_t nv = in.vertexCount, nt = in.triangleCount;
    havePrevious = havePrevious && previousFrame + 1 == frame;
    if (in.positions.size() < nv * 3 || in.uvs.size() < nv * 2 || in.normals.size() < nv * 3 ||
        in.indices.size() < nt * 3) {
        *error = FrameText(frame) + "arrays shorter than the counts";
        havePrevious = false;
        return false;
    }
    for (size_t i = 0; i < nt * 3; ++i)
        if (in.indices[i] >= nv) {
            *error = FrameText(frame) + "triangle index out of range";
            havePrevious = false;
            return false;
        }
    const size_t texBytes = video ? size_t(textureSize) * textureSize * 4 : TextureBytes(encoding, textureSize);
    if (in.texture.size() != texBytes) {
        *error = FrameText(frame) + "texture is " + std::to_string(in.texture.size()) + " bytes, expected " +
                 std::to_string(texBytes);
        havePrevious = false;
        return false;
    }
    // Inside the box, with a tolerance of half a step for the box's own rounding.
    for (size_t i = 0; i < nv; ++i)
        for (int d = 0; d < 3; ++d) {
            const float x = in.positions[i * 3 + d];
            if (!(x >= options.boxMin[d] - gridStep[d] * 0.5f && x <= options.boxMax[d] + gridStep[d] * 0.5f)) {
                *error = FrameText(frame) + "a vertex lies outside the sequence's bounds";
                havePrevious = false;
                return false;
            }
        }

    const bool predicted = havePrevious && frame % options.keyInterval != 0 && nv == remap.size() &&
                           nt * 3 == keyIndices.size() &&
                           std::equal(keyIndices.begin(), keyIndices.end(), in.indices.begin()) &&
                           std::memcmp(keyUvs.data(), in.uvs.data(), nv * 2 * sizeof(float)) == 0;
    // A new topology between the interval's key frames keeps the texture video going
    // (its pictures still follow each other); only the interval's key frames, where seeks
    // start, are key pictures too.
    const bool texturePredicted =
        !predicted && video && havePrevious && frame % options.keyInterval != 0;
    EncodeStats st;
    st.keyFrame = !predicted;
    RecordHeader header;
    header.frameNumber = frame;
    header.vertexCount = uint32_t(nv);
    header.triangleCount = uint32_t(nt);
    header.predicted = predicted;
    header.texturePredicted = texturePredicted;
    Coded coded[kStreamCount];

    // A key frame's order: the walk's where the mesh can be walked (its triangles then
    // cost about two bits each, and every new vertex lies across an edge from a known
    // triangle), else the strip-like vertex-cache order for the index codec.
    bool walked = false;
    if (!predicted) {
        Model shape;
        shape.vertexCount = uint32_t(nv);
        shape.triangleCount = uint32_t(nt);
        shape.indices.assign(in.indices.begin(), in.indices.begin() + long(nt * 3));
        walked = StreamCodingOrder(shape, &remap, &orderedIndices, options.walkTriangles, &walk);
        keyIndices = shape.indices;
        keyUvs.assign(in.uvs.begin(), in.uvs.begin() + long(nv * 2));
    }
    // Every attribute moved to its vertex's stored place.
    std::vector<float> pos(nv * 3), nrm(nv * 3), uvs;
    for (size_t i = 0; i < nv; ++i)
        for (int d = 0; d < 3; ++d) {
            pos[remap[i] * 3 + d] = in.positions[i * 3 + d];
            nrm[remap[i] * 3 + d] = in.normals[i * 3 + d];
        }

    // Positions on the sequence's grid.
    std::vector<uint16_t> q(nv * 4, 0);
    std::vector<float> decodedPos(nv * 3);
    for (size_t i = 0; i < nv; ++i)
        for (int d = 0; d < 3; ++d) {
            const float x = pos[i * 3 + d];
            const double t = gridStep[d] > 0 ? (double(x) - double(gridMin[d])) / double(gridStep[d]) : 0.0;
            const auto v = uint16_t(std::clamp<long>(std::lround(t), 0L, long(gridTop[d])));
            q[i * 4 + d] = v;
            const float back = gridMin[d] + float(v) * gridStep[d];  // exactly as the decoder computes it
            decodedPos[i * 3 + d] = back;
            st.maxPositionError = std::max(st.maxPositionError, std::fabs(back - x));
        }
    for (int d = 0; d < 3; ++d) {
        header.quant.positionMin[d] = gridMin[d];
        header.quant.positionScale[d] = gridStep[d];
    }
    coded[0].method = predicted ? StreamMethod::PredictedDelta : StreamMethod::QuantisedVertex;
    bool acrossTriangles = false;
    if (predicted) {
        std::vector<uint16_t> delta(nv * 4, 0);
        for (size_t i = 0; i < nv * 4; ++i) delta[i] = ZigZag16(q[i], previousPositions[i]);
        Wrap(VertexCodec(delta.data(), nv, 8), true, &coded[0]);
    } else {
        Wrap(VertexCodec(q.data(), nv, 8), true, &coded[0]);
        // The stored order is the triangles' first use unless the input's own was kept.
        acrossTriangles = options.predictAcrossTriangles && nv &&
                          parallelogram.Plan(uint32_t(nv), orderedIndices.data(), uint32_t(nt));
        if (acrossTriangles) TryAcrossTriangles(parallelogram, q.data(), 4, 3, &coded[0]);
    }
    previousPositions = std::move(q);

    // UVs and triangles: key frames only.
    if (!predicted) {
        uvs.resize(nv * 2);
        for (size_t i = 0; i < nv; ++i)
            for (int d = 0; d < 2; ++d) uvs[remap[i] * 2 + d] = in.uvs[i * 2 + d];
        std::vector<uint16_t> qu;
        const int uvBits = options.uvBitsFromTexture ? UvBits(uvs.data(), nv, textureSize) : kMaxUvBits;
        const float uvError = Quantise(uvs.data(), nv, 2, 2, uvBits, keyQuant.uvMin, keyQuant.uvScale, &qu);
        st.maxUvError = uvError;
        coded[1].method = StreamMethod::QuantisedVertex;
        Wrap(VertexCodec(qu.data(), nv, 4), true, &coded[1]);
        // Within a chart UVs follow the surface, so the same prediction pays there too.
        if (acrossTriangles) TryAcrossTriangles(parallelogram, qu.data(), 2, 2, &coded[1]);
        if (walked) {
            coded[3].method = StreamMethod::Traversal;
            Wrap(std::move(walk), true, &coded[3]);
        } else {
            StreamMethod indexMethod = StreamMethod::MeshoptIndex;
            std::vector<uint8_t> idx = IndexCodec(orderedIndices, uint32_t(nv), &indexMethod);
            coded[3].method = indexMethod;
            Wrap(std::move(idx), true, &coded[3]);
        }
    } else {
        coded[1].method = StreamMethod::Kept;
        coded[3].method = StreamMethod::Kept;
    }
    for (int d = 0; d < 2; ++d) {
        header.quant.uvMin[d] = keyQuant.uvMin[d];
        header.quant.uvScale[d] = keyQuant.uvScale[d];
    }

    // Normals: octahedral (deltas in predicted frames), or rebuilt at decode.
    if (options.rebuildNormals) {
        coded[2].method = StreamMethod::Rebuilt;
        std::vector<float> rebuilt(nv * 3);
        RebuildNormals(decodedPos.data(), nv, orderedIndices.data(), nt, rebuilt.data());
        for (size_t i = 0; i < nv; ++i)
            st.maxNormalError = std::max(st.maxNormalError, AngleDegrees(&rebuilt[i * 3], &nrm[i * 3]));
    } else {
        std::vector<float> n4(nv * 4, 0.0f);
        for (size_t i = 0; i < nv; ++i) {
            float x = nrm[i * 3], y = nrm[i * 3 + 1], z = nrm[i * 3 + 2];
            const float len = std::sqrt(x * x + y * y + z * z);
            if (len > 0 && std::isfinite(len)) {
                x /= len, y /= len, z /= len;
            } else {
                x = 0, y = 0, z = 1;
            }
            n4[i * 4] = x, n4[i * 4 + 1] = y, n4[i * 4 + 2] = z;
        }
        std::vector<int8_t> oct(nv * 4, 0);
        if (nv) meshopt_encodeFilterOct(oct.data(), nv, 4, kNormalBits, n4.data());
        std::vector<int8_t> back = oct;
        if (nv) DecodeOctahedral(back.data(), nv);
        for (size_t i = 0; i < nv; ++i) {
            const float b[3] = {back[i * 4] / 127.0f, back[i * 4 + 1] / 127.0f, back[i * 4 + 2] / 127.0f};
            st.maxNormalError = std::max(st.maxNormalError, AngleDegrees(b, &n4[i * 4]));
        }
        coded[2].method = predicted ? StreamMethod::PredictedDelta : StreamMethod::QuantisedVertex;
        if (predicted) {
            std::vector<uint8_t> delta(nv * 4);
            for (size_t i = 0; i < nv * 4; ++i) delta[i] = ZigZag8(oct[i], previousNormals[i]);
            Wrap(VertexCodec(delta.data(), nv, 4), true, &coded[2]);
        } else {
            Wrap(VertexCodec(oct.data(), nv, 4), true, &coded[2]);
        }
        previousNormals = std::move(oct);
    }

    if (video) {
        // The picture is a key picture exactly where the geometry has its key frame, so
        // that a seek starts both at the same frame.
        const bool keyPicture = !predicted && !texturePredicted;
        if (!video->Encode(in.texture.data(), keyPicture, &packet, error) || packet.empty()) {
            *error = FrameText(frame) + (error->empty() ? "the texture video gave no packet" : *error);
            havePrevious = false;
            return false;
        }
        if (keyPicture) check->Reset();
        // The PSNR is that of what a player shows: the picture after the decoder's block
        // step where the sequence delivers blocks, else the picture itself.
        // Planes are shown as the renderer converts them (texture::DecodeYuv420).
        const bool blocks = encoding == Encoding::Dxt1 || encoding == Encoding::Etc1;
        const bool planes = encoding == Encoding::Yuv420;
        const bool dxt1 = encoding == Encoding::Dxt1;
        const texture::Format delivery = planes ? texture::Format::YUV420
                                         : dxt1 ? texture::Format::DXT1
                                                : texture::Format::ETC_RGB4;
        const bool decodedOk = blocks || planes ? check->DecodeTo(packet, delivery, shownBlocks, error)
                                                : check->Decode(packet, decoded, error);
        if (!decodedOk) {
            *error = FrameText(frame) + "the texture video does not decode: " + *error;
            havePrevious = false;
            return false;
        }
        if (blocks || planes) {
            const int s = int(textureSize);
            const texture::Result shown = planes ? texture::DecodeYuv420(s, s, shownBlocks, decoded)
                                          : dxt1 ? texture::DecodeDxt1Fast(s, s, shownBlocks, decoded)
                                                 : texture::DecodeEtc1Fast(s, s, shownBlocks, decoded);
            if (!shown) {
                *error = FrameText(frame) + "the texture video's blocks do not decode: " + shown.message;
                havePrevious = false;
                return false;
            }
        }
        st.texturePsnr = RgbPsnr(in.texture.data(), decoded.data(), size_t(textureSize) * textureSize);
        coded[4].method = StreamMethod::Video;
        coded[4].unwrappedSize = uint32_t(packet.size());
        coded[4].bytes = packet;
    } else {
        coded[4].method = StreamMethod::Raw;
        Wrap(in.texture, true, &coded[4]);
    }

    if (!AssembleRecord(header, coded, record)) {
        *error = FrameText(frame) + "too large for one record";
        havePrevious = false;
        return false;
    }
    for (const Coded& c : coded) {
        if (c.method == StreamMethod::Parallelogram)
            st.storedMethodsMajor = std::max(st.storedMethodsMajor, kParallelogramVersionMajor);
        if (c.method == StreamMethod::Traversal)
            st.storedMethodsMajor = std::max(st.storedMethodsMajor, kTraversalVersionMajor);
    }
    st.geometryRawBytes = nv * 32 + nt * 12;
    st.geometryStoredBytes = record->size() - kRecordPrefixSize - coded[4].bytes.size();
    st.textureStoredBytes = coded[4].bytes.size();
    if (stats) *stats = st;
    havePrevious = true;
    previousFrame = frame;
    return true;
}

}  // namespace zyd
