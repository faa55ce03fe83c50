// A sequence held in memory (tests and the fuzzer read files this way).
#pragma once

#include <cstring>
#include <vector>

#include "codec/io/byte_source.h"

namespace zyd {

class MemorySource final : public ByteSource {
public:
    explicit MemorySource(std::vector<uint8_t> bytes) : bytes(std::move(bytes)) {}
    uint64_t Size() const override { return bytes.size(); }
    bool Read(uint64_t offset, void* out, size_t size, std::string* error) override {
        if (offset > bytes.size() || size > bytes.size() - offset) {
            *error = "read past the end";
            return false;
        }
        if (size) std::memcpy(out, bytes.data() + offset, size);
        return true;
    }
    bool IsLocal() const override { return true; }

private:
    std::vector<uint8_t> bytes;
};

}  // namespace zyd
