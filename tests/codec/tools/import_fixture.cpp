// glTF written by hand (JSON and little-endian buffers), so that the tests do not trust the
// library they test to write their input.
#include "tests/codec/tools/import_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include <turbojpeg.h>

#include "codec/tools/mesh_io.h"

namespace zyd::test {
namespace {

// Writes small inputs for the import tests: a strip of six vertices and four triangles as glTF,
// GLB, COLLADA or FBX, a four-colour picture to texture it, and a raw video whose red grows frame
// by frame. StripUv, QuadrantColour and StripAt define the coordinates, colours and positions that
// belong to the strip. For glTF, Put appends values to one buffer, and the JSON then describes
// each stretch of it by a view and an accessor. Put copies bytes as they lie in memory, so the
// output is little-endian only on a little-endian machine.
template <class T>
void Put(std::vector<uint8_t>* b, const T& v) {
    const auto* p = reinterpret_cast<const uint8_t*>(&v);
    b->insert(b->end(), p, p + sizeof v);
}

// Pads with zeros up to a multiple of four, because glTF wants float data at aligned offsets; a
// size that is already a multiple stays as it is.
void Align4(std::vector<uint8_t>* b) {
    while (b->size() % 4) b->push_back(0);
}

// A file that cannot be opened gives an empty vector, not an error, because the stream iterator is
// then at its end from the start.
std::vector<uint8_t> FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

// Puts each vertex well inside a quadrant of the picture, away from the borders where filtering
// mixes colours. Rows y = 0, 1, 2 get v = 0.9, 0.4, 0.1, with v counted from the top of the
// picture. The limits lie halfway between rows, so small rounding errors in y do no harm.
void StripUv(float x, float y, float* u, float* v) {
    *u = x < 0 ? 0.2f : 0.8f;
    *v = y < 0.5f ? 0.9f : y < 1.5f ? 0.4f : 0.1f;
}

// The index is twice the row plus the column: (0.8, 0.4) gives 0 + 1, the green entry. The result
// points to three bytes of static storage, without alpha, and the caller must not free it.
const uint8_t* QuadrantColour(float u, float v) {
    static const uint8_t colours[4][3] = {{230, 20, 20}, {20, 200, 20}, {20, 20, 230}, {240, 240, 240}};
    return colours[(v < 0.5f ? 0 : 2) + (u < 0.5f ? 0 : 1)];
}

void WriteQuadrantPng(const std::string& path, uint32_t side) {
    // Filled with 255 so that alpha is opaque: the loop below writes only three bytes of each
    // pixel.
    std::vector<uint8_t> rgba(size_t(side) * side * 4, 255);
    for (uint32_t y = 0; y < side; ++y)
        for (uint32_t x = 0; x < side; ++x) {
            // Sampled at pixel centres, so with an even side the border falls between two pixels:
            // for 64, column 31 gives 31.5 / 64, below a half, and column 32 gives 32.5 / 64,
            // above it.
            const uint8_t* c = QuadrantColour((float(x) + 0.5f) / float(side), (float(y) + 0.5f) / float(side));
            std::memcpy(&rgba[(size_t(y) * side + x) * 4], c, 3);
        }
    std::string error;
    // A failed ASSERT leaves only this function; the caller carries on, with the test marked as
    // failed.
    ASSERT_TRUE(SavePng(path, rgba.data(), side, side, &error)) << error;
}

void WriteQuadrantJpeg(const std::string& path, uint32_t side) {
    std::vector<uint8_t> rgb(size_t(side) * side * 3);
    for (uint32_t y = 0; y < side; ++y)
        for (uint32_t x = 0; x < side; ++x)
            std::memcpy(&rgb[(size_t(y) * side + x) * 3],
                        QuadrantColour((float(x) + 0.5f) / float(side), (float(y) + 0.5f) / float(side)), 3);
    tjhandle tj = tjInitCompress();
    ASSERT_NE(tj, nullptr);
    unsigned char* jpeg = nullptr;
    unsigned long bytes = 0;
    // Pitch 0 means rows without padding. The null buffer makes the library allocate the output,
    // hence tjFree below. 4:4:4 keeps colour at full resolution, so the quadrants do not bleed
    // into each other through subsampling.
    const int status = tjCompress2(tj, rgb.data(), int(side), 0, int(side), TJPF_RGB, &jpeg, &bytes, TJSAMP_444, 95,
                                   TJFLAG_ACCURATEDCT);
    if (status == 0)
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(jpeg), std::streamsize(bytes));
    tjFree(jpeg);
    tjDestroy(tj);
    // Checked only after the buffer and the handle are released, since a failed ASSERT returns at
    // once.
    ASSERT_EQ(status, 0);
}

// Gives the position that the animation written by WriteStrip yields for a rest vertex (x, y, 0).
// Both movements run at one unit a second and hold their last key: Node rises until 2 s, Skin
// shifts sideways until 1 s. At 0.5 s the middle row of Skin has moved 0.5 * 0.5 = 0.25. Other
// animations stay at rest.
void StripAt(StripAnimation animation, double seconds, float x, float y, float out[3]) {
    out[0] = x;
    out[1] = y;
    out[2] = 0;
    if (animation == StripAnimation::Node) out[1] += float(std::min(seconds, 2.0));
    // The top row follows the upper joint; the middle row is shared half and half.
    if (animation == StripAnimation::Skin) out[0] += float(std::min(seconds, 1.0)) * (y / 2.0f);
}

// Fills the binary buffer first, collecting the JSON for views and accessors on the way, because
// the JSON needs final offsets and sizes. The path must contain a folder, since pictures and the
// .bin file are named from that folder plus a slash.
void WriteStrip(const std::string& path, StripAnimation animation, StripPicture picture, bool glb) {
    const std::filesystem::path file(path);
    const std::string folder = file.parent_path().string();
    std::vector<uint8_t> bin;
    std::string views, accessors;
    int viewCount = 0;
    // Appends one bufferView and returns its index, which the accessor then refers to. Indices
    // follow the order of the calls, and the comma goes before each entry but the first, as JSON
    // allows no trailing one.
    auto view = [&](size_t offset, size_t length) {
        views += std::string(viewCount ? "," : "") + "{\"buffer\":0,\"byteOffset\":" + std::to_string(offset) +
                 ",\"byteLength\":" + std::to_string(length) + "}";
        return viewCount++;
    };
    int accessorCount = 0;
    // The component type, count and shape must agree with what Put wrote into the view, as nothing
    // here checks them. Text in extra has to begin with its own comma.
    auto accessor = [&](int v, int componentType, size_t count, const char* type, const std::string& extra) {
        accessors += std::string(accessorCount ? "," : "") + "{\"bufferView\":" + std::to_string(v) +
                     ",\"componentType\":" + std::to_string(componentType) + ",\"count\":" + std::to_string(count) +
                     ",\"type\":\"" + type + "\"" + extra + "}";
        return accessorCount++;
    };
    // Vertices row by row: (-0.5, y) then (0.5, y).
    const float rows[3] = {0, 1, 2};
    // Marks where the next block begins. A view is made only after its block is written, so its
    // length is the growth of the buffer: 6 vertices * 12 bytes = 72 here.
    size_t at = bin.size();
    for (float y : rows)
        for (float x : {-0.5f, 0.5f}) {
            Put(&bin, x);
            Put(&bin, y);
            Put(&bin, 0.0f);
        }
    // glTF requires min and max for positions, so these bounds must be changed together with the
    // rows and x values above.
    const int positions = accessor(view(at, bin.size() - at), 5126, 6, "VEC3", ",\"min\":[-0.5,0,0],\"max\":[0.5,2,0]");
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
    // Two triangles for each band between rows, counter-clockwise seen from +z to agree with the
    // normals. The loop variable's type matters: Put writes sizeof the value, so uint16_t gives 12
    // * 2 = 24 bytes.
    for (uint16_t i : {0, 1, 3, 0, 3, 2, 2, 3, 5, 2, 5, 4}) Put(&bin, i);
    Align4(&bin);
    const int indices = accessor(view(at, 24), 5123, 12, "SCALAR", "");
    // Two views over the same index bytes, six indices each: the lower band, then the upper band
    // 12 bytes later. Only TwoMaterials refers to them; in other files they stay unreferenced.
    const int lower = accessor(view(at, 12), 5123, 6, "SCALAR", ""),
              upper = accessor(view(at + 12, 12), 5123, 6, "SCALAR", "");
    std::string attributes = "\"POSITION\":" + std::to_string(positions) + ",\"NORMAL\":" + std::to_string(normals) +
                             ",\"TEXCOORD_0\":" + std::to_string(uvs);
    std::string nodes, skins, animations, extraNodes;
    if (animation == StripAnimation::Skin || animation == StripAnimation::SkinStill) {
        at = bin.size();
        for (int row = 0; row < 3; ++row)
            for (int k = 0; k < 2; ++k) {
                // Each vertex names joints 0 and 1, and the two spare entries get zero weight. The
                // numbers are positions in the skin's joints list, not node indices, and the casts
                // keep each one to a single byte.
                Put(&bin, uint8_t(0));
                Put(&bin, uint8_t(1));
                Put(&bin, uint8_t(0));
                Put(&bin, uint8_t(0));
            }
        const int joints = accessor(view(at, bin.size() - at), 5121, 6, "VEC4", "");
        at = bin.size();
        for (int row = 0; row < 3; ++row)
            for (int k = 0; k < 2; ++k) {
                // The share of the upper joint grows by row as 0, 0.5, 1, and the lower joint gets
                // the rest, so the weights of a vertex add up to one.
                const float upper = float(row) / 2.0f;
                for (float w : {1.0f - upper, upper, 0.0f, 0.0f}) Put(&bin, w);
            }
        const int weights = accessor(view(at, bin.size() - at), 5126, 6, "VEC4", "");
        attributes += ",\"JOINTS_0\":" + std::to_string(joints) + ",\"WEIGHTS_0\":" + std::to_string(weights);
        // Inverse bind matrices: the lower joint at the origin, the upper one at (0, 2, 0).
        at = bin.size();
        // glTF stores matrices column by column, so the translation sits in the last four numbers.
        // The -2 cancels the upper joint's rest height, which leaves the mesh undeformed in the
        // rest pose.
        for (float ty : {0.0f, -2.0f})
            for (float m :
                 {1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, ty, 0.0f, 1.0f})
                Put(&bin, m);
        const int ibm = accessor(view(at, bin.size() - at), 5126, 2, "MAT4", "");
        at = bin.size();
        for (float t : {0.0f, 1.0f}) Put(&bin, t);
        const int times = accessor(view(at, 8), 5126, 2, "SCALAR", ",\"min\":[0],\"max\":[1]");
        at = bin.size();
        // An animated translation replaces the node's own one, so both keys repeat the rest height
        // 2: the joint goes from (0, 2, 0) to (1, 2, 0). Without it the joint would drop to the
        // origin.
        for (float v : {0.0f, 2.0f, 0.0f, 1.0f, 2.0f, 0.0f}) Put(&bin, v);
        const int moves = accessor(view(at, 24), 5126, 2, "VEC3", "");
        // The order fixes the node indices used below: 0 is the mesh, 1 the lower joint and 2 the
        // upper one, which is both the second joint and the target of the animation.
        nodes =
            "{\"name\":\"strip\",\"mesh\":0,\"skin\":0},{\"name\":\"lower\",\"children\":[2]},"
            "{\"name\":\"upper\",\"translation\":[0,2,0]}";
        skins = ",\"skins\":[{\"joints\":[1,2],\"inverseBindMatrices\":" + std::to_string(ibm) + "}]";
        // SkinStill keeps the skin and the key data but gets no animation, so nothing moves the
        // joints.
        if (animation == StripAnimation::Skin)
            animations = ",\"animations\":[{\"name\":\"reach\",\"samplers\":[{\"input\":" + std::to_string(times) +
                         ",\"output\":" + std::to_string(moves) +
                         "}],\"channels\":[{\"sampler\":0,\"target\":{\"node\":2,\"path\":\"translation\"}}]}]";
        // Adds the lower joint to the scene's roots; the upper one is reached as its child.
        extraNodes = ",1";
    } else {
        nodes = "{\"name\":\"strip\",\"mesh\":0}";
        if (animation == StripAnimation::Node) {
            at = bin.size();
            for (float t : {0.0f, 2.0f}) Put(&bin, t);
            const int times = accessor(view(at, 8), 5126, 2, "SCALAR", ",\"min\":[0],\"max\":[2]");
            at = bin.size();
            // From (0, 0, 0) to (0, 2, 0) over two seconds, the one unit a second that StripAt
            // computes.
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
        // The picture is needed as a file only long enough to read its bytes. Removing it leaves
        // the copy in the buffer as the one source for the importer.
        std::filesystem::remove(png);
        Align4(&bin);
        at = bin.size();
        bin.insert(bin.end(), bytes.begin(), bytes.end());
        image = "{\"bufferView\":" + std::to_string(view(at, bytes.size())) + ",\"mimeType\":\"image/png\"}";
    } else {
        // Only the name is chosen here. Missing gets a name for which no file is written, while
        // Damaged shares skin.png with the good pictures and gets text as its content below.
        const char* name = picture == StripPicture::Missing ? "missing.png"
                           : picture == StripPicture::Jpeg  ? "skin.jpg"
                                                            : "skin.png";
        image = std::string("{\"uri\":\"") + name + "\"}";
        if (picture == StripPicture::Beside || picture == StripPicture::TwoMaterials)
            WriteQuadrantPng(folder + "/skin.png", 64);
        if (picture == StripPicture::Jpeg) WriteQuadrantJpeg(folder + "/skin.jpg", 64);
        if (picture == StripPicture::Damaged) std::ofstream(folder + "/skin.png") << "not a picture at all";
    }
    // An embedded PNG can have any length. Padding before the JSON is built keeps byteLength equal
    // to the size of the GLB binary chunk, which must be a multiple of four.
    Align4(&bin);
    const std::string binName = file.stem().string() + ".bin";
    std::string primitives =
        "{\"attributes\":{" + attributes + "},\"indices\":" + std::to_string(indices) + ",\"material\":0}";
    std::string materials = "{\"name\":\"skin\",\"pbrMetallicRoughness\":{\"baseColorTexture\":{\"index\":0}}}";
    if (picture == StripPicture::TwoMaterials) {
        // Both primitives share the same vertices and differ only in indices and material, so the
        // lower band is textured and the upper one painted.
        primitives = "{\"attributes\":{" + attributes + "},\"indices\":" + std::to_string(lower) +
                     ",\"material\":0},{\"attributes\":{" + attributes + "},\"indices\":" + std::to_string(upper) +
                     ",\"material\":1}";
        // Bytes become factors from 0 to 1, so 255 is written as 1.000000. This material has no
        // texture, so its colour comes from the factor alone.
        materials += ",{\"name\":\"paint\",\"pbrMetallicRoughness\":{\"baseColorFactor\":[" +
                     std::to_string(kPaint[0] / 255.0) + "," + std::to_string(kPaint[1] / 255.0) + "," +
                     std::to_string(kPaint[2] / 255.0) + ",1]}}";
    }
    // In a GLB the buffer has no uri, which by the glTF rules makes it refer to the binary chunk.
    // Otherwise it names the .bin file by a relative path, so the two files must stay in one
    // folder.
    std::string json = "{\"asset\":{\"version\":\"2.0\"},\"scene\":0,\"scenes\":[{\"nodes\":[0" + extraNodes +
                       "]}],\"nodes\":[" + nodes + "],\"meshes\":[{\"primitives\":[" + primitives +
                       "]}],\"materials\":[" + materials + "],\"textures\":[{\"source\":0}],\"images\":[" + image +
                       "],\"buffers\":[{\"byteLength\":" + std::to_string(bin.size()) +
                       (glb ? "" : ",\"uri\":\"" + binName + "\"") + "}],\"bufferViews\":[" + views +
                       "],\"accessors\":[" + accessors + "]" + skins + animations + "}";
    std::ofstream out(path, std::ios::binary);
    if (!glb) {
        out << json;
        std::ofstream(folder + "/" + binName, std::ios::binary)
            .write(reinterpret_cast<const char*>(bin.data()), std::streamsize(bin.size()));
        return;
    }
    while (json.size() % 4) json += ' ';
    std::vector<uint8_t> g;
    Put(&g, uint32_t(0x46546C67));  // "glTF"
    Put(&g, uint32_t(2));
    // The total covers the 12-byte header, two chunk headers of 8 bytes and both payloads. It is
    // right only because the JSON was padded before this point, with spaces, which a JSON parser
    // skips.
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

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace zyd::test {

// Writes uncompressed pictures whose red is the frame number times step, capped at 255, so that a
// colour tells which frame was decoded. With step 10, frame 7 has red 70; frames beyond the cap
// look alike. Green and blue stay at 40.
void WriteRampVideo(const std::string& path, int frames, int fps, int side, int step) {
    AVFormatContext* out = nullptr;
    ASSERT_GE(avformat_alloc_output_context2(&out, nullptr, "nut", path.c_str()), 0);
    AVStream* st = avformat_new_stream(out, nullptr);
    ASSERT_NE(st, nullptr);
    st->time_base = AVRational{1, fps};
    st->codecpar->codec_type = AVMEDIA_TYPE_VIDEO;
    st->codecpar->codec_id = AV_CODEC_ID_RAWVIDEO;
    st->codecpar->format = AV_PIX_FMT_RGB24;
    // Without its tag the container would guess the layout from the bits per sample.
    st->codecpar->codec_tag = avcodec_pix_fmt_to_codec_tag(AV_PIX_FMT_RGB24);
    st->codecpar->bits_per_coded_sample = 24;
    st->codecpar->width = side;
    st->codecpar->height = side;
    ASSERT_GE(avio_open(&out->pb, path.c_str(), AVIO_FLAG_WRITE), 0);
    ASSERT_GE(avformat_write_header(out, nullptr), 0);
    std::vector<uint8_t> picture(size_t(side) * side * 3);
    for (int i = 0; i < frames; ++i) {
        for (size_t p = 0; p < picture.size(); p += 3) {
            picture[p] = uint8_t(std::min(255, i * step));
            picture[p + 1] = picture[p + 2] = 40;
        }
        AVPacket* packet = av_packet_alloc();
        ASSERT_GE(av_new_packet(packet, int(picture.size())), 0);
        std::memcpy(packet->data, picture.data(), picture.size());
        // Writing the header may change the stream's time base, so times are converted from 1/fps
        // into the one it holds now rather than stored as the bare frame number.
        packet->pts = packet->dts = av_rescale_q(i, AVRational{1, fps}, st->time_base);
        packet->duration = av_rescale_q(1, AVRational{1, fps}, st->time_base);
        packet->stream_index = st->index;
        // A raw picture depends on no other, so every packet is a key frame that a reader can seek
        // to.
        packet->flags |= AV_PKT_FLAG_KEY;
        // The muxer takes over the packet's data here, so the call below frees only the emptied
        // packet itself.
        ASSERT_GE(av_interleaved_write_frame(out, packet), 0);
        av_packet_free(&packet);
    }
    // The trailer flushes packets still held for interleaving, so it has to come before the file
    // is closed. Freeing the context does not close a file opened with avio_open, hence the
    // separate close.
    ASSERT_GE(av_write_trailer(out), 0);
    avio_closep(&out->pb);
    avformat_free_context(out);
}

}  // namespace zyd::test

namespace zyd::test {

// Writes the strip with z up and a rise of 2 units along z in two seconds. The coordinates are the
// same for any value of metres, which only sets the unit: with 0.01 the strip is 2 cm high.
void WriteColladaStrip(const std::string& path, double metres) {
    std::string positions, uvs, triangles;
    for (float y : {0.0f, 1.0f, 2.0f})
        for (float x : {-0.5f, 0.5f}) {
            float u = 0, v = 0;
            StripUv(x, y, &u, &v);
            // The strip's (x, y, 0) becomes (x, 0, y), and its normal (0, 0, 1) turns into (0, -1,
            // 0) in the same way.
            positions += std::to_string(x) + " 0 " + std::to_string(y) + " ";  // z is up
            // COLLADA counts the second coordinate from the bottom of the picture and StripUv from
            // the top, so 0.9 is written as 0.1.
            uvs += std::to_string(u) + " " + std::to_string(1 - v) + " ";
        }
    // Each corner is three indices: position, normal and texture coordinate, in the order of the
    // offsets 0, 1, 2 below. The middle one is 0 throughout because the file holds a single
    // normal.
    for (int i : {0, 1, 3, 0, 3, 2, 2, 3, 5, 2, 5, 4}) triangles += std::to_string(i) + " 0 " + std::to_string(i) + " ";
    const std::string folder = std::filesystem::path(path).parent_path().string();
    WriteQuadrantPng(folder + "/skin.png", 64);
    std::ofstream(path) << R"(<?xml version="1.0" encoding="utf-8"?>
<COLLADA xmlns="http://www.collada.org/2005/11/COLLADASchema" version="1.4.1">
  <asset><unit name="unit" meter=")"
                        << metres << R"("/><up_axis>Z_UP</up_axis></asset>
  <library_images><image id="skin-png"><init_from>skin.png</init_from></image></library_images>
  <library_effects><effect id="skin-fx"><profile_COMMON>
    <newparam sid="skin-surface"><surface type="2D"><init_from>skin-png</init_from></surface></newparam>
    <newparam sid="skin-sampler"><sampler2D><source>skin-surface</source></sampler2D></newparam>
    <technique sid="common"><lambert><diffuse><texture texture="skin-sampler" texcoord="UVMap"/></diffuse></lambert></technique>
  </profile_COMMON></effect></library_effects>
  <library_materials><material id="skin-mat" name="skin"><instance_effect url="#skin-fx"/></material></library_materials>
  <library_geometries><geometry id="strip-mesh"><mesh>
    <source id="strip-pos"><float_array id="strip-pos-a" count="18">)"
                        << positions << R"(</float_array>
      <technique_common><accessor source="#strip-pos-a" count="6" stride="3"><param name="X" type="float"/><param name="Y" type="float"/><param name="Z" type="float"/></accessor></technique_common></source>
    <source id="strip-nrm"><float_array id="strip-nrm-a" count="3">0 -1 0</float_array>
      <technique_common><accessor source="#strip-nrm-a" count="1" stride="3"><param name="X" type="float"/><param name="Y" type="float"/><param name="Z" type="float"/></accessor></technique_common></source>
    <source id="strip-uv"><float_array id="strip-uv-a" count="12">)"
                        << uvs << R"(</float_array>
      <technique_common><accessor source="#strip-uv-a" count="6" stride="2"><param name="S" type="float"/><param name="T" type="float"/></accessor></technique_common></source>
    <vertices id="strip-vtx"><input semantic="POSITION" source="#strip-pos"/></vertices>
    <triangles material="skin-material" count="4">
      <input semantic="VERTEX" source="#strip-vtx" offset="0"/>
      <input semantic="NORMAL" source="#strip-nrm" offset="1"/>
      <input semantic="TEXCOORD" source="#strip-uv" offset="2" set="0"/>
      <p>)" << triangles << R"(</p>
    </triangles>
  </mesh></geometry></library_geometries>
  <library_animations><animation id="rise">
    <source id="rise-in"><float_array id="rise-in-a" count="2">0 2</float_array>
      <technique_common><accessor source="#rise-in-a" count="2" stride="1"><param name="TIME" type="float"/></accessor></technique_common></source>
    <source id="rise-out"><float_array id="rise-out-a" count="6">0 0 0 0 0 2</float_array>
      <technique_common><accessor source="#rise-out-a" count="2" stride="3"><param name="X" type="float"/><param name="Y" type="float"/><param name="Z" type="float"/></accessor></technique_common></source>
    <source id="rise-how"><Name_array id="rise-how-a" count="2">LINEAR LINEAR</Name_array>
      <technique_common><accessor source="#rise-how-a" count="2" stride="1"><param name="INTERPOLATION" type="name"/></accessor></technique_common></source>
    <sampler id="rise-sampler"><input semantic="INPUT" source="#rise-in"/><input semantic="OUTPUT" source="#rise-out"/><input semantic="INTERPOLATION" source="#rise-how"/></sampler>
    <channel source="#rise-sampler" target="strip/location"/>
  </animation></library_animations>
  <library_visual_scenes><visual_scene id="scene">
    <node id="strip" name="strip"><translate sid="location">0 0 0</translate>
      <instance_geometry url="#strip-mesh"><bind_material><technique_common>
        <instance_material symbol="skin-material" target="#skin-mat"><bind_vertex_input semantic="UVMap" input_semantic="TEXCOORD" input_set="0"/></instance_material>
      </technique_common></bind_material></instance_geometry>
    </node>
  </visual_scene></library_visual_scenes>
  <scene><instance_visual_scene url="#scene"/></scene>
</COLLADA>
)";
}

}  // namespace zyd::test

namespace zyd::test {

// Fills three marks in a text template and writes the result with its picture beside it. The
// triangles are those of the other writers, but FBX ends a polygon with a negative index, -(i +
// 1): 0,1,-4 is the triangle 0, 1, 3. The UV numbers are typed in, as StripUv's values with v
// flipped, so a change to StripUv must be repeated here by hand.
void WriteFbxStrip(const std::string& path) {
    std::string text = R"fbx(; FBX 7.4.0 project file
FBXHeaderExtension:  {
	FBXHeaderVersion: 1003
	FBXVersion: 7400
}
GlobalSettings:  {
	Version: 1000
	Properties70:  {
		P: "UpAxis", "int", "Integer", "",2
		P: "UpAxisSign", "int", "Integer", "",1
		P: "FrontAxis", "int", "Integer", "",1
		P: "FrontAxisSign", "int", "Integer", "",-1
		P: "CoordAxis", "int", "Integer", "",0
		P: "CoordAxisSign", "int", "Integer", "",1
		P: "UnitScaleFactor", "double", "Number", "",@UNIT@
	}
}
Objects:  {
	Geometry: 1000, "Geometry::strip", "Mesh" {
		Vertices: *18 {
			a: @VERTICES@
		}
		PolygonVertexIndex: *12 {
			a: 0,1,-4,0,3,-3,2,3,-6,2,5,-5
		}
		GeometryVersion: 124
		LayerElementNormal: 0 {
			Version: 101
			Name: ""
			MappingInformationType: "ByVertice"
			ReferenceInformationType: "Direct"
			Normals: *18 {
				a: 0,-1,0,0,-1,0,0,-1,0,0,-1,0,0,-1,0,0,-1,0
			}
		}
		LayerElementUV: 0 {
			Version: 101
			Name: "UVMap"
			MappingInformationType: "ByVertice"
			ReferenceInformationType: "Direct"
			UV: *12 {
				a: 0.2,0.1,0.8,0.1,0.2,0.6,0.8,0.6,0.2,0.9,0.8,0.9
			}
		}
		LayerElementMaterial: 0 {
			Version: 101
			Name: ""
			MappingInformationType: "AllSame"
			ReferenceInformationType: "IndexToDirect"
			Materials: *1 {
				a: 0
			}
		}
		Layer: 0 {
			Version: 100
			LayerElement:  {
				Type: "LayerElementNormal"
				TypedIndex: 0
			}
			LayerElement:  {
				Type: "LayerElementUV"
				TypedIndex: 0
			}
			LayerElement:  {
				Type: "LayerElementMaterial"
				TypedIndex: 0
			}
		}
	}
	Model: 2000, "Model::strip", "Mesh" {
		Version: 232
		Properties70:  {
			P: "Lcl Translation", "Lcl Translation", "", "A",0,0,0
		}
	}
	Material: 3000, "Material::skin", "" {
		Version: 102
		ShadingModel: "lambert"
		Properties70:  {
			P: "DiffuseColor", "Color", "", "A",1,1,1
		}
	}
	Texture: 4000, "Texture::skin", "" {
		Type: "TextureVideoClip"
		Version: 202
		TextureName: "Texture::skin"
		FileName: "skin.png"
		RelativeFilename: "skin.png"
	}
	AnimationStack: 5000, "AnimStack::rise", "" {
		Properties70:  {
			P: "LocalStop", "KTime", "Time", "",92372316000
		}
	}
	AnimationLayer: 6000, "AnimLayer::base", "" {
	}
	AnimationCurveNode: 7000, "AnimCurveNode::T", "" {
		Properties70:  {
			P: "d|X", "Number", "", "A",0
			P: "d|Y", "Number", "", "A",0
			P: "d|Z", "Number", "", "A",0
		}
	}
	AnimationCurve: 8000, "AnimCurve::", "" {
		Default: 0
		KeyVer: 4008
		KeyTime: *2 {
			a: 0,92372316000
		}
		KeyValueFloat: *2 {
			a: 0,@RISE@
		}
		KeyAttrFlags: *1 {
			a: 260
		}
		KeyAttrDataFloat: *4 {
			a: 0,0,0,0
		}
		KeyAttrRefCount: *1 {
			a: 2
		}
	}
}
Connections:  {
	C: "OO",2000,0
	C: "OO",1000,2000
	C: "OO",3000,2000
	C: "OP",4000,3000, "DiffuseColor"
	C: "OO",6000,5000
	C: "OO",7000,6000
	C: "OP",7000,2000, "Lcl Translation"
	C: "OP",8000,7000, "d|Z"
}
)fbx";
    std::string vertices;
    // FBX lengths are centimetres at a unit factor of 1, so the strip's coordinates are multiplied
    // by 100 and the top row lies at z = 200.
    for (float y : {0.0f, 1.0f, 2.0f})
        for (float x : {-0.5f, 0.5f})  // z is up
            vertices += (vertices.empty() ? "" : ",") + std::to_string(x * 100) + ",0," + std::to_string(y * 100);
    auto put = [&](const std::string& name, const std::string& value) {
        // Replaces the first occurrence only. The name must be present in the text: otherwise find
        // returns npos and replace throws std::out_of_range.
        text.replace(text.find(name), name.size(), value);
    };
    put("@UNIT@", "1");
    put("@VERTICES@", vertices);
    // The curve drives d|Z, the up axis here, so 200 is the same rise of two metres in
    // centimetres. It has to change along with the factor 100 above.
    put("@RISE@", "200");
    std::ofstream(path) << text;
    WriteQuadrantPng(std::filesystem::path(path).parent_path().string() + "/skin.png", 64);
}

}  // namespace zyd::test
