// The renderer's shader programs: meshes (unlit, lit, screen image), meshes under a
// projector, and batched quads (GUI, text, sprites, particles).
#pragma once

#include <epoxy/gl.h>

#include <string>

namespace engine {

// What the mesh program's fragment stage does (uMode).
enum class MeshShading : GLint {
    Unlit = 0,        // colour × main texture
    Lit = 1,          // unlit × (ambient + one directional light)
    ScreenImage = 2,  // colour × "_ScreenTex" sampled at the pixel's screen position
    Projected = 3,    // colour × the projector's texture where its frustum covers the mesh
};

// What the quad program samples (uKind).
enum class QuadShading : GLint {
    ColorOnly = 0,
    Texture = 1,
    GlyphAlpha = 2,  // the texture's red channel is the glyph's coverage
};

// A texture as the shaders sample it: a plain GL texture (on unit 0), ETC1 blocks in
// an integer texture (on unit 1) that the shader decodes, or a video picture's planes
// (luma on unit 0, U and V on units 2 and 3, one red channel each) that the shader
// converts to RGB; with the image's size in pixels, its wrap and its filter.
struct GpuTextureView {
    GLuint id = 0;
    bool etcBlocks = false;
    bool planes = false;
    GLuint chromaU = 0, chromaV = 0;
    int width = 0, height = 0;
    bool clamp = false;
    bool point = false;
};

struct SamplingUniforms {
    GLint tex = -1, etc = -1, etcOn = -1, etcSize = -1, etcClamp = -1, etcPoint = -1;
    GLint chromaU = -1, chromaV = -1, planesOn = -1;
};

struct MeshProgram {
    GLuint program = 0;
    GLint model = -1, viewProj = -1, normalMatrix = -1, flipY = -1;
    GLint mode = -1, hasTex = -1, color = -1;
    SamplingUniforms sampling;
    GLint lightDir = -1, lightColor = -1, ambient = -1, viewport = -1, projector = -1, refraction = -1;
};

struct QuadProgram {
    GLuint program = 0;
    GLint mvp = -1, flipY = -1, kind = -1;
    SamplingUniforms sampling;
};

// Binds t for the program in use (t.id 0: no texture).
void BindSampling(const SamplingUniforms& u, const GpuTextureView& t);

// The mesh program, the same with the projector's frustum test (the only one that
// discards fragments), and the quad program.
struct Programs {
    MeshProgram mesh;
    MeshProgram projector;
    QuadProgram quad;
};

// Compiles and links every program; false with the compiler's log in *error.
bool BuildPrograms(Programs& programs, std::string* error);
void DeletePrograms(Programs& programs);

// Mesh vertex attributes (locations) and quad attributes.
inline constexpr GLuint kAttribPosition = 0;
inline constexpr GLuint kAttribUv = 1;
inline constexpr GLuint kAttribNormal = 2;
inline constexpr GLuint kAttribColor = 3;

}  // namespace engine
