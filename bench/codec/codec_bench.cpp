// Codec benchmark: one synthetic frame decoded by zyd (1 and 2 threads, lossless
// and quantised), by Draco, and copied plainly, side by side; UpdateModel with a
// ready model; and a real playback run measuring CPU cost, first-model latency
// and schedule error.
#include <benchmark/benchmark.h>
#include <draco/compression/decode.h>
#include <draco/compression/encode.h>
#include <draco/mesh/mesh.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <map>
#include <tuple>
#include <memory>
#include <thread>
#include <vector>

#include "codec/bridge_codec_zyd.h"
#include "codec/format/frame_decoder.h"
#include "codec/format/self_contained_encoder.h"
#include "codec/format/sequence_writer.h"
#include "codec/tools/synth_performer.h"
#include "codec/tools/texture_compressor.h"
#include "platform/atomic_file/atomic_file.h"

namespace {

using namespace zyd;

struct Fixture {
    uint32_t vertices = 0, textureSize = 0;
    SequenceHeader header;
    Model source;
    std::vector<uint8_t> lossless, quantised, draco;
    size_t rawGeometry = 0, rawFrame = 0;
};

// One frame per size, built once.
const Fixture& Frame(uint32_t vertices, uint32_t textureSize, uint32_t maxTriangles) {
    static std::map<std::tuple<uint32_t, uint32_t, uint32_t>, std::unique_ptr<Fixture>> cache;
    auto& slot = cache[{vertices, textureSize, maxTriangles}];
    if (slot) return *slot;
    slot = std::make_unique<Fixture>();
    Fixture& f = *slot;
    f.vertices = vertices;
    f.textureSize = textureSize;
    SynthPerformer performer(vertices, textureSize, maxTriangles);
    std::vector<uint8_t> rgba;
    performer.Frame(17, &f.source, &rgba);
    TextureCompressor textures;
    std::string error;
    textures.Compress(rgba.data(), textureSize, Encoding::Etc1, &f.source.texture, &error);
    EncodeFrame(f.source, 0, Encoding::Etc1, textureSize, {}, &f.lossless, nullptr, &error);
    EncodeOptions q;
    q.profile = GeometryProfile::Quantised;
    EncodeFrame(f.source, 0, Encoding::Etc1, textureSize, q, &f.quantised, nullptr, &error);
    f.header.frameCount = 1;
    f.header.frameRate = 30;
    f.header.textureSize = textureSize;
    f.header.maxVertices = f.source.vertexCount;
    f.header.maxTriangles = f.source.triangleCount;
    f.header.maxRecordSize = uint32_t(std::max(f.lossless.size(), f.quantised.size()));
    f.rawGeometry = size_t(f.source.vertexCount) * 32 + size_t(f.source.triangleCount) * 12;
    f.rawFrame = f.rawGeometry + f.source.texture.size();

    // Draco with its command-line tool's defaults (positions 11 bits, UVs 10,
    // normals 8, compression level 7).
    draco::Mesh mesh;
    const uint32_t n = f.source.vertexCount;
    mesh.set_num_points(n);
    auto add = [&](draco::GeometryAttribute::Type type, int dims, const float* data) {
        draco::GeometryAttribute a;
        a.Init(type, nullptr, int8_t(dims), draco::DT_FLOAT32, false, int64_t(sizeof(float) * dims), 0);
        const int id = mesh.AddAttribute(a, true, n);
        for (uint32_t i = 0; i < n; ++i)
            mesh.attribute(id)->SetAttributeValue(draco::AttributeValueIndex(i), data + size_t(i) * dims);
    };
    add(draco::GeometryAttribute::POSITION, 3, f.source.positions.data());
    add(draco::GeometryAttribute::TEX_COORD, 2, f.source.uvs.data());
    add(draco::GeometryAttribute::NORMAL, 3, f.source.normals.data());
    for (uint32_t t = 0; t < f.source.triangleCount; ++t)
        mesh.AddFace({draco::PointIndex(f.source.indices[t * 3]), draco::PointIndex(f.source.indices[t * 3 + 1]),
                      draco::PointIndex(f.source.indices[t * 3 + 2])});
    draco::Encoder encoder;
    encoder.SetAttributeQuantization(draco::GeometryAttribute::POSITION, 11);
    encoder.SetAttributeQuantization(draco::GeometryAttribute::TEX_COORD, 10);
    encoder.SetAttributeQuantization(draco::GeometryAttribute::NORMAL, 8);
    encoder.SetSpeedOptions(3, 3);
    draco::EncoderBuffer buffer;
    if (encoder.EncodeMeshToBuffer(mesh, &buffer).ok()) f.draco.assign(buffer.data(), buffer.data() + buffer.size());
    return f;
}

void Counters(benchmark::State& state, const Fixture& f, size_t stored) {
    state.counters["vertices"] = f.source.vertexCount;
    state.counters["triangles"] = f.source.triangleCount;
    state.counters["stored_bytes"] = double(stored);
}

void BM_PlainCopy(benchmark::State& state) {
    const Fixture& f = Frame(uint32_t(state.range(0)), uint32_t(state.range(1)), uint32_t(state.range(2)));
    Model out;
    out.Reserve(f.header.maxVertices, f.header.maxTriangles, f.source.texture.size());
    for (auto _ : state) {
        std::memcpy(out.positions.data(), f.source.positions.data(), f.source.positions.size() * 4);
        std::memcpy(out.uvs.data(), f.source.uvs.data(), f.source.uvs.size() * 4);
        std::memcpy(out.normals.data(), f.source.normals.data(), f.source.normals.size() * 4);
        std::memcpy(out.indices.data(), f.source.indices.data(), f.source.indices.size() * 4);
        std::memcpy(out.texture.data(), f.source.texture.data(), f.source.texture.size());
        benchmark::ClobberMemory();
    }
    Counters(state, f, f.rawFrame);
}

// The same copy from ten frames in turn (a working set larger than the caches
// hold), as a model handed over some frames after it was decoded is.
void BM_PlainCopyCold(benchmark::State& state) {
    const Fixture& f = Frame(uint32_t(state.range(0)), uint32_t(state.range(1)), uint32_t(state.range(2)));
    std::vector<Model> sources(10, f.source);
    Model out;
    out.Reserve(f.header.maxVertices, f.header.maxTriangles, f.source.texture.size());
    size_t i = 0;
    for (auto _ : state) {
        const Model& m = sources[i++ % sources.size()];
        std::memcpy(out.positions.data(), m.positions.data(), m.positions.size() * 4);
        std::memcpy(out.uvs.data(), m.uvs.data(), m.uvs.size() * 4);
        std::memcpy(out.normals.data(), m.normals.data(), m.normals.size() * 4);
        std::memcpy(out.indices.data(), m.indices.data(), m.indices.size() * 4);
        std::memcpy(out.texture.data(), m.texture.data(), m.texture.size());
        benchmark::ClobberMemory();
    }
    Counters(state, f, f.rawFrame);
}

// Median wall time of `run` over `n` calls, in milliseconds.
template <class F>
double MedianMs(int n, F run) {
    std::vector<double> t(size_t(std::max(n, 1)));
    for (auto& x : t) {
        const auto a = std::chrono::steady_clock::now();
        run();
        benchmark::ClobberMemory();
        x = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - a).count();
    }
    std::nth_element(t.begin(), t.begin() + long(t.size() / 2), t.end());
    return t[t.size() / 2];
}

void CopyModel(const Model& from, Model* to) {
    std::memcpy(to->positions.data(), from.positions.data(), from.positions.size() * 4);
    std::memcpy(to->uvs.data(), from.uvs.data(), from.uvs.size() * 4);
    std::memcpy(to->normals.data(), from.normals.data(), from.normals.size() * 4);
    std::memcpy(to->indices.data(), from.indices.data(), from.indices.size() * 4);
    std::memcpy(to->texture.data(), from.texture.data(), from.texture.size());
}

void DecodeBench(benchmark::State& state, bool quantised, bool twoThreads) {
    const Fixture& f = Frame(uint32_t(state.range(0)), uint32_t(state.range(1)), uint32_t(state.range(2)));
    SequenceHeader h = f.header;
    h.profile = quantised ? GeometryProfile::Quantised : GeometryProfile::Lossless;
    const auto& record = quantised ? f.quantised : f.lossless;
    FrameDecoder decoder(h);
    Model out;
    out.Reserve(h.maxVertices, h.maxTriangles, f.source.texture.size());
    std::unique_ptr<JobThread> helper = twoThreads ? std::make_unique<JobThread>() : nullptr;
    std::string error;
    for (auto _ : state) {
        if (!decoder.Decode(record, &out, helper.get(), &error)) state.SkipWithError(error.c_str());
        benchmark::ClobberMemory();
    }
    Counters(state, f, record.size());
    // The target ratio, with both sides timed here the same way (medians, so a
    // loaded machine's outliers do not decide it) into the same slot: the decode,
    // one in-cache copy of the decoded bytes (source and slot hot, as the decode's
    // output is), and the same copy from ten sources in turn (out of cache).
    const int n = 300;
    const double decodeMs = MedianMs(n, [&] { decoder.Decode(record, &out, helper.get(), &error); });
    const double copyMs = MedianMs(n, [&] { CopyModel(f.source, &out); });
    std::vector<Model> sources(10, f.source);
    size_t next = 0;
    const double coldMs = MedianMs(n, [&] { CopyModel(sources[next++ % sources.size()], &out); });
    decoder.Decode(record, &out, helper.get(), &error);  // `out` checked below
    state.counters["median_decode_ms"] = decodeMs;
    state.counters["median_copy_ms"] = copyMs;
    state.counters["median_cold_copy_ms"] = coldMs;
    state.counters["x_copy"] = decodeMs / copyMs;
    state.counters["x_cold_copy"] = decodeMs / coldMs;
    size_t geometry = 0;
    RecordHeader rh;
    if (ParseRecordHeader(record, h, &rh, &error))
        for (int s = 0; s < 4; ++s) geometry += rh.streams[s].storedSize;
    state.counters["geometry_ratio"] = double(geometry) / double(f.rawGeometry);
    if (!quantised) {
        const bool exact =
            std::memcmp(out.positions.data(), f.source.positions.data(), f.source.positions.size() * 4) == 0 &&
            std::memcmp(out.indices.data(), f.source.indices.data(), f.source.indices.size() * 4) == 0 &&
            std::memcmp(out.normals.data(), f.source.normals.data(), f.source.normals.size() * 4) == 0 &&
            std::memcmp(out.uvs.data(), f.source.uvs.data(), f.source.uvs.size() * 4) == 0;
        state.counters["bit_exact"] = exact ? 1 : 0;
    }
}

void BM_ZydDecode_1Thread(benchmark::State& s) { DecodeBench(s, false, false); }
void BM_ZydDecode_2Threads(benchmark::State& s) { DecodeBench(s, false, true); }
void BM_ZydDecodeQuantised_1Thread(benchmark::State& s) { DecodeBench(s, true, false); }
void BM_ZydDecodeQuantised_2Threads(benchmark::State& s) { DecodeBench(s, true, true); }

void BM_DracoDecodeGeometry(benchmark::State& state) {
    const Fixture& f = Frame(uint32_t(state.range(0)), uint32_t(state.range(1)), uint32_t(state.range(2)));
    for (auto _ : state) {
        draco::DecoderBuffer buffer;
        buffer.Init(reinterpret_cast<const char*>(f.draco.data()), f.draco.size());
        draco::Decoder decoder;
        auto mesh = decoder.DecodeMeshFromBuffer(&buffer);
        if (!mesh.ok()) state.SkipWithError("draco decode failed");
        benchmark::DoNotOptimize(mesh);
    }
    Counters(state, f, f.draco.size());
    state.counters["geometry_ratio"] = double(f.draco.size()) / double(f.rawGeometry);
}

// A sequence file of `frames` frames for the entry-point benchmarks (textures of
// eight frames, compressed in parallel, repeat). Kept in the temp folder between
// runs under a name with the format version, so a file an older writer left
// there is not played in place of today's.
std::string SequenceFile(uint32_t vertices, uint32_t textureSize, uint32_t frames) {
    const std::string name = "zyd-bench-v" + std::to_string(kVersionMajor) + "-" + std::to_string(vertices) + "-" +
                             std::to_string(textureSize) + ".zyd";
    const std::string path = (std::filesystem::temp_directory_path() / name).string();
    if (std::filesystem::exists(path)) return path;
    SynthPerformer performer(vertices, textureSize);
    std::vector<std::vector<uint8_t>> textures(8);
    std::vector<std::thread> workers;
    for (uint32_t i = 0; i < 8; ++i)
        workers.emplace_back([&, i] {
            Model m;
            std::vector<uint8_t> rgba;
            performer.Frame(i, &m, &rgba);
            TextureCompressor codec;
            std::string error;
            codec.Compress(rgba.data(), textureSize, Encoding::Etc1, &textures[i], &error);
        });
    for (auto& w : workers) w.join();
    // Later runs take the file as made, so it is written whole or not at all.
    atomic_file::PendingFile file(path);
    SequenceWriter writer;
    std::string error;
    writer.Open(file.TempPath(), frames, 30, Encoding::Etc1, textureSize, {}, &error);
    Model m;
    std::vector<uint8_t> rgba;
    for (uint32_t i = 0; i < frames; ++i) {
        performer.Frame(i, &m, &rgba);
        m.texture = textures[i % 8];
        writer.Add(m, &error);
    }
    if (writer.Finish(&error)) file.Commit();
    return path;
}

struct Staging {
    explicit Staging(int key)
        : v(size_t(GetSequenceMaxVertices(key)) * 3),
          uv(size_t(GetSequenceMaxVertices(key)) * 2),
          n(size_t(GetSequenceMaxVertices(key)) * 3),
          t(size_t(GetSequenceMaxTriangles(key)) * 3),
          tex(TextureBytes(Encoding(GetTextureEncoding(key)), uint32_t(GetTextureSize(key)))) {}
    int Poll(int key, int last) {
        return UpdateModel(key, v.data(), uv.data(), t.data(), tex.data(), n.data(), last, &nv, &nt);
    }
    std::vector<float> v, uv, n;
    std::vector<int32_t> t;
    std::vector<uint8_t> tex;
    int nv = 0, nt = 0;
};

void BM_UpdateModelReady(benchmark::State& state) {
    const std::string path = SequenceFile(uint32_t(state.range(0)), uint32_t(state.range(1)), 60);
    char error[600];
    const int key = CreateSequence(0, path.c_str(), 0, -1, 0, error);
    if (!key) {
        state.SkipWithError(error);
        return;
    }
    Staging s(key);
    // Baseline: after each hand-over, untimed by the framework, a plain copy of
    // the same bytes from one of ten sources in turn (as out of cache as the
    // model, which nine others were decoded after), timed the same way.
    std::vector<Staging> sources;
    for (int i = 0; i < 10; ++i) sources.emplace_back(key);
    for (auto& c : sources) std::memset(c.tex.data(), 0x5A, c.tex.size());
    Staging target(key);
    double updateMs = 0, copyMs = 0;
    int frame = 0, last = -1, n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        frame = (frame + 1) % 60;
        GotoFrame(key, frame);  // paused seek: decoded before it returns
        // Let the pipeline finish filling ahead, so only the hand-over is timed.
        for (int i = 0; i < 400 && GetMeshBufferSize(key) < 10; ++i)
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        state.ResumeTiming();
        const auto a = std::chrono::steady_clock::now();
        last = s.Poll(key, last);
        const auto b = std::chrono::steady_clock::now();
        state.PauseTiming();
        if (last != frame) state.SkipWithError("model was not ready");
        const Staging& from = sources[size_t(n) % sources.size()];
        const size_t nv = size_t(s.nv), nt = size_t(s.nt);
        const auto c = std::chrono::steady_clock::now();
        std::memcpy(target.v.data(), from.v.data(), nv * 12);
        std::memcpy(target.uv.data(), from.uv.data(), nv * 8);
        std::memcpy(target.n.data(), from.n.data(), nv * 12);
        std::memcpy(target.t.data(), from.t.data(), nt * 12);
        std::memcpy(target.tex.data(), from.tex.data(), from.tex.size());
        benchmark::ClobberMemory();
        const auto d = std::chrono::steady_clock::now();
        updateMs += std::chrono::duration<double, std::milli>(b - a).count();
        copyMs += std::chrono::duration<double, std::milli>(d - c).count();
        ++n;
        state.ResumeTiming();
    }
    DestroySequence(key);
    if (n && copyMs > 0) {
        state.counters["update_model_ms"] = updateMs / n;
        state.counters["plain_copy_ms"] = copyMs / n;
        state.counters["x_plain_copy"] = updateMs / copyMs;
    }
}

// A paused seek as a still preview does it: GotoFrame, then the poll that must
// already find the sought model.
void BM_PausedSeek(benchmark::State& state) {
    const std::string path = SequenceFile(uint32_t(state.range(0)), uint32_t(state.range(1)), 60);
    char error[600];
    const int key = CreateSequence(0, path.c_str(), 0, -1, 0, error);
    if (!key) {
        state.SkipWithError(error);
        return;
    }
    Staging s(key);
    int frame = 0;
    for (auto _ : state) {
        frame = (frame + 7) % 60;
        GotoFrame(key, frame);
        if (s.Poll(key, -1) != frame) state.SkipWithError("sought model not ready");
    }
    DestroySequence(key);
}

double ThreadCpuSeconds(clockid_t id) {
    timespec ts{};
    clock_gettime(id, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// Real playback at 30 fps for a few seconds with the player's polling pattern
// (one poll per 60 Hz display frame): the codec threads' CPU per second, the
// first model's latency after Play, and the worst distance of a delivered frame
// from the real-time schedule.
long ResidentKb() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

void BM_Playback(benchmark::State& state) {
    const std::string path = SequenceFile(uint32_t(state.range(0)), uint32_t(state.range(1)), 60);
    const double speed = double(state.range(2));
    for (auto _ : state) {
        char error[600];
        const int key = CreateSequence(0, path.c_str(), 0, -1, 0, error);
        if (!key) {
            state.SkipWithError(error);
            return;
        }
        Staging s(key);
        // The baseline for the hand-over: the same bytes copied plainly by this
        // thread under the same pattern (after a display frame's sleep, from one of
        // ten models in turn, so out of cache), on the display frames that deliver
        // nothing.
        std::vector<Staging> copySources;
        for (int i = 0; i < 10; ++i) copySources.emplace_back(key);
        for (auto& c : copySources) std::memset(c.tex.data(), 0x5A, c.tex.size());
        Staging copyTarget(key);
        size_t nextSource = 0;
        SetSpeed(key, float(speed));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));  // let it decode ahead
        const long rss0 = ResidentKb();
        const double process0 = ThreadCpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
        const double main0 = ThreadCpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        const auto start = std::chrono::steady_clock::now();
        Play(key, 1);
        int last = -1, delivered = 0;
        double firstModel = -1, worst = 0, updateSeconds = 0, copySeconds = 0;
        int copies = 0;
        const double seconds = 4.0;
        int64_t step = 0;  // in display frames, 60 Hz, wrapped to 60 frames
        for (;;) {
            const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            if (t > seconds) break;
            const auto before = std::chrono::steady_clock::now();
            const int id = s.Poll(key, last);
            if (id != -1) {
                updateSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - before).count();
                last = id;
                ++delivered;
                if (firstModel < 0) firstModel = t;
                const double due = std::fmod(t * 30.0 * speed, 60.0);
                double d = std::fabs(double(id) - std::floor(due));
                d = std::min(d, 60.0 - d);  // across the loop's wrap
                worst = std::max(worst, d);
            } else if (last != -1) {
                const Staging& from = copySources[nextSource++ % copySources.size()];
                const size_t nv = size_t(s.nv), nt = size_t(s.nt);
                const auto a = std::chrono::steady_clock::now();
                std::memcpy(copyTarget.v.data(), from.v.data(), nv * 12);
                std::memcpy(copyTarget.uv.data(), from.uv.data(), nv * 8);
                std::memcpy(copyTarget.n.data(), from.n.data(), nv * 12);
                std::memcpy(copyTarget.t.data(), from.t.data(), nt * 12);
                std::memcpy(copyTarget.tex.data(), from.tex.data(), from.tex.size());
                benchmark::ClobberMemory();
                copySeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - a).count();
                ++copies;
            }
            ++step;
            std::this_thread::sleep_until(start + std::chrono::microseconds(step * 16667));
        }
        const long rss1 = ResidentKb();
        const double main1 = ThreadCpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        const double process1 = ThreadCpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
        DestroySequence(key);
        state.counters["codec_cpu_percent"] = ((process1 - process0) - (main1 - main0)) / seconds * 100.0;
        state.counters["main_thread_cpu_percent"] = (main1 - main0) / seconds * 100.0;
        state.counters["first_model_ms"] = firstModel * 1000.0;
        state.counters["first_model_frame_periods"] = firstModel * 30.0;
        state.counters["worst_schedule_error_frames"] = worst;
        state.counters["delivered_per_s"] = delivered / seconds;
        state.counters["rss_growth_kb"] = double(rss1 - rss0);
        state.counters["update_model_ms"] = delivered ? updateSeconds / delivered * 1000.0 : 0;
        if (copies && delivered) {  // at 8x every display frame delivers: no baseline
            state.counters["plain_copy_ms"] = copySeconds / copies * 1000.0;
            state.counters["x_plain_copy"] = (updateSeconds / delivered) / (copySeconds / copies);
        }
    }
}

// The 30k frame; the largest 16-bit-index frame as asked (65,535 vertices and
// triangles); and the same vertices with the body's full ~130k triangles.
#define SIZES Args({30000, 1024, 0})->Args({65535, 2048, 65535})->Args({65535, 2048, 0})
BENCHMARK(BM_PlainCopy)->SIZES->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainCopyCold)->SIZES->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZydDecode_1Thread)->SIZES->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZydDecode_2Threads)->SIZES->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ZydDecodeQuantised_1Thread)->SIZES->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZydDecodeQuantised_2Threads)->SIZES->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DracoDecodeGeometry)->SIZES->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UpdateModelReady)
    ->Args({30000, 1024})
    ->Args({65535, 2048})
    ->Iterations(300)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PausedSeek)->Args({30000, 1024})->Args({65535, 2048})->Iterations(200)->Unit(benchmark::kMillisecond);
// 1×: the CPU cost; 8×: 16 loops of the 60-frame sequence, for memory growth.
BENCHMARK(BM_Playback)
    ->Args({30000, 1024, 1})
    ->Args({30000, 1024, 8})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
