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
