// Pictures a producer's files carry: PNG (libpng) and JPEG (libjpeg-turbo), from a file
// or from bytes embedded in a model file, as RGBA8 with row 0 the picture's top.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace zyd {

struct Image {
    std::vector<uint8_t> rgba;  // width × height × 4, row 0 first (the picture's top)
    uint32_t width = 0, height = 0;
};

// The largest side taken (a picture larger than that is refused, not shrunk).
constexpr uint32_t kMaxImageSide = 16384;

// Decodes PNG or JPEG bytes, told apart by their signature (not by a name). False with
// `error` (starting with `what`, the name to show) for any other bytes, a damaged
// picture or one larger than kMaxImageSide.
bool DecodeImage(std::span<const uint8_t> bytes, const std::string& what, Image* out, std::string* error);

// Reads and decodes the file at `path` ("no such file: PATH" when it is missing).
bool LoadImageFile(const std::string& path, Image* out, std::string* error);

// Whether the file name ends as a picture's does (.png, .jpg, .jpeg, any case).
bool HasImageSuffix(const std::string& path);

}  // namespace zyd
