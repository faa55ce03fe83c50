#include "bench/codec/scan_sequence.h"

#include <jpeglib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace zyd::bench {
namespace {

bool LoadOff(const std::string& path, ScanSource* out, std::string* error) {
    std::ifstream in(path);
    std::string magic;
    size_t nv = 0, nf = 0, ne = 0;
    if (!(in >> magic >> nv >> nf >> ne) || magic != "OFF") {
        *error = path + ": not an OFF mesh";
        return false;
    }
    out->positions.resize(nv * 3);
    for (auto& p : out->positions)
        if (!(in >> p)) {
            *error = path + ": short vertex list";
            return false;
        }
    for (size_t f = 0; f < nf; ++f) {
        size_t k = 0;
        uint32_t a = 0, b = 0, c = 0;
        if (!(in >> k >> a >> b) || k < 3) {
            *error = path + ": bad face";
            return false;
        }
        for (size_t i = 2; i < k; ++i) {  // fans for polygons
            if (!(in >> c) || a >= nv || b >= nv || c >= nv) {
                *error = path + ": bad face";
                return false;
            }
            out->indices.insert(out->indices.end(), {a, b, c});
            b = c;
        }
    }
    return true;
}

bool LoadJpeg(const std::string& path, ScanSource* out, std::string* error) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        *error = path + ": cannot open";
        return false;
    }
    jpeg_decompress_struct cinfo{};
    jpeg_error_mgr jerr{};
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_decompress(&cinfo);
    jpeg_stdio_src(&cinfo, f);
    jpeg_read_header(&cinfo, TRUE);
    cinfo.out_color_space = JCS_RGB;
    cinfo.scale_denom = 2;  // the photograph is several times the atlas; half is plenty
    jpeg_start_decompress(&cinfo);
    out->photoWidth = int(cinfo.output_width);
    out->photoHeight = int(cinfo.output_height);
    out->photo.resize(size_t(out->photoWidth) * size_t(out->photoHeight) * 3);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = out->photo.data() + size_t(cinfo.output_scanline) * size_t(out->photoWidth) * 3;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    std::fclose(f);
    return true;
}

}  // namespace

bool LoadScanSource(const std::string& offPath, const std::string& jpegPath, ScanSource* out, std::string* error) {
    return LoadOff(offPath, out, error) && LoadJpeg(jpegPath, out, error);
}

void ScanFrame(const ScanSource& s, uint32_t frame, uint32_t atlasSize, Model* out, std::vector<uint8_t>* rgba) {
    const size_t nv = s.positions.size() / 3;
    float lo[3] = {1e30f, 1e30f, 1e30f}, hi[3] = {-1e30f, -1e30f, -1e30f};
    for (size_t i = 0; i < nv; ++i)
        for (int d = 0; d < 3; ++d) {
            lo[d] = std::min(lo[d], s.positions[i * 3 + d]);
            hi[d] = std::max(hi[d], s.positions[i * 3 + d]);
        }
    const float height = hi[1] - lo[1], cx = (lo[0] + hi[0]) / 2, cz = (lo[2] + hi[2]) / 2;
    const float t = float(frame) / 30.0f;
    out->vertexCount = uint32_t(nv);
    out->triangleCount = uint32_t(s.indices.size() / 3);
    out->positions.resize(nv * 3);
    out->uvs.resize(nv * 2);
    out->normals.assign(nv * 3, 0.0f);
    out->indices = s.indices;
    for (size_t i = 0; i < nv; ++i) {
        const float x = s.positions[i * 3], y = s.positions[i * 3 + 1], z = s.positions[i * 3 + 2];
        const float h = (y - lo[1]) / height;  // 0 at the feet, 1 at the top
        // A sway growing with height, a twist, and a breathing swell.
        const float sway = 0.08f * height * h * h * std::sin(2.0f * t);
        const float twist = 0.25f * h * std::sin(1.3f * t);
        const float swell = 1.0f + 0.02f * std::sin(3.0f * t + 6.0f * h);
        const float dx = (x - cx) * swell, dz = (z - cz) * swell;
        out->positions[i * 3] = cx + dx * std::cos(twist) - dz * std::sin(twist) + sway;
        out->positions[i * 3 + 1] = y;
        out->positions[i * 3 + 2] = cz + dx * std::sin(twist) + dz * std::cos(twist);
        out->uvs[i * 2] = (std::atan2(z - cz, x - cx) + 3.14159265f) / 6.2831853f;
        out->uvs[i * 2 + 1] = h;
    }
    for (size_t f = 0; f < s.indices.size(); f += 3) {
        const float* a = &out->positions[size_t(s.indices[f]) * 3];
        const float* b = &out->positions[size_t(s.indices[f + 1]) * 3];
        const float* c = &out->positions[size_t(s.indices[f + 2]) * 3];
        const float u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]}, v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
        const float n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
        for (int k = 0; k < 3; ++k)
            for (int d = 0; d < 3; ++d) out->normals[size_t(s.indices[f + k]) * 3 + d] += n[d];
    }
    for (size_t i = 0; i < nv; ++i) {
        float* n = &out->normals[i * 3];
        const float len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        if (len > 0) {
            n[0] /= len;
            n[1] /= len;
            n[2] /= len;
        } else {
            n[2] = 1.0f;
        }
    }
    // The bake: the atlas samples the photograph through a slowly drifting window.
    rgba->resize(size_t(atlasSize) * atlasSize * 4);
    const float drift = 0.02f * std::sin(0.7f * t), gain = 1.0f + 0.03f * std::sin(1.1f * t);
    const float scale = 0.9f * float(std::min(s.photoWidth, s.photoHeight)) / float(atlasSize);
    for (uint32_t y = 0; y < atlasSize; ++y)
        for (uint32_t x = 0; x < atlasSize; ++x) {
            const float px = (float(x) + drift * float(atlasSize)) * scale + 0.05f * float(s.photoWidth);
            const float py = float(y) * scale + 0.05f * float(s.photoHeight);
            const int ix = std::clamp(int(px), 0, s.photoWidth - 1), iy = std::clamp(int(py), 0, s.photoHeight - 1);
            const uint8_t* p = &s.photo[(size_t(iy) * size_t(s.photoWidth) + size_t(ix)) * 3];
            uint8_t* q = &(*rgba)[(size_t(y) * atlasSize + x) * 4];
            for (int c = 0; c < 3; ++c) q[c] = uint8_t(std::clamp(float(p[c]) * gain, 0.0f, 255.0f));
            q[3] = 255;
        }
}

}  // namespace zyd::bench
