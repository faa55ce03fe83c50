// The texture video's real-time side, side by side in one run: decoding one 1024 x 1024
// packet to RGBA, to DXT1 and to ETC1 (one core), the real-time block encoders against
// the field libraries' encoders, and bytes per frame of H.264 at CRF 18 against the
// lz4-wrapped ETC1 blocks the file format stores, over a slowly changing picture sequence
// (fixed camera with a slow drift and an exposure change). Libsquish runs OpenMP threads:
// run with OMP_NUM_THREADS=1 to compare one core with one core.
#include <benchmark/benchmark.h>
#include <lz4.h>

#include <string>
#include <vector>

#include "codec/format/texture_video.h"
#include "platform/texture/fast_block_encoder.h"
#include "platform/texture/testing/test_picture.h"
#include "platform/texture/texture_decoder.h"
#include "platform/texture/texture_encoder.h"

namespace {

constexpr int kSide = 1024;
constexpr int kFrames = 30;
constexpr int kKeyInterval = 15;

using Bytes = std::vector<uint8_t>;

// Frame i: the camera drifts 0.7 px right and 0.3 px down a frame, the exposure rises
// 0.4 % a frame.
Bytes SequencePicture(int i) { return texture::test::MakePhotoPicture(kSide, 0.7 * i, 0.3 * i, 1.0 + 0.004 * i); }

struct Sequence {
    std::vector<Bytes> pictures;
    std::vector<Bytes> packets;
};

Sequence MakeSequence(bool fullChroma) {
        Sequence s;
        zyd::TextureVideoEncoder encoder;
        zyd::TextureVideoOptions options;
        options.keyInterval = kKeyInterval;
        options.fullChroma = fullChroma;
        std::string error;
        if (!encoder.Open(kSide, 30.0, options, &error)) throw std::runtime_error(error);
        for (int i = 0; i < kFrames; ++i) {
            s.pictures.push_back(SequencePicture(i));
            Bytes packet;
            if (!encoder.Encode(s.pictures.back().data(), false, &packet, &error)) throw std::runtime_error(error);
            s.packets.push_back(std::move(packet));
        }
        return s;
}

// 4:2:0 chroma (the default) or full chroma.
const Sequence& TheSequence(bool fullChroma = false) {
    if (fullChroma) {
        static const Sequence full = MakeSequence(true);
        return full;
    }
    static const Sequence halved = MakeSequence(false);
    return halved;
}

// Decodes the sequence's packets in order, one per iteration, starting again at the
// first key after the last: the cost of one frame of playback.
void DecodeFrames(benchmark::State& state, texture::Format format, bool fullChroma = false) {
    const Sequence& s = TheSequence(fullChroma);
    zyd::TextureVideoDecoder decoder;
    std::string error;
    if (!decoder.Open(kSide, &error)) return state.SkipWithError(error.c_str());
    Bytes out(*texture::ByteSize(format, kSide, kSide));
    size_t next = 0;
    for (auto _ : state) {
        if (next == s.packets.size()) {
            decoder.Reset();
            next = 0;
        }
        if (!decoder.DecodeTo(s.packets[next++], format, out, &error)) return state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(out.data());
    }
    // Quality of what the player gets, against the source pictures.
    double worst = 99;
    decoder.Reset();
    Bytes shown(size_t(kSide) * kSide * 4);
    for (size_t i = 0; i < s.packets.size(); ++i) {
        decoder.DecodeTo(s.packets[i], format, out, &error);
        if (format == texture::Format::RGBA32) shown = out;
        else texture::Decode(format, kSide, kSide, out, shown);
        worst = std::min(worst, texture::test::RgbPsnr(s.pictures[i], shown.data()));
    }
    state.counters["min_psnr_db"] = worst;
    state.SetLabel(std::string(texture::FormatName(format)) + (fullChroma ? " from 4:4:4" : " from 4:2:0"));
}

void BM_DecodeToRgba(benchmark::State& state) { DecodeFrames(state, texture::Format::RGBA32); }
void BM_DecodeToDxt1(benchmark::State& state) { DecodeFrames(state, texture::Format::DXT1); }
void BM_DecodeToEtc1(benchmark::State& state) { DecodeFrames(state, texture::Format::ETC_RGB4); }
void BM_DecodeFullChromaToRgba(benchmark::State& state) { DecodeFrames(state, texture::Format::RGBA32, true); }

// A block encoder on one decoded-quality picture; quality against that picture.
template <typename Encode>
void BlockEncode(benchmark::State& state, texture::Format format, Encode encode) {
    const Bytes& picture = TheSequence().pictures[0];
    Bytes out(*texture::ByteSize(format, kSide, kSide));
    for (auto _ : state) {
        if (!encode(picture, out)) return state.SkipWithError("encode failed");
        benchmark::DoNotOptimize(out.data());
    }
    Bytes shown(picture.size());
    texture::Decode(format, kSide, kSide, out, shown);
    state.counters["psnr_db"] = texture::test::RgbPsnr(picture, shown.data());
}

void BM_Dxt1Fast(benchmark::State& state) {
    BlockEncode(state, texture::Format::DXT1,
                [](const Bytes& in, Bytes& out) { return texture::EncodeDxt1Fast(kSide, kSide, in, out).Ok(); });
}
void BM_Etc1Fast(benchmark::State& state) {
    BlockEncode(state, texture::Format::ETC_RGB4,
                [](const Bytes& in, Bytes& out) { return texture::EncodeEtc1Fast(kSide, kSide, in, out).Ok(); });
}
// The field libraries at the settings the project's encoder uses: libsquish's range fit
// (its fastest), android-libetc1 (it has no faster setting).
void ReferenceEncode(benchmark::State& state, texture::Format format) {
    texture::Encoder encoder;
    BlockEncode(state, format, [&](const Bytes& in, Bytes& out) {
        Bytes encoded;
        if (!encoder.Encode(format, kSide, kSide, in, &encoded).Ok()) return false;
        out = std::move(encoded);
        return true;
    });
}
void BM_Dxt1Libsquish(benchmark::State& state) { ReferenceEncode(state, texture::Format::DXT1); }
void BM_Etc1Android(benchmark::State& state) { ReferenceEncode(state, texture::Format::ETC_RGB4); }

// Bytes a frame takes in the file, over the whole sequence.
void BytesPerFrameH264(benchmark::State& state, bool fullChroma) {
    const Sequence& s = TheSequence(fullChroma);
    size_t total = 0, keys = 0, keyBytes = 0;
    for (auto _ : state) {
        total = 0;
        for (const Bytes& p : s.packets) total += p.size();
    }
    for (size_t i = 0; i < s.packets.size(); i += kKeyInterval, ++keys) keyBytes += s.packets[i].size();
    state.counters["bytes_per_frame"] = double(total) / double(s.packets.size());
    state.counters["key_bytes"] = double(keyBytes) / double(keys);
    state.counters["delta_bytes"] = double(total - keyBytes) / double(s.packets.size() - keys);
}
void BM_BytesPerFrameH264(benchmark::State& state) { BytesPerFrameH264(state, false); }
void BM_BytesPerFrameH264FullChroma(benchmark::State& state) { BytesPerFrameH264(state, true); }

void BM_BytesPerFrameEtc1Lz4(benchmark::State& state) {
    const Sequence& s = TheSequence();
    texture::Encoder encoder;
    size_t total = 0, frames = 0;
    Bytes blocks, wrapped;
    for (auto _ : state) {
        total = frames = 0;
        // Every third picture: the offline ETC1 encoder is slow and the size barely changes.
        for (size_t i = 0; i < s.pictures.size(); i += 3, ++frames) {
            if (!encoder.Encode(texture::Format::ETC_RGB4, kSide, kSide, s.pictures[i], &blocks).Ok())
                return state.SkipWithError("ETC1 encode failed");
            wrapped.resize(size_t(LZ4_compressBound(int(blocks.size()))));
            const int size = LZ4_compress_default(reinterpret_cast<const char*>(blocks.data()),
                                                  reinterpret_cast<char*>(wrapped.data()), int(blocks.size()),
                                                  int(wrapped.size()));
            // The format keeps a stream unwrapped when lz4 does not save a tenth.
            total += size > 0 && size_t(size) * 10 <= blocks.size() * 9 ? size_t(size) : blocks.size();
        }
    }
    state.counters["bytes_per_frame"] = double(total) / double(frames);
}

BENCHMARK(BM_DecodeToRgba)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeToDxt1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeToEtc1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeFullChromaToRgba)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Dxt1Fast)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Etc1Fast)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Dxt1Libsquish)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Etc1Android)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BytesPerFrameH264)->Iterations(1);
BENCHMARK(BM_BytesPerFrameH264FullChroma)->Iterations(1);
BENCHMARK(BM_BytesPerFrameEtc1Lz4)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
