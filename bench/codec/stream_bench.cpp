// The stream profile on the realistic scan, side by side in one run with zyd's other
// profiles, Draco and meshoptimizer: bytes and bit rate, the texture's PSNR against the
// source atlas, the position error against the stated bound, and one-core decode times
// (interleaved rounds, every method in turn), plus what a seek to the end of a run costs;
// then the texture video delivered as its planes against its floor (the H.264 picture
// alone plus the geometry alone): one-core decode, the codec threads at 30 fps in real
// time, and what the screen shows against the video picture.
//
//   stream_bench --make OFF JPEG FRAMES STREAM.zyd STREAM_DXT1.zyd KEYS_ONLY.zyd PLANAR.zyd (the build)
//   stream_bench OFF JPEG FRAMES STREAM.zyd STREAM_DXT1.zyd KEYS_ONLY.zyd PLANAR.zyd LOSSLESS.zyd QUANTISED.zyd
//
// KEYS_ONLY is the same scan remeshed every frame (bench::RemeshFrame: edges flipped,
// triangles split, every order shuffled), so every frame is a key frame of the geometry
// (the atlas keeps its layout; a remesher that re-charts its atlas every frame would cost
// the texture video more). Its geometry alone is also coded step by step, from what a
// version 3 writer stored to today's key frames, each step's bytes per stream and decode
// time side by side.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/codec/peer_codecs.h"
#include "bench/codec/scan_sequence.h"
#include "bench/playback/realtime_play.h"
#include "codec/format/mesh_order.h"
#include "codec/format/sequence_decoder.h"
#include "codec/format/sequence_file.h"
#include "codec/format/sequence_writer.h"
#include "codec/format/stream_coding.h"
#include "codec/format/texture_video.h"
#include "codec/tools/texture_compressor.h"
#include "platform/texture/yuv420_planes.h"

namespace {

using namespace zyd;
using bench::Clock;
using bench::DracoDecode;
using bench::DracoEncode;
using bench::Lz4;
using bench::Median;
using bench::MeshoptDecode;
using bench::MeshoptEncode;
using bench::MeshoptFrame;
using bench::Ms;
constexpr uint32_t kAtlas = 1024;
// The position bound: a 4000th of the figure's largest extent, half a millimetre on a
// performer of 1.8 m (Draco's 11 bits keep about a 4000th as well).
constexpr float kBoundShare = 1.0f / 4000.0f;
// x264's quality for the scan's atlas: the lowest CRF that keeps the worst frame's video
// at 38 dB against the source atlas (4:2:0 caps this photograph near 39 dB).
constexpr int kCrf = 15;

// The frames and their RGBA atlases, made on up to six cores.
void MakeFrames(const bench::ScanSource& source, uint32_t frames, std::vector<Model>* models,
                std::vector<std::vector<uint8_t>>* atlases) {
    models->assign(frames, Model{});
    atlases->assign(frames, {});
    bench::ParallelFor(frames, [&](size_t f) {
        bench::ScanFrame(source, uint32_t(f), kAtlas, &(*models)[f], &(*atlases)[f]);
    });
}

bool WriteStream(const std::string& path, const std::vector<Model>& models,
                 const std::vector<std::vector<uint8_t>>& atlases, Encoding encoding, bool remeshed) {
    EncodeOptions options;
    options.profile = GeometryProfile::Stream;
    options.textureVideo = true;
    options.videoCrf = kCrf;
    // The scan's normals are made from its positions (as a capture rig's are), so the
    // decoder rebuilds them for none of the bytes (10.9 degrees at worst, from the grid's
    // rounding on the smallest triangles). The remesher carries the scan's normals over;
    // rebuilt ones are those of its new triangles, about 3 degrees from them at the median
    // and tens of degrees at the few vertices of tiny split triangles (the steps below).
    options.rebuildNormals = true;
    bool seen = false;
    for (const Model& m : models) GrowStreamBox(m, &options, &seen);
    float extent = 0;
    for (int d = 0; d < 3; ++d) extent = std::max(extent, options.boxMax[d] - options.boxMin[d]);
    options.maxPositionError = extent * kBoundShare;
    SequenceWriter writer;
    std::string error;
    bool ok = writer.Open(path, uint32_t(models.size()), 30, encoding, kAtlas, options, &error);
    for (uint32_t f = 0; ok && f < models.size(); ++f) {
        Model m;
        if (remeshed)
            bench::RemeshFrame(models[f], f, &m);
        else
            m = models[f];
        m.texture = atlases[f];
        ok = writer.Add(m, &error);
    }
    ok = ok && writer.Finish(&error);
    if (!ok) std::fprintf(stderr, "%s: %s\n", path.c_str(), error.c_str());
    return ok;
}

// The atlases as the texture video with all of H.264's tools (zyd encode --compact-video):
// bytes a frame, the worst frame's PSNR against the source, and the median decode to RGBA
// on one core, beside the default tools' figures.
struct CompactVideo {
    double bytes = 0, worstPsnr = 99, decodeMs = 0;
};

CompactVideo MeasureCompactVideo(const std::vector<std::vector<uint8_t>>& atlases) {
    CompactVideo c;
    TextureVideoOptions options;
    options.crf = kCrf;
    options.cheapDecode = false;
    TextureVideoEncoder encoder;
    TextureVideoDecoder decoder;
    std::string error;
    if (!encoder.Open(int(kAtlas), 30, options, &error) || !decoder.Open(int(kAtlas), &error)) {
        std::fprintf(stderr, "compact video: %s\n", error.c_str());
        return c;
    }
    std::vector<std::vector<uint8_t>> packets(atlases.size());
    std::vector<uint8_t> rgba(size_t(kAtlas) * kAtlas * 4);
    for (size_t f = 0; f < atlases.size(); ++f) {
        if (!encoder.Encode(atlases[f].data(), f % 30 == 0, &packets[f], &error) ||
            !decoder.Decode(packets[f], rgba, &error)) {
            std::fprintf(stderr, "compact video frame %zu: %s\n", f, error.c_str());
            return c;
        }
        c.bytes += double(packets[f].size()) / double(atlases.size());
        c.worstPsnr = std::min(c.worstPsnr, double(RgbPsnr(rgba.data(), atlases[f].data(), size_t(kAtlas) * kAtlas)));
    }
    std::vector<double> times;
    for (int round = 0; round < 3; ++round) {
        decoder.Reset();
        for (const auto& packet : packets) {
            const auto t0 = std::chrono::steady_clock::now();
            decoder.Decode(packet, rgba, &error);
            times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        }
    }
    c.decodeMs = Median(times);
    return c;
}

// A zyd file in memory, record by record, with its geometry and texture bytes.
struct ZydFile {
    std::unique_ptr<SequenceFile> file;
    std::vector<std::vector<uint8_t>> records;
    double geometry = 0, texture = 0, bytes = 0;  // per frame
    uint32_t keys = 0;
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
        std::vector<uint8_t> r;
        r.resize(z.file->ReadRecord(f, r, &error));
        RecordHeader rh;
        if (ParseRecordHeader(r, h, &rh, &error)) {
            for (int s = 0; s < 4; ++s) z.geometry += rh.streams[s].storedSize;
            z.texture += rh.streams[4].storedSize;
            z.keys += !rh.predicted;
        }
        z.bytes += double(r.size());
        z.records.push_back(std::move(r));
    }
    z.geometry /= h.frameCount;
    z.texture /= h.frameCount;
    z.bytes /= h.frameCount;
    return z;
}

// Largest position distance to the source frame, through the key frame's coding order.
float PositionError(const Model& got, const Model& source) {
    std::vector<uint32_t> remap, ordered;
    // The walk's order, or for a sequence stored without it the strips'.
    for (const bool walk : {true, false}) {
        StreamCodingOrder(source, &remap, &ordered, walk);
        if (SameTrianglesUpToRotation(got.indices.data(), ordered.data(), source.triangleCount)) break;
    }
    float worst = 0;
    for (size_t v = 0; v < source.vertexCount; ++v)
        for (int d = 0; d < 3; ++d)
            worst = std::max(worst, std::fabs(got.positions[remap[v] * 3 + d] - source.positions[v * 3 + d]));
    return worst;
}

// The geometry of a sequence alone (a blank stored texture, no video), encoded with
// `options` tweaked by the caller: bytes per stream and frame, the normal error in the
// header, and one-core decode times (the blank texture's copy is part of them).
struct GeometryFigures {
    double streams[4] = {0, 0, 0, 0};
    double total = 0;
    float normalError = 0, uvError = 0, positionError = 0;
    float measuredError = 0;  // decoded against the source frame
    uint16_t version = 0;
    std::vector<double> times;
    std::unique_ptr<SequenceFile> file;
    std::vector<std::vector<uint8_t>> records;
    std::vector<Model> frames;  // the source frames
};

// One-core decode times of several geometry-only sequences, interleaved frame by frame
// (each first in turn), and each one's largest position error against its source.
void DecodeInterleaved(std::vector<GeometryFigures*> all, int rounds) {
    std::vector<std::unique_ptr<SequenceDecoder>> decoders;
    for (GeometryFigures* g : all) decoders.push_back(std::make_unique<SequenceDecoder>(*g->file));
    Model out;
    std::string error;
    const uint32_t frames = all.empty() ? 0 : all[0]->file->Header().frameCount;
    for (int r = 0; r < rounds; ++r)
        for (uint32_t f = 0; f < frames; ++f)
            for (size_t k = 0; k < all.size(); ++k) {
                const size_t m = (k + f + size_t(r)) % all.size();
                GeometryFigures& g = *all[m];
                const auto t0 = Clock::now();
                if (!decoders[m]->Decode(f, g.records[f], &out, nullptr, &error))
                    std::fprintf(stderr, "%s\n", error.c_str());
                g.times.push_back(Ms(t0, Clock::now()));
                if (r == 0) g.measuredError = std::max(g.measuredError, PositionError(out, g.frames[f]));
            }
}

GeometryFigures GeometryAlone(const std::string& scratchPath, const std::vector<Model>& models, bool remeshed,
                              float bound, const std::function<void(EncodeOptions*)>& tweak) {
    GeometryFigures g;
    EncodeOptions options;
    options.profile = GeometryProfile::Stream;
    options.rebuildNormals = true;
    tweak(&options);
    std::vector<Model> frames(models.size());
    for (uint32_t f = 0; f < models.size(); ++f) {
        if (remeshed)
            bench::RemeshFrame(models[f], f, &frames[f]);
        else
            frames[f] = models[f];
        frames[f].texture.assign(TextureBytes(Encoding::Etc1, kAtlas), 0);
    }
    bool seen = false;
    for (const Model& m : frames) GrowStreamBox(m, &options, &seen);
    options.maxPositionError = bound;
    SequenceWriter writer;
    std::string error;
    bool ok = writer.Open(scratchPath, uint32_t(frames.size()), 30, Encoding::Etc1, kAtlas, options, &error);
    for (uint32_t f = 0; ok && f < frames.size(); ++f) ok = writer.Add(frames[f], &error);
    ok = ok && writer.Finish(&error);
    if (!ok) std::fprintf(stderr, "%s: %s\n", scratchPath.c_str(), error.c_str());
    auto file = SequenceFile::Open(scratchPath, &error);
    if (!file) {
        std::fprintf(stderr, "%s: %s\n", scratchPath.c_str(), error.c_str());
        std::exit(1);
    }
    const SequenceHeader& h = file->Header();
    std::vector<std::vector<uint8_t>> records;
    for (uint32_t f = 0; f < h.frameCount; ++f) {
        std::vector<uint8_t> r;
        r.resize(file->ReadRecord(f, r, &error));
        RecordHeader rh;
        if (ParseRecordHeader(r, h, &rh, &error))
            for (int s = 0; s < 4; ++s) {
                g.streams[s] += double(rh.streams[s].storedSize) / h.frameCount;
                g.total += double(rh.streams[s].storedSize) / h.frameCount;
            }
        records.push_back(std::move(r));
    }
    std::remove(scratchPath.c_str());
    g.normalError = h.maxNormalError;
    g.uvError = h.maxUvError;
    g.positionError = h.maxPositionError;
    g.version = h.versionMajor;
    g.file = std::move(file);
    g.records = std::move(records);
    g.frames = std::move(frames);
    return g;
}

}  // namespace

int main(int argc, char** argv) {
    const bool make = argc > 1 && std::string(argv[1]) == "--make";
    char** a = argv + (make ? 2 : 1);
    const int given = argc - (make ? 2 : 1);
    if ((make && given != 7) || (!make && given != 9)) {
        std::fprintf(stderr,
                     "usage: stream_bench --make OFF JPEG FRAMES STREAM.zyd STREAM_DXT1.zyd KEYS_ONLY.zyd PLANAR.zyd\n"
                     "       stream_bench OFF JPEG FRAMES STREAM.zyd STREAM_DXT1.zyd KEYS_ONLY.zyd PLANAR.zyd "
                     "LOSSLESS.zyd QUANTISED.zyd\n");
        return 2;
    }
    bench::ScanSource source;
    std::string error;
    if (!bench::LoadScanSource(a[0], a[1], &source, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    const uint32_t frameCount = uint32_t(std::max(1, std::atoi(a[2])));
    std::vector<Model> models;
    std::vector<std::vector<uint8_t>> atlases;
    MakeFrames(source, frameCount, &models, &atlases);
    if (make) {
        // Four encodes in parallel: x264 runs on one thread each.
        bool ok[4] = {false, false, false, false};
        std::thread t0([&] { ok[0] = WriteStream(a[3], models, atlases, Encoding::Etc1, false); });
        std::thread t1([&] { ok[1] = WriteStream(a[4], models, atlases, Encoding::Dxt1, false); });
        std::thread t2([&] { ok[2] = WriteStream(a[5], models, atlases, Encoding::Etc1, true); });
        std::thread t3([&] { ok[3] = WriteStream(a[6], models, atlases, Encoding::Yuv420, false); });
        t0.join(), t1.join(), t2.join(), t3.join();
        return ok[0] && ok[1] && ok[2] && ok[3] ? 0 : 1;
    }
    ZydFile stream = LoadZyd(a[3]), streamDxt1 = LoadZyd(a[4]), keysOnly = LoadZyd(a[5]), planar = LoadZyd(a[6]);
    ZydFile lossless = LoadZyd(a[7]), quantised = LoadZyd(a[8]);
    const uint32_t nv = models[0].vertexCount, nt = models[0].triangleCount;
    const SequenceHeader& sh = stream.file->Header();

    // Quality, in play order: the delivered ETC1 and DXT1 blocks and the offline ETC1
    // atlas of the other profiles, each against the source RGBA atlas; positions against
    // the source frame.
    TextureCompressor textures;
    std::vector<uint8_t> rgba;
    double psnrEtc1 = 99, psnrDxt1 = 99, psnrOffline = 99, psnrPlanes = 99;
    float positionError = 0;
    {
        SequenceDecoder etc1(*stream.file), dxt1(*streamDxt1.file), offline(*quantised.file), planes(*planar.file);
        Model m;
        for (uint32_t f = 0; f < frameCount; ++f) {
            const size_t pixels = size_t(kAtlas) * kAtlas;
            // The planes as the shader shows them (the CPU's model of it, which the
            // renderer's tests hold to within 2 levels a channel).
            if (!planes.Decode(f, planar.records[f], &m, nullptr, &error)) std::fprintf(stderr, "%s\n", error.c_str());
            rgba.resize(pixels * 4);
            texture::DecodeYuv420(int(kAtlas), int(kAtlas), m.texture, rgba);
            psnrPlanes = std::min(psnrPlanes, double(RgbPsnr(rgba.data(), atlases[f].data(), pixels)));
            if (!etc1.Decode(f, stream.records[f], &m, nullptr, &error)) std::fprintf(stderr, "%s\n", error.c_str());
            positionError = std::max(positionError, PositionError(m, models[f]));
            textures.Decompress(m.texture.data(), m.texture.size(), kAtlas, Encoding::Etc1, &rgba, &error);
            psnrEtc1 = std::min(psnrEtc1, double(RgbPsnr(rgba.data(), atlases[f].data(), pixels)));
            if (!dxt1.Decode(f, streamDxt1.records[f], &m, nullptr, &error)) std::fprintf(stderr, "%s\n", error.c_str());
            textures.Decompress(m.texture.data(), m.texture.size(), kAtlas, Encoding::Dxt1, &rgba, &error);
            psnrDxt1 = std::min(psnrDxt1, double(RgbPsnr(rgba.data(), atlases[f].data(), pixels)));
            if (!offline.Decode(f, quantised.records[f], &m, nullptr, &error))
                std::fprintf(stderr, "%s\n", error.c_str());
            textures.Decompress(m.texture.data(), m.texture.size(), kAtlas, Encoding::Etc1, &rgba, &error);
            psnrOffline = std::min(psnrOffline, double(RgbPsnr(rgba.data(), atlases[f].data(), pixels)));
        }
    }

    // Decode times on one core (no helper thread), interleaved.
    std::vector<std::vector<uint8_t>> draco;
    std::vector<MeshoptFrame> meshopt;
    for (const Model& m : models) {
        draco.push_back(DracoEncode(m));
        meshopt.push_back(MeshoptEncode(m));
    }
    SequenceDecoder dStream(*stream.file), dDxt1(*streamDxt1.file), dKeys(*keysOnly.file),
        dLossless(*lossless.file), dQuantised(*quantised.file);
    Model out;
    out.Reserve(nv, nt, TextureBytes(Encoding::Yuv420, kAtlas));
    SequenceDecoder dPlanar(*planar.file);
    std::vector<uint8_t> scratch;
    const char* names[] = {"zyd stream, ETC1 delivery (geometry+texture)",
                           "zyd stream, DXT1 delivery (geometry+texture)",
                           "zyd stream, remeshed every frame (ETC1)",
                           "zyd lossless (geometry+texture)",
                           "zyd quantised (geometry+texture)",
                           "Draco default (geometry)",
                           "meshoptimizer + lz4, reordered (geometry)",
                           "zyd stream, planes delivery (geometry+texture)"};
    constexpr size_t kMethods = 8;
    // In play order, as the decode thread decodes: each frame after the one before.
    std::vector<std::function<bool(uint32_t)>> decode = {
        [&](uint32_t f) { return dStream.Decode(f, stream.records[f], &out, nullptr, &error); },
        [&](uint32_t f) { return dDxt1.Decode(f, streamDxt1.records[f], &out, nullptr, &error); },
        [&](uint32_t f) { return dKeys.Decode(f, keysOnly.records[f], &out, nullptr, &error); },
        [&](uint32_t f) { return dLossless.Decode(f, lossless.records[f], &out, nullptr, &error); },
        [&](uint32_t f) { return dQuantised.Decode(f, quantised.records[f], &out, nullptr, &error); },
        [&](uint32_t f) { return DracoDecode(draco[f]); },
        [&](uint32_t f) {
            out.vertexCount = nv;
            out.triangleCount = nt;
            return MeshoptDecode(meshopt[f], &out, &scratch);
        },
        [&](uint32_t f) { return dPlanar.Decode(f, planar.records[f], &out, nullptr, &error); },
    };
    std::vector<std::vector<double>> times(kMethods);
    const int rounds = 4;
    for (int r = 0; r < rounds; ++r)
        for (uint32_t f = 0; f < frameCount; ++f)
            for (size_t k = 0; k < kMethods; ++k) {
                const size_t m = (k + f + size_t(r)) % kMethods;  // each method first in turn
                const auto t0 = Clock::now();
                const bool ok = decode[m](f);
                times[m].push_back(Ms(t0, Clock::now()));
                if (!ok) std::fprintf(stderr, "%s: frame %u failed: %s\n", names[m], f, error.c_str());
            }
    // The stream geometry alone: the same frames with a blank stored texture (its copy
    // is part of the figure), written to a scratch file next to the stream sequence; and
    // the remeshed frames step by step, from the methods version 3 stored to today's
    // coding (every step in the key frames' order for strips, on the grid's own levels).
    const std::string scratchFile = std::string(a[3]) + ".geometry-only";
    const float bound = sh.positionErrorBound;
    GeometryFigures fixed = GeometryAlone(scratchFile, models, false, bound, [](EncodeOptions*) {});
    const std::vector<double>& geometryTimes = fixed.times;
    struct Step {
        const char* name;
        std::function<void(EncodeOptions*)> tweak;
    };
    const Step steps[] = {
        {"3.0 methods: normals stored, 12-bit UVs", [](EncodeOptions* o) {
             o->rebuildNormals = false;
             o->predictAcrossTriangles = false;
             o->uvBitsFromTexture = false;
             o->walkTriangles = false;
         }},
        {"+ normals rebuilt", [](EncodeOptions* o) {
             o->predictAcrossTriangles = false;
             o->uvBitsFromTexture = false;
             o->walkTriangles = false;
         }},
        {"+ parallelogram positions and UVs", [](EncodeOptions* o) {
             o->uvBitsFromTexture = false;
             o->walkTriangles = false;
         }},
        {"+ UV bits from the texture side (10)", [](EncodeOptions* o) { o->walkTriangles = false; }},
        {"+ triangles as a walk (5.0)", [](EncodeOptions*) {}},
    };
    std::vector<GeometryFigures> remeshedSteps;
    for (const Step& step : steps) remeshedSteps.push_back(GeometryAlone(scratchFile, models, true, bound, step.tweak));
    {
        std::vector<GeometryFigures*> all = {&fixed};
        for (GeometryFigures& g : remeshedSteps) all.push_back(&g);
        DecodeInterleaved(all, rounds);
    }
    // The texture video alone, from the same packets: RGBA, each block delivery, the
    // planes, and the H.264 picture alone (decoded, neither converted nor copied).
    std::vector<std::vector<uint8_t>> packets;
    for (const auto& r : planar.records) {
        RecordHeader rh;
        if (!ParseRecordHeader(r, sh, &rh, &error)) continue;
        size_t at = kRecordPrefixSize;
        for (int s = 0; s < 4; ++s) at += rh.streams[s].storedSize;
        packets.emplace_back(r.begin() + long(at), r.begin() + long(at + rh.streams[4].storedSize));
    }
    constexpr int kVideoKinds = 5;
    const texture::Format videoFormats[kVideoKinds] = {texture::Format::RGBA32, texture::Format::ETC_RGB4,
                                                       texture::Format::DXT1, texture::Format::YUV420,
                                                       texture::Format::YUV420};
    std::vector<double> videoTimes[kVideoKinds];
    double psnrVideo = 99;  // the video picture itself (each chroma sample over its 2 x 2 pixels)
    {
        TextureVideoDecoder videoDecoder[kVideoKinds];
        std::vector<uint8_t> picture(size_t(kAtlas) * kAtlas * 4);
        for (auto& v : videoDecoder) v.Open(int(kAtlas), &error);
        for (int r = 0; r < rounds; ++r)
            for (size_t f = 0; f < packets.size(); ++f)
                for (int k = 0; k < kVideoKinds; ++k) {
                    const int m = (k + int(f)) % kVideoKinds;
                    if (f == 0) videoDecoder[m].Reset();
                    const size_t bytes = m == 0   ? picture.size()
                                         : m >= 3 ? TextureBytes(Encoding::Yuv420, kAtlas)
                                                  : TextureBytes(Encoding::Etc1, kAtlas);
                    const auto t0 = Clock::now();
                    const bool ok = m == 4 ? videoDecoder[m].DecodeReference(packets[f], &error)
                                           : videoDecoder[m].DecodeTo(packets[f], videoFormats[m],
                                                                      {picture.data(), bytes}, &error);
                    videoTimes[m].push_back(Ms(t0, Clock::now()));
                    if (!ok) std::fprintf(stderr, "video frame %zu: %s\n", f, error.c_str());
                    if (ok && m == 0 && r == 0 && f < atlases.size())
                        psnrVideo = std::min(psnrVideo, double(RgbPsnr(picture.data(), atlases[f].data(),
                                                                       size_t(kAtlas) * kAtlas)));
                }
    }
    // A seek to the last frame of the first run: decoded from its key frame.
    std::vector<double> seek;
    const uint32_t last = std::min(frameCount, sh.keyInterval) - 1;
    for (int r = 0; r < 5; ++r) {
        SequenceDecoder fresh(*stream.file);
        const auto t0 = Clock::now();
        if (!fresh.Decode(last, stream.records[last], &out, nullptr, &error)) std::fprintf(stderr, "%s\n", error.c_str());
        seek.push_back(Ms(t0, Clock::now()));
    }

    double dracoBytes = 0, meshoptBytes = 0;
    for (uint32_t f = 0; f < frameCount; ++f) {
        dracoBytes += double(draco[f].size());
        meshoptBytes += double(meshopt[f].Bytes());
    }
    dracoBytes /= frameCount;
    meshoptBytes /= frameCount;
    const double raw = double(nv) * 32 + double(nt) * 12;
    std::printf("scan: %u vertices, %u triangles, %u frames at 30 fps, 1024^2 atlas; stream key interval %u, "
                "position bound %g (grid %u/%u/%u bits)\n",
                nv, nt, frameCount, sh.keyInterval, double(sh.positionErrorBound), sh.positionBits[0],
                sh.positionBits[1], sh.positionBits[2]);
    std::printf("%-48s %11s %9s %11s %11s %10s %9s\n", "per frame", "geometry B", "% of raw", "texture B", "frame B",
                "Mbit/s@30", "dec ms");
    auto row = [&](size_t k, double geometry, double texture, double frame) {
        std::printf("%-48s %11.0f %8.1f%% %11.0f %11.0f %10.2f %9.3f\n", names[k], geometry, geometry / raw * 100,
                    texture, frame, frame * 8 * 30 / 1e6, Median(times[k]));
    };
    row(0, stream.geometry, stream.texture, stream.bytes);
    row(1, streamDxt1.geometry, streamDxt1.texture, streamDxt1.bytes);
    row(2, keysOnly.geometry, keysOnly.texture, keysOnly.bytes);
    row(3, lossless.geometry, lossless.texture, lossless.bytes);
    row(4, quantised.geometry, quantised.texture, quantised.bytes);
    row(5, dracoBytes, quantised.texture, dracoBytes + quantised.texture);
    row(6, meshoptBytes, quantised.texture, meshoptBytes + quantised.texture);
    std::printf("(Draco and meshoptimizer frames add the quantised profile's stored ETC1 texture; their decode "
                "is the geometry alone; every decode on one core)\n");
    std::printf("stream key frames: %u of %u (fixed topology), %u of %u (remeshed every frame)\n", stream.keys,
                frameCount, keysOnly.keys, frameCount);
    std::printf("texture PSNR against the source atlas, worst frame: stream video as ETC1 %.2f dB, as DXT1 %.2f dB; "
                "offline ETC1 (lossless and quantised profiles) %.2f dB; encoder's own video PSNR >= %.2f dB\n",
                psnrEtc1, psnrDxt1, psnrOffline, double(sh.minTexturePsnr));
    std::printf("position error: measured %.6g against the source (header: %.6g), bound %.6g\n",
                double(positionError), double(sh.maxPositionError), double(sh.positionErrorBound));
    std::printf("one core, median: stream geometry alone %.3f ms (%.1fx faster than Draco's geometry); texture "
                "video alone %.3f ms to RGBA, %.3f ms to ETC1, %.3f ms to DXT1\n",
                Median(geometryTimes), Median(times[5]) / Median(geometryTimes), Median(videoTimes[0]),
                Median(videoTimes[1]), Median(videoTimes[2]));
    std::printf("stream decode vs Draco geometry alone: %.1fx faster (ETC1), %.1fx (DXT1)\n",
                Median(times[5]) / Median(times[0]), Median(times[5]) / Median(times[1]));
    std::printf("seek to frame %u (a run's last, from its key frame, one core): %.1f ms median\n", last,
                Median(seek));
    std::printf("remeshed every frame, geometry alone (blank texture), per frame:\n");
    std::printf("  %-40s %9s %9s %9s %9s %9s %8s %8s %9s %4s %10s\n", "", "positions", "uvs", "normals", "indices",
                "total B", "Mbit/s*", "dec ms", "normal", "ver", "pos error");
    for (size_t k = 0; k < remeshedSteps.size(); ++k) {
        const GeometryFigures& g = remeshedSteps[k];
        std::printf("  %-40s %9.0f %9.0f %9.0f %9.0f %9.0f %8.2f %8.3f %8.2fd %4u %10.6f\n", steps[k].name,
                    g.streams[0], g.streams[1], g.streams[2], g.streams[3], g.total,
                    (g.total + keysOnly.texture) * 8 * 30 / 1e6, Median(g.times), double(g.normalError), g.version,
                    double(g.measuredError));
    }
    std::printf("  (* with the remeshed stream's texture video, %.0f B a frame; normal: the header's largest "
                "normal error, stored or rebuilt against the remesher's; pos error: decoded against the source, "
                "bound %g)\n",
                keysOnly.texture, double(bound));
    // The planes against their floor: the H.264 picture alone and the geometry alone.
    {
        const double floorMs = Median(videoTimes[4]) + Median(geometryTimes);
        const double planarMs = Median(times[7]);
        std::printf("planes delivery: %.0f B a frame (geometry %.0f, texture %.0f), %.2f Mbit/s at 30 fps; header's "
                    "lowest texture PSNR %.2f dB\n",
                    planar.bytes, planar.geometry, planar.texture, planar.bytes * 8 * 30 / 1e6,
                    double(planar.file->Header().minTexturePsnr));
        std::printf("  one core: H.264 picture alone %.3f ms, to planes %.3f ms, geometry alone %.3f ms: floor "
                    "%.3f ms; stream frame with planes %.3f ms = %.2fx the floor (goal <= 1.2: %s); with ETC1 "
                    "%.3f ms = %.2fx\n",
                    Median(videoTimes[4]), Median(videoTimes[3]), Median(geometryTimes), floorMs, planarMs,
                    planarMs / floorMs, planarMs <= 1.2 * floorMs ? "met" : "not met", Median(times[0]),
                    Median(times[0]) / floorMs);
        std::printf("  texture against the source atlas, worst frame: video picture %.2f dB, planes as shown %.2f dB "
                    "(%+.2f dB; goal within 0.3: %s), ETC1 delivery %.2f dB, DXT1 %.2f dB\n",
                    psnrVideo, psnrPlanes, psnrPlanes - psnrVideo,
                    psnrPlanes >= psnrVideo - 0.3 ? "met" : "not met", psnrEtc1, psnrDxt1);
        // Real time through the entry points: the codec's threads at 30 fps, local and
        // over a 20 Mbit/s link, against the floor's share of a core.
        const double floorPercent = floorMs * 30 / 10;
        const bench::ScheduleFigures local = bench::PlayRealTime(a[6]);
        const bench::ScheduleFigures localEtc1 = bench::PlayRealTime(a[3]);
        const bench::ScheduleFigures http = bench::PlayOverThrottledHttp(a[6]);
        std::printf("  real time at 30 fps: codec threads %.1f %% of a core with planes (%.2fx the floor's %.1f %%; "
                    "goal <= 1.2: %s), %.1f %% with ETC1; off schedule: %d of %d local, %d of %d over 20 Mbit/s "
                    "HTTP%s\n",
                    local.steadyCpuPercent, local.steadyCpuPercent / floorPercent, floorPercent,
                    local.steadyCpuPercent <= 1.2 * floorPercent ? "met" : "not met", localEtc1.steadyCpuPercent,
                    local.offSchedule, local.due, http.offSchedule, http.due,
                    local.opened && http.opened ? "" : " (not opened)");
    }
    const CompactVideo compact = MeasureCompactVideo(atlases);
    const double bestRemeshed = remeshedSteps.empty() ? 0 : remeshedSteps.back().total;
    std::printf("texture video with all of H.264's tools (--compact-video): %.0f B a frame (default tools %.0f), "
                "worst frame %.2f dB, %.3f ms to RGBA on one core (default tools %.3f); with it: fixed topology "
                "%.2f Mbit/s, remeshed %.2f Mbit/s\n",
                compact.bytes, keysOnly.texture, compact.worstPsnr, compact.decodeMs, Median(videoTimes[0]),
                (stream.geometry + compact.bytes) * 8 * 30 / 1e6, (bestRemeshed + compact.bytes) * 8 * 30 / 1e6);
    std::printf("fixed topology, geometry alone: %.0f B a frame (positions %.0f, uvs %.0f, normals %.0f, indices "
                "%.0f), decode %.3f ms\n",
                fixed.total, fixed.streams[0], fixed.streams[1], fixed.streams[2], fixed.streams[3],
                Median(fixed.times));
    return 0;
}
