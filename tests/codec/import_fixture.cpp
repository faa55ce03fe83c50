// glTF written by hand (JSON and little-endian buffers), so that the tests do not trust the
// library they test to write their input.
#include "tests/codec/import_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "codec/tools/mesh_io.h"

namespace zyd::test {
namespace {

// Appends the bytes of `v` as they lie in memory, so the output is little-endian only on a
// little-endian machine. The argument's type sets the width: 0.0f adds 4 bytes, uint8_t(0) adds 1,
// and a plain 0.0 would add 8 and shift everything after it.
template <class T>
void Put(std::vector<uint8_t>* b, const T& v) {
    const auto* p = reinterpret_cast<const uint8_t*>(&v);
    b->insert(b->end(), p, p + sizeof v);
}

// Pads with zeros up to a multiple of 4; a buffer that is already aligned, or empty, stays as it
// is.
void Align4(std::vector<uint8_t>* b) {
    while (b->size() % 4) b->push_back(0);
}

// A file that cannot be opened gives an empty vector, not an error.
std::vector<uint8_t> FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

// The three rows y = 0, 1, 2 get v = 0.9, 0.4, 0.1. No value lies on 0.5, so each vertex falls
// clearly inside one quadrant of the picture.
void StripUv(float x, float y, float* u, float* v) {
    *u = x < 0 ? 0.2f : 0.8f;
    *v = y < 0.5f ? 0.9f : y < 1.5f ? 0.4f : 0.1f;
}

// The index is 2 for the half with v >= 0.5, plus 1 for u >= 0.5: (0.2, 0.9) gives 2, the blue
// entry. The result points to three bytes of a static table, without alpha, and stays valid.
const uint8_t* QuadrantColour(float u, float v) {
    static const uint8_t colours[4][3] = {{230, 20, 20}, {20, 200, 20}, {20, 20, 230}, {240, 240, 240}};
    return colours[(v < 0.5f ? 0 : 2) + (u < 0.5f ? 0 : 1)];
}

void WriteQuadrantPng(const std::string& path, uint32_t side) {
    // Filled with 255 so that alpha is opaque; the loop below copies only the three colour bytes.
    std::vector<uint8_t> rgba(size_t(side) * side * 4, 255);
    for (uint32_t y = 0; y < side; ++y)
        for (uint32_t x = 0; x < side; ++x) {
            // Samples at pixel centres: with side 64, x = 31 gives 0.492 and x = 32 gives 0.508,
            // so the colours change exactly between the two middle columns.
            const uint8_t* c = QuadrantColour((float(x) + 0.5f) / float(side), (float(y) + 0.5f) / float(side));
            std::memcpy(&rgba[(size_t(y) * side + x) * 4], c, 3);
        }
    std::string error;
    ASSERT_TRUE(SavePng(path, rgba.data(), side, side, &error)) << error;
}

// Computes where a vertex with rest position (x, y) should be, and must match the keyframes that
// WriteStrip writes. Node moves up 1 per second and stops at 2. Skin moves sideways by the upper
// joint's share: y = 1 at 0.5 s gives 0.5 * 0.5 = 0.25.
void StripAt(StripAnimation animation, double seconds, float x, float y, float out[3]) {
    out[0] = x;
    out[1] = y;
    out[2] = 0;
    if (animation == StripAnimation::Node) out[1] += float(std::min(seconds, 2.0));
    // The top row follows the upper joint; the middle row is shared half and half.
    if (animation == StripAnimation::Skin) out[0] += float(std::min(seconds, 1.0)) * (y / 2.0f);
}

// Each block of data is appended to `bin` and then described by a view and an accessor, whose
// returned indices go into the JSON. The JSON is put together last because it needs the final
// buffer size.
void WriteStrip(const std::string& path, StripAnimation animation, StripPicture picture, bool glb) {
    const std::filesystem::path file(path);
    const std::string folder = file.parent_path().string();
    std::vector<uint8_t> bin;
    std::string views, accessors;
    int viewCount = 0;
    // Adds a view over bytes of `bin` and returns its index. The text and the counter must grow
    // together, or later references point at the wrong view.
    auto view = [&](size_t offset, size_t length) {
        views += std::string(viewCount ? "," : "") + "{\"buffer\":0,\"byteOffset\":" + std::to_string(offset) +
                 ",\"byteLength\":" + std::to_string(length) + "}";
        return viewCount++;
    };
    int accessorCount = 0;
    // `v` is the index of a view. `extra` is raw JSON that goes in before the closing brace, so it
    // must be empty or start with a comma.
    auto accessor = [&](int v, int componentType, size_t count, const char* type, const std::string& extra) {
        accessors += std::string(accessorCount ? "," : "") + "{\"bufferView\":" + std::to_string(v) +
                     ",\"componentType\":" + std::to_string(componentType) + ",\"count\":" + std::to_string(count) +
                     ",\"type\":\"" + type + "\"" + extra + "}";
        return accessorCount++;
    };
    // Vertices row by row: (-0.5, y) then (0.5, y).
    const float rows[3] = {0, 1, 2};
    size_t at = bin.size();
    for (float y : rows)
        for (float x : {-0.5f, 0.5f}) {
            Put(&bin, x);
            Put(&bin, y);
            Put(&bin, 0.0f);
        }
    // 5126 is glTF's code for float, 5123 below for uint16 and 5121 for uint8. glTF requires min
    // and max for positions, so they must follow any change to the rows.
    const int positions = accessor(view(at, bin.size() - at), 5126, 6, "VEC3",
                                   ",\"min\":[-0.5,0,0],\"max\":[0.5,2,0]");
    at = bin.size();
    for (int i = 0; i < 6; ++i) {
        Put(&bin, 0.0f);
        Put(&bin, 0.0f);
        Put(&bin, 1.0f);
    }
    const int normals = accessor(view(at, bin.size() - at), 5126, 6, "VEC3", "");
    at = bin.size();
    for (float y : rows)
        for (float x : {-0.5f, 0.5f}) {
            float u = 0, v = 0;
            StripUv(x, y, &u, &v);
            Put(&bin, u);
            Put(&bin, v);
        }
    const int uvs = accessor(view(at, bin.size() - at), 5126, 6, "VEC2", "");
    at = bin.size();
    // Two triangles per quad, counter-clockwise seen from +z, which agrees with the normals. The
    // loop variable's type makes each index 2 bytes, giving the 24 bytes passed to the view below.
    for (uint16_t i : {0, 1, 3, 0, 3, 2, 2, 3, 5, 2, 5, 4}) Put(&bin, i);
    Align4(&bin);
    const int indices = accessor(view(at, 24), 5123, 12, "SCALAR", "");
    std::string attributes = "\"POSITION\":" + std::to_string(positions) + ",\"NORMAL\":" + std::to_string(normals) +
                             ",\"TEXCOORD_0\":" + std::to_string(uvs);
    std::string nodes, skins, animations, extraNodes;
    if (animation == StripAnimation::Skin) {
        at = bin.size();
        for (int row = 0; row < 3; ++row)
            for (int k = 0; k < 2; ++k) {
                // These are positions in the skin's joint list [1,2], not node numbers: 0 is
                // "lower" and 1 is "upper". The last two slots are unused and get weight 0.
                Put(&bin, uint8_t(0));
                Put(&bin, uint8_t(1));
                Put(&bin, uint8_t(0));
                Put(&bin, uint8_t(0));
            }
        const int joints = accessor(view(at, bin.size() - at), 5121, 6, "VEC4", "");
        at = bin.size();
        for (int row = 0; row < 3; ++row)
            for (int k = 0; k < 2; ++k) {
                // The rows get 0, 0.5 and 1, so the weights of the middle row are (0.5, 0.5, 0, 0)
                // and each set adds up to 1.
                const float upper = float(row) / 2.0f;
                for (float w : {1.0f - upper, upper, 0.0f, 0.0f}) Put(&bin, w);
            }
        const int weights = accessor(view(at, bin.size() - at), 5126, 6, "VEC4", "");
        attributes += ",\"JOINTS_0\":" + std::to_string(joints) + ",\"WEIGHTS_0\":" + std::to_string(weights);
        // Inverse bind matrices: the lower joint at the origin, the upper one at (0, 2, 0).
        at = bin.size();
        // glTF stores matrices column by column, so the translation sits in elements 12 to 14 and
        // `ty` is its y. The inverse of a joint at y = 2 moves by -2.
        for (float ty : {0.0f, -2.0f})
            for (float m : {1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, ty, 0.0f,
                            1.0f})
                Put(&bin, m);
        const int ibm = accessor(view(at, bin.size() - at), 5126, 2, "MAT4", "");
        at = bin.size();
        for (float t : {0.0f, 1.0f}) Put(&bin, t);
        const int times = accessor(view(at, 8), 5126, 2, "SCALAR", ",\"min\":[0],\"max\":[1]");
        at = bin.size();
        // An animated translation replaces the node's own, so both keys repeat the joint's y = 2:
        // from (0,2,0) to (1,2,0).
        for (float v : {0.0f, 2.0f, 0.0f, 1.0f, 2.0f, 0.0f}) Put(&bin, v);
        const int moves = accessor(view(at, 24), 5126, 2, "VEC3", "");
        nodes = "{\"name\":\"strip\",\"mesh\":0,\"skin\":0},{\"name\":\"lower\",\"children\":[2]},"
                "{\"name\":\"upper\",\"translation\":[0,2,0]}";
        skins = ",\"skins\":[{\"joints\":[1,2],\"inverseBindMatrices\":" + std::to_string(ibm) + "}]";
        animations = ",\"animations\":[{\"name\":\"reach\",\"samplers\":[{\"input\":" + std::to_string(times) +
                     ",\"output\":" + std::to_string(moves) +
                     "}],\"channels\":[{\"sampler\":0,\"target\":{\"node\":2,\"path\":\"translation\"}}]}]";
        // "lower" is a second root of the scene; "upper" is reached as its child and must not be
        // listed.
        extraNodes = ",1";
    } else {
        nodes = "{\"name\":\"strip\",\"mesh\":0}";
        if (animation == StripAnimation::Node) {
            at = bin.size();
            for (float t : {0.0f, 2.0f}) Put(&bin, t);
            const int times = accessor(view(at, 8), 5126, 2, "SCALAR", ",\"min\":[0],\"max\":[2]");
            at = bin.size();
            // Moves the mesh node from (0,0,0) to (0,2,0) over two seconds, the same path as in
            // StripAt.
            for (float v : {0.0f, 0.0f, 0.0f, 0.0f, 2.0f, 0.0f}) Put(&bin, v);
            const int moves = accessor(view(at, 24), 5126, 2, "VEC3", "");
            animations = ",\"animations\":[{\"name\":\"rise\",\"samplers\":[{\"input\":" + std::to_string(times) +
                         ",\"output\":" + std::to_string(moves) +
                         "}],\"channels\":[{\"sampler\":0,\"target\":{\"node\":0,\"path\":\"translation\"}}]}]";
        }
    }
    std::string image;
    if (picture == StripPicture::Embedded) {
        const std::string png = folder + "/embedded-source.png";
        WriteQuadrantPng(png, 64);
        const std::vector<uint8_t> bytes = FileBytes(png);
        // The picture is only written to disk to get its bytes. Removing it leaves the embedded
        // copy as the only one.
        std::filesystem::remove(png);
        Align4(&bin);
        at = bin.size();
        bin.insert(bin.end(), bytes.begin(), bytes.end());
        image = "{\"bufferView\":" + std::to_string(view(at, bytes.size())) + ",\"mimeType\":\"image/png\"}";
    } else {
        // Missing names a file that is not written here, while Damaged puts plain text under the
        // name of a picture.
        const char* name = picture == StripPicture::Missing ? "missing.png" : "skin.png";
        image = std::string("{\"uri\":\"") + name + "\"}";
        if (picture == StripPicture::Beside) WriteQuadrantPng(folder + "/skin.png", 64);
        if (picture == StripPicture::Damaged) std::ofstream(folder + "/skin.png") << "not a picture at all";
    }
    // A PNG can have any length, and a GLB chunk must be a multiple of 4 long. Padding before the
    // JSON is built makes byteLength and the chunk length agree.
    Align4(&bin);
    // Named after the output, so "strip.gltf" gets "strip.bin" beside it. A GLB leaves the uri
    // out, which in glTF means the buffer is the file's binary chunk.
    const std::string binName = file.stem().string() + ".bin";
    std::string json = "{\"asset\":{\"version\":\"2.0\"},\"scene\":0,\"scenes\":[{\"nodes\":[0" + extraNodes +
                       "]}],\"nodes\":[" + nodes + "],\"meshes\":[{\"primitives\":[{\"attributes\":{" + attributes +
                       "},\"indices\":" + std::to_string(indices) +
                       ",\"material\":0}]}],\"materials\":[{\"name\":\"skin\",\"pbrMetallicRoughness\":{"
                       "\"baseColorTexture\":{\"index\":0}}}],\"textures\":[{\"source\":0}],\"images\":[" +
                       image + "],\"buffers\":[{\"byteLength\":" + std::to_string(bin.size()) +
                       (glb ? "" : ",\"uri\":\"" + binName + "\"") + "}],\"bufferViews\":[" + views +
                       "],\"accessors\":[" + accessors + "]" + skins + animations + "}";
    std::ofstream out(path, std::ios::binary);
    if (!glb) {
        out << json;
        std::ofstream(folder + "/" + binName, std::ios::binary).write(reinterpret_cast<const char*>(bin.data()),
                                                                       std::streamsize(bin.size()));
        return;
    }
    while (json.size() % 4) json += ' ';
    std::vector<uint8_t> g;
    Put(&g, uint32_t(0x46546C67));  // "glTF"
    Put(&g, uint32_t(2));
    // The total counts the 12-byte header and 8 bytes before each chunk: 1000 bytes of JSON and
    // 400 of data give 1428. The JSON has to be padded before this, since its size is used here
    // and in its chunk header.
    Put(&g, uint32_t(12 + 8 + json.size() + 8 + bin.size()));
    Put(&g, uint32_t(json.size()));
    Put(&g, uint32_t(0x4E4F534A));  // "JSON"
    g.insert(g.end(), json.begin(), json.end());
    Put(&g, uint32_t(bin.size()));
    Put(&g, uint32_t(0x004E4942));  // "BIN"
    g.insert(g.end(), bin.begin(), bin.end());
    out.write(reinterpret_cast<const char*>(g.data()), std::streamsize(g.size()));
}

}  // namespace zyd::test
