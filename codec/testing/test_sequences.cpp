// Test helpers: TempDir and synthetic sequences.
#include "codec/testing/test_sequences.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <random>

#include "codec/format/sequence_writer.h"
#include "codec/format/stream_encoder.h"
#include "codec/tools/synth_performer.h"
#include "codec/tools/texture_compressor.h"

namespace zyd::test {

TempDir::TempDir() {
    // The process id and a random number keep test binaries that run at the same time out of each
    // other's folders.
    std::random_device rd;
    root = std::filesystem::temp_directory_path() /
           ("zyd-test-" + std::to_string(::getpid()) + "-" + std::to_string(rd()));
    std::filesystem::create_directories(root);
}

TempDir::~TempDir() {
    // With the error_code overload a failed removal is ignored instead of throwing out of the
    // destructor.
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
}

// The ASSERT macros return from this function only. A caller that must not go on after a failure
// has to check for it itself, for example with HasFatalFailure().
void WriteSynth(const std::string& path, const SynthParams& params) {
    SynthPerformer performer(params.vertices, params.textureSize);
    SequenceWriter writer;
    TextureCompressor textures;
    EncodeOptions options;
    options.profile = params.profile;
    options.keyInterval = params.keyInterval;
    options.rebuildNormals = params.rebuildNormals;
    options.maxPositionError = params.maxPositionError;
    options.textureVideo = params.textureVideo;
    options.videoPreset = "veryfast";  // tests: speed over size
    Model model;
    std::vector<uint8_t> rgba;
    // A stream's options must hold the box before writer.Open gets them, so every frame is made
    // once here just to grow it. The loop below makes the same frame numbers again to write them.
    if (params.profile == GeometryProfile::Stream) {
        bool seen = false;
        for (uint32_t f = 0; f < params.frames; ++f) {
            performer.Frame(f, &model, &rgba);
            GrowStreamBox(model, &options, &seen);
        }
    }
    std::string error;
    ASSERT_TRUE(writer.Open(path, params.frames, params.fps, params.encoding, params.textureSize, options, &error))
        << error;
    for (uint32_t f = 0; f < params.frames; ++f) {
        performer.Frame(f, &model, &rgba);
        // The video path takes the raw RGBA picture as the frame's texture; otherwise the model
        // carries blocks compressed in `params.encoding`, the same encoding the writer was opened
        // with.
        if (params.textureVideo)
            model.texture = rgba;
        else
            ASSERT_TRUE(textures.Compress(rgba.data(), params.textureSize, params.encoding, &model.texture, &error))
                << error;
        ASSERT_TRUE(writer.Add(model, &error)) << error;
    }
    ASSERT_TRUE(writer.Finish(&error)) << error;
}

// A file that cannot be opened gives an empty vector, the same as an empty file.
std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

}  // namespace zyd::test
