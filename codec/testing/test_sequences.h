// Helpers shared by the codec tests: temporary folders and small synthetic sequences.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "codec/format/encode_options.h"
#include "codec/format/zyd_format.h"

namespace zyd::test {

// A fresh folder under the system temp folder, removed with the object.
class TempDir {
public:
    TempDir();
    ~TempDir();
    std::string Path(const std::string& name) const { return (root / name).string(); }

private:
    std::filesystem::path root;
};

struct SynthParams {
    uint32_t frames = 40;
    uint32_t vertices = 600;
    uint32_t textureSize = 64;
    float fps = 30;
    Encoding encoding = Encoding::Etc1;
    GeometryProfile profile = GeometryProfile::Lossless;
    // Stream profile (the box is measured over the frames first).
    uint32_t keyInterval = 30;
    bool rebuildNormals = false;
    float maxPositionError = 0.0005f;
    bool textureVideo = false;  // the RGBA picture to the video encoder, not blocks
};

// Writes a synthetic performer sequence to `path`; fails the test on error.
void WriteSynth(const std::string& path, const SynthParams& params);

std::vector<uint8_t> ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace zyd::test
