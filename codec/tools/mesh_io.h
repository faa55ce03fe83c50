// Mesh and image files for the tool: OBJ (with UVs and normals) and PNG.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "codec/format/model.h"

namespace zyd {

// Loads a triangulated OBJ whose faces carry position, UV and normal indices;
// each distinct corner becomes one vertex. The texture is not touched.
bool LoadObj(const std::string& path, Model* out, std::string* error);
// Writes positions, UVs, normals and faces; `textureName` (may be empty) is
// referenced through a material file written next to it.
bool SaveObj(const std::string& path, const Model& model, const std::string& textureName,
             std::string* error);

// RGBA8 images.
bool LoadPng(const std::string& path, std::vector<uint8_t>* rgba, uint32_t* width,
             uint32_t* height, std::string* error);
bool SavePng(const std::string& path, const uint8_t* rgba, uint32_t width, uint32_t height,
             std::string* error);

}  // namespace zyd
