// Small model files the import tests write themselves: a glTF 2.0 strip of triangles with
// a node or skeletal animation and a picture (beside it or embedded in a GLB).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zyd::test {

enum class StripAnimation {
    None,       // no animation at all
    Node,       // the mesh's node moves: translation (0, 0, 0) -> (0, 2, 0) over 2 s
    Skin,       // two joints; the upper one moves (1, 0, 0) over 1 s, carrying the top row
    SkinStill,  // the same skin without its animation
};

constexpr uint8_t kPaint[3] = {30, 60, 220};  // TwoMaterials' plain colour

enum class StripPicture {
    Beside,    // skin.png beside the .gltf
    Jpeg,      // skin.jpg beside the .gltf
    Embedded,  // in the GLB's binary chunk
    Missing,   // names missing.png
    Damaged,   // skin.png holds bytes that are no picture
    // Two materials: the lower two triangles skin.png (beside), the upper two a plain
    // colour (kPaint), each its own primitive.
    TwoMaterials,
};

// A strip of 3 rows of 2 vertices (y = 0, 1, 2; x = -0.5 and 0.5), four triangles, each
// vertex's UV StripUv (v from the picture's top, glTF's convention). Writes `path`
// (.gltf with a .bin beside it, or .glb) and the picture as asked. The picture's four
// quadrants are four colours (QuadrantColour).
void WriteStrip(const std::string& path, StripAnimation animation, StripPicture picture, bool glb);

// Vertex (x, y)'s UV: inside the quadrant of (x + 0.5, 1 - y / 2), away from its borders.
void StripUv(float x, float y, float* u, float* v);
// The colour of the test picture at UV (u, v), v from the top.
const uint8_t* QuadrantColour(float u, float v);
// Writes the test picture (side × side) as a PNG, or as a JPEG (quality 95).
void WriteQuadrantPng(const std::string& path, uint32_t side);
void WriteQuadrantJpeg(const std::string& path, uint32_t side);

// Where vertex (x, y) of the strip is at `seconds` into its animation (in the file's own
// right-handed coordinates).
void StripAt(StripAnimation animation, double seconds, float x, float y, float out[3]);

}  // namespace zyd::test

namespace zyd::test {

// A video of `frames` plain pictures at `fps` (side × side, raw RGB in a NUT file), picture
// i all of colour (i * step, 40, 40).
void WriteRampVideo(const std::string& path, int frames, int fps, int side, int step);

}  // namespace zyd::test

namespace zyd::test {

// The strip as COLLADA, in its own units (`metres` a unit) and with z up: the same node
// animation (2 units up over 2 s), skin.png beside it (v from its bottom, as COLLADA counts).
void WriteColladaStrip(const std::string& path, double metres);

}  // namespace zyd::test

namespace zyd::test {

// The strip as an ASCII FBX 7.4 file with z up, in centimetres (UnitScaleFactor 1: its
// coordinates 100 times the strip's metres), its node rising 2 m over 2 s, skin.png beside.
void WriteFbxStrip(const std::string& path);

}  // namespace zyd::test
