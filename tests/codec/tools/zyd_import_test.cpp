// `zyd import` end to end on small models the tests write: the decoded frames move as the
// file's node and skeletal animations say, show the file's picture the right way up, in
// every profile; mesh sequences; and a clear error for each input it cannot take.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "codec/testing/decoded_frame.h"
#include "codec/testing/test_sequences.h"
#include "codec/tools/mesh_io.h"
#include "tests/codec/tools/import_fixture.h"
#include "tests/codec/tools/tool_run.h"

namespace zyd::test {
namespace {

// Sum of the three channel differences, from 0 to 765. The bytes are promoted to int before
// subtracting, so a negative difference does not wrap. Alpha is not compared.
int ColourDistance(const uint8_t* a, const uint8_t* b) {
    return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
}

// Every vertex of the strip at `seconds` is in the decoded frame (within `tolerance`, the
// file's x mirrored unless `kept`), and shows its own picture's colour.
void ExpectStrip(const DecodedFrame& f, StripAnimation animation, double seconds, bool kept, float tolerance) {
    // A failed ASSERT returns from this helper only; the calling test goes on to its next frame or
    // check. Exact counts matter: a vertex split or a triangle dropped by the import would fail
    // here.
    ASSERT_EQ(f.model.vertexCount, 6u);
    ASSERT_EQ(f.model.triangleCount, 4u);
    for (float y : {0.0f, 1.0f, 2.0f})
        for (float x : {-0.5f, 0.5f}) {
            float want[3];
            StripAt(animation, seconds, x, y, want);
            if (!kept) want[0] = -want[0];
            // vertexCount stands for "not found", as no index reaches it. Vertices are searched
            // for by position because the encoder may store them in another order than the file.
            uint32_t found = f.model.vertexCount;
            for (uint32_t i = 0; i < f.model.vertexCount; ++i) {
                const float* p = &f.model.positions[i * 3];
                if (std::abs(p[0] - want[0]) <= tolerance && std::abs(p[1] - want[1]) <= tolerance &&
                    std::abs(p[2] - want[2]) <= tolerance)
                    found = i;
            }
            // Has to be an ASSERT: going on without a match would read the texture coordinates
            // past their end.
            ASSERT_LT(found, f.model.vertexCount) << "no vertex at (" << want[0] << ", " << want[1] << ", " << want[2]
                                                  << ") at " << seconds << " s (vertex " << x << ", " << y << ")";
            float u = 0, v = 0;
            StripUv(x, y, &u, &v);
            // The import may move the picture within its atlas, so the decoded UV need not equal
            // the file's. The texel under the decoded UV is therefore compared with the colour the
            // source picture has at the file's UV.
            const uint8_t* got = f.Texel(f.model.uvs[found * 2], f.model.uvs[found * 2 + 1]);
            EXPECT_LT(ColourDistance(got, QuadrantColour(u, v)), 60)
                << "vertex " << x << ", " << y << " shows " << int(got[0]) << "," << int(got[1]) << "," << int(got[2]);
        }
}

// The triangles whose winding turns about their normals (right-handed), as in the file:
// the side the normals point to is the front, mirrored or not.
int FrontsAlongNormals(const Model& m) {
    int n = 0;
    for (uint32_t t = 0; t < m.triangleCount; ++t) {
        const uint32_t* i = &m.indices[t * 3];
        const float *a = &m.positions[i[0] * 3], *b = &m.positions[i[1] * 3], *c = &m.positions[i[2] * 3];
        const float u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]}, v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
        // The cross product of two edges points to the side from which the corners run
        // counter-clockwise. For corners (-0.5, 0, 0), (0.5, 0, 0), (0.5, 1, 0) the edges are (1,
        // 0, 0) and (1, 1, 0) and the product is (0, 0, 1). With all three normals (0, 0, 1),
        // `along` sums to 3; with the corners turned the other way it would be -3.
        const float cross[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
        float along = 0;
        for (int k = 0; k < 3; ++k)
            for (int d = 0; d < 3; ++d) along += cross[d] * m.normals[i[k] * 3 + d];
        // Adds one for each triangle that agrees with its normals. A triangle without area has a
        // zero product and is not counted.
        n += along > 0;
    }
    return n;
}

// Each row pairs an animation with a container, a picture source and a profile, so that a failure
// in one combination shows under its own name. --keep-handedness leaves x as in the file, which is
// why ExpectStrip is called with `kept` true.
TEST(ZydImport, BakesNodeAndSkeletalAnimationsFrameByFrame) {
    const struct {
        const char* name;
        StripAnimation animation;
        StripPicture picture;
        bool glb;
        const char* options;
        double seconds;  // the animation's length
        // How far a coordinate may be off. The lossless rows allow only float rounding, the
        // quantised and stream rows 2e-3 for the precision those profiles give up.
        float tolerance;
    } cases[] = {
        {"node gltf lossless", StripAnimation::Node, StripPicture::Beside, false, "--encoding dxt1", 2, 1e-5f},
        {"skin glb lossless", StripAnimation::Skin, StripPicture::Embedded, true, "--encoding dxt1", 1, 1e-5f},
        {"skin gltf jpeg quantised", StripAnimation::Skin, StripPicture::Jpeg, false, "--profile quantised", 1, 2e-3f},
        {"node glb stream video", StripAnimation::Node, StripPicture::Embedded, true, "--profile stream", 2, 2e-3f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new directory for each row, so that a picture or buffer left by an earlier row cannot
        // stand in for one this row failed to write.
        TempDir dir;
        const std::string model = dir.Path(c.glb ? "strip.glb" : "strip.gltf"), seq = dir.Path("strip.zyd");
        WriteStrip(model, c.animation, c.picture, c.glb);
        const ToolOutput r =
            RunZyd("import -o " + seq + " --fps 10 --atlas-size 64 --keep-handedness " + c.options + " " + model);
        ASSERT_EQ(r.status, 0) << r.out;
        DecodedFrame f;
        // Frame 0 is decoded first for its header alone: the frame count is needed to choose the
        // frames below.
        ASSERT_TRUE(DecodeFrame(seq, 0, &f));
        // The whole animation at 10 frames a second, both ends included.
        EXPECT_EQ(f.header.frameCount, uint32_t(std::lround(c.seconds * 10)) + 1);
        EXPECT_FLOAT_EQ(f.header.frameRate, 10.0f);
        // The list is built once, before the loop decodes into f again. The node rows have 2 * 10
        // + 1 = 21 frames, so the last is 20; the skin rows have 11, so it is 10. Frame 3, at 0.3
        // s, tests a pose between the two ends.
        for (uint32_t frame : {0u, 3u, f.header.frameCount - 1}) {
            SCOPED_TRACE("frame " + std::to_string(frame));
            ASSERT_TRUE(DecodeFrame(seq, frame, &f));
            ExpectStrip(f, c.animation, frame / 10.0, true, c.tolerance);
        }
    }
}

// Two materials, a picture and a plain colour, in one atlas: each triangle shows its own.
TEST(ZydImport, MaterialsShareOneAtlas) {
    TempDir dir;
    WriteStrip(dir.Path("two.gltf"), StripAnimation::Node, StripPicture::TwoMaterials, false);
    const ToolOutput r = RunZyd("import -o " + dir.Path("two.zyd") + " --fps 1 --atlas-size 128 --keep-handedness " +
                                "--encoding dxt1 " + dir.Path("two.gltf"));
    ASSERT_EQ(r.status, 0) << r.out;
    DecodedFrame f;
    // At one frame a second, frame 1 is the pose at 1 s, halfway through the rise.
    ASSERT_TRUE(DecodeFrame(dir.Path("two.zyd"), 1, &f));
    ASSERT_EQ(f.model.triangleCount, 4u);
    int painted = 0, pictured = 0;
    for (uint32_t t = 0; t < 4; ++t) {
        const uint32_t* i = &f.model.indices[t * 3];
        float middle = 0;
        for (int k = 0; k < 3; ++k) middle += f.model.positions[i[k] * 3 + 1] / 3;
        // `middle` is the mean height of the three corners. Less the rise, the lower two triangles
        // have means of 1/3 and 2/3 and the upper two 4/3 and 5/3, so 1 parts the materials
        // cleanly.
        const bool upper = middle - 1 > 1;  // the node has risen by 1 at 1 s
        for (int k = 0; k < 3; ++k) {
            const float* p = &f.model.positions[i[k] * 3];
            const uint8_t* got = f.Texel(f.model.uvs[i[k] * 2], f.model.uvs[i[k] * 2 + 1]);
            if (upper) {
                EXPECT_LT(ColourDistance(got, kPaint), 30) << "triangle " << t;
                ++painted;
            } else {
                float u = 0, v = 0;
                // StripUv expects the strip's resting coordinates, so the rise of 1 is taken off
                // again.
                StripUv(p[0], p[1] - 1, &u, &v);
                EXPECT_LT(ColourDistance(got, QuadrantColour(u, v)), 60) << "triangle " << t << " corner " << k;
                ++pictured;
            }
        }
    }
    // Two triangles of three corners for each material. Without these counts the test could pass
    // with one of the branches never taken.
    EXPECT_EQ(painted, 6);
    EXPECT_EQ(pictured, 6);
}

// Imports one file three ways: a mirrored part of the animation, the unmirrored pose at 0 s, and a
// turned and scaled pose. The first import's frame is kept for the winding check against the
// second.
TEST(ZydImport, TimeRangeScaleUpAxisAndHandedness) {
    TempDir dir;
    WriteStrip(dir.Path("strip.gltf"), StripAnimation::Node, StripPicture::Beside, false);
    // From 0.5 s to 1.5 s at 4 frames a second: five frames, the first at 0.5 s.
    ToolOutput r = RunZyd("import -o " + dir.Path("part.zyd") + " --fps 4 --start 0.5 --end 1.5 --atlas-size 64 " +
                          dir.Path("strip.gltf"));
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("animation 'rise'"), std::string::npos) << r.out;
    DecodedFrame f;
    // The range is 1 s long, so it gives 1 * 4 + 1 = 5 frames, and frame 4 lies at 0.5 + 4 / 4 =
    // 1.5 s.
    ASSERT_TRUE(DecodeFrame(dir.Path("part.zyd"), 4, &f));
    EXPECT_EQ(f.header.frameCount, 5u);
    ExpectStrip(f, StripAnimation::Node, 1.5, false, 1e-5f);  // mirrored in x by default
    // f must still hold a mirrored frame when FrontsAlongNormals reads it below, so nothing else
    // may be decoded into it before then.
    ASSERT_TRUE(DecodeFrame(dir.Path("part.zyd"), 0, &f));
    ExpectStrip(f, StripAnimation::Node, 0.5, false, 1e-5f);
    // Mirrored, the triangles are turned too, so that the same side is the front.
    DecodedFrame kept;
    // --end 0 stops the range at time 0, before the node has risen.
    r = RunZyd("import -o " + dir.Path("kept.zyd") + " --atlas-size 64 --keep-handedness --end 0 " +
               dir.Path("strip.gltf"));
    ASSERT_EQ(r.status, 0) << r.out;
    ASSERT_TRUE(DecodeFrame(dir.Path("kept.zyd"), 0, &kept));
    // Negating x alone would turn every triangle's winding while normals along z stay as they are,
    // and the count would drop from 4 to 0. Four in both models shows that the import reorders the
    // corners when it mirrors.
    EXPECT_EQ(FrontsAlongNormals(f.model), 4);
    EXPECT_EQ(FrontsAlongNormals(kept.model), 4);
    // The file's z up (-> y), scaled by 1000: vertex (x, y, 0) lands at 1000 * (x, 0, -y).
    r = RunZyd("import -o " + dir.Path("z.zyd") + " --atlas-size 64 --keep-handedness --end 0 --up z --scale 1000 " +
               dir.Path("strip.gltf"));
    ASSERT_EQ(r.status, 0) << r.out;
    ASSERT_TRUE(DecodeFrame(dir.Path("z.zyd"), 0, &f));
    ASSERT_EQ(f.model.vertexCount, 6u);
    // Starting from 0 is enough, since the strip runs towards negative z: its bottom row stays at
    // 0 and its top row, y = 2, lands at 1000 * -2 = -2000.
    float lowest = 0;
    for (uint32_t i = 0; i < 6; ++i) {
        EXPECT_NEAR(f.model.positions[i * 3 + 1], 0.0f, 1e-3f);
        lowest = std::min(lowest, f.model.positions[i * 3 + 2]);
    }
    EXPECT_NEAR(lowest, -2000.0f, 1e-2f);
}

// A skeleton's animation kept in another file: the mesh file has the skin, the other file
// the animation over the same joints.
TEST(ZydImport, AnimationFromAnotherFileOfTheSkeleton) {
    // The mesh file has no animation of its own, so any movement in the result must come from the
    // other file. That one is a GLB, which also shows that the two need not share a container.
    TempDir dir;
    WriteStrip(dir.Path("mesh.gltf"), StripAnimation::SkinStill, StripPicture::Beside, false);
    WriteStrip(dir.Path("moves.glb"), StripAnimation::Skin, StripPicture::Embedded, true);
    ToolOutput r = RunZyd("import -o " + dir.Path("a.zyd") + " --fps 10 --atlas-size 64 --keep-handedness " +
                          "--animation-from " + dir.Path("moves.glb") + " " + dir.Path("mesh.gltf"));
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("animation 'reach'"), std::string::npos) << r.out;
    // Start, 0.4 s and the end of the 1 s animation; at 10 frames a second that makes 11 frames,
    // numbered 0 to 10.
    for (uint32_t frame : {0u, 4u, 10u}) {
        DecodedFrame f;
        ASSERT_TRUE(DecodeFrame(dir.Path("a.zyd"), frame, &f));
        EXPECT_EQ(f.header.frameCount, 11u);
        ExpectStrip(f, StripAnimation::Skin, frame / 10.0, true, 1e-5f);
    }
    // Animations of other nodes move nothing here, and a file without any has none to give.
    WriteStrip(dir.Path("rise.gltf"), StripAnimation::Node, StripPicture::Beside, false);
    std::string text;
    {
        std::ifstream in(dir.Path("rise.gltf"));
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Renames the node so that the animation has no counterpart in mesh.gltf. The quotes are part
    // of the match, which makes it 7 characters long. Should the fixture stop writing this name,
    // find returns npos and replace throws.
    text.replace(text.find("\"strip\""), 7, "\"other\"");
    // The unnamed stream is destroyed at the end of the statement, so the text is on disk before
    // the tool runs.
    std::ofstream(dir.Path("other.gltf")) << text;
    r = RunZyd("import -o " + dir.Path("x.zyd") + " --atlas-size 64 --animation-from " + dir.Path("other.gltf") + " " +
               dir.Path("mesh.gltf"));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("its animations move no node of the model"), std::string::npos) << r.out;
    // The still file serves as both model and animation source; the error has to name the source
    // it found empty.
    r = RunZyd("import -o " + dir.Path("x.zyd") + " --atlas-size 64 --animation-from " + dir.Path("mesh.gltf") + " " +
               dir.Path("mesh.gltf"));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find(dir.Path("mesh.gltf") + ": no animation in it"), std::string::npos) << r.out;
}

// COLLADA says its units and its up axis; both are taken (assimp scales and turns its root).
TEST(ZydImport, ColladaInItsOwnUnitsWithZUp) {
    TempDir dir;
    WriteColladaStrip(dir.Path("strip.dae"), 0.5);
    const ToolOutput r = RunZyd("import -o " + dir.Path("c.zyd") + " --fps 10 --atlas-size 64 --keep-handedness " +
                                dir.Path("strip.dae"));
    ASSERT_EQ(r.status, 0) << r.out;
    for (uint32_t frame : {0u, 10u, 20u}) {
        DecodedFrame f;
        ASSERT_TRUE(DecodeFrame(dir.Path("c.zyd"), frame, &f));
        // The import gives metres, while StripAt works in the strip's own numbers. The top row, 2
        // units up at rest, decodes at 1 m and is doubled back to 2. Doubling also doubles any
        // error, so the tolerance of 1e-4 allows 5e-5 m.
        for (float& p : f.model.positions) p *= 2;  // half a metre a unit
        ExpectStrip(f, StripAnimation::Node, frame / 10.0, true, 1e-4f);
    }
}

// FBX says its units (centimetres here) and its up axis (z) in its settings; both are taken.
TEST(ZydImport, FbxInCentimetresWithZUp) {
    TempDir dir;
    WriteFbxStrip(dir.Path("strip.fbx"));
    const ToolOutput r = RunZyd("import -o " + dir.Path("f.zyd") + " --fps 10 --atlas-size 64 --keep-handedness " +
                                dir.Path("strip.fbx"));
    ASSERT_EQ(r.status, 0) << r.out;
    for (uint32_t frame : {0u, 5u, 20u}) {
        DecodedFrame f;
        ASSERT_TRUE(DecodeFrame(dir.Path("f.zyd"), frame, &f));
        // Nothing is scaled back here, unlike the COLLADA test: the file holds 100 times the
        // strip's metres, so a top row written as 200 centimetres must decode as 2.
        ExpectStrip(f, StripAnimation::Node, frame / 10.0, true, 1e-4f);
    }
}

// OBJ frames each with their own material and picture (v from the picture's bottom) and a
// PLY frame coloured by one picture for all.
TEST(ZydImport, MeshSequencesFromObjAndPly) {
    TempDir dir;
    std::string inputs;
    for (int f = 0; f < 3; ++f) {
        const std::string n = std::to_string(f);
        // This stream closes at the end of each pass, so all three files are complete when the
        // tool reads them.
        std::ofstream obj(dir.Path("f" + n + ".obj"));
        obj << "mtllib f" << n << ".mtl\nusemtl skin\n";
        // Each file's strip is shifted by its number along x; file 2 spans 1.5 to 2.5. This is
        // what tells the frames apart, as their shape and picture are the same.
        for (float y : {0.0f, 1.0f, 2.0f})
            for (float x : {-0.5f, 0.5f}) obj << "v " << x + float(f) << " " << y << " 0\n";
        for (float y : {0.0f, 1.0f, 2.0f})
            for (float x : {-0.5f, 0.5f}) {
                float u = 0, v = 0;
                StripUv(x, y, &u, &v);
                obj << "vt " << u << " " << 1 - v << "\n";
            }
        // OBJ counts from 1, row by row from the bottom: 1 and 2 at y = 0, 3 and 4 at y = 1, 5 and
        // 6 at y = 2. Each triangle runs counter-clockwise seen from +z, matching the normal.
        obj << "vn 0 0 1\nf 1/1/1 2/2/1 4/4/1\nf 1/1/1 4/4/1 3/3/1\nf 3/3/1 4/4/1 6/6/1\nf 3/3/1 6/6/1 5/5/1\n";
        std::ofstream(dir.Path("f" + n + ".mtl")) << "newmtl skin\nKd 1 1 1\nmap_Kd f" << n << ".png\n";
        WriteQuadrantPng(dir.Path("f" + n + ".png"), 32);
        inputs += " " + dir.Path("f" + n + ".obj");
    }
    ToolOutput r = RunZyd("import -o " + dir.Path("seq.zyd") + " --fps 10 --atlas-size 64 --keep-handedness" + inputs);
    ASSERT_EQ(r.status, 0) << r.out;
    for (uint32_t frame = 0; frame < 3; ++frame) {
        DecodedFrame f;
        ASSERT_TRUE(DecodeFrame(dir.Path("seq.zyd"), frame, &f));
        // Takes the file's shift off again. A frame built from the wrong file would be a whole
        // unit away and match no vertex.
        for (uint32_t i = 0; i < f.model.vertexCount; ++i) f.model.positions[i * 3] -= float(frame);
        ExpectStrip(f, StripAnimation::None, 0, true, 1e-5f);
    }
    // A time range picks files by their times (file i at i / fps): 0.1 .. 0.2 s, files 1 and 2.
    r = RunZyd("import -o " + dir.Path("part.zyd") + " --fps 10 --start 0.1 --atlas-size 64" + inputs);
    ASSERT_EQ(r.status, 0) << r.out;
    DecodedFrame f;
    ASSERT_TRUE(DecodeFrame(dir.Path("part.zyd"), 0, &f));
    EXPECT_EQ(f.header.frameCount, 2u);

    // PLY without a material, given one picture for the whole sequence.
    std::ofstream ply(dir.Path("g.ply"));
    ply << "ply\nformat ascii 1.0\nelement vertex 6\nproperty float x\nproperty float y\nproperty float z\n"
           "property float s\nproperty float t\nelement face 4\nproperty list uchar int vertex_indices\nend_header\n";
    for (float y : {0.0f, 1.0f, 2.0f})
        for (float x : {-0.5f, 0.5f}) {
            float u = 0, v = 0;
            StripUv(x, y, &u, &v);
            ply << x << " " << y << " 0 " << u << " " << 1 - v << "\n";
        }
    // The same four triangles as in the OBJ files, counted from 0 as PLY does.
    ply << "3 0 1 3\n3 0 3 2\n3 2 3 5\n3 2 5 4\n";
    // The stream stays in scope to the end of the test, so it has to be closed by hand; otherwise
    // the tool could read a file whose last lines are still buffered.
    ply.close();
    WriteQuadrantPng(dir.Path("all.png"), 32);
    // The one mesh is named twice to make a sequence of two frames, and frame 1 is checked to show
    // that the single picture serves later frames too.
    r = RunZyd("import -o " + dir.Path("ply.zyd") + " --atlas-size 64 --keep-handedness --texture-from " +
               dir.Path("all.png") + " " + dir.Path("g.ply") + " " + dir.Path("g.ply"));
    ASSERT_EQ(r.status, 0) << r.out;
    ASSERT_TRUE(DecodeFrame(dir.Path("ply.zyd"), 1, &f));
    ExpectStrip(f, StripAnimation::None, 0, true, 1e-5f);
}

// Numbered pictures as the texture of an animation: picture n from n / fps seconds.
TEST(ZydImport, NumberedPicturesFollowTheFrames) {
    TempDir dir;
    WriteStrip(dir.Path("strip.gltf"), StripAnimation::Node, StripPicture::Beside, false);
    // The 2 s animation at 2 frames a second needs five pictures, 0 to 4. Only red differs between
    // them, from 0 to 4 * 60 = 240, which still fits a byte.
    for (int n = 0; n <= 4; ++n) {
        std::vector<uint8_t> rgba(32 * 32 * 4, 255);
        for (size_t i = 0; i < rgba.size(); i += 4) rgba[i] = uint8_t(n * 60);
        char name[32];
        std::snprintf(name, sizeof name, "tex_%03d.png", n);
        std::string error;
        ASSERT_TRUE(SavePng(dir.Path(name), rgba.data(), 32, 32, &error)) << error;
    }
    ToolOutput r =
        RunZyd("import -o " + dir.Path("n.zyd") + " --fps 2 --atlas-size 32 --encoding dxt1 --texture-from " +
               dir.Path("tex_%03d.png") + " " + dir.Path("strip.gltf"));
    ASSERT_EQ(r.status, 0) << r.out;
    for (uint32_t frame = 0; frame < 5; ++frame) {
        DecodedFrame f;
        ASSERT_TRUE(DecodeFrame(dir.Path("n.zyd"), frame, &f));
        // The pictures are plain, so one texel is enough. The tolerance of 8 leaves room for
        // DXT1's coarse colours but is far below the step of 60, so a neighbouring picture cannot
        // pass.
        EXPECT_NEAR(f.Texel(0.5f, 0.5f)[0], frame * 60, 8) << "frame " << frame;
    }
    // A picture missing from the numbers the frames need.
    std::filesystem::remove(dir.Path("tex_003.png"));
    r = RunZyd("import -o " + dir.Path("m.zyd") + " --fps 2 --atlas-size 32 --texture-from " +
               dir.Path("tex_%03d.png") + " " + dir.Path("strip.gltf"));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("no such file: " + dir.Path("tex_003.png")), std::string::npos) << r.out;
    EXPECT_FALSE(std::filesystem::exists(dir.Path("m.zyd")));
}

// A video as the texture: each frame shows the picture on show at its time.
TEST(ZydImport, VideoPicturesFollowTheFrames) {
    TempDir dir;
    WriteStrip(dir.Path("strip.gltf"), StripAnimation::Node, StripPicture::Beside, false);
    // Nine pictures at 4 a second span 0 to 2 s, the length of the animation, with reds from 0 to
    // 8 * 25 = 200.
    WriteRampVideo(dir.Path("clip.nut"), 9, 4, 48, 25);  // picture i at i / 4 s
    const ToolOutput r = RunZyd("import -o " + dir.Path("v.zyd") + " --fps 2 --atlas-size 32 --encoding dxt1 " +
                                "--texture-from " + dir.Path("clip.nut") + " " + dir.Path("strip.gltf"));
    ASSERT_EQ(r.status, 0) << r.out;
    for (uint32_t frame = 0; frame < 5; ++frame) {
        DecodedFrame f;
        ASSERT_TRUE(DecodeFrame(dir.Path("v.zyd"), frame, &f));
        // The clip runs at twice the output's rate, so frame n shows picture 2n: frame 3, at 1.5
        // s, shows picture 6 with red 150. Being one picture off would change red by 25, well over
        // the tolerance.
        EXPECT_NEAR(f.Texel(0.5f, 0.5f)[0], frame * 2 * 25, 8) << "frame " << frame;
    }
}

TEST(ZydImport, SaysWhatIsWrongWithEachInput) {
    TempDir dir;
    WriteStrip(dir.Path("still.gltf"), StripAnimation::None, StripPicture::Beside, false);
    WriteStrip(dir.Path("rise.gltf"), StripAnimation::Node, StripPicture::Beside, false);
    // These two have directories of their own because WriteStrip puts the picture beside the
    // model: a damaged skin.png in `dir` would replace the good one that still.gltf and rise.gltf
    // use.
    TempDir missing, damaged;
    WriteStrip(missing.Path("m.gltf"), StripAnimation::Node, StripPicture::Missing, false);
    WriteStrip(damaged.Path("d.gltf"), StripAnimation::Node, StripPicture::Damaged, false);
    std::ofstream(dir.Path("notes.xyzq")) << "hello";
    // JSON that breaks off in the middle of a node, so the format is known but parsing fails.
    std::ofstream(dir.Path("broken.gltf")) << "{\"asset\":{\"version\":\"2.0\"},\"nodes\":[{\"mesh\":";
    // A well-formed file whose only node has no mesh: it parses, and must be refused for having
    // nothing to draw.
    std::ofstream(dir.Path("empty.gltf"))
        << "{\"asset\":{\"version\":\"2.0\"},\"scene\":0,\"scenes\":[{\"nodes\":[0]}],"
           "\"nodes\":[{\"name\":\"alone\"}]}";
    const std::string out = " -o " + dir.Path("out.zyd") + " --atlas-size 64 ";
    // `says` need only occur somewhere in the output. Status 2 is expected for an unknown --up
    // axis and for a command without a model, status 1 in the other rows.
    const struct {
        std::string args;
        int status;
        std::string says;
    } cases[] = {
        {"import" + out + dir.Path("none.gltf"), 1, "no such file: " + dir.Path("none.gltf")},
        {"import" + out + dir.Path("notes.xyzq"), 1, "not a model format this tool reads (.xyzq)"},
        {"import" + out + dir.Path("broken.gltf"), 1, "cannot read " + dir.Path("broken.gltf")},
        {"import" + out + dir.Path("empty.gltf"), 1, "no meshes with triangles"},
        {"import" + out + "--animation walk " + dir.Path("still.gltf"), 1, "no animation in it (asked for 'walk')"},
        {"import" + out + "--end 1 " + dir.Path("still.gltf"), 1, "no animation in it, so no time range"},
        {"import" + out + "--animation walk " + dir.Path("rise.gltf"), 1, "no animation 'walk'; it has 0 'rise'"},
        {"import" + out + "--start 5 " + dir.Path("rise.gltf"), 1, "after the animation's end"},
        {"import" + out + missing.Path("m.gltf"), 1, "no such file: " + missing.Path("missing.png")},
        {"import" + out + damaged.Path("d.gltf"), 1, "not a PNG or JPEG picture"},
        {"import" + out + "--texture-from " + dir.Path("clip.mp4") + " " + dir.Path("rise.gltf"), 1,
         "no such file: " + dir.Path("clip.mp4")},
        {"import" + out + "--texture-from " + dir.Path("notes.xyzq") + " " + dir.Path("rise.gltf"), 1,
         "not a video this tool reads"},
        {"import" + out + "--texture-from " + dir.Path("t_%s.png") + " " + dir.Path("rise.gltf"), 1,
         "holds one %d or %0Nd"},
        {"import -o " + dir.Path("out.zyd") + " --atlas-size 96 --encoding pvrtc4 " + dir.Path("rise.gltf"), 1,
         "--atlas-size 96: "},
        {"import -o " + dir.Path("out.zyd") + " --up w " + dir.Path("rise.gltf"), 2, "--up is x, y, z"},
        {"import -o " + dir.Path("out.zyd"), 2, "import needs a MODEL file"},
        {"import" + out + "--animation 0 " + dir.Path("still.gltf") + " " + dir.Path("still.gltf"), 1,
         "a mesh sequence has no animation to choose"},
        {"import" + out + "--start 1e30 " + dir.Path("still.gltf") + " " + dir.Path("still.gltf"), 1,
         "the time range holds none of the 2 files"},
    };
    // EXPECT rather than ASSERT, so that one wrong message does not hide the rows after it.
    for (const auto& c : cases) {
        const ToolOutput r = RunZyd(c.args);
        EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.out;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << c.args << "\n" << r.out;
        // All rows write to the same path, so a file left by one failed import would also be
        // reported for the rows that follow; the first row reported is the one to look at.
        EXPECT_FALSE(std::filesystem::exists(dir.Path("out.zyd"))) << c.args;
    }
}

}  // namespace
}  // namespace zyd::test
