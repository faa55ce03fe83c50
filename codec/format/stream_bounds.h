// The most bytes a stream of a frame record can hold, so that a reader can check every
// size a file claims before it allocates anything for it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "codec/format/zyd_format.h"

namespace zyd {

// The largest unwrapped size of stream `kind` for a frame of `vertexCount` vertices and
// `triangleCount` triangles, over every method the format allows for it (for the texture:
// exactly `textureBytes`). A stream that claims more is damaged.
size_t UnwrappedBound(StreamKind kind, uint32_t vertexCount, uint32_t triangleCount, size_t textureBytes);

// The largest H.264 packet a texture of side `side` may take (a key picture of raw
// macroblocks, its parameter sets and slack); a video stream that claims more is damaged.
size_t VideoPacketBound(uint32_t side);

// The largest stored size of a stream that unwraps to `unwrapped` bytes, over the wraps.
size_t StoredBound(size_t unwrapped);

// The largest record any frame of a sequence with this header's maxima can have: a frame
// index entry above it is damaged, whatever maxRecordSize says.
uint64_t RecordBound(const SequenceHeader& header);

}  // namespace zyd
