// The codec on realistic data, side by side in one run: a laser-scanned figure
// (26,002 vertices / 52,000 triangles) deformed per frame with a photograph re-baked
// into a 1024² ETC1 atlas each frame, stored by zyd (lossless and quantised), by
// Draco (its tool's defaults) and by meshoptimizer's codecs + lz4 (reordered).
// Decodes are interleaved (each round decodes one frame with every method in turn)
// so that one run gives a stable ratio; the first model is timed from the open.
//
//   scan_bench --make OFF JPEG FRAMES LOSSLESS.zyd QUANTISED.zyd   (the build runs this)
//   scan_bench OFF JPEG FRAMES LOSSLESS.zyd QUANTISED.zyd          (the measurement)
#include <draco/compression/decode.h>
#include <draco/compression/encode.h>
#include <draco/mesh/mesh.h>
#include <lz4.h>
#include <lz4hc.h>
#include <meshoptimizer.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "bench/codec/scan_sequence.h"
#include "codec/bridge_codec_zyd.h"
#include "codec/format/frame_decoder.h"
#include "codec/format/mesh_order.h"
#include "codec/format/sequence_file.h"
#include "codec/format/sequence_writer.h"
#include "codec/tools/texture_codec.h"

namespace {

using namespace zyd;
using Clock = std::chrono::steady_clock;
constexpr uint32_t kAtlas = 1024;

double Ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::nth_element(v.begin(), v.begin() + long(v.size() / 2), v.end());
    return v[v.size() / 2];
}

// Source frames, their ETC1 atlases made on all cores.
std::vector<Model> MakeFrames(const bench::ScanSource& source, uint32_t frames) {
    std::vector<Model> out(frames);
    std::vector<std::thread> workers;
    const uint32_t n = std::max(1u, std::min(6u, std::thread::hardware_concurrency()));
    for (uint32_t w = 0; w < n; ++w)
        workers.emplace_back([&, w] {
            TextureCodec codec;
            std::vector<uint8_t> rgba;
            std::string error;
            for (uint32_t f = w; f < frames; f += n) {
                bench::ScanFrame(source, f, kAtlas, &out[f], &rgba);
                if (!codec.Compress(rgba.data(), kAtlas, Encoding::Etc1, &out[f].texture, &error))
                    std::fprintf(stderr, "frame %u: %s\n", f, error.c_str());
            }
        });
    for (auto& w : workers) w.join();
    return out;
}

bool Write(const std::string& path, const std::vector<Model>& frames, GeometryProfile profile) {
    SequenceWriter writer;
    EncodeOptions options;
    options.profile = profile;
    std::string error;
    bool ok = writer.Open(path, uint32_t(frames.size()), 30, Encoding::Etc1, kAtlas, options, &error);
    for (const Model& m : frames) ok = ok && writer.Add(m, &error);
    ok = ok && writer.Finish(&error);
    if (!ok) std::fprintf(stderr, "%s: %s\n", path.c_str(), error.c_str());
    return ok;
}

std::vector<uint8_t> DracoEncode(const Model& m) {
    draco::Mesh mesh;
    mesh.set_num_points(m.vertexCount);
    auto add = [&](draco::GeometryAttribute::Type type, int dims, const float* data) {
        draco::GeometryAttribute a;
        a.Init(type, nullptr, int8_t(dims), draco::DT_FLOAT32, false, int64_t(sizeof(float) * dims), 0);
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
    encoder.SetAttributeQuantization(draco::GeometryAttribute::POSITION, 11);
    encoder.SetAttributeQuantization(draco::GeometryAttribute::TEX_COORD, 10);
    encoder.SetAttributeQuantization(draco::GeometryAttribute::NORMAL, 8);
    encoder.SetSpeedOptions(3, 3);
    draco::EncoderBuffer buffer;
    if (!encoder.EncodeMeshToBuffer(mesh, &buffer).ok()) return {};
    return {buffer.data(), buffer.data() + buffer.size()};
}

// meshoptimizer's codecs over the reordered float streams, each then lz4 (HC).
struct MeshoptFrame {
    std::vector<std::vector<uint8_t>> streams;  // positions, UVs, normals, indices
    std::vector<uint32_t> rawSizes;
    size_t Bytes() const {
        size_t n = 0;
        for (const auto& s : streams) n += s.size();
        return n;
    }
};

std::vector<uint8_t> Lz4(const std::vector<uint8_t>& raw) {
    std::vector<uint8_t> out(size_t(LZ4_compressBound(int(raw.size()))));
    out.resize(size_t(LZ4_compress_HC(reinterpret_cast<const char*>(raw.data()), reinterpret_cast<char*>(out.data()),
                                      int(raw.size()), int(out.size()), LZ4HC_CLEVEL_DEFAULT)));
    return out;
}

MeshoptFrame MeshoptEncode(Model m) {
    OrderForCoding(&m);
    MeshoptFrame f;
    auto vertex = [&](const float* data, size_t stride) {
        std::vector<uint8_t> b(meshopt_encodeVertexBufferBound(m.vertexCount, stride));
        b.resize(meshopt_encodeVertexBuffer(b.data(), b.size(), data, m.vertexCount, stride));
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
    for (int s = 0; s < 4; ++s) {
        scratch->resize(f.rawSizes[size_t(s)]);
        if (LZ4_decompress_safe(reinterpret_cast<const char*>(f.streams[size_t(s)].data()),
                                reinterpret_cast<char*>(scratch->data()), int(f.streams[size_t(s)].size()),
                                int(scratch->size())) != int(scratch->size()))
            return false;
        const int rc = s < 3 ? meshopt_decodeVertexBuffer(dst[s], nv, strides[s], scratch->data(), scratch->size())
                             : meshopt_decodeIndexBuffer(out->indices.data(), size_t(out->triangleCount) * 3, 4,
                                                         scratch->data(), scratch->size());
        if (rc != 0) return false;
    }
    return true;
}

struct ZydFile {
    std::unique_ptr<SequenceFile> file;
    std::vector<std::vector<uint8_t>> records;
    size_t geometry = 0, texture = 0;
};

ZydFile LoadZyd(const std::string& path) {
    ZydFile z;
    std::string error;
    z.file = SequenceFile::Open(path, &error);
    if (!z.file) {
        std::fprintf(stderr, "%s: %s\n", path.c_str(), error.c_str());
        std::exit(1);
    }
    const SequenceHeader& h = z.file->Header();
    for (uint32_t f = 0; f < h.frameCount; ++f) {
        std::vector<uint8_t> r(h.maxRecordSize);
        r.resize(z.file->ReadRecord(f, r, &error));
        RecordHeader rh;
        if (ParseRecordHeader(r, h, &rh, &error)) {
            for (int s = 0; s < 4; ++s) z.geometry += rh.streams[s].storedSize;
            z.texture += rh.streams[4].storedSize;
        }
        z.records.push_back(std::move(r));
    }
    return z;
}

// Milliseconds from CreateSequence (Play at once) to the first model in hand.
double FirstModelMs(const std::string& path, uint32_t maxVertices, uint32_t maxTriangles) {
    std::vector<float> v(size_t(maxVertices) * 3), uv(size_t(maxVertices) * 2), n(size_t(maxVertices) * 3);
    std::vector<int32_t> t(size_t(maxTriangles) * 3);
    std::vector<uint8_t> tex(TextureBytes(Encoding::Etc1, kAtlas));
    char error[600];
    const auto start = Clock::now();
    const int key = CreateSequence(0, path.c_str(), 0, -1, 0, error);
    if (!key) return -1;
    Play(key, 1);
    int nv = 0, nt = 0;
    while (UpdateModel(key, v.data(), uv.data(), t.data(), tex.data(), n.data(), -1, &nv, &nt) < 0) {
        if (Ms(start, Clock::now()) > 5000) break;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    const double ms = Ms(start, Clock::now());
    DestroySequence(key);
    return ms;
}

}  // namespace

int main(int argc, char** argv) {
    const bool make = argc > 1 && std::string(argv[1]) == "--make";
    char** a = argv + (make ? 2 : 1);
    if (argc - (make ? 2 : 1) != 5) {
        std::fprintf(stderr, "usage: scan_bench [--make] OFF JPEG FRAMES LOSSLESS.zyd QUANTISED.zyd\n");
        return 2;
    }
    bench::ScanSource source;
    std::string error;
    if (!bench::LoadScanSource(a[0], a[1], &source, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    const uint32_t frameCount = uint32_t(std::max(1, std::atoi(a[2])));
    if (make) {
        const auto frames = MakeFrames(source, frameCount);
        return Write(a[3], frames, GeometryProfile::Lossless) && Write(a[4], frames, GeometryProfile::Quantised) ? 0
                                                                                                                 : 1;
    }
    // First models from the open, before anything else warms the process.
    const uint32_t nv = uint32_t(source.positions.size() / 3), nt = uint32_t(source.indices.size() / 3);
    const double firstOpen = FirstModelMs(a[3], nv, nt);
    const double secondOpen = FirstModelMs(a[3], nv, nt);
    const double firstQuantised = FirstModelMs(a[4], nv, nt);

    const auto frames = MakeFrames(source, frameCount);
    ZydFile lossless = LoadZyd(a[3]), quantised = LoadZyd(a[4]);
    std::vector<std::vector<uint8_t>> draco;
    std::vector<MeshoptFrame> meshopt;
    for (const Model& m : frames) {
        draco.push_back(DracoEncode(m));
        meshopt.push_back(MeshoptEncode(m));
    }
    const size_t textureLz4 = Lz4(frames[0].texture).size();

    FrameDecoder losslessDecoder(lossless.file->Header()), quantisedDecoder(quantised.file->Header());
    Model out;
    out.Reserve(nv, nt, TextureBytes(Encoding::Etc1, kAtlas));
    std::vector<uint8_t> scratch;
    const char* names[4] = {"zyd lossless", "zyd quantised", "Draco default (geometry)",
                            "meshoptimizer + lz4, reordered (geometry)"};
    std::vector<std::function<bool(uint32_t)>> decode = {
        [&](uint32_t f) { return losslessDecoder.Decode(lossless.records[f], &out, nullptr, &error); },
        [&](uint32_t f) { return quantisedDecoder.Decode(quantised.records[f], &out, nullptr, &error); },
        [&](uint32_t f) {
            draco::DecoderBuffer buffer;
            buffer.Init(reinterpret_cast<const char*>(draco[f].data()), draco[f].size());
            draco::Decoder decoder;
            return decoder.DecodeMeshFromBuffer(&buffer).ok();
        },
        [&](uint32_t f) {
            out.vertexCount = nv;
            out.triangleCount = nt;
            return MeshoptDecode(meshopt[f], &out, &scratch);
        },
    };
    std::vector<std::vector<double>> times(4);
    const int rounds = 6;
    for (int r = 0; r < rounds; ++r)
        for (uint32_t f = 0; f < frameCount; ++f)
            for (size_t k = 0; k < 4; ++k) {
                const size_t m = (k + f + size_t(r)) % 4;  // each method first in turn
                const auto t0 = Clock::now();
                const bool ok = decode[m](f);
                times[m].push_back(Ms(t0, Clock::now()));
                if (!ok) std::fprintf(stderr, "%s: frame %u failed %s\n", names[m], f, error.c_str());
            }
    size_t dracoBytes = 0, meshoptBytes = 0;
    for (uint32_t f = 0; f < frameCount; ++f) {
        dracoBytes += draco[f].size();
        meshoptBytes += meshopt[f].Bytes();
    }
    const double raw = double(nv) * 32 + double(nt) * 12, n = double(frameCount);
    const double tex = double(lossless.texture) / n;
    std::printf("scan: %u vertices, %u triangles, %u frames, 1024^2 ETC1 atlas (%zu bytes; lz4 %zu)\n", nv, nt,
                frameCount, frames[0].texture.size(), textureLz4);
    std::printf("%-44s %12s %10s %12s %10s %16s\n", "per frame", "geometry B", "% of raw", "frame B", "Mbit/s@30",
                "decode ms (med)");
    auto row = [&](const char* name, double geometry, double frame, const std::vector<double>& t) {
        std::printf("%-44s %12.0f %9.1f%% %12.0f %10.1f %16.3f\n", name, geometry, geometry / raw * 100.0, frame,
                    frame * 8 * 30 / 1e6, Median(t));
    };
    row(names[0], double(lossless.geometry) / n, double(lossless.geometry + lossless.texture) / n, times[0]);
    row(names[1], double(quantised.geometry) / n, double(quantised.geometry + quantised.texture) / n, times[1]);
    row(names[2], double(dracoBytes) / n, double(dracoBytes) / n + tex, times[2]);
    row(names[3], double(meshoptBytes) / n, double(meshoptBytes) / n + tex, times[3]);
    std::printf("(Draco and meshoptimizer frames add zyd's stored texture; their decode is the geometry alone, "
                "zyd's includes the texture's unwrap)\n");
    std::printf("first model from CreateSequence + Play: %.1f ms (process's first open), %.1f ms (second), "
                "%.1f ms (quantised); a frame period is 33.3 ms\n",
                firstOpen, secondOpen, firstQuantised);
    return 0;
}
