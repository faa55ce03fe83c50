// Reading a whole sequence from bytes, as `zyd info` and the fuzzer do.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zyd {

struct CheckResult {
    bool opened = false;
    std::string error;        // why it did not open
    uint32_t frames = 0;      // frames checked
    uint32_t goodFrames = 0;  // of those, frames whose checksum and decode passed
};

// Opens `bytes` as a sequence and decodes up to `maxFrames` frames, checking
// each. Never throws; input may be anything.
CheckResult CheckSequenceBytes(std::vector<uint8_t> bytes, uint32_t maxFrames);

// Decodes `bytes` as one frame record of a small sequence (up to 4096 vertices,
// 8192 triangles, a 16-pixel ETC1 texture), under both geometry profiles. True
// when either decodes; a decoded model's indices are then all in range.
bool CheckRecordBytes(const uint8_t* bytes, size_t size);

}  // namespace zyd
