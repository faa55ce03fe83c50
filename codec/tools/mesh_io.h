// Mesh and image files for the tool: OBJ (with UVs and normals) and PNG.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "codec/format/model.h"

namespace zyd {

// Loads a triangulated OBJ whose faces carry position, UV and normal indices;
// each distinct corner becomes one vertex (an OBJ without faces is an empty model). The
// texture is not touched. Anything but a regular file is refused. OBJ's v counts from the
// image's bottom, a model's from its top (the image's first stored row): v becomes 1 - v.
// SaveObj turns it back, so that an OBJ and its image read as they were written.
bool LoadObj(const std::string& path, Model* out, std::string* error);
// Writes positions, UVs, normals and faces; `materialName` (may be empty) is the file
// name of a material file beside it (SaveMaterial), referenced as its library. Every
// write failure names the path and the reason.
bool SaveObj(const std::string& path, const Model& model, const std::string& materialName,
             std::string* error);
// A material file whose diffuse map is `textureName`, a file name beside it.
bool SaveMaterial(const std::string& path, const std::string& textureName, std::string* error);

// RGBA8 images.
bool LoadPng(const std::string& path, std::vector<uint8_t>* rgba, uint32_t* width,
             uint32_t* height, std::string* error);
bool SavePng(const std::string& path, const uint8_t* rgba, uint32_t width, uint32_t height,
             std::string* error);

}  // namespace zyd
