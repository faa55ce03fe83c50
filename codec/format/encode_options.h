// What the encoders take (EncodeOptions, per profile) and what they measured of a frame
// (EncodeStats): shared by the self-contained and the stream encoder and the writer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "codec/format/zyd_format.h"

namespace zyd {

struct EncodeOptions {
    GeometryProfile profile = GeometryProfile::Lossless;
    // Quantised profile only: bits per position component (of a per-frame box),
    // per UV component (of the frame's UV range), per octahedral normal component.
    int positionBits = 14;
    int uvBits = 12;
    int normalBits = 8;
    // The encoder stores the mesh in the order that codes smaller: vertex cache then
    // vertex fetch order, or the input's own. False keeps the input's order (for a
    // caller that maps stored vertices back to its own).
    bool chooseOrder = true;
    // Lossless profile only. By default the indices are stored as recent indices (method
    // 10, a version 4 file), in a strip-like vertex-cache order: on the scanned figure the
    // geometry in 48 % of its raw size, a frame decoded in about 0.4 ms (one thread).
    // compactIndices takes the index-buffer codec instead, the smallest indices (5 KB less
    // a frame on the scan, but its other streams code a little larger: 0.4 % of raw more in
    // all) and the slowest to decode (about 0.55 ms a frame), for files read from slow
    // storage or a network. narrowIndices stores 16-bit indices where they fit (frames of
    // at most 65,536 vertices, else the index codec): 65 % of raw, 0.3 ms, in a version 2
    // file for older readers. compactIndices wins when both are set.
    bool compactIndices = false;
    bool narrowIndices = false;

    // Stream profile only. Positions go onto one grid for the whole sequence: its box
    // (every frame must lie inside; `zyd encode` measures it in a first pass) and the
    // largest position error allowed, in model units, choose the bits per axis (at most
    // 16). Key frames come at least every keyInterval frames (1 .. kMaxKeyInterval) and
    // wherever the topology (counts, triangles, UVs) changes. rebuildNormals stores no
    // normals: the decoder makes them from positions and triangles. The tool, when not
    // told a bound, takes DefaultPositionError (stream_encoder.h), a share of the box.
    float maxPositionError = 0.0005f;
    float boxMin[3] = {0, 0, 0};
    float boxMax[3] = {0, 0, 0};
    bool boxGiven = false;
    uint32_t keyInterval = 30;
    bool rebuildNormals = false;
    // Stream profile: key frames may store positions and UVs predicted across triangles
    // (the parallelogram method, version 4), where that codes smaller than the vertex
    // codec. False writes only what a version 3 reader takes.
    bool predictAcrossTriangles = true;
    // Stream profile: key frames store their triangles as a walk over the surface (version
    // 5) where the mesh allows it, in the walk's order. False writes what a version 4
    // reader takes.
    bool walkTriangles = true;
    // Stream profile: bits per UV component from the texture's side (at least one level
    // per texel over the key frame's UV range, at most 12). False: 12, as before.
    bool uvBitsFromTexture = true;
    // Stream profile: the texture as H.264 video (a key picture at every key frame),
    // delivered in the sequence's encoding (dxt1, etc1 or rgba32; the side even, 16 ..
    // 4096, and for blocks a multiple of 4). The model's texture is then the RGBA8 picture
    // (side * side * 4 bytes), whatever the encoding. False stores the encoding's blocks.
    bool textureVideo = false;
    int videoCrf = 18;            // x264's constant rate factor, 0 .. 51
    std::string videoPreset = "slow";
    bool videoCheapDecode = true;  // TextureVideoOptions::cheapDecode
};

// What encoding one frame measured; the writer folds these into the header.
struct EncodeStats {
    float maxPositionError = 0;
    float maxUvError = 0;
    float maxNormalError = 0;  // degrees
    size_t geometryRawBytes = 0;
    size_t geometryStoredBytes = 0;
    size_t textureStoredBytes = 0;
    bool keyFrame = true;  // stream profile: false for a frame coded against the one before
    float texturePsnr = 0;  // texture video: what a player shows of it against the input, dB (0: not video)
    // The oldest version that reads the frame's methods, when above its profile's (0: none).
    uint16_t storedMethodsMajor = 0;
};

}  // namespace zyd
