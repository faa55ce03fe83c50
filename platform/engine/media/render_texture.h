// Render textures: a width, height, depth-buffer bits and colour format, with an 8-bit
// RGBA pixel store that a renderer fills (a camera's target texture).
#pragma once

#include <span>
#include <vector>

#include "platform/engine/math/color32.h"
#include "platform/engine/media/texture.h"

namespace engine {

// Default is the engine's default colour format, which is 8-bit RGBA here (ARGB32).
enum class RenderTextureFormat { Default, ARGB32 };

// The pixel store exists between Create and Release (or destruction); it starts as
// transparent black, row 0 first. Nothing here draws: a renderer writes Pixels(). Main
// thread only.
class RenderTexture : public Texture {
public:
    // depthBits is what a renderer gives the depth buffer (0, 16, 24 or 32); it is kept
    // as given. A negative side or one above kMaxTextureSide logs an error and gives a
    // 0 x 0 texture.
    RenderTexture(int width, int height, int depthBits = 24, RenderTextureFormat format = RenderTextureFormat::Default);

    int Depth() const { return depthBits_; }
    RenderTextureFormat Format() const { return format_; }

    // Allocates the pixel store; true once it exists (a second Create keeps the pixels).
    // False with an error line for an empty (0-sized) texture.
    bool Create();
    // Frees the pixel store; Create makes a new, cleared one.
    void Release();
    bool IsCreated() const { return created_; }

    // width * height pixels while created, empty otherwise.
    std::span<Color32> Pixels() { return pixels_; }
    std::span<const Color32> Pixels() const { return pixels_; }

protected:
    void OnDestroyed() override { Release(); }

private:
    int depthBits_;
    RenderTextureFormat format_;
    bool created_ = false;
    std::vector<Color32> pixels_;
};

}  // namespace engine
