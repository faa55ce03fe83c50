// The atlas of a figure's pictures (skin_atlas.h).
#include "scenes/generators/skin_atlas.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace figures {

namespace {

// Ring by ring, each texel outside `covered` next to covered ones takes their mean; then
// the texels still outside take the mean of all covered ones.
void Dilate(std::vector<uint8_t> covered, uint32_t rings, Picture* atlas) {
    auto& rgba = atlas->rgba;
    const int w = int(atlas->width), h = int(atlas->height);
    for (uint32_t ring = 0; ring < rings; ++ring) {
        // Marks of this ring go into a copy, so a texel filled now counts as a source only from
        // the next ring on. Colours can be written straight into rgba because reads are gated by
        // `covered`. Testing `next` instead would smear colour along the scan direction, many
        // texels in a single ring.
        std::vector<uint8_t> next = covered;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                if (covered[size_t(y) * size_t(w) + size_t(x)]) continue;
                int sum[4] = {0, 0, 0, 0}, n = 0;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int nx = x + dx, ny = y + dy;
                        // Neighbours beyond the border are skipped, not wrapped round. The centre
                        // texel is uncovered here, so it drops out too and n is at most 8.
                        if (nx < 0 || ny < 0 || nx >= w || ny >= h || !covered[size_t(ny) * size_t(w) + size_t(nx)]) continue;
                        for (int c = 0; c < 4; ++c) sum[c] += rgba[(size_t(ny) * size_t(w) + size_t(nx)) * 4 + size_t(c)];
                        ++n;
                    }
                if (n == 0) continue;
                // Whole-number division rounds down: neighbours of 10 and 13 give 11. Alpha is
                // averaged like the colours.
                for (int c = 0; c < 4; ++c) rgba[(size_t(y) * size_t(w) + size_t(x)) * 4 + size_t(c)] = uint8_t(sum[c] / n);
                next[size_t(y) * size_t(w) + size_t(x)] = 1;
            }
        covered.swap(next);
    }
    // By now `covered` includes the texels the rings filled, so they weigh in the mean as well.
    // The sums are 64 bits wide because 255 per texel would overflow 32 bits beyond about 16.8
    // million texels.
    uint64_t mean[4] = {0, 0, 0, 0}, n = 0;
    for (size_t i = 0; i < covered.size(); ++i)
        if (covered[i]) {
            for (int c = 0; c < 4; ++c) mean[c] += rgba[i * 4 + size_t(c)];
            ++n;
        }
    // With nothing covered there is no colour to spread: the picture stays as it was and the
    // division below is never reached.
    if (n == 0) return;
    for (size_t i = 0; i < covered.size(); ++i)
        if (!covered[i])
            for (int c = 0; c < 4; ++c) rgba[i * 4 + size_t(c)] = uint8_t(mean[c] / n);
}

}  // namespace

// Checks the header before allocating anything, decodes the pixels in the file's row order, and
// turns the rows over at the end if needed. Each failure writes *error, which must not be null,
// and returns nullopt; success leaves *error alone.
std::optional<Picture> ReadTga(const std::vector<uint8_t>& b, std::string* error) {
    if (b.size() < 18) {
        *error = "TGA: shorter than its header";
        return std::nullopt;
    }
    const uint8_t idLength = b[0], mapType = b[1], type = b[2], bits = b[16], descriptor = b[17];
    // Sizes are stored low byte first: bytes 0x00 0x02 give 512.
    const uint32_t width = b[12] | (b[13] << 8), height = b[14] | (b[15] << 8);
    if (mapType != 0 || (type != 2 && type != 10) || (bits != 24 && bits != 32)) {
        *error = "TGA: type " + std::to_string(type) + " of " + std::to_string(bits) +
                 " bits (only true colour of 24 or 32 bits is read)";
        return std::nullopt;
    }
    if (width == 0 || height == 0) {
        *error = "TGA: a picture of no pixels";
        return std::nullopt;
    }
    const size_t bpp = bits / 8, count = size_t(width) * height;
    Picture p;
    p.width = width;
    p.height = height;
    // Alpha starts at 255 because `pixel` writes it only for 32-bit files; a 24-bit picture thus
    // comes out opaque.
    p.rgba.assign(count * 4, 255);
    // Pixels start after the 18-byte header and the id field, whose length is the first byte. No
    // colour map has to be skipped, since mapType is 0 here.
    size_t at = 18 + idLength, done = 0;
    // Copies pixel `to` from byte offset `from`, turning the file's blue, green, red order into
    // red, green, blue. The caller has to check that the source bytes exist.
    auto pixel = [&](size_t from, size_t to) {
        p.rgba[to * 4 + 0] = b[from + 2];
        p.rgba[to * 4 + 1] = b[from + 1];
        p.rgba[to * 4 + 2] = b[from + 0];
        if (bpp == 4) p.rgba[to * 4 + 3] = b[from + 3];
    };
    while (done < count) {
        size_t run = 1;
        bool repeat = false;
        if (type == 10) {
            if (at >= b.size()) break;
            // The low seven bits hold the run length less one and the top bit marks a repeat: 0x83
            // is one stored pixel used four times, 0x03 is four stored pixels.
            run = (b[at] & 0x7f) + 1u;
            repeat = (b[at] & 0x80) != 0;
            ++at;
        } else {
            // Uncompressed data is treated as one run over the whole picture, so the loop body
            // runs once.
            run = count;
        }
        // A packet that claims more pixels than remain is cut short, which keeps the writes inside
        // rgba.
        run = std::min(run, count - done);
        const size_t need = repeat ? bpp : run * bpp;
        // `at` is compared with the size first because the unsigned subtraction would wrap if a
        // long id field had put it past the end. Breaking out leaves done below count, which
        // becomes the error after the loop.
        if (at > b.size() || need > b.size() - at) break;
        for (size_t i = 0; i < run; ++i) pixel(repeat ? at : at + i * bpp, done + i);
        at += need;
        done += run;
    }
    if (done < count) {
        *error = "TGA: the pixels end after " + std::to_string(done) + " of " + std::to_string(count);
        return std::nullopt;
    }
    // Bit 5 set: rows stored top first; otherwise bottom first.
    if (!(descriptor & 0x20))
        for (uint32_t y = 0; y < height / 2; ++y)
            std::swap_ranges(p.rgba.begin() + std::ptrdiff_t(size_t(y) * width * 4),
                             p.rgba.begin() + std::ptrdiff_t(size_t(y + 1) * width * 4),
                             p.rgba.begin() + std::ptrdiff_t(size_t(height - 1 - y) * width * 4));
    return p;
}

// UV 0 and 1 land on the borders of the scaled picture, not of the cell, so the gutter is reached
// only by UVs outside 0..1.
std::array<float, 2> AtlasCell::Map(const std::array<float, 2>& uv) const {
    return {u0 + uv[0] * size, v0 + uv[1] * size};
}

// Replaces whatever the atlas held with opaque white, even when no cells are returned. Pictures
// are stretched to squares, whatever their proportions. For four pictures, side 1024 and gutter 8:
// grid 2, cell 512, inner 496, pad 8, and the second picture has u0 = 520 / 1024.
std::vector<AtlasCell> PackAtlas(const std::vector<Picture>& pictures, uint32_t side, uint32_t gutter,
                                 Picture* atlas) {
    atlas->width = atlas->height = side;
    atlas->rgba.assign(size_t(side) * side * 4, 255);
    std::vector<AtlasCell> cells;
    if (pictures.empty() || side == 0) return cells;
    // The smallest square grid that holds all pictures: five need a grid of 3, and four cells stay
    // white. Division leftovers stay white too, as 1024 / 3 gives cells of 341 and one spare
    // column and row.
    uint32_t grid = 1;
    while (grid * grid < pictures.size()) ++grid;
    const uint32_t cell = side / grid;
    // A cell with no room for two gutters and at least two texels of picture gives up the gutter:
    // cell 16 with gutter 8 keeps inner 16 and pad 0.
    const uint32_t inner = cell > 2 * gutter + 1 ? cell - 2 * gutter : cell;
    const uint32_t pad = (cell - inner) / 2;
    for (size_t i = 0; i < pictures.size(); ++i) {
        const Picture& p = pictures[i];
        const uint32_t x0 = uint32_t(i % grid) * cell, y0 = uint32_t(i / grid) * cell;
        // Bilinear from the picture's texel centres; the gutter clamps to its edge.
        for (uint32_t y = 0; y < cell; ++y)
            for (uint32_t x = 0; x < cell; ++x) {
                const float u = std::clamp((float(x) - float(pad) + 0.5f) / float(inner), 0.0f, 1.0f);
                const float v = std::clamp((float(y) - float(pad) + 0.5f) / float(inner), 0.0f, 1.0f);
                // The half texel moves from UV to texel centres: a picture 256 wide on inner 128
                // has fx = 0.5 at its first column, midway between texels 0 and 1. The picture
                // needs at least one column and one row, since width - 1 is unsigned.
                const float fx = std::clamp(u * float(p.width) - 0.5f, 0.0f, float(p.width - 1));
                const float fy = std::clamp(v * float(p.height) - 0.5f, 0.0f, float(p.height - 1));
                const uint32_t ax = uint32_t(fx), ay = uint32_t(fy);
                // At the last column or row both samples are the same texel, so no read passes the
                // end.
                const uint32_t bx = std::min(ax + 1, p.width - 1), by = std::min(ay + 1, p.height - 1);
                const float tx = fx - float(ax), ty = fy - float(ay);
                uint8_t* out = &atlas->rgba[(size_t(y0 + y) * side + x0 + x) * 4];
                for (int c = 0; c < 4; ++c) {
                    auto at = [&](uint32_t px, uint32_t py) { return float(p.rgba[(size_t(py) * p.width + px) * 4 + size_t(c)]); };
                    const float top = at(ax, ay) + (at(bx, ay) - at(ax, ay)) * tx;
                    const float bottom = at(ax, by) + (at(bx, by) - at(ax, by)) * tx;
                    out[c] = uint8_t(std::lround(top + (bottom - top) * ty));
                }
            }
        cells.push_back({float(x0 + pad) / float(side), float(y0 + pad) / float(side), float(inner) / float(side)});
    }
    return cells;
}

// Works in texel space: marks the texels the triangles cover, then lets Dilate fill the others.
// The atlas must already hold its final pictures, because the colours are spread from what is
// there now.
void DilateIslands(const std::vector<std::array<float, 2>>& uvs, const std::vector<std::array<uint32_t, 3>>& triangles,
                   uint32_t rings, Picture* atlas) {
    const int w = int(atlas->width), h = int(atlas->height);
    if (w == 0 || h == 0) return;
    std::vector<uint8_t> covered(size_t(w) * size_t(h), 0);
    // A texel is covered when a triangle, grown by half a texel, holds its centre.
    for (const auto& t : triangles) {
        // A triangle with an index past the UV list is skipped, and the rest still count.
        if (t[0] >= uvs.size() || t[1] >= uvs.size() || t[2] >= uvs.size()) continue;
        float px[3], py[3];
        for (int k = 0; k < 3; ++k) {
            px[k] = uvs[t[size_t(k)]][0] * float(w);
            py[k] = uvs[t[size_t(k)]][1] * float(h);
        }
        // The box is a texel wider than the triangle to take in the half-texel growth, and is cut
        // to the atlas.
        const int xa = std::max(0, int(std::floor(std::min({px[0], px[1], px[2]}) - 1)));
        const int xb = std::min(w - 1, int(std::ceil(std::max({px[0], px[1], px[2]}) + 1)));
        const int ya = std::max(0, int(std::floor(std::min({py[0], py[1], py[2]}) - 1)));
        const int yb = std::min(h - 1, int(std::ceil(std::max({py[0], py[1], py[2]}) + 1)));
        // Twice the signed area. Its sign flips the edge tests below, so mirrored triangles, wound
        // the other way, are covered as well.
        const float area = (px[1] - px[0]) * (py[2] - py[0]) - (px[2] - px[0]) * (py[1] - py[0]);
        const float sign = area < 0 ? -1.0f : 1.0f;
        for (int y = ya; y <= yb; ++y)
            for (int x = xa; x <= xb; ++x) {
                const float cx = float(x) + 0.5f, cy = float(y) + 0.5f;
                bool inside = true;
                for (int k = 0; k < 3 && inside; ++k) {
                    const float ex = px[(k + 1) % 3] - px[k], ey = py[(k + 1) % 3] - py[k];
                    const float len = std::sqrt(ex * ex + ey * ey);
                    // d is the distance from the edge times the edge's length, positive inside, so
                    // it is compared with half a texel times that length and nothing is divided.
                    // An edge of length 4 accepts d from -2 up. An edge of no length gives 0 and
                    // passes.
                    const float d = sign * (ex * (cy - py[k]) - ey * (cx - px[k]));
                    inside = d >= -0.5f * len;
                }
                if (inside) covered[size_t(y) * size_t(w) + size_t(x)] = 1;
            }
    }
    Dilate(covered, rings, atlas);
}

void FillTransparent(uint32_t rings, Picture* picture) {
    std::vector<uint8_t> covered(size_t(picture->width) * picture->height);
    // Coverage has to be read before Dilate, which overwrites the alpha of the texels it fills.
    for (size_t i = 0; i < covered.size(); ++i) covered[i] = picture->rgba[i * 4 + 3] >= 128;
    Dilate(covered, rings, picture);
    // This runs even if no texel was covered; the colours are then unchanged and only the alpha is
    // raised.
    for (size_t i = 0; i < covered.size(); ++i) picture->rgba[i * 4 + 3] = 255;
}

bool WritePng(const std::string& path, const Picture& p, std::string* error) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        *error = path + ": cannot be written";
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // libpng reports a failure by jumping back to this setjmp, so errors from the calls below end
    // in this cleanup too. Testing info first keeps png_jmpbuf away from a null png, as info is
    // null whenever png is.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        std::fclose(f);
        *error = path + ": the PNG could not be written";
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, p.width, p.height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (uint32_t y = 0; y < p.height; ++y)
        png_write_row(png, const_cast<png_bytep>(&p.rgba[size_t(y) * p.width * 4]));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Buffered bytes may reach the disk only on closing, so a full disk can first show here;
    // success is returned only after this check.
    if (std::fclose(f) != 0) {
        *error = path + ": the disk refused the write";
        return false;
    }
    return true;
}

}  // namespace figures
