// Trial decodes: a whole sequence or one record read from bytes and decoded frame by
// frame to see what is good, as `zyd info` and the fuzzers do.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace zyd {

struct CheckResult {
    bool opened = false;
    std::string error;        // why it did not open
    uint32_t frames = 0;      // frames checked
    uint32_t goodFrames = 0;  // of those, frames whose checksum and decode passed
};

class SequenceFile;

// Reads and decodes frames 0 .. maxFrames - 1 of an open file, checking each; `onFrame`
// (may be empty) hears of every frame with the error that made it bad, empty when good.
// Buffers grow with the frames really read, whatever the header claims.
CheckResult CheckFrames(SequenceFile& file, uint32_t maxFrames,
                        const std::function<void(uint32_t frame, const std::string& error)>& onFrame = {});

// Opens `bytes` as a sequence and decodes up to `maxFrames` frames, checking
// each. Never throws; input may be anything.
CheckResult CheckSequenceBytes(std::vector<uint8_t> bytes, uint32_t maxFrames);

// Decodes `bytes` as one frame record of a small sequence (up to 4096 vertices,
// 8192 triangles, a 16-pixel ETC1 texture), under every geometry profile (a stream
// one with normals stored and rebuilt; a predicted record has no frame before it there,
// so only its prefix is read). True when any decodes; a decoded model's indices are then
// all in range.
bool CheckRecordBytes(const uint8_t* bytes, size_t size);

}  // namespace zyd
