// The codec on realistic data, side by side in one run: a laser-scanned figure
// (26,002 vertices / 52,000 triangles) deformed per frame with a photograph re-baked
// into a 1024² ETC1 atlas each frame, and the same frames remeshed (topology remade
// every frame, as real captures are), each stored by zyd (lossless with recent, compact or narrow
// indices, quantised), by Draco (its tool's defaults) and by meshoptimizer's
// codecs + lz4 (reordered). Decodes are interleaved (each round decodes one frame with
// every method in turn) so that one run gives a stable ratio; zyd's streams are then
// timed one by one; the first model is timed from the open, and the files are played in
// real time at 30 fps for the codec threads' CPU.
//
//   scan_bench --make OFF JPEG FRAMES LOSSLESS.zyd QUANTISED.zyd   (the build runs this)
//   scan_bench OFF JPEG FRAMES LOSSLESS.zyd QUANTISED.zyd          (the measurement)
#include <lz4.h>
#include <meshoptimizer.h>
#include <zstd.h>

#include <algorithm>
#include <chrono>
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
#include "codec/bridge_codec_zyd.h"
#include "codec/format/frame_decoder.h"
#include "codec/format/self_contained_encoder.h"
#include "codec/format/mesh_order.h"
#include "codec/format/sequence_file.h"
#include "codec/format/sequence_writer.h"
#include "codec/format/stream_coding.h"
#include "codec/format/job_thread.h"
#include "codec/tools/texture_compressor.h"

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
using bench::ParallelFor;
constexpr uint32_t kAtlas = 1024;

// Source frames, their ETC1 atlases made on all cores.
std::vector<Model> MakeFrames(const bench::ScanSource& source, uint32_t frames) {
    // Sized before the threads start, so the vector never reallocates under them and each worker
    // can write its own elements without a lock.
    std::vector<Model> out(frames);
    std::vector<std::thread> workers;
    // hardware_concurrency may return 0 when the count is unknown; the outer max still leaves one
    // worker.
    const uint32_t n = std::max(1u, std::min(6u, std::thread::hardware_concurrency()));
    for (uint32_t w = 0; w < n; ++w)
        workers.emplace_back([&, w] {
            // Each worker keeps its own compressor and RGBA buffer and reuses them for all its
            // frames, so the threads share nothing they write to except separate elements of
            // `out`.
            TextureCompressor codec;
            std::vector<uint8_t> rgba;
            std::string error;
            // Frames are dealt out by stride: with six workers and 20 frames, worker 1 makes
            // frames 1, 7, 13 and 19. No two workers ever meet on a frame.
            for (uint32_t f = w; f < frames; f += n) {
                bench::ScanFrame(source, f, kAtlas, &out[f], &rgba);
                if (!codec.Compress(rgba.data(), kAtlas, Encoding::Etc1, &out[f].texture, &error))
                    std::fprintf(stderr, "frame %u: %s\n", f, error.c_str());
            }
        });
    for (auto& w : workers) w.join();
    return out;
}

// Writes the frames in play order to one file, with the profile as the only option changed from
// the defaults. Main calls it twice on the same frames, so the two files differ in profile alone.
bool Write(const std::string& path, const std::vector<Model>& frames, GeometryProfile profile) {
    SequenceWriter writer;
    EncodeOptions options;
    options.profile = profile;
    std::string error;
    bool ok = writer.Open(path, uint32_t(frames.size()), 30, Encoding::Etc1, kAtlas, options, &error);
    // Once `ok` is false the short circuit skips every later Add and the Finish, so `error` still
    // holds the message of the first failure when it is printed.
    for (const Model& m : frames) ok = ok && writer.Add(m, &error);
    ok = ok && writer.Finish(&error);
    if (!ok) std::fprintf(stderr, "%s: %s\n", path.c_str(), error.c_str());
    return ok;
}

// One sequence stored by zyd in memory: its records and the header a reader would have.
struct ZydRecords {
    SequenceHeader header;
    std::vector<std::vector<uint8_t>> records;
    // Stored bytes summed over all frames; the printing code divides by the frame count.
    size_t geometry = 0, texture = 0;
};

// Encodes the frames in parallel, each from its own model alone, then fills in the header on the
// calling thread. The totals and maxima are left to that second pass because the parallel
// callbacks would race on them.
ZydRecords EncodeZyd(const std::vector<Model>& frames, const EncodeOptions& options) {
    ZydRecords z;
    // Both vectors get their full size first, so each callback writes only to the slot of its own
    // frame.
    z.records.resize(frames.size());
    std::vector<EncodeStats> stats(frames.size());
    ParallelFor(frames.size(), [&](size_t f) {
        std::string error;
        if (!EncodeFrame(frames[f], uint32_t(f), Encoding::Etc1, kAtlas, options, &z.records[f], &stats[f], &error)) {
            std::fprintf(stderr, "frame %zu: %s\n", f, error.c_str());
            // A missing record would falsify the sizes and the medians, so the whole run stops
            // here.
            std::exit(1);
        }
    });
    SequenceHeader& h = z.header;
    h.frameCount = uint32_t(frames.size());
    h.frameRate = 30;
    h.encoding = Encoding::Etc1;
    h.textureSize = kAtlas;
    h.profile = options.profile;
    for (size_t f = 0; f < frames.size(); ++f) {
        // The maxima start from the header's initial values and must cover every record, since the
        // decoders are later built from this header and know nothing else of the sequence.
        h.maxVertices = std::max(h.maxVertices, frames[f].vertexCount);
        h.maxTriangles = std::max(h.maxTriangles, frames[f].triangleCount);
        h.maxRecordSize = std::max(h.maxRecordSize, uint32_t(z.records[f].size()));
        z.geometry += stats[f].geometryStoredBytes;
        z.texture += stats[f].textureStoredBytes;
    }
    return z;
}

// Each stream of a record timed on its own: the unwrap, then its codec into the model
// (for quantised streams the integer decode only; dequantising is not counted).
struct StreamTimes {
    // One sample per stream for each record timed, over all rounds; medians are taken only when
    // the table is printed.
    std::vector<double> unwrap[kStreamCount], decode[kStreamCount];
    // Overwritten by every record, so the table shows the method and wrap of the last one timed.
    StreamEntry entry[kStreamCount];
    // Sums over every pass, not only over the distinct frames, and is therefore divided by
    // `records`, which counts the same passes: 6 rounds of 20 frames give 120 records, and the
    // quotient is bytes per frame.
    double stored[kStreamCount] = {};
    size_t records = 0;
};

// Goes round FrameDecoder and calls the codecs directly. `out` must already have room for the
// largest frame, as the codecs write through its data pointers and nothing here resizes it. Its
// contents are meaningless as a mesh afterwards, because quantised streams land on top of the
// positions.
void TimeStreams(const std::vector<uint8_t>& record, const SequenceHeader& h, Model* out,
                 std::vector<uint8_t>* scratch, ZSTD_DCtx* zstd, StreamTimes* t) {
    RecordHeader rh;
    std::string error;
    // A record that does not parse adds neither a sample nor a count, so the averages stay per
    // timed record.
    if (!ParseRecordHeader(record, h, &rh, &error)) return;
    // The streams lie back to back after the prefix, in stream order. `at` therefore moves on by
    // the stored size, whatever the stream unwraps to.
    const uint8_t* at = record.data() + kRecordPrefixSize;
    const size_t nv = rh.vertexCount, ni = size_t(rh.triangleCount) * 3;
    ++t->records;
    for (int s = 0; s < kStreamCount; ++s) {
        const StreamEntry& e = rh.streams[s];
        t->entry[s] = e;
        t->stored[s] += e.storedSize;
        // `data` is what the codec will read: the record itself, or `scratch` once a wrapped
        // stream has been unpacked there. `at` stays in the record throughout.
        const uint8_t* data = at;
        at += e.storedSize;
        // Grown before the clock starts, so an allocation is not counted as unwrapping; it never
        // shrinks and soon fits every stream.
        if (scratch->size() < e.unwrappedSize) scratch->resize(e.unwrappedSize);
        auto t0 = Clock::now();
        // A stream with no wrap takes neither branch and is decoded straight from the record,
        // leaving an unwrap time of almost nothing.
        if (e.wrap == StreamWrap::Lz4) {
            LZ4_decompress_safe(reinterpret_cast<const char*>(data), reinterpret_cast<char*>(scratch->data()),
                                int(e.storedSize), int(e.unwrappedSize));
            data = scratch->data();
        } else if (e.wrap == StreamWrap::Zstd) {
            ZSTD_decompressDCtx(zstd, scratch->data(), e.unwrappedSize, data, e.storedSize);
            data = scratch->data();
        }
        auto t1 = Clock::now();
        t->unwrap[s].push_back(Ms(t0, t1));
        // Bytes per vertex as floats: two for a UV (8), three for a position or a normal (12).
        const size_t stride = s == 1 ? 8 : 12;
        // Meaningful for the three vertex streams only. The index codecs write to out->indices,
        // and the raw case picks the texture itself for stream 4.
        float* dst = s == 0 ? out->positions.data() : s == 1 ? out->uvs.data() : out->normals.data();
        t0 = Clock::now();
        switch (e.method) {
            case StreamMethod::MeshoptVertex:
                meshopt_decodeVertexBuffer(dst, nv, stride, data, e.unwrappedSize);
                break;
            case StreamMethod::QuantisedVertex:  // into the positions' room, as big as any of them
                // Quantised positions take 8 bytes a vertex, UVs and normals 4. For 26,002
                // vertices that is at most 208,016 bytes, within the 312,024 that the float
                // positions occupy.
                meshopt_decodeVertexBuffer(out->positions.data(), nv, s == 0 ? 8 : 4, data, e.unwrappedSize);
                break;
            case StreamMethod::MeshoptIndex:
                meshopt_decodeIndexBuffer(out->indices.data(), ni, 4, data, e.unwrappedSize);
                break;
            case StreamMethod::RecentIndex:
                DecodeRecentIndices(data, e.unwrappedSize, out->indices.data(), ni, uint32_t(nv));
                break;
            case StreamMethod::NarrowIndex:
                // Two bytes an index, low byte first: 0x34 0x12 becomes 0x1234, or 4660. The
                // widest value is 65,535, which is enough for the scan's 26,002 vertices.
                for (size_t i = 0; i < ni; ++i) out->indices[i] = uint32_t(data[i * 2] | (data[i * 2 + 1] << 8));
                break;
            case StreamMethod::Raw:
                std::memcpy(s == 4 ? out->texture.data() : reinterpret_cast<uint8_t*>(dst), data, e.unwrappedSize);
                break;
            default:
                break;
        }
        t->decode[s].push_back(Ms(t0, Clock::now()));
    }
}

// The rows of one sequence, decoded interleaved; prints its table.
struct Row {
    std::string name;
    // Decodes the given frame and returns false on failure. The callables hold references to the
    // locals of MeasureSequence, so rows must not outlive that call.
    std::function<bool(uint32_t)> decode;
    double geometry = 0, frame = 0;  // bytes over all frames
    // One sample per round and frame, so 6 rounds of 20 frames leave 120 to take the median of.
    std::vector<double> times;
};

void RunRows(const char* title, std::vector<Row>& rows, uint32_t frameCount, double rawBytes, int rounds) {
    for (int r = 0; r < rounds; ++r)
        for (uint32_t f = 0; f < frameCount; ++f)
            for (size_t k = 0; k < rows.size(); ++k) {
                // With nine rows, frame 2 of round 1 starts at row 3 and goes on 4 to 8, then 0 to
                // 2. Slow drifts of the machine, such as its clock speed, thus fall on all methods
                // alike.
                Row& row = rows[(k + f + size_t(r)) % rows.size()];  // each method first in turn
                const auto t0 = Clock::now();
                const bool ok = row.decode(f);
                row.times.push_back(Ms(t0, Clock::now()));
                // Reported after the sample is taken, so the printing is not timed; the failed
                // decode's time stays among the samples.
                if (!ok) std::fprintf(stderr, "%s: frame %u failed\n", row.name.c_str(), f);
            }
    // The totals become averages per frame here, since remeshed frames differ in size. For the bit
    // rate, a frame of 500,000 bytes gives 500,000 * 8 * 30 / 1e6 = 120 Mbit/s.
    const double n = double(frameCount), raw = rawBytes / n;
    std::printf("\n%s\n", title);
    std::printf("%-52s %12s %10s %12s %10s %16s\n", "per frame", "geometry B", "% of raw", "frame B", "Mbit/s@30",
                "decode ms (med)");
    for (const Row& row : rows)
        std::printf("%-52s %12.0f %9.1f%% %12.0f %10.1f %16.3f\n", row.name.c_str(), row.geometry / n,
                    row.geometry / n / raw * 100.0, row.frame / n, row.frame / n * 8 * 30 / 1e6, Median(row.times));
}

// The decode rows of one sequence (its frames as given): zyd in three settings, Draco,
// meshoptimizer + lz4; then zyd's streams one by one.
void MeasureSequence(const char* title, const std::vector<Model>& frames, int rounds) {
    const uint32_t frameCount = uint32_t(frames.size());
    // Each setting changes one thing from the defaults, and `recent` changes nothing, so a
    // difference between two rows can be put down to a single option.
    EncodeOptions recent, compact, narrow, quantisedOptions;
    compact.compactIndices = true;
    narrow.narrowIndices = true;
    quantisedOptions.profile = GeometryProfile::Quantised;
    // The order matters: zydNames, the decoders, the rows and the stream times all use the same
    // index, the two-thread loop takes the first three as the lossless ones, and entry 0 supplies
    // the texture size for the other codecs' rows.
    std::vector<ZydRecords> zyd = {EncodeZyd(frames, recent), EncodeZyd(frames, compact), EncodeZyd(frames, narrow),
                                   EncodeZyd(frames, quantisedOptions)};
    const char* zydNames[4] = {"zyd lossless (recent indices, default)", "zyd lossless, compact indices",
                               "zyd lossless, narrow indices", "zyd quantised"};
    std::vector<std::vector<uint8_t>> draco(frameCount);
    std::vector<MeshoptFrame> meshopt(frameCount);
    ParallelFor(frameCount, [&](size_t f) {
        draco[f] = DracoEncode(frames[f]);
        meshopt[f] = MeshoptEncode(frames[f]);
    });
    uint32_t maxV = 0, maxT = 0;
    double raw = 0, tex = 0;
    for (const Model& m : frames) {
        maxV = std::max(maxV, m.vertexCount);
        maxT = std::max(maxT, m.triangleCount);
        // The uncompressed size that "% of raw" refers to: 12 + 8 + 12 bytes of floats a vertex
        // and three 4-byte indices a triangle. The scan's 26,002 vertices and 52,000 triangles
        // make 832,064 + 624,000 = 1,456,064 bytes.
        raw += double(m.vertexCount) * 32 + double(m.triangleCount) * 12;
    }
    tex = double(zyd[0].texture);  // what the other rows would store for the texture
    std::vector<std::unique_ptr<FrameDecoder>> decoders;
    for (const ZydRecords& z : zyd) decoders.push_back(std::make_unique<FrameDecoder>(z.header));
    Model out;
    // One output model serves every zyd and meshoptimizer row in turn. Reserving the largest
    // counts up front keeps allocation out of the timings and gives MeshoptDecode and TimeStreams
    // the room they rely on.
    out.Reserve(maxV, maxT, TextureBytes(Encoding::Etc1, kAtlas));
    std::vector<uint8_t> scratch;
    std::string error;
    std::vector<Row> rows;
    // `z` is captured by value because the loop is over by the time the row runs; everything else
    // is captured by reference and lives until this function returns.
    for (size_t z = 0; z < zyd.size(); ++z)
        rows.push_back({zydNames[z],
                        [&, z](uint32_t f) { return decoders[z]->Decode(zyd[z].records[f], &out, nullptr, &error); },
                        double(zyd[z].geometry), double(zyd[z].geometry + zyd[z].texture), {}});
    // The player decodes on two threads while its buffer is short (the first model, a seek).
    JobThread helper;
    // Only the lossless settings get a two-thread row. They reuse the one-thread rows' decoders
    // and share one helper, which works because RunRows decodes one row at a time.
    for (size_t z = 0; z < 3; ++z)
        rows.push_back({std::string(zydNames[z]) + ", 2 threads",
                        [&, z](uint32_t f) { return decoders[z]->Decode(zyd[z].records[f], &out, &helper, &error); },
                        double(zyd[z].geometry), double(zyd[z].geometry + zyd[z].texture), {}});
    double dracoBytes = 0, meshoptBytes = 0;
    for (uint32_t f = 0; f < frameCount; ++f) {
        dracoBytes += double(draco[f].size());
        meshoptBytes += double(meshopt[f].Bytes());
    }
    rows.push_back({"Draco default (geometry)",
                    [&](uint32_t f) { return DracoDecode(draco[f]); },
                    dracoBytes, dracoBytes + tex, {}});
    rows.push_back({"meshoptimizer + lz4, reordered (geometry)",
                    [&](uint32_t f) {
                        // The counts must be set before every call: the previous row left those of
                        // its own frame in `out`, and remeshed frames differ in size.
                        out.vertexCount = frames[f].vertexCount;
                        out.triangleCount = frames[f].triangleCount;
                        return MeshoptDecode(meshopt[f], &out, &scratch);
                    },
                    meshoptBytes, meshoptBytes + tex, {}});
    RunRows(title, rows, frameCount, raw, rounds);
    std::printf("(Draco and meshoptimizer frames add zyd lossless's stored texture; their decode is the geometry "
                "alone, zyd's includes the texture; one thread unless marked)\n");

    // zyd's streams one by one, interleaved the same way.
    std::vector<StreamTimes> times(zyd.size());
    // One context for all the timings, so that creating it is never part of a sample; the function
    // pointer frees it at the end.
    std::unique_ptr<ZSTD_DCtx, size_t (*)(ZSTD_DCtx*)> zctx(ZSTD_createDCtx(), ZSTD_freeDCtx);
    for (int r = 0; r < rounds; ++r)
        for (uint32_t f = 0; f < frameCount; ++f)
            for (size_t k = 0; k < zyd.size(); ++k) {
                // The same rotation as in RunRows, over the four settings instead of the rows.
                const size_t z = (k + f + size_t(r)) % zyd.size();
                TimeStreams(zyd[z].records[f], zyd[z].header, &out, &scratch, zctx.get(), &times[z]);
            }
    const char* kinds[kStreamCount] = {"positions", "UVs", "normals", "indices", "texture"};
    // Indexed by the numeric value of the wrap, so the order has to follow that enum; the lookup
    // below is clamped to the last entry.
    const char* wraps[3] = {"", "+ lz4", "+ zstd"};
    std::printf("streams one by one (medians, ms; stored bytes per frame):\n");
    for (size_t z = 0; z < zyd.size(); ++z) {
        std::printf("  %s\n", zydNames[z]);
        double sum = 0;
        for (int s = 0; s < kStreamCount; ++s) {
            const StreamEntry& e = times[z].entry[s];
            const double u = Median(times[z].unwrap[s]), d = Median(times[z].decode[s]);
            // A sum of medians, each perhaps from a different frame, so it need not equal the
            // median of whole frames in the table above.
            sum += u + d;
            std::printf("    %-10s %-15s %-7s %10.0f B   unwrap %6.3f   codec %6.3f\n", kinds[s], StreamMethodName(e.method),
                        wraps[std::min<int>(int(e.wrap), 2)],
                        times[z].records ? times[z].stored[s] / double(times[z].records) : 0.0, u, d);
        }
        std::printf("    %-44s sum %6.3f\n", "", sum);
    }
}

// Milliseconds from CreateSequence (Play at once) to the first model in hand.
double FirstModelMs(const std::string& path, uint32_t maxVertices, uint32_t maxTriangles) {
    // Allocated and zeroed before the clock starts, so that neither is counted in the first
    // model's time.
    std::vector<float> v(size_t(maxVertices) * 3), uv(size_t(maxVertices) * 2), n(size_t(maxVertices) * 3);
    std::vector<int32_t> t(size_t(maxTriangles) * 3);
    std::vector<uint8_t> tex(TextureBytes(Encoding::Etc1, kAtlas));
    char error[600];
    const auto start = Clock::now();
    const int key = CreateSequence(0, path.c_str(), 0, -1, 0, error);
    // A key of 0 means that the sequence could not be opened; the caller then prints -1 as the
    // time.
    if (!key) return -1;
    Play(key, 1);
    int nv = 0, nt = 0;
    // A negative result means no model yet. Sleeping 200 microseconds between polls leaves the
    // core to the codec's threads, at the price of a figure late by about one sleep.
    while (UpdateModel(key, v.data(), uv.data(), t.data(), tex.data(), n.data(), -1, &nv, &nt) < 0) {
        // Gives up after five seconds, so a file that never delivers shows as slightly over 5000
        // ms instead of hanging the run.
        if (Ms(start, Clock::now()) > 5000) break;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    // Read before the sequence is destroyed, which keeps the teardown out of the figure.
    const double ms = Ms(start, Clock::now());
    DestroySequence(key);
    return ms;
}

}  // namespace

int main(int argc, char** argv) {
    const bool make = argc > 1 && std::string(argv[1]) == "--make";
    // Points at the first of the five arguments in both forms, so a[0] to a[4] mean the same with
    // and without --make.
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
    // atoi gives 0 for text that is no number; raising it to 1 keeps frames[0] valid further down
    // and the averages free of a division by zero.
    const uint32_t frameCount = uint32_t(std::max(1, std::atoi(a[2])));
    if (make) {
        const auto frames = MakeFrames(source, frameCount);
        // The quantised file is not attempted when the lossless one fails, and either failure
        // makes the exit code 1, which stops a build that runs this.
        return Write(a[3], frames, GeometryProfile::Lossless) && Write(a[4], frames, GeometryProfile::Quantised) ? 0
                                                                                                                 : 1;
    }
    // First models from the open, before anything else warms the process.
    const uint32_t nv = uint32_t(source.positions.size() / 3), nt = uint32_t(source.indices.size() / 3);
    const double firstOpen = FirstModelMs(a[3], nv, nt);
    // The same file again: the difference from the first figure is what a process pays only once.
    const double secondOpen = FirstModelMs(a[3], nv, nt);
    const double firstQuantised = FirstModelMs(a[4], nv, nt);
    // Real-time playback of the two files at 30 fps, while nothing else runs.
    const bench::ScheduleFigures playLossless = bench::PlayRealTime(a[3]);
    const bench::ScheduleFigures playQuantised = bench::PlayRealTime(a[4]);

    // The codec tables work on frames made anew in memory; the two files serve only the
    // first-model and playback figures above.
    const auto frames = MakeFrames(source, frameCount);
    std::vector<Model> remeshed(frameCount);
    ParallelFor(frameCount, [&](size_t f) { bench::RemeshFrame(frames[f], uint32_t(f), &remeshed[f]); });
    // The ranges start at the opposite extremes so that the first frame replaces them; they are
    // used for the title only.
    uint32_t minV = UINT32_MAX, maxV = 0, minT = UINT32_MAX, maxT = 0;
    for (const Model& m : remeshed) {
        minV = std::min(minV, m.vertexCount);
        maxV = std::max(maxV, m.vertexCount);
        minT = std::min(minT, m.triangleCount);
        maxT = std::max(maxT, m.triangleCount);
    }
    std::printf("scan: %u vertices, %u triangles, %u frames, 1024^2 ETC1 atlas (%zu bytes; lz4 %zu)\n", nv, nt,
                frameCount, frames[0].texture.size(), Lz4(frames[0].texture).size());
    MeasureSequence("deformed scan (one topology)", frames, 6);
    char title[200];
    std::snprintf(title, sizeof title, "remeshed every frame (%u..%u vertices, %u..%u triangles)", minV, maxV, minT,
                  maxT);
    MeasureSequence(title, remeshed, 4);

    std::printf("\nfirst model from CreateSequence + Play: %.1f ms (process's first open), %.1f ms (second), "
                "%.1f ms (quantised); a frame period is 33.3 ms\n",
                firstOpen, secondOpen, firstQuantised);
    std::printf("real-time playback at 30 fps for 4 s (60 Hz polls), the built files:\n");
    for (const auto& [name, f] : {std::pair{"lossless", playLossless}, std::pair{"quantised", playQuantised}})
        std::printf("  %-10s codec threads %.2f %% of a core (%.2f %% after the first second; reader %.2f, "
                    "decode %.2f, helper %.2f), %.0f switches/s, %d of %d frames on time, first model %.1f ms\n",
                    name, f.codecCpuPercent, f.steadyCpuPercent, f.readerCpuPercent, f.decodeCpuPercent,
                    f.helperCpuPercent, f.codecSwitchesPerSecond, f.onTime, f.due, f.firstModelMs);
    return 0;
}
