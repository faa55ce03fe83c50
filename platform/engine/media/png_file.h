// PNG files of 8-bit RGBA images, through libpng.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// Rows top first, 4 bytes (R, G, B, A) per pixel.
struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;
};

// Writes the image to path, replacing an existing file only once the new one is
// complete (written beside it, then renamed). The folder must exist. False, with
// the reason in *error, when the image is malformed or the file cannot be written.
bool WritePng(const std::string& path, const RgbaImage& image, std::string* error = nullptr);

// Reads any PNG as 8-bit RGBA. False, with the reason in *error, when the file is
// missing or is not a readable PNG; out is then unchanged.
bool ReadPng(const std::string& path, RgbaImage& out, std::string* error = nullptr);

}  // namespace engine
