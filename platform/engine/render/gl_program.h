// The renderer's two shader programs: one for meshes (unlit, lit, screen image,
// projector) and one for batched quads (GUI, text, sprites, particles).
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

struct MeshProgram {
    GLuint program = 0;
    GLint model = -1, viewProj = -1, normalMatrix = -1, flipY = -1;
    GLint mode = -1, tex = -1, hasTex = -1, color = -1;
    GLint lightDir = -1, lightColor = -1, ambient = -1, viewport = -1, projector = -1;
};

struct QuadProgram {
    GLuint program = 0;
    GLint mvp = -1, flipY = -1, kind = -1, tex = -1;
};

// Compiles and links both programs; false with the compiler's log in *error.
bool BuildPrograms(MeshProgram& mesh, QuadProgram& quad, std::string* error);
void DeletePrograms(MeshProgram& mesh, QuadProgram& quad);

// Mesh vertex attributes (locations) and quad attributes.
inline constexpr GLuint kAttribPosition = 0;
inline constexpr GLuint kAttribUv = 1;
inline constexpr GLuint kAttribNormal = 2;
inline constexpr GLuint kAttribColor = 3;

}  // namespace engine
