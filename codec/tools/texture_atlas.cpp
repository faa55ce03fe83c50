// Shelf packing by falling height, and libswscale for the resampling.
#include "codec/tools/texture_atlas.h"

extern "C" {
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <numeric>

namespace zyd {

namespace {

// Fits several pictures into one square texture, draws them there and maps their UVs to match.
// PackAtlas searches for one common scale by running Shelves again and again, and its cells then
// go to DrawCell, which resamples a picture into its cell, and to CellUv, which moves a coordinate
// into it. The three share no state beyond the cells and the side, so the same side must be passed
// to each. A cell that covers the whole side has no padding, and DrawCell leaves it without any.
uint32_t Round4(uint32_t n) { return (n + 3) & ~3u; }

// The slots (picture and padding, on 4-texel blocks) for scale `s`; false when they do
// not fit the side.
bool Shelves(const std::vector<std::pair<uint32_t, uint32_t>>& sizes, const std::vector<size_t>& order, double s,
             uint32_t side, std::vector<AtlasCell>* cells) {
    // x and y are the next slot's corner and shelf is the tallest slot of the current row. A
    // 100x50 picture at scale 0.5 becomes 50x25 and takes a 60x36 slot; the first one's cell
    // starts at (4, 4).
    uint32_t x = 0, y = 0, shelf = 0;
    for (size_t k : order) {
        const uint32_t w = std::max(1u, uint32_t(std::floor(sizes[k].first * s)));
        const uint32_t h = std::max(1u, uint32_t(std::floor(sizes[k].second * s)));
        const uint32_t slotW = Round4(w + 2 * kAtlasPadding), slotH = Round4(h + 2 * kAtlasPadding);
        // Tested before the row break, since a slot wider than the side would not fit on a fresh
        // row either.
        if (slotW > side || slotH > side) return false;
        if (x + slotW > side) {
            x = 0;
            y += shelf;
            shelf = 0;
        }
        if (y + slotH > side) return false;
        (*cells)[k] = AtlasCell{x + kAtlasPadding, y + kAtlasPadding, w, h};
        x += slotW;
        shelf = std::max(shelf, slotH);
    }
    return true;
}

}  // namespace

bool PackAtlas(const std::vector<std::pair<uint32_t, uint32_t>>& sizes, uint32_t side, std::vector<AtlasCell>* cells,
               std::string* error) {
    cells->assign(sizes.size(), AtlasCell{});
    // A lone picture is stretched to the square, whatever its proportions.
    if (sizes.size() == 1) {
        (*cells)[0] = AtlasCell{0, 0, side, side};
        return true;
    }
    std::vector<size_t> order(sizes.size());
    std::iota(order.begin(), order.end(), size_t(0));
    // Falling height keeps the slots of a row close in height, so little is lost above the shorter
    // ones. Cells are still stored under the caller's index.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return sizes[a].second > sizes[b].second; });
    // The largest scale that fits, by bisection between one that fits and one that does not.
    double lo = 0, hi = double(side) + 1;  // no picture of a texel or more fits at `hi`
    std::vector<AtlasCell> trial(sizes.size());
    // At this scale every picture shrinks to one texel and a 12x12 slot, so a side of 64 takes at
    // most 25 pictures.
    if (!Shelves(sizes, order, 1e-9, side, &trial)) {
        *error = std::to_string(sizes.size()) + " pictures do not fit an atlas of " + std::to_string(side) +
                 " (choose a larger --atlas-size)";
        return false;
    }
    for (int step = 0; step < 40; ++step) {
        const double mid = (lo + hi) / 2;
        if (Shelves(sizes, order, mid, side, &trial))
            lo = mid;
        else
            hi = mid;
    }
    // Packs again because trial may hold the half-filled result of a scale that failed. lo is
    // still 0 if no step fitted, hence the floor already proven above.
    Shelves(sizes, order, std::max(lo, 1e-9), side, cells);
    return true;
}

bool DrawCell(const Image& picture, const AtlasCell& cell, uint32_t side, std::vector<uint8_t>* atlas,
              std::string* error) {
    if (picture.width == 0 || picture.height == 0 || cell.width == 0 || cell.height == 0 ||
        cell.x + cell.width > side || cell.y + cell.height > side || atlas->size() < size_t(side) * side * 4) {
        *error = "a picture cell outside the atlas";
        return false;
    }
    // Shrinking in either direction selects the area filter, even if the other direction grows.
    const bool down = cell.width < picture.width || cell.height < picture.height;
    SwsContext* sws =
        sws_getContext(int(picture.width), int(picture.height), AV_PIX_FMT_RGBA, int(cell.width), int(cell.height),
                       AV_PIX_FMT_RGBA, down ? SWS_AREA : SWS_BICUBIC, nullptr, nullptr, nullptr);
    if (!sws) {
        *error = "cannot scale a picture of " + std::to_string(picture.width) + "x" + std::to_string(picture.height) +
                 " to " + std::to_string(cell.width) + "x" + std::to_string(cell.height);
        return false;
    }
    const uint8_t* src[1] = {picture.rgba.data()};
    const int srcStride[1] = {int(picture.width * 4)};
    // Starts at the cell's first texel but steps by whole atlas rows, so neighbouring cells stay
    // untouched.
    uint8_t* dst[1] = {atlas->data() + (size_t(cell.y) * side + cell.x) * 4};
    const int dstStride[1] = {int(side * 4)};
    sws_scale(sws, src, srcStride, 0, int(picture.height), dst, dstStride);
    sws_freeContext(sws);
    if (cell.width == side && cell.height == side) return true;
    // The padding: each row's edge texels outwards, then the edge rows up and down.
    uint8_t* a = atlas->data();
    // The comparison keeps the unsigned subtraction from wrapping below zero.
    const uint32_t x0 = cell.x >= kAtlasPadding ? cell.x - kAtlasPadding : 0;
    const uint32_t x1 = std::min(side, cell.x + cell.width + kAtlasPadding);
    const uint32_t y0 = cell.y >= kAtlasPadding ? cell.y - kAtlasPadding : 0;
    const uint32_t y1 = std::min(side, cell.y + cell.height + kAtlasPadding);
    for (uint32_t y = cell.y; y < cell.y + cell.height; ++y)
        for (uint32_t x = x0; x < x1; ++x) {
            const uint32_t from = std::clamp(x, cell.x, cell.x + cell.width - 1);
            if (from != x) std::copy_n(&a[(size_t(y) * side + from) * 4], 4, &a[(size_t(y) * side + x) * 4]);
        }
    // Must follow the sideways pass: whole rows from x0 to x1 are copied, so the corners take the
    // padding already filled there.
    for (uint32_t y = y0; y < y1; ++y) {
        const uint32_t from = std::clamp(y, cell.y, cell.y + cell.height - 1);
        if (from != y)
            std::copy_n(&a[(size_t(from) * side + x0) * 4], size_t(x1 - x0) * 4, &a[(size_t(y) * side + x0) * 4]);
    }
    return true;
}

void CellUv(const AtlasCell& cell, uint32_t side, float u, float v, float* outU, float* outV) {
    // Exactly 1 stays 1, so a picture's far edge does not jump to its near one; 2.25 gives 0.25,
    // -0.25 gives 0.75, and NaN or infinity gives 0.
    auto wrap = [](float t) {
        if (!std::isfinite(t)) return 0.0f;
        if (t >= 0.0f && t <= 1.0f) return t;
        return t - std::floor(t);
    };
    *outU = (float(cell.x) + wrap(u) * float(cell.width)) / float(side);
    *outV = (float(cell.y) + wrap(v) * float(cell.height)) / float(side);
}

}  // namespace zyd
