// The stream coders both frame encoders share: the general-purpose wrap, meshoptimizer's
// vertex and index codecs, quantisation of float vectors onto a grid, and the record's
// layout.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "codec/format/zyd_format.h"

namespace zyd {

struct Coded {
    StreamMethod method = StreamMethod::Raw;
    StreamWrap wrap = StreamWrap::None;
    std::vector<uint8_t> bytes;
    uint32_t unwrappedSize = 0;
};

// Wraps `raw` in lz4 or zstd where that pays. Lossless sequences are played from local
// files where decode time counts: lz4 is taken when it saves a quarter, zstd (about four
// times slower to decode) only for small streams it halves again. With `preferSize`
// (the profiles made for networks) whatever is smallest.
void Wrap(std::vector<uint8_t> raw, bool preferSize, Coded* out);

// meshoptimizer's vertex codec over `count` vertices of `stride` bytes; empty for none.
std::vector<uint8_t> VertexCodec(const void* data, size_t count, size_t stride);

// The index-buffer codec when it gives back the same triangles (corner rotation
// allowed), else the sequence codec; `method` says which. Empty for no triangles.
std::vector<uint8_t> IndexCodec(const std::vector<uint32_t>& idx, uint32_t vertexCount, StreamMethod* method);

// The recent-index coding (method 10, FORMAT.md): each index as its step back from the
// next vertex not yet reached (0: that vertex, which is then reached), one byte each; a
// step of 255 or more, or an index ahead of the next vertex, is an escape, its index stored
// after all the steps as the zig-zag change from the escaped index before it (one byte
// below 255, else 255 and a u32). Any triangle list can be coded; one in vertex-cache then
// fetch order (vertices first used in their own order) gives small steps in short runs for
// lz4 to take on, and the decode is one pass with a single add on its dependency chain.
std::vector<uint8_t> EncodeRecentIndices(const uint32_t* idx, size_t count);
// Decodes `count` indices from the `size` bytes at `data` into `dst`. False when the bytes
// are not exactly such a stream (too short, left over, a step before the first vertex) or
// an index is not below `vertexCount`; then `dst` holds garbage. Reads only the `size`
// bytes and writes only `count` indices: input may be untrusted. Uses SSE2 (x86-64) or
// NEON (arm64) where the build has it.
bool DecodeRecentIndices(const uint8_t* data, size_t size, uint32_t* dst, size_t count, uint32_t vertexCount);
// The same without vector instructions (what other targets run; tests compare the two).
bool DecodeRecentIndicesScalar(const uint8_t* data, size_t size, uint32_t* dst, size_t count, uint32_t vertexCount);

// Per-axis box of `count` vectors of `dims` components.
void Range(const float* v, size_t count, int dims, float* lo, float* hi);

// Quantises `dims`-component vectors into `stride` u16 slots (padding zero) over their
// own box at `bits` bits; returns the largest absolute error after dequantisation.
float Quantise(const float* v, size_t count, int dims, int stride, int bits, float* minOut, float* scaleOut,
               std::vector<uint16_t>* q);

// Fills the header's stream table from the five coded streams (in table order) and lays
// the record out: prefix, then the payloads back to back. False when the record would
// exceed kMaxRecordBytes (nothing written).
bool AssembleRecord(RecordHeader& header, const Coded (&coded)[kStreamCount], std::vector<uint8_t>* record);

// PSNR over the colour channels of two RGBA8 pictures of `pixels` pixels (alpha
// ignored); 99 when equal.
float RgbPsnr(const uint8_t* a, const uint8_t* b, size_t pixels);

}  // namespace zyd
