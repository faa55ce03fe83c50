// The benchmarks' peer codecs and timing helpers.
#include "bench/codec/peer_codecs.h"

#include <draco/compression/decode.h>
#include <draco/compression/encode.h>
#include <draco/mesh/mesh.h>
#include <lz4.h>
#include <lz4hc.h>
#include <meshoptimizer.h>

#include <algorithm>
#include <thread>

#include "codec/format/mesh_order.h"

namespace zyd::bench {

// Encodes and decodes one mesh with Draco, and with meshoptimizer followed by lz4, so that the
// benchmarks can time both peers on the same models. MeshoptEncode reorders its model, codes three
// vertex streams and then the indices, and packs each result with Lz4; MeshoptDecode undoes the
// two steps in the same stream order. Draco takes the model in its given order and keeps a single
// buffer per mesh. No state is kept between calls.
double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    // Only the middle element is put in place, not a full sort. An even count gives the upper of
    // the two middle values, with no averaging: {4, 1, 3, 2} picks index 2, which is 3.
    std::nth_element(v.begin(), v.begin() + long(v.size() / 2), v.end());
    return v[v.size() / 2];
}

void ParallelFor(size_t count, const std::function<void(size_t)>& fn) {
    std::vector<std::thread> workers;
    // hardware_concurrency may return 0 when the count is unknown, so at least one worker is
    // forced.
    const size_t n = std::max(1u, std::min(6u, std::thread::hardware_concurrency()));
    for (size_t w = 0; w < n; ++w)
        workers.emplace_back([&, w] {
            // Worker w takes w, w + n, w + 2n and so on: with 6 workers and 14 items, worker 1
            // runs 1, 7 and 13. No index is run twice, so fn may write to a slot of its own
            // without a lock.
            for (size_t i = w; i < count; i += n) fn(i);
        });
    for (auto& w : workers) w.join();
}

std::vector<uint8_t> Lz4(const std::vector<uint8_t>& raw) {
    std::vector<uint8_t> out(size_t(LZ4_compressBound(int(raw.size()))));
    out.resize(size_t(LZ4_compress_HC(reinterpret_cast<const char*>(raw.data()), reinterpret_cast<char*>(out.data()),
                                      int(raw.size()), int(out.size()), LZ4HC_CLEVEL_DEFAULT)));
    return out;
}

std::vector<uint8_t> DracoEncode(const Model& m) {
    draco::Mesh mesh;
    mesh.set_num_points(m.vertexCount);
    auto add = [&](draco::GeometryAttribute::Type type, int dims, const float* data) {
        draco::GeometryAttribute a;
        a.Init(type, nullptr, int8_t(dims), draco::DT_FLOAT32, false, int64_t(sizeof(float) * dims), 0);
        // The identity mapping makes point i use value i, so the faces below can use the model's
        // indices directly.
        const int id = mesh.AddAttribute(a, true, m.vertexCount);
        for (uint32_t i = 0; i < m.vertexCount; ++i)
            mesh.attribute(id)->SetAttributeValue(draco::AttributeValueIndex(i), data + size_t(i) * dims);
    };
    add(draco::GeometryAttribute::POSITION, 3, m.positions.data());
    add(draco::GeometryAttribute::TEX_COORD, 2, m.uvs.data());
    add(draco::GeometryAttribute::NORMAL, 3, m.normals.data());
    for (uint32_t t = 0; t < m.triangleCount; ++t)
        mesh.AddFace({draco::PointIndex(m.indices[t * 3]), draco::PointIndex(m.indices[t * 3 + 1]),
                      draco::PointIndex(m.indices[t * 3 + 2])});
    draco::Encoder encoder;  // the command-line tool's defaults
    // Quantisation is in bits per component, so Draco's row is lossy, unlike zyd's lossless ones.
    encoder.SetAttributeQuantization(draco::GeometryAttribute::POSITION, 11);
    encoder.SetAttributeQuantization(draco::GeometryAttribute::TEX_COORD, 10);
    encoder.SetAttributeQuantization(draco::GeometryAttribute::NORMAL, 8);
    encoder.SetSpeedOptions(3, 3);
    draco::EncoderBuffer buffer;
    if (!encoder.EncodeMeshToBuffer(mesh, &buffer).ok()) return {};
    return {buffer.data(), buffer.data() + buffer.size()};
}

bool DracoDecode(const std::vector<uint8_t>& bytes) {
    draco::DecoderBuffer buffer;
    buffer.Init(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    draco::Decoder decoder;
    return decoder.DecodeMeshFromBuffer(&buffer).ok();
}

MeshoptFrame MeshoptEncode(Model m) {
    // Must come before any stream is coded, since the vertices and indices have to agree on the
    // new order. The model came by value, so the caller's keeps its order.
    OrderForCoding(&m);
    MeshoptFrame f;
    auto vertex = [&](const float* data, size_t stride) {
        std::vector<uint8_t> b(meshopt_encodeVertexBufferBound(m.vertexCount, stride));
        b.resize(meshopt_encodeVertexBuffer(b.data(), b.size(), data, m.vertexCount, stride));
        // This is the size after meshoptimizer and before lz4, which MeshoptDecode needs to size
        // its scratch buffer; it is not the size of the floats.
        f.rawSizes.push_back(uint32_t(b.size()));
        f.streams.push_back(Lz4(b));
    };
    vertex(m.positions.data(), 12);
    vertex(m.uvs.data(), 8);
    vertex(m.normals.data(), 12);
    std::vector<uint8_t> b(meshopt_encodeIndexBufferBound(m.indices.size(), m.vertexCount));
    b.resize(meshopt_encodeIndexBuffer(b.data(), b.size(), m.indices.data(), m.indices.size()));
    f.rawSizes.push_back(uint32_t(b.size()));
    f.streams.push_back(Lz4(b));
    return f;
}

bool MeshoptDecode(const MeshoptFrame& f, Model* out, std::vector<uint8_t>* scratch) {
    const size_t nv = out->vertexCount;
    float* dst[3] = {out->positions.data(), out->uvs.data(), out->normals.data()};
    const size_t strides[3] = {12, 8, 12};
    // Streams 0 to 2 are vertex data and 3 is the indices, the order in which MeshoptEncode pushed
    // them.
    for (int s = 0; s < 4; ++s) {
        // The scratch buffer belongs to the caller, so its capacity carries over from one frame to
        // the next.
        scratch->resize(f.rawSizes[size_t(s)]);
        if (LZ4_decompress_safe(reinterpret_cast<const char*>(f.streams[size_t(s)].data()),
                                reinterpret_cast<char*>(scratch->data()), int(f.streams[size_t(s)].size()),
                                int(scratch->size())) != int(scratch->size()))
            return false;
        // The vertex and index decoders both return 0 on success.
        const int rc = s < 3 ? meshopt_decodeVertexBuffer(dst[s], nv, strides[s], scratch->data(), scratch->size())
                             : meshopt_decodeIndexBuffer(out->indices.data(), size_t(out->triangleCount) * 3, 4,
                                                         scratch->data(), scratch->size());
        if (rc != 0) return false;
    }
    return true;
}

}  // namespace zyd::bench
