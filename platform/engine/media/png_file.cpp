// PNG files through libpng's simplified API.
#include "platform/engine/media/png_file.h"

#include <png.h>

#include <cstring>

#include "platform/atomic_file/atomic_file.h"

namespace engine {

namespace {
void SetError(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}
}  // namespace

bool WritePng(const std::string& path, const RgbaImage& image, std::string* error) {
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4) {
        SetError(error, "image of " + std::to_string(image.width) + " x " + std::to_string(image.height) +
                            " pixels does not match its " + std::to_string(image.pixels.size()) + " bytes");
        return false;
    }
    // Written whole or not at all: a reader of the folder never sees half a picture.
    atomic_file::PendingFile file(path);
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGBA;
    if (!png_image_write_to_file(&png, file.TempPath().c_str(), 0, image.pixels.data(), 0, nullptr)) {
        SetError(error, std::string("cannot write '") + path + "': " + png.message);
        png_image_free(&png);
        return false;
    }
    png_image_free(&png);
    if (const atomic_file::Result r = file.Commit(); !r) {
        SetError(error, "cannot replace '" + path + "': " + std::strerror(r.error));
        return false;
    }
    return true;
}

bool ReadPng(const std::string& path, RgbaImage& out, std::string* error) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str())) {
        SetError(error, std::string("cannot read '") + path + "': " + png.message);
        png_image_free(&png);
        return false;
    }
    png.format = PNG_FORMAT_RGBA;
    std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, pixels.data(), 0, nullptr)) {
        SetError(error, std::string("cannot decode '") + path + "': " + png.message);
        png_image_free(&png);
        return false;
    }
    out.width = static_cast<int>(png.width);
    out.height = static_cast<int>(png.height);
    out.pixels = std::move(pixels);
    return true;
}

}  // namespace engine
