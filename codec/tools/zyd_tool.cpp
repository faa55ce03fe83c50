// The zyd command-line tool: info, encode, synth and dump.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "codec/format/frame_decoder.h"
#include "codec/tools/mesh_io.h"
#include "codec/format/sequence_file.h"
#include "codec/format/sequence_writer.h"
#include "codec/tools/synth_performer.h"
#include "codec/tools/texture_codec.h"

namespace {

using namespace zyd;

int Usage() {
    std::fprintf(stderr,
                 "usage:\n"
                 "  zyd info FILE\n"
                 "  zyd encode -o OUT --fps F --encoding E [--profile lossless|quantised] FRAMES...\n"
                 "      FRAMES: per frame one mesh (.obj, with UVs and normals) and one image (.png),\n"
                 "      paired in the order given (a.obj a.png b.obj b.png ...)\n"
                 "  zyd synth -o OUT [--frames N] [--fps F] [--vertices V] [--texture-size S]\n"
                 "      [--encoding E] [--profile lossless|quantised]\n"
                 "  zyd dump FILE --frame K -o OUT.obj\n"
                 "encodings: etc1 dxt1 astc8x8 pvrtc2 pvrtc4\n");
    return 2;
}

int Fail(const std::string& message) {
    std::fprintf(stderr, "zyd: %s\n", message.c_str());
    return 1;
}

class Progress {
public:
    Progress(const char* label, uint32_t total) : label(label), total(total), tty(isatty(2)) {}
    void Step(uint32_t done) {
        if (!tty) return;
        const int width = 40, filled = int(uint64_t(done) * width / std::max(total, 1u));
        std::fprintf(stderr, "\r%s [%.*s%*s] %u/%u", label, filled, "########################################",
                     width - filled, "", done, total);
        if (done == total) std::fprintf(stderr, "\n");
    }

private:
    const char* label;
    uint32_t total;
    bool tty;
};

bool ParseProfile(const std::string& s, GeometryProfile* p) {
    if (s == "lossless")
        *p = GeometryProfile::Lossless;
    else if (s == "quantised" || s == "quantized")
        *p = GeometryProfile::Quantised;
    else
        return false;
    return true;
}

int Info(const std::string& path) {
    std::string error;
    auto file = SequenceFile::Open(path, &error);
    if (!file) return Fail(path + ": " + error);
    const SequenceHeader& h = file->Header();
    std::printf("file: %s\n", path.c_str());
    std::printf("frames: %u\n", h.frameCount);
    std::printf("frame rate: %g\n", double(h.frameRate));
    std::printf("encoding: %s (%u)\n", EncodingName(h.encoding), uint32_t(h.encoding));
    std::printf("texture size: %u\n", h.textureSize);
    std::printf("max vertices: %u\n", h.maxVertices);
    std::printf("max triangles: %u\n", h.maxTriangles);
    if (h.profile == GeometryProfile::Quantised)
        std::printf("geometry: quantised; largest errors: position %.6g, uv %.6g, normal %.4g deg\n",
                    double(h.maxPositionError), double(h.maxUvError), double(h.maxNormalError));
    else
        std::printf("geometry: lossless\n");
    std::printf("bytes: %llu\n", (unsigned long long)h.fileSize);
    std::vector<uint8_t> record;
    FrameDecoder decoder(h);
    Model model;
    uint32_t bad = 0;
    for (uint32_t f = 0; f < h.frameCount; ++f) {
        size_t n = file->ReadRecord(f, record, &error);
        if (n > 0 && !decoder.Decode({record.data(), n}, &model, nullptr, &error)) n = 0;
        if (n == 0) {
            ++bad;
            std::printf("frame %u: damaged (%s)\n", f, error.c_str());
        }
    }
    std::printf("checksums: %u of %u frames good\n", h.frameCount - bad, h.frameCount);
    return bad ? 1 : 0;
}

struct Common {
    std::string out;
    float fps = 30;
    Encoding encoding = Encoding::Etc1;
    EncodeOptions options;
};

int Encode(const Common& c, const std::vector<std::string>& inputs) {
    if (inputs.empty() || inputs.size() % 2 != 0) return Fail("encode needs one .obj and one .png per frame");
    const uint32_t frames = uint32_t(inputs.size() / 2);
    SequenceWriter writer;
    TextureCodec textures;
    std::string error;
    Progress progress("encoding", frames);
    uint32_t size = 0;
    for (uint32_t f = 0; f < frames; ++f) {
        Model model;
        if (!LoadObj(inputs[f * 2], &model, &error)) return Fail(error);
        std::vector<uint8_t> rgba;
        uint32_t w = 0, h = 0;
        if (!LoadPng(inputs[f * 2 + 1], &rgba, &w, &h, &error)) return Fail(error);
        if (w != h) return Fail(inputs[f * 2 + 1] + ": the image must be square");
        if (f == 0) {
            size = w;
            if (!TextureSizeSupported(c.encoding, size, &error)) return Fail(error);
            if (!writer.Open(c.out, frames, c.fps, c.encoding, size, c.options, &error)) return Fail(error);
        } else if (w != size) {
            return Fail(inputs[f * 2 + 1] + ": every image must have the first one's size");
        }
        if (!textures.Compress(rgba.data(), size, c.encoding, &model.texture, &error)) return Fail(error);
        if (!writer.Add(model, &error)) return Fail(error);
        progress.Step(f + 1);
    }
    if (!writer.Finish(&error)) return Fail(error);
    return 0;
}

int Synth(const Common& c, uint32_t frames, uint32_t vertices, uint32_t size) {
    std::string error;
    if (frames == 0 || vertices < 16 || vertices > kMaxVertices)
        return Fail("need --frames >= 1 and --vertices in 16.." + std::to_string(kMaxVertices));
    if (!TextureSizeSupported(c.encoding, size, &error) || size < 16)
        return Fail(error.empty() ? "texture size must be at least 16" : error);
    SynthPerformer performer(vertices, size);
    SequenceWriter writer;
    if (!writer.Open(c.out, frames, c.fps, c.encoding, size, c.options, &error)) return Fail(error);
    // Texture compression dominates; frames are made in parallel batches and
    // written in order.
    const uint32_t threads = std::clamp(std::thread::hardware_concurrency(), 1u, 16u);
    std::vector<TextureCodec> codecs(threads);
    std::vector<Model> batch(threads);
    std::vector<std::string> errors(threads);
    Progress progress("synthesising", frames);
    for (uint32_t base = 0; base < frames; base += threads) {
        const uint32_t count = std::min(threads, frames - base);
        std::vector<std::thread> workers;
        for (uint32_t i = 0; i < count; ++i)
            workers.emplace_back([&, i] {
                std::vector<uint8_t> rgba;
                performer.Frame(base + i, &batch[i], &rgba);
                if (!codecs[i].Compress(rgba.data(), size, c.encoding, &batch[i].texture, &errors[i]))
                    batch[i].texture.clear();
            });
        for (auto& w : workers) w.join();
        for (uint32_t i = 0; i < count; ++i) {
            if (!errors[i].empty()) return Fail(errors[i]);
            if (!writer.Add(batch[i], &error)) return Fail(error);
        }
        progress.Step(base + count);
    }
    if (!writer.Finish(&error)) return Fail(error);
    return 0;
}

int Dump(const std::string& path, int frame, const std::string& out) {
    std::string error;
    auto file = SequenceFile::Open(path, &error);
    if (!file) return Fail(path + ": " + error);
    const SequenceHeader& h = file->Header();
    if (frame < 0 || uint32_t(frame) >= h.frameCount)
        return Fail("frame " + std::to_string(frame) + " is not in 0.." + std::to_string(h.frameCount - 1));
    std::vector<uint8_t> record;
    const size_t n = file->ReadRecord(uint32_t(frame), record, &error);
    if (n == 0) return Fail("frame " + std::to_string(frame) + ": " + error);
    FrameDecoder decoder(h);
    Model model;
    if (!decoder.Decode({record.data(), n}, &model, nullptr, &error))
        return Fail("frame " + std::to_string(frame) + ": " + error);
    TextureCodec textures;
    std::vector<uint8_t> rgba;
    if (!textures.Decompress(model.texture.data(), model.texture.size(), h.textureSize, h.encoding, &rgba, &error))
        return Fail(error);
    const std::string base =
        out.size() > 4 && out.compare(out.size() - 4, 4, ".obj") == 0 ? out.substr(0, out.size() - 4) : out;
    const std::string png = base + ".png";
    if (!SavePng(png, rgba.data(), h.textureSize, h.textureSize, &error)) return Fail(error);
    const auto slash = png.rfind('/');
    if (!SaveObj(out, model, png.substr(slash == std::string::npos ? 0 : slash + 1), &error)) return Fail(error);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return Usage();
    const std::string command = argv[1];
    Common c;
    uint32_t frames = 300, vertices = 30000, size = 1024;
    int frame = -1;
    std::vector<std::string> positional;
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        const char* v = nullptr;
        if (a == "-o") {
            if (!(v = next())) return Usage();
            c.out = v;
        } else if (a == "--fps") {
            if (!(v = next())) return Usage();
            c.fps = std::strtof(v, nullptr);
        } else if (a == "--encoding") {
            if (!(v = next()) || !ParseEncodingName(v, &c.encoding)) return Usage();
        } else if (a == "--profile") {
            if (!(v = next()) || !ParseProfile(v, &c.options.profile)) return Usage();
        } else if (a == "--frames") {
            if (!(v = next())) return Usage();
            frames = uint32_t(std::strtoul(v, nullptr, 10));
        } else if (a == "--vertices") {
            if (!(v = next())) return Usage();
            vertices = uint32_t(std::strtoul(v, nullptr, 10));
        } else if (a == "--texture-size") {
            if (!(v = next())) return Usage();
            size = uint32_t(std::strtoul(v, nullptr, 10));
        } else if (a == "--frame") {
            if (!(v = next())) return Usage();
            frame = int(std::strtol(v, nullptr, 10));
        } else if (!a.empty() && a[0] == '-') {
            return Usage();
        } else {
            positional.push_back(a);
        }
    }
    if (command == "info" && positional.size() == 1) return Info(positional[0]);
    if (command == "dump" && positional.size() == 1 && !c.out.empty()) return Dump(positional[0], frame, c.out);
    if (command == "encode" && !c.out.empty()) return Encode(c, positional);
    if (command == "synth" && !c.out.empty() && positional.empty()) return Synth(c, frames, vertices, size);
    return Usage();
}
