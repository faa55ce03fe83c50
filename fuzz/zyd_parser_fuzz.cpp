// libFuzzer target over the zyd reader. Input that starts with the zyd magic is a
// whole file (header, index, checksums, records); anything else is one frame
// record, so the stream decoders get fuzzed past the checksums too.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "codec/format/sequence_check.h"
#include "codec/format/zyd_format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size >= 8 && std::memcmp(data, zyd::kMagic, 8) == 0)
        zyd::CheckSequenceBytes(std::vector<uint8_t>(data, data + size), 64);
    else
        zyd::CheckRecordBytes(data, size);
    return 0;
}
