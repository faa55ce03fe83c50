// libFuzzer target over the zyd reader. Input that starts with the zyd magic is a
// whole file (header, index, checksums, records); anything else is one frame
// record, so the stream decoders get fuzzed past the checksums too.
#include <cstring>
#include <vector>

#include "codec/format/trial_decode.h"
#include "codec/format/zyd_format.h"
#include "fuzz/fuzz_targets.h"

namespace zyd::fuzz {

void ZydParser(const uint8_t* data, size_t size) {
    if (size >= 8 && std::memcmp(data, kMagic, 8) == 0)
        CheckSequenceBytes(std::vector<uint8_t>(data, data + size), 64);
    else
        CheckRecordBytes(data, size);
}

}  // namespace zyd::fuzz

ZYD_FUZZ_TARGET(zyd::fuzz::ZydParser)
