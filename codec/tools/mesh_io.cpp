// OBJ through tinyobjloader, PNG through libpng's simplified API.
#include "codec/tools/mesh_io.h"

#include <png.h>
#include <tiny_obj_loader.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <tuple>

namespace zyd {

bool LoadObj(const std::string& path, Model* out, std::string* error) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        *error = std::filesystem::exists(path, ec) ? path + ": not a regular file" : "no such file: " + path;
        return false;
    }
    tinyobj::ObjReaderConfig config;
    config.triangulate = true;
    config.vertex_color = false;
    tinyobj::ObjReader reader;
    if (!reader.ParseFromFile(path, config)) {
        *error = "cannot read " + path + ": " + reader.Error();
        return false;
    }
    const auto& attrib = reader.GetAttrib();
    std::map<std::tuple<int, int, int>, uint32_t> corners;
    *out = Model{};
    for (const auto& shape : reader.GetShapes())
        for (const auto& idx : shape.mesh.indices) {
            if (idx.vertex_index < 0 || idx.texcoord_index < 0 || idx.normal_index < 0) {
                *error = path + ": every face corner needs a position, a UV and a normal";
                return false;
            }
            const auto key = std::make_tuple(idx.vertex_index, idx.texcoord_index, idx.normal_index);
            auto [it, added] = corners.emplace(key, uint32_t(corners.size()));
            if (added) {
                const size_t v = size_t(idx.vertex_index), t = size_t(idx.texcoord_index), n = size_t(idx.normal_index);
                if (v * 3 + 2 >= attrib.vertices.size() || t * 2 + 1 >= attrib.texcoords.size() ||
                    n * 3 + 2 >= attrib.normals.size()) {
                    *error = path + ": face index out of range";
                    return false;
                }
                out->positions.insert(out->positions.end(), &attrib.vertices[v * 3], &attrib.vertices[v * 3] + 3);
                // OBJ's v counts up from the image's bottom row; a sequence's v counts down
                // from its top row (row 0, the first stored, is drawn at v = 0).
                out->uvs.push_back(attrib.texcoords[t * 2]);
                out->uvs.push_back(1.0f - attrib.texcoords[t * 2 + 1]);
                out->normals.insert(out->normals.end(), &attrib.normals[n * 3], &attrib.normals[n * 3] + 3);
            }
            out->indices.push_back(it->second);
        }
    out->vertexCount = uint32_t(corners.size());
    out->triangleCount = uint32_t(out->indices.size() / 3);
    return true;
}

bool SaveObj(const std::string& path, const Model& m, const std::string& materialName, std::string* error) {
    std::FILE* f = std::fopen(path.c_str(), "w");
    if (!f) {
        *error = "cannot create " + path + ": " + std::strerror(errno);
        return false;
    }
    if (!materialName.empty()) std::fprintf(f, "mtllib %s\nusemtl performer\n", materialName.c_str());
    for (uint32_t i = 0; i < m.vertexCount; ++i)
        std::fprintf(f, "v %.9g %.9g %.9g\n", double(m.positions[i * 3]), double(m.positions[i * 3 + 1]),
                     double(m.positions[i * 3 + 2]));
    for (uint32_t i = 0; i < m.vertexCount; ++i)
        std::fprintf(f, "vt %.9g %.9g\n", double(m.uvs[i * 2]), 1.0 - double(m.uvs[i * 2 + 1]));
    for (uint32_t i = 0; i < m.vertexCount; ++i)
        std::fprintf(f, "vn %.9g %.9g %.9g\n", double(m.normals[i * 3]), double(m.normals[i * 3 + 1]),
                     double(m.normals[i * 3 + 2]));
    for (uint32_t t = 0; t < m.triangleCount; ++t) {
        const uint32_t a = m.indices[t * 3] + 1, b = m.indices[t * 3 + 1] + 1, c = m.indices[t * 3 + 2] + 1;
        std::fprintf(f, "f %u/%u/%u %u/%u/%u %u/%u/%u\n", a, a, a, b, b, b, c, c, c);
    }
    const bool written = std::ferror(f) == 0;
    const int writeErrno = errno;
    if (std::fclose(f) != 0 || !written) {
        *error = "cannot write " + path + ": " + std::strerror(written ? errno : writeErrno);
        return false;
    }
    return true;
}

bool SaveMaterial(const std::string& path, const std::string& textureName, std::string* error) {
    std::FILE* f = std::fopen(path.c_str(), "w");
    if (!f) {
        *error = "cannot create " + path + ": " + std::strerror(errno);
        return false;
    }
    std::fprintf(f, "newmtl performer\nKd 1 1 1\nmap_Kd %s\n", textureName.c_str());
    const bool written = std::ferror(f) == 0;
    if (std::fclose(f) != 0 || !written) {
        *error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

bool LoadPng(const std::string& path, std::vector<uint8_t>* rgba, uint32_t* width, uint32_t* height,
             std::string* error) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        *error = "cannot read " + path + ": " + image.message;
        return false;
    }
    if (image.width > 16384 || image.height > 16384) {
        png_image_free(&image);
        *error = path + ": image too large";
        return false;
    }
    image.format = PNG_FORMAT_RGBA;
    rgba->assign(PNG_IMAGE_SIZE(image), 0);
    if (!png_image_finish_read(&image, nullptr, rgba->data(), 0, nullptr)) {
        *error = "cannot decode " + path + ": " + image.message;
        png_image_free(&image);
        return false;
    }
    *width = image.width;
    *height = image.height;
    return true;
}

bool SavePng(const std::string& path, const uint8_t* rgba, uint32_t width, uint32_t height, std::string* error) {
    // Through our own stream, so that a failure can say what the system said.
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        *error = "cannot create " + path + ": " + std::strerror(errno);
        return false;
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = PNG_FORMAT_RGBA;
    errno = 0;
    const bool encoded = png_image_write_to_stdio(&image, f, 0, rgba, 0, nullptr) != 0;
    const int writeErrno = errno;
    const bool closed = std::fclose(f) == 0;
    if (!encoded || !closed) {
        const int e = !closed ? errno : writeErrno;
        *error = "cannot write " + path + ": " + (e ? std::strerror(e) : std::string(image.message));
        return false;
    }
    return true;
}

}  // namespace zyd
