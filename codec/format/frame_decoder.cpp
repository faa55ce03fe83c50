// Frame record decoding: unwrap, run the stream codec, dequantise, check indices.
#include "codec/format/frame_decoder.h"

#include <lz4.h>
#include <meshoptimizer.h>
#include <zstd.h>

#include <algorithm>
#include <bit>
#include <cstring>

namespace zyd {
namespace {

size_t VertexBound(uint32_t count, size_t stride) {
  return count ? meshopt_encodeVertexBufferBound(count, stride) : 0;
}

// Streams are read in place as the host's integers and floats.
static_assert(std::endian::native == std::endian::little);

// Little-endian u16 indices (at any alignment) to u32; returns the largest.
uint32_t WidenIndices(const uint8_t* src, size_t count, uint32_t* dst) {
  uint16_t worst = 0;
  size_t i = 0;
  // Blocks of 16 keep the loop free of dependencies the compiler cannot
  // vectorise; the tail is done one by one.
  for (; i + 16 <= count; i += 16) {
    uint16_t v[16];
    std::memcpy(v, src + i * 2, sizeof v);
    uint16_t m = 0;
    for (int k = 0; k < 16; ++k) {
      dst[i + size_t(k)] = v[k];
      m = std::max(m, v[k]);
    }
    worst = std::max(worst, m);
  }
  for (; i < count; ++i) {
    const uint16_t v = uint16_t(src[i * 2] | (src[i * 2 + 1] << 8));
    dst[i] = v;
    worst = std::max(worst, v);
  }
  return worst;
}

}  // namespace

struct FrameDecoder::Job {
  FrameDecoder* self;
  const uint8_t* payloads[kStreamCount];
  Model* out;
  unsigned streams;  // bit s: stream s is this job's
  bool ok;
  std::string error;
};

FrameDecoder::FrameDecoder(const SequenceHeader& h)
    : header(h), textureBytes(TextureBytes(h.encoding, h.textureSize)) {
  const uint32_t v = h.maxVertices, t = h.maxTriangles;
  scratch[0].resize(std::max({VertexBound(v, 12), VertexBound(v, 8), size_t(v) * 12}));
  scratch[1].resize(std::max({VertexBound(v, 8), VertexBound(v, 4), size_t(v) * 8}));
  scratch[2].resize(std::max({VertexBound(v, 12), VertexBound(v, 4), size_t(v) * 12}));
  scratch[3].resize(t ? std::max({meshopt_encodeIndexBufferBound(size_t(t) * 3, v),
                                  meshopt_encodeIndexSequenceBound(size_t(t) * 3, v),
                                  size_t(t) * 12})
                      : 0);
  scratch[4].resize(textureBytes);
  if (h.profile == GeometryProfile::Quantised) {
    quantised[0].resize(size_t(v) * 8);
    quantised[1].resize(size_t(v) * 4);
    quantised[2].resize(size_t(v) * 4);
  }
}

bool FrameDecoder::DecodeStream(int s, const uint8_t* payload, Model* out, std::string* error) {
  const StreamEntry& e = record.streams[s];
  const uint32_t nv = record.vertexCount, nt = record.triangleCount;
  const uint8_t* data = payload;
  // A wrapped texture is unwrapped straight into the slot: it needs nothing else.
  const bool direct = s == 4 && e.method == StreamMethod::Raw && e.unwrappedSize == textureBytes;
  uint8_t* unwrapTo = direct ? out->texture.data() : scratch[s].data();
  if (e.wrap != StreamWrap::None) {
    if (!direct && e.unwrappedSize > scratch[s].size()) {
      *error = "stream larger than its bound";
      return false;
    }
    if (e.wrap == StreamWrap::Lz4) {
      const int n = LZ4_decompress_safe(reinterpret_cast<const char*>(payload),
                                        reinterpret_cast<char*>(unwrapTo),
                                        int(e.storedSize), int(e.unwrappedSize));
      if (n < 0 || uint32_t(n) != e.unwrappedSize) {
        *error = "lz4 stream damaged";
        return false;
      }
    } else {
      const size_t n = ZSTD_decompress(unwrapTo, e.unwrappedSize, payload, e.storedSize);
      if (ZSTD_isError(n) || n != e.unwrappedSize) {
        *error = "zstd stream damaged";
        return false;
      }
    }
    if (direct) return true;
    data = scratch[s].data();
  }
  const size_t size = e.unwrappedSize;
  const StreamKind kind = StreamKind(s + 1);
  if (kind == StreamKind::Texture) {
    if (e.method != StreamMethod::Raw || size != textureBytes) {
      *error = "texture stream has the wrong size";
      return false;
    }
    std::memcpy(out->texture.data(), data, size);
    return true;
  }
  if (kind == StreamKind::Indices) {
    const size_t count = size_t(nt) * 3;
    if (e.method == StreamMethod::NarrowIndex) {
      if (size != count * 2) {
        *error = "index stream has the wrong size";
        return false;
      }
      // Widening and the range check in one pass over the bytes.
      if (count && WidenIndices(data, count, out->indices.data()) >= nv) {
        *error = "triangle index out of range";
        return false;
      }
      return true;
    }
    int rc = -1;
    if (count == 0) rc = size == 0 ? 0 : -1;
    else if (e.method == StreamMethod::MeshoptIndex)
      rc = meshopt_decodeIndexBuffer(out->indices.data(), count, 4, data, size);
    else if (e.method == StreamMethod::MeshoptSequence)
      rc = meshopt_decodeIndexSequence(out->indices.data(), count, 4, data, size);
    else if (e.method == StreamMethod::Raw && size == count * 4) {
      std::memcpy(out->indices.data(), data, size);
      rc = 0;
    }
    if (rc != 0) {
      *error = "index stream damaged";
      return false;
    }
    // The codec is safe on bad input but may produce garbage; a bad index would
    // reach the player's mesh, so every one is checked.
    uint32_t worst = 0;
    const uint32_t* idx = out->indices.data();
    for (size_t i = 0; i < count; ++i) worst = std::max(worst, idx[i]);
    if (count && worst >= nv) {
      *error = "triangle index out of range";
      return false;
    }
    return true;
  }
  // Vertex streams.
  float* dst = kind == StreamKind::Positions ? out->positions.data()
               : kind == StreamKind::Uvs     ? out->uvs.data()
                                             : out->normals.data();
  const size_t dims = kind == StreamKind::Uvs ? 2 : 3;
  if (nv == 0) {
    if (size != 0) {
      *error = "vertex stream without vertices";
      return false;
    }
    return true;
  }
  if (e.method == StreamMethod::MeshoptVertex) {
    if (meshopt_decodeVertexBuffer(dst, nv, dims * 4, data, size) != 0) {
      *error = "vertex stream damaged";
      return false;
    }
    return true;
  }
  if (e.method == StreamMethod::Raw) {
    if (size != nv * dims * 4) {
      *error = "raw vertex stream has the wrong size";
      return false;
    }
    std::memcpy(dst, data, size);
    return true;
  }
  if (e.method != StreamMethod::QuantisedVertex || header.profile != GeometryProfile::Quantised) {
    *error = "unexpected stream method";
    return false;
  }
  const Quantisation& q = record.quant;
  if (kind == StreamKind::Positions) {
    auto* tmp = reinterpret_cast<uint16_t*>(quantised[0].data());
    if (meshopt_decodeVertexBuffer(tmp, nv, 8, data, size) != 0) {
      *error = "vertex stream damaged";
      return false;
    }
    for (size_t i = 0; i < nv; ++i)
      for (int d = 0; d < 3; ++d) dst[i * 3 + d] = q.positionMin[d] + float(tmp[i * 4 + d]) * q.positionScale[d];
  } else if (kind == StreamKind::Uvs) {
    auto* tmp = reinterpret_cast<uint16_t*>(quantised[1].data());
    if (meshopt_decodeVertexBuffer(tmp, nv, 4, data, size) != 0) {
      *error = "vertex stream damaged";
      return false;
    }
    for (size_t i = 0; i < nv; ++i)
      for (int d = 0; d < 2; ++d) dst[i * 2 + d] = q.uvMin[d] + float(tmp[i * 2 + d]) * q.uvScale[d];
  } else {
    auto* tmp = reinterpret_cast<int8_t*>(quantised[2].data());
    if (meshopt_decodeVertexBuffer(tmp, nv, 4, data, size) != 0) {
      *error = "vertex stream damaged";
      return false;
    }
    meshopt_decodeFilterOct(tmp, nv, 4);
    constexpr float k = 1.0f / 127.0f;
    for (size_t i = 0; i < nv; ++i)
      for (int d = 0; d < 3; ++d) dst[i * 3 + d] = float(tmp[i * 4 + d]) * k;
  }
  return true;
}

void FrameDecoder::RunJob(void* p) {
  auto* job = static_cast<Job*>(p);
  job->ok = true;
  for (int s = 0; s < kStreamCount && job->ok; ++s)
    if (job->streams & (1u << s)) job->ok = job->self->DecodeStream(s, job->payloads[s], job->out, &job->error);
}

bool FrameDecoder::Decode(std::span<const uint8_t> bytes, Model* out, StreamHelper* helper,
                          std::string* error) {
  out->vertexCount = 0;
  out->triangleCount = 0;
  if (!ParseRecordHeader(bytes, header, &record, error)) return false;
  if (out->positions.size() < size_t(record.vertexCount) * 3 ||
      out->indices.size() < size_t(record.triangleCount) * 3 || out->texture.size() < textureBytes) {
    *error = "model slot smaller than the sequence maxima";
    return false;
  }
  // Positions and normals here, the rest on the helper: with narrow indices the
  // two halves take about the same time (measured on the 30k frame).
  Job vertexJob{this, {}, out, 0b00101, true, {}};
  const uint8_t* at = bytes.data() + kRecordPrefixSize;
  for (int s = 0; s < kStreamCount; ++s) {
    vertexJob.payloads[s] = at;
    at += record.streams[s].storedSize;
  }
  Job restJob = vertexJob;
  restJob.streams = 0b11010;
  if (helper) {
    helper->Start(&FrameDecoder::RunJob, &restJob);
    RunJob(&vertexJob);
    helper->Wait();
  } else {
    RunJob(&vertexJob);
    if (vertexJob.ok) RunJob(&restJob);
  }
  if (!vertexJob.ok || !restJob.ok) {
    *error = !vertexJob.ok ? vertexJob.error : restJob.error;
    return false;
  }
  out->vertexCount = record.vertexCount;
  out->triangleCount = record.triangleCount;
  return true;
}

}  // namespace zyd
