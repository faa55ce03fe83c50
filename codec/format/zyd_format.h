// The zyd container on disk: header, frame index and frame-record layout, with
// the checks every reader applies before trusting a size (see FORMAT.md).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace zyd {

// Texture encodings, numbered as the sequence player maps them to texture formats.
// Rgba32 (4 bytes a pixel) is for stream sequences only (version 3), whose texture video
// is delivered in it or made into DXT1 or ETC1 blocks while playing. Yuv420 (12 bits a
// pixel, version 6) too: the video picture delivered as its planes, luma then U then V.
enum class Encoding : uint32_t { Dxt1 = 1, Etc1 = 2, Pvrtc2 = 4, Pvrtc4 = 6, Astc8x8 = 8, Yuv420 = 12, Rgba32 = 32 };

// Lossless and Quantised frames stand alone. Stream (version 3) quantises on one grid for
// the whole sequence and codes frames of a fixed topology against the frame before them.
enum class GeometryProfile : uint32_t { Lossless = 0, Quantised = 1, Stream = 2 };

// Streams of one frame record, in the order they are stored.
enum class StreamKind : uint8_t { Positions = 1, Uvs = 2, Normals = 3, Indices = 4, Texture = 5 };
constexpr int kStreamCount = 5;

// How a stream's bytes were coded before the optional general-purpose wrap.
enum class StreamMethod : uint8_t {
  Raw = 0,            // the player's layout, verbatim
  MeshoptVertex = 1,  // meshoptimizer vertex codec over the player's float layout
  MeshoptIndex = 2,   // meshoptimizer index-buffer codec (triangle list)
  MeshoptSequence = 3,  // meshoptimizer index-sequence codec (exact corner order)
  QuantisedVertex = 4,  // integers (see FORMAT.md) through the meshoptimizer vertex codec
  NarrowIndex = 5,      // indices as u16 (at most 65,536 vertices); version 2 and later
  // Stream profile only (version 3 and later), see FORMAT.md:
  PredictedDelta = 6,  // positions or normals: the change from the previous frame on its grid
  Kept = 7,            // UVs or indices of a predicted frame: the previous frame's (an empty stream)
  Rebuilt = 8,         // normals: made from positions and triangles at decode (an empty stream)
  Video = 9,           // texture: one H.264 packet (Annex B), delivered in the header's encoding
  // Version 4 and later:
  RecentIndex = 10,  // indices as steps back from the next unused vertex, bytes with escapes (see FORMAT.md)
  Parallelogram = 11,  // stream profile key frames: positions (grid values) or UVs predicted across triangles; zig-zag residuals
  // Version 5 and later:
  Traversal = 12,  // stream profile key frames: indices as the symbols of a walk over the surface (traversal.h)
};
enum class StreamWrap : uint8_t { None = 0, Lz4 = 1, Zstd = 2 };

constexpr uint8_t kMagic[8] = {0x89, 'Z', 'Y', 'D', '\r', '\n', 0x1A, '\n'};
// A writer writes the oldest version that holds what it stores: 2 for the lossless and
// quantised profiles, 3 for the stream profile, 4 for a file with a method a 3.0 reader
// refuses (recent indices, parallelogram prediction; SequenceHeader::storedMethodsMajor),
// 5 for one with a method a 4.0 reader refuses (the walk), 6 for one whose texture is
// delivered as planes (Encoding::Yuv420). Every version back to 1 is read.
constexpr uint16_t kVersionMajor = 6;
constexpr uint16_t kRecentIndexVersionMajor = 4;  // StreamMethod::RecentIndex
constexpr uint16_t kStreamVersionMajor = 3;      // the stream profile, predicted frames
constexpr uint16_t kParallelogramVersionMajor = 4;  // StreamMethod::Parallelogram
constexpr uint16_t kTraversalVersionMajor = 5;      // StreamMethod::Traversal
constexpr uint16_t kPlanarVersionMajor = 6;         // Encoding::Yuv420
constexpr uint16_t kFrameVersionMajor = 2;       // self-contained frames only
constexpr uint16_t kOldestVersionMajor = 1;      // still read: the same layout without NarrowIndex
constexpr uint16_t kVersionMinor = 0;
constexpr size_t kHeaderSize = 96;
constexpr size_t kIndexEntrySize = 16;
constexpr uint32_t kRecordMagic = 0x4D52465A;  // "ZFRM"
constexpr size_t kRecordHeaderSize = 64;
constexpr size_t kStreamEntrySize = 16;
constexpr size_t kRecordPrefixSize = kRecordHeaderSize + kStreamCount * kStreamEntrySize;

// Limits a reader enforces before allocating anything a file asks for.
constexpr uint32_t kMaxFrames = 10'000'000;
constexpr uint32_t kMaxVertices = 1u << 21;
constexpr uint32_t kMaxTriangles = 1u << 21;
constexpr uint32_t kMaxTextureSize = 8192;
constexpr uint32_t kMaxRecordBytes = 1u << 30;
constexpr float kMaxFrameRate = 1000.0f;
// A stream sequence states how far apart its key frames may be: every frame whose number
// is a multiple of the interval is a key frame, so a seek decodes at most this many.
constexpr uint32_t kMaxKeyInterval = 300;
// Header flags of the stream profile.
constexpr uint32_t kFlagNormalsRebuilt = 1;  // normals are made from positions at decode

// The sequence description, fixed for the life of a file.
struct SequenceHeader {
  uint16_t versionMajor = kVersionMajor;  // as read; decides which stream methods are valid
  // For writing: the oldest version that reads every stored method, when that is above
  // the profile's own (0: the profile's). WriteHeader writes the larger of the two.
  uint16_t storedMethodsMajor = 0;
  uint32_t frameCount = 0;
  float frameRate = 0;
  Encoding encoding = Encoding::Etc1;
  uint32_t textureSize = 0;
  uint32_t maxVertices = 0;
  uint32_t maxTriangles = 0;
  GeometryProfile profile = GeometryProfile::Lossless;
  uint32_t maxRecordSize = 0;
  uint64_t indexOffset = kHeaderSize;
  uint64_t fileSize = 0;
  // Largest errors the encoder measured (quantised profile; 0 when lossless):
  // position in model units, UV in texture units, normal as an angle in degrees.
  float maxPositionError = 0;
  float maxUvError = 0;
  float maxNormalError = 0;
  uint32_t indexCrc = 0;
  // Stream profile (version 3; zero otherwise): the key-frame interval, the position
  // error the encoder was asked to keep within (model units), flags (kFlag*), the bits
  // per position axis chosen from the sequence's bounds, and the lowest texture PSNR the
  // encoder measured of what a player shows (its decoded video as the decoder delivers it
  // in the header's encoding, the block step included) against its input, in dB (0: not
  // measured, the texture is stored as blocks).
  uint32_t keyInterval = 0;
  float positionErrorBound = 0;
  uint32_t flags = 0;
  uint8_t positionBits[3] = {0, 0, 0};
  float minTexturePsnr = 0;
};

struct IndexEntry {
  uint64_t offset = 0;
  uint32_t size = 0;
  uint32_t crc = 0;
};

// One stream's entry in a frame record's stream table.
struct StreamEntry {
  StreamKind kind = StreamKind::Positions;
  StreamMethod method = StreamMethod::Raw;
  StreamWrap wrap = StreamWrap::None;
  uint32_t storedSize = 0;     // bytes in the file
  uint32_t unwrappedSize = 0;  // bytes after undoing the wrap (== storedSize without one)
};

// Dequantisation of the quantised profile: value = min + q * scale.
struct Quantisation {
  float positionMin[3] = {0, 0, 0};
  float positionScale[3] = {0, 0, 0};
  float uvMin[2] = {0, 0};
  float uvScale[2] = {0, 0};
};

struct RecordHeader {
  uint32_t frameNumber = 0;
  // Stream profile: coded against frame frameNumber - 1 (same counts, UVs and triangles).
  bool predicted = false;
  // Stream profile: a key frame of the geometry (its topology changed) whose texture
  // video picture still follows the frame before's. Either way the frame needs the frame
  // before decoded first (NeedsFrameBefore).
  bool texturePredicted = false;
  bool NeedsFrameBefore() const { return predicted || texturePredicted; }
  uint32_t vertexCount = 0;
  uint32_t triangleCount = 0;
  Quantisation quant;
  StreamEntry streams[kStreamCount];
};

// Bytes of one texture of side `size` in `encoding` (no mip levels).
// A u32 field as the format stores it (little-endian, on any host).
void Put32(uint8_t* p, uint32_t v);
uint32_t Get32(const uint8_t* p);

size_t TextureBytes(Encoding encoding, uint32_t size);
// Whether a square texture of side `size` may be stored in `encoding`: at least one whole
// block, so that TextureBytes agrees with a block-rounded texture of that side (dxt1 and
// etc1: a multiple of 4; pvrtc: a power of two of at least 16; astc8x8: at least 8). On
// false `rule` says the rule broken, naming the encoding and the side.
bool TextureSideAllowed(Encoding encoding, uint32_t size, std::string* rule);
bool IsKnownEncoding(uint32_t value);
// Rgba32 and Yuv420: encodings a texture video is delivered in, never stored as such.
inline bool IsVideoDelivery(Encoding e) { return e == Encoding::Rgba32 || e == Encoding::Yuv420; }
const char* EncodingName(Encoding encoding);
bool ParseEncodingName(const std::string& name, Encoding* out);
// A stream method's short name, as `zyd info` and the benchmarks print it.
const char* StreamMethodName(StreamMethod method);

// The format's checksum: CRC-32C.
uint32_t Crc32(const void* data, size_t size);

// Serialise / parse the fixed header. ParseHeader checks magic, version, CRC and
// every field against the limits above and against `fileSize`; on failure it
// returns false and `error` says why ("not a zyd file", "unsupported version ...",
// "damaged header: ..."). Input may be untrusted.
void WriteHeader(const SequenceHeader& header, uint8_t out[kHeaderSize]);
bool ParseHeader(std::span<const uint8_t> bytes, uint64_t fileSize, SequenceHeader* header,
                 std::string* error);

// Parse the frame index (header.frameCount entries at header.indexOffset). Checks
// the index CRC and that every record lies inside the file after the index and is
// no larger than header.maxRecordSize nor than any frame of the header's maxima can be
// (RecordBound). Input may be untrusted.
bool ParseIndex(std::span<const uint8_t> bytes, const SequenceHeader& header,
                std::vector<IndexEntry>* index, std::string* error);
void WriteIndexEntry(const IndexEntry& entry, uint8_t out[kIndexEntrySize]);

// Record prefix (header + stream table). ParseRecordHeader checks the magic, the
// counts against the sequence maxima, the stream table (each kind once, in order,
// known methods and wraps, sizes inside the record) and, in the stream profile, that a
// frame on the key-frame interval is a key frame. Input may be untrusted.
void WriteRecordHeader(const RecordHeader& record, uint8_t out[kRecordPrefixSize]);
bool ParseRecordHeader(std::span<const uint8_t> record, const SequenceHeader& header,
                       RecordHeader* out, std::string* error);

}  // namespace zyd
