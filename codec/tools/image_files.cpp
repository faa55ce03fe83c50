// PNG through libpng's simplified API, JPEG through the TurboJPEG API.
#include "codec/tools/image_files.h"

#include <png.h>
#include <turbojpeg.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>

namespace zyd {

namespace {

// The length test comes first, so shorter input is never read past its end.
bool IsPng(std::span<const uint8_t> b) {
    static const uint8_t sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    return b.size() >= 8 && std::equal(sig, sig + 8, b.begin());
}

bool IsJpeg(std::span<const uint8_t> b) { return b.size() >= 3 && b[0] == 0xff && b[1] == 0xd8 && b[2] == 0xff; }

bool DecodePng(std::span<const uint8_t> bytes, const std::string& what, Image* out, std::string* error) {
    // libpng wants the struct zeroed and its version set before the first call.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
        *error = what + ": not a readable PNG (" + image.message + ")";
        return false;
    }
    // Only the header has been read so far, so an oversized picture is refused before its pixels
    // are allocated. At the limit, 16384 × 16384 × 4 bytes is already 1 GiB.
    if (image.width == 0 || image.height == 0 || image.width > kMaxImageSide || image.height > kMaxImageSide) {
        png_image_free(&image);
        *error = what + ": a PNG of " + std::to_string(image.width) + "x" + std::to_string(image.height) +
                 " (sides up to " + std::to_string(kMaxImageSide) + " are taken)";
        return false;
    }
    // Asks libpng to convert whatever the file holds to 8-bit RGBA. It must be set before
    // PNG_IMAGE_SIZE, which works out the buffer size from it.
    image.format = PNG_FORMAT_RGBA;
    out->rgba.assign(PNG_IMAGE_SIZE(image), 0);
    // The null background is unused because alpha is kept, and a row stride of 0 means tightly
    // packed rows, top row first.
    if (!png_image_finish_read(&image, nullptr, out->rgba.data(), 0, nullptr)) {
        *error = what + ": damaged PNG (" + image.message + ")";
        png_image_free(&image);
        return false;
    }
    out->width = image.width;
    out->height = image.height;
    return true;
}

bool DecodeJpeg(std::span<const uint8_t> bytes, const std::string& what, Image* out, std::string* error) {
    tjhandle tj = tjInitDecompress();
    if (!tj) {
        *error = what + ": cannot start the JPEG decoder";
        return false;
    }
    int w = 0, h = 0, subsampling = 0, colourspace = 0;
    bool ok =
        tjDecompressHeader3(tj, bytes.data(), (unsigned long)bytes.size(), &w, &h, &subsampling, &colourspace) == 0;
    if (!ok) {
        *error = what + ": not a readable JPEG (" + tjGetErrorStr2(tj) + ")";
    } else if (w <= 0 || h <= 0 || uint32_t(w) > kMaxImageSide || uint32_t(h) > kMaxImageSide) {
        *error = what + ": a JPEG of " + std::to_string(w) + "x" + std::to_string(h) + " (sides up to " +
                 std::to_string(kMaxImageSide) + " are taken)";
        // Falls through rather than returning, so that each path after the handle is made reaches
        // tjDestroy.
        ok = false;
    } else {
        out->rgba.assign(size_t(w) * size_t(h) * 4, 255);
        // Pitch 0 means rows of w × 4 bytes with no padding, and without the bottom-up flag row 0
        // is the top. JPEG has no alpha, so TJPF_RGBA leaves every pixel opaque.
        ok = tjDecompress2(tj, bytes.data(), (unsigned long)bytes.size(), out->rgba.data(), w, 0, h, TJPF_RGBA,
                           TJFLAG_ACCURATEDCT) == 0;
        if (!ok) *error = what + ": damaged JPEG (" + tjGetErrorStr2(tj) + ")";
        out->width = uint32_t(w);
        out->height = uint32_t(h);
    }
    tjDestroy(tj);
    return ok;
}

}  // namespace

// The bytes alone decide: a PNG stored as photo.jpg is decoded as a PNG. `what` serves only to
// begin the error text.
bool DecodeImage(std::span<const uint8_t> bytes, const std::string& what, Image* out, std::string* error) {
    if (IsPng(bytes)) return DecodePng(bytes, what, out, error);
    if (IsJpeg(bytes)) return DecodeJpeg(bytes, what, out, error);
    *error = what + ": not a PNG or JPEG picture";
    return false;
}

bool LoadImageFile(const std::string& path, Image* out, std::string* error) {
    std::error_code ec;
    // The error_code overloads report a bad path as false instead of throwing. A folder is turned
    // away here with its own message.
    if (!std::filesystem::is_regular_file(path, ec)) {
        *error = std::filesystem::exists(path, ec) ? path + ": not a regular file" : "no such file: " + path;
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file that exists but cannot be opened has the fail bit without end-of-file and is reported
    // here. An empty file passes, and DecodeImage then refuses it for having no signature.
    if (!in.good() && !in.eof()) {
        *error = "cannot read " + path;
        return false;
    }
    return DecodeImage(bytes, path, out, error);
}

// Looks at the name only and never opens the file. "shot.01.PNG" has the extension ".PNG", which
// is lowered to ".png" and matches.
bool HasImageSuffix(const std::string& path) {
    std::string ext = std::filesystem::path(path).extension().string();
    // The unsigned char parameter matters: std::tolower is undefined for negative values, which
    // bytes of a non-ASCII name can be as plain char.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return ext == ".png" || ext == ".jpg" || ext == ".jpeg";
}

}  // namespace zyd
