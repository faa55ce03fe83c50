// Readers of the engine's asset kinds (see docs/scene-format.md, "Assets").
#include "platform/engine/asset_readers.h"

#include <cstdint>
#include <vector>

#include "platform/engine/anim/timeline_file.h"
#include "platform/engine/audio/audio_clip.h"
#include "platform/engine/reflect/field_readers.h"
#include "platform/engine/scene/asset_kinds.h"
#include "platform/engine/core/resources.h"
#include "platform/engine/core/world.h"
#include "platform/engine/media/material.h"
#include "platform/engine/media/png_file.h"
#include "platform/engine/media/sprite.h"
#include "platform/engine/media/texture_2d.h"

namespace engine {

namespace {

// A clear texel's colour still counts where a filter mixes it with its neighbours
// (the edge of a sprite, a smaller mip level): a picture saved with clear texels
// black would get a dark fringe. Each clear texel takes the colour of the nearest
// texel that shows (breadth first from them), its alpha left at 0; a picture with no
// texel showing keeps its colours.
void BleedIntoClear(std::vector<Color32>& pixels, int width, int height) {
    std::vector<std::uint32_t> queue;
    std::vector<bool> reached(pixels.size(), false);
    for (std::size_t i = 0; i < pixels.size(); ++i)
        if (pixels[i].a > 0) {
            reached[i] = true;
            queue.push_back(static_cast<std::uint32_t>(i));
        }
    for (std::size_t head = 0; head < queue.size(); ++head) {
        const std::uint32_t i = queue[head];
        const int x = static_cast<int>(i % static_cast<std::uint32_t>(width));
        const int y = static_cast<int>(i / static_cast<std::uint32_t>(width));
        const int nx[4] = {x - 1, x + 1, x, x}, ny[4] = {y, y, y - 1, y + 1};
        for (int k = 0; k < 4; ++k) {
            if (nx[k] < 0 || ny[k] < 0 || nx[k] >= width || ny[k] >= height) continue;
            const std::size_t j = static_cast<std::size_t>(ny[k]) * width + nx[k];
            if (reached[j]) continue;
            reached[j] = true;
            pixels[j] = Color32{pixels[i].r, pixels[i].g, pixels[i].b, 0};
            queue.push_back(static_cast<std::uint32_t>(j));
        }
    }
}

// PNG rows come top first; texture row 0 is the one shown at v = 0, the bottom of
// a picture, so the rows are turned over and the card reads upright. A picture is
// drawn at every size (a card seen from afar, a button's face), so it is sampled
// trilinearly, from mip levels.
std::shared_ptr<Texture2D> ReadTextureFile(const std::filesystem::path& file) {
    RgbaImage image;
    std::string error;
    if (!ReadPng(file.string(), image, &error)) throw FieldError("not a readable PNG: " + error);
    if (image.width > kMaxTextureSide || image.height > kMaxTextureSide)
        throw FieldError("the picture is larger than " + std::to_string(kMaxTextureSide) + " pixels a side");
    auto texture = std::make_shared<Texture2D>(image.width, image.height, TextureFormat::RGBA32);
    std::vector<Color32> pixels(static_cast<size_t>(image.width) * static_cast<size_t>(image.height));
    for (int y = 0; y < image.height; ++y) {
        const std::uint8_t* row = image.pixels.data() + static_cast<size_t>(image.height - 1 - y) * image.width * 4;
        for (int x = 0; x < image.width; ++x) {
            const std::uint8_t* p = row + static_cast<size_t>(x) * 4;
            pixels[static_cast<size_t>(y) * image.width + x] = Color32{p[0], p[1], p[2], p[3]};
        }
    }
    BleedIntoClear(pixels, image.width, image.height);
    texture->SetPixels32(pixels);
    texture->filterMode = FilterMode::Trilinear;
    texture->Apply();
    return texture;
}

std::shared_ptr<Object> ReadTexture(const AssetRequest& r) { return ReadTextureFile(r.file); }

std::shared_ptr<Object> ReadSprite(const AssetRequest& r) {
    auto texture = ReadTextureFile(r.file);
    const float w = static_cast<float>(texture->Width());
    const float h = static_cast<float>(texture->Height());
    Rect rect{0, 0, w, h};
    Vector2 pivot{0.5f, 0.5f};
    float pixelsPerUnit = 100;
    const Json& d = r.description;
    ReadKey(d, "rect", rect, r.ctx);
    ReadKey(d, "pivot", pivot, r.ctx);
    ReadKey(d, "pixelsPerUnit", pixelsPerUnit, r.ctx);
    if (rect.x < 0 || rect.y < 0 || rect.width <= 0 || rect.height <= 0 || rect.x + rect.width > w ||
        rect.y + rect.height > h)
        throw FieldError("the sprite's rect lies outside its " + std::to_string(texture->Width()) + " x " +
                         std::to_string(texture->Height()) + " picture");
    if (!(pixelsPerUnit > 0)) throw FieldError("pixelsPerUnit must be above 0");
    return std::make_shared<Sprite>(r.name, texture, rect, pivot, pixelsPerUnit);
}

std::shared_ptr<Object> ReadAudio(const AssetRequest& r) {
    auto clip = AudioClip::Load(r.file.string());
    if (!clip) throw FieldError("not a readable sound file");
    return clip;
}

// {"shader": "Unlit", "properties": {"_Color": [1, 0, 0, 1], "_Cutoff": 0.5,
// "_MainTex": "lake-card"}}: numbers are floats, 3 or 4 numbers colours, texts
// textures by asset name. The shader declares exactly the properties given.
std::shared_ptr<Object> ReadMaterial(const AssetRequest& r) {
    const Json& d = r.description;
    std::string shaderName = "Standard";
    ReadKey(d, "shader", shaderName, r.ctx);
    std::vector<ShaderProperty> declared;
    struct Value {
        std::string name;
        Json value;
    };
    std::vector<Value> values;
    if (d.contains("properties")) {
        const Json& props = d.at("properties");
        if (!props.is_object()) throw FieldError("properties: expected an object of property name to value");
        for (auto it = props.begin(); it != props.end(); ++it) {
            ShaderProperty p;
            p.name = it.key();
            if (it.value().is_number()) p.type = ShaderPropertyType::Float;
            else if (it.value().is_array()) p.type = ShaderPropertyType::Color;
            else if (it.value().is_string()) p.type = ShaderPropertyType::Texture;
            else throw FieldError("property " + it.key() + ": expected a number, a colour or a texture name");
            declared.push_back(p);
            values.push_back({it.key(), it.value()});
        }
    }
    auto material = std::make_shared<Material>(std::make_shared<Shader>(shaderName, declared), r.name);
    for (const auto& v : values) {
        try {
            if (v.value.is_number()) {
                material->SetFloat(v.name, FieldReader<float>::Read(v.value, r.ctx));
            } else if (v.value.is_array()) {
                material->SetColor(v.name, FieldReader<Color>::Read(v.value, r.ctx));
            } else {
                auto texture = std::dynamic_pointer_cast<Texture>(ReadResource(v.value, r.ctx));
                if (!texture) throw FieldError("'" + v.value.get<std::string>() + "' is no texture");
                material->SetTexture(v.name, texture);
            }
        } catch (const FieldError& e) {
            throw FieldError("property " + v.name + ": " + e.what());
        }
    }
    return material;
}

// A timeline file (see anim/timeline_file.h), named in messages as the scene wrote it.
std::shared_ptr<Object> ReadTimeline(const AssetRequest& r) {
    const Json& file = r.description.at("file");
    return ReadTimelineFile(r.file, file.get<std::string>(), r.ctx);
}

}  // namespace

void RegisterAssetReaders(World& world) {
    AssetKinds& kinds = world.GetSystem<AssetKinds>();
    kinds.Add({"texture", {".png"}, {}, ReadTexture});
    kinds.Add({"sprite", {}, {"rect", "pivot", "pixelsPerUnit"}, ReadSprite});
    kinds.Add({"audio", {".wav", ".flac", ".ogg"}, {}, ReadAudio});
    kinds.Add({"material", {}, {"shader", "properties"}, ReadMaterial, false});
    // Timeline files are JSON like much else, so they are named by kind, never by ending.
    kinds.Add({"timeline", {}, {}, ReadTimeline});
}

}  // namespace engine
