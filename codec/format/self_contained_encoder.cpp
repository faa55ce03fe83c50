// Self-contained frame record encoding (the inverse of FrameDecoder for those records).
#include "codec/format/self_contained_encoder.h"

#include <lz4.h>
#include <lz4hc.h>
#include <meshoptimizer.h>
#include <zstd.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "codec/format/mesh_order.h"
#include "codec/format/octahedral.h"
#include "codec/format/stream_coding.h"

namespace zyd {
namespace {

// The order for recent indices: triangles in meshoptimizer's strip-like vertex-cache
// order (consecutive triangles mostly share an edge, so the steps repeat in short runs that
// lz4 finds: on the scan 70 KB under lz4 against 96 KB in the general vertex-cache order,
// and the vertex streams 2 % smaller too), each triangle turned (winding kept) so that the
// vertices it uses first come last ("old, old, new", a tenth smaller again), then the
// vertices renumbered in the order of first use, vertices no triangle uses kept after the
// rest, the attributes moved with them.
void OrderForRecentIndices(Model* m) {
    const size_t nv = m->vertexCount, ni = size_t(m->triangleCount) * 3;
    if (nv == 0 || ni == 0) return;
    std::vector<uint32_t> idx(ni);
    meshopt_optimizeVertexCacheStrip(idx.data(), m->indices.data(), ni, nv);
    std::vector<uint8_t> used(nv, 0);
    for (size_t t = 0; t < ni; t += 3) {
        uint32_t* c = idx.data() + t;
        const bool fresh[3] = {!used[c[0]], !used[c[1]], !used[c[2]]};
        int start = 0;  // the corner the turned triangle starts at
        const int count = int(fresh[0]) + int(fresh[1]) + int(fresh[2]);
        if (count == 1) start = fresh[0] ? 1 : fresh[1] ? 2 : 0;
        if (count == 2) start = !fresh[0] ? 0 : !fresh[1] ? 1 : 2;
        const uint32_t turned[3] = {c[start], c[(start + 1) % 3], c[(start + 2) % 3]};
        for (int k = 0; k < 3; ++k) {
            c[k] = turned[k];
            used[turned[k]] = 1;
        }
    }
    std::vector<uint32_t> remap(nv);
    size_t next = meshopt_optimizeVertexFetchRemap(remap.data(), idx.data(), ni, nv);
    for (auto& r : remap)
        if (r == ~0u) r = uint32_t(next++);
    meshopt_remapIndexBuffer(m->indices.data(), idx.data(), ni, remap.data());
    MoveVertices(m, remap);
}

// Codes the four geometry streams of `m` (its first vertexCount / triangleCount
// entries) in the order they are stored in.
void EncodeGeometry(const Model& m, const EncodeOptions& options, Quantisation* quant, Coded* coded,
                    EncodeStats* st) {
    const size_t nv = m.vertexCount, nt = m.triangleCount;
    const bool quantised = options.profile == GeometryProfile::Quantised;
    std::vector<uint32_t> indices(m.indices.begin(), m.indices.begin() + long(nt * 3));
    if (quantised) {
        std::vector<uint16_t> q;
        st->maxPositionError = Quantise(m.positions.data(), nv, 3, 4, options.positionBits, quant->positionMin,
                                       quant->positionScale, &q);
        coded[0].method = StreamMethod::QuantisedVertex;
        Wrap(VertexCodec(q.data(), nv, 8), true, &coded[0]);
        st->maxUvError = Quantise(m.uvs.data(), nv, 2, 2, options.uvBits, quant->uvMin, quant->uvScale, &q);
        coded[1].method = StreamMethod::QuantisedVertex;
        Wrap(VertexCodec(q.data(), nv, 4), true, &coded[1]);
        std::vector<float> n4(nv * 4, 0.0f);
        for (size_t i = 0; i < nv; ++i) {
            float x = m.normals[i * 3], y = m.normals[i * 3 + 1], z = m.normals[i * 3 + 2];
            const float len = std::sqrt(x * x + y * y + z * z);
            if (len > 0) {
                x /= len;
                y /= len;
                z /= len;
            } else {
                z = 1;
            }
            n4[i * 4] = x;
            n4[i * 4 + 1] = y;
            n4[i * 4 + 2] = z;
        }
        std::vector<int8_t> oct(nv * 4);
        meshopt_encodeFilterOct(oct.data(), nv, 4, options.normalBits, n4.data());
        std::vector<int8_t> back = oct;
        DecodeOctahedral(back.data(), nv);
        for (size_t i = 0; i < nv; ++i) {
            float bx = back[i * 4] / 127.0f, by = back[i * 4 + 1] / 127.0f, bz = back[i * 4 + 2] / 127.0f;
            const float bl = std::sqrt(bx * bx + by * by + bz * bz);
            if (bl > 0) {
                bx /= bl;
                by /= bl;
                bz /= bl;
            }
            const float dot = std::clamp(bx * n4[i * 4] + by * n4[i * 4 + 1] + bz * n4[i * 4 + 2], -1.0f, 1.0f);
            st->maxNormalError = std::max(st->maxNormalError, std::acos(dot) * 57.29578f);
        }
        coded[2].method = StreamMethod::QuantisedVertex;
        Wrap(VertexCodec(oct.data(), nv, 4), true, &coded[2]);
    } else {
        coded[0].method = coded[1].method = coded[2].method = StreamMethod::MeshoptVertex;
        Wrap(VertexCodec(m.positions.data(), nv, 12), false, &coded[0]);
        Wrap(VertexCodec(m.uvs.data(), nv, 8), false, &coded[1]);
        Wrap(VertexCodec(m.normals.data(), nv, 12), false, &coded[2]);
    }
    StreamMethod indexMethod = StreamMethod::MeshoptIndex;
    std::vector<uint8_t> idxBytes;
    if (!quantised && !options.compactIndices && !options.narrowIndices) {
        // The default: on the scan's 52k triangles about as small as the index codec (70
        // against 65 KB) and over twice as fast to decode (lz4 then one pass, about 0.12
        // against 0.31 ms); zstd would take it to 56 KB but decodes three times slower.
        coded[3].method = StreamMethod::RecentIndex;
        Wrap(EncodeRecentIndices(indices.data(), indices.size()), false, &coded[3]);
        return;
    }
    if (!quantised && nv <= 65536 && !options.compactIndices) {
        // 16-bit indices widen at memory speed, for about twice the recent indices' bytes:
        // for readers before version 4 (narrowIndices).
        indexMethod = StreamMethod::NarrowIndex;
        idxBytes.resize(indices.size() * 2);
        for (size_t i = 0; i < indices.size(); ++i) {
            idxBytes[i * 2] = uint8_t(indices[i]);
            idxBytes[i * 2 + 1] = uint8_t(indices[i] >> 8);
        }
    } else {
        idxBytes = IndexCodec(indices, uint32_t(nv), &indexMethod);
    }
    coded[3].method = indexMethod;
    Wrap(std::move(idxBytes), quantised, &coded[3]);
}

size_t GeometryBytes(const Coded* coded) {
    return coded[0].bytes.size() + coded[1].bytes.size() + coded[2].bytes.size() + coded[3].bytes.size();
}

}  // namespace

bool EncodeFrame(const Model& input, uint32_t frameNumber, Encoding encoding, uint32_t textureSize,
                 const EncodeOptions& options, std::vector<uint8_t>* record, EncodeStats* stats, std::string* error) {
    const size_t nv = input.vertexCount, nt = input.triangleCount;
    if (input.positions.size() < nv * 3 || input.uvs.size() < nv * 2 || input.normals.size() < nv * 3 ||
        input.indices.size() < nt * 3) {
        *error = "frame " + std::to_string(frameNumber) + ": arrays shorter than the counts";
        return false;
    }
    for (size_t i = 0; i < nt * 3; ++i)
        if (input.indices[i] >= nv) {
            *error = "frame " + std::to_string(frameNumber) + ": triangle index out of range";
            return false;
        }
    const size_t texBytes = TextureBytes(encoding, textureSize);
    if (input.texture.size() != texBytes) {
        *error = "frame " + std::to_string(frameNumber) + ": texture is " + std::to_string(input.texture.size()) +
                 " bytes, expected " + std::to_string(texBytes);
        return false;
    }
    // The encoder chooses the order: vertex cache then vertex fetch order, which a
    // scanned or remeshed surface needs to code well, unless the input's own order
    // codes smaller (a mesh already stored coherently, as a parametric grid).
    Model m;
    m.vertexCount = uint32_t(nv);
    m.triangleCount = uint32_t(nt);
    m.positions.assign(input.positions.begin(), input.positions.begin() + long(nv * 3));
    m.uvs.assign(input.uvs.begin(), input.uvs.begin() + long(nv * 2));
    m.normals.assign(input.normals.begin(), input.normals.begin() + long(nv * 3));
    m.indices.assign(input.indices.begin(), input.indices.begin() + long(nt * 3));
    const bool quantised = options.profile == GeometryProfile::Quantised;
    RecordHeader header;
    header.frameNumber = frameNumber;
    header.vertexCount = uint32_t(nv);
    header.triangleCount = uint32_t(nt);
    Coded coded[kStreamCount];
    EncodeStats st;
    if (options.chooseOrder) {
        if (!quantised && !options.compactIndices && !options.narrowIndices)
            OrderForRecentIndices(&m);
        else
            OrderForCoding(&m);
        EncodeGeometry(m, options, &header.quant, coded, &st);
    }
    Coded given[4];
    Quantisation givenQuant;
    EncodeStats givenStats;
    EncodeGeometry(input, options, &givenQuant, given, &givenStats);
    if (!options.chooseOrder || GeometryBytes(given) < GeometryBytes(coded)) {
        for (int s = 0; s < 4; ++s) coded[s] = std::move(given[s]);
        header.quant = givenQuant;
        st = givenStats;
    }
    coded[4].method = StreamMethod::Raw;
    Wrap(input.texture, quantised, &coded[4]);

    if (!AssembleRecord(header, coded, record)) {
        *error = "frame " + std::to_string(frameNumber) + " is too large for one record";
        return false;
    }
    st.geometryRawBytes = nv * 32 + nt * 12;
    st.geometryStoredBytes =
        coded[0].bytes.size() + coded[1].bytes.size() + coded[2].bytes.size() + coded[3].bytes.size();
    st.textureStoredBytes = coded[4].bytes.size();
    if (coded[3].method == StreamMethod::RecentIndex) st.storedMethodsMajor = kRecentIndexVersionMajor;
    if (stats) *stats = st;
    return true;
}

}  // namespace zyd
