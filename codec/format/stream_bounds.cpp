// Stream bounds from the codecs' own worst cases (meshoptimizer, lz4, zstd).
#include "codec/format/stream_bounds.h"

#include <lz4.h>
#include <meshoptimizer.h>
#include <zstd.h>

#include <algorithm>

namespace zyd {

size_t UnwrappedBound(StreamKind kind, uint32_t v, uint32_t t, size_t textureBytes) {
    const size_t corners = size_t(t) * 3;
    switch (kind) {
        case StreamKind::Positions:  // floats, or quantised to 4 x u16
            return std::max({meshopt_encodeVertexBufferBound(v, 12), meshopt_encodeVertexBufferBound(v, 8),
                             size_t(v) * 12});
        case StreamKind::Uvs:  // floats, or quantised to 2 x u16
            return std::max({meshopt_encodeVertexBufferBound(v, 8), meshopt_encodeVertexBufferBound(v, 4),
                             size_t(v) * 8});
        case StreamKind::Normals:  // floats, or octahedral 4 x i8
            return std::max({meshopt_encodeVertexBufferBound(v, 12), meshopt_encodeVertexBufferBound(v, 4),
                             size_t(v) * 12});
        case StreamKind::Indices:  // recent indices: a step each, at most five bytes more for an escape
            return std::max({meshopt_encodeIndexBufferBound(corners, v), meshopt_encodeIndexSequenceBound(corners, v),
                             corners * 6});
        case StreamKind::Texture:
            return textureBytes;
    }
    return 0;
}

size_t VideoPacketBound(uint32_t side) { return size_t(side) * side * 2 + 65536; }

size_t StoredBound(size_t unwrapped) {
    const size_t lz4 = unwrapped <= size_t(LZ4_MAX_INPUT_SIZE) ? size_t(LZ4_compressBound(int(unwrapped))) : 0;
    return std::max({unwrapped, lz4, ZSTD_compressBound(unwrapped)});
}

uint64_t RecordBound(const SequenceHeader& h) {
    const size_t texture = TextureBytes(h.encoding, h.textureSize);
    uint64_t total = kRecordPrefixSize;
    for (int s = 0; s < kStreamCount; ++s) {
        size_t bound = UnwrappedBound(StreamKind(s + 1), h.maxVertices, h.maxTriangles, texture);
        if (s == 4 && h.profile == GeometryProfile::Stream) bound = std::max(bound, VideoPacketBound(h.textureSize));
        total += StoredBound(bound);
    }
    return total;
}

}  // namespace zyd
