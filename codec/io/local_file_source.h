// Reading a sequence from a local file with positioned reads.
#pragma once

#include "codec/io/byte_source.h"

namespace zyd {

class LocalFileSource final : public ByteSource {
public:
    // Null with `error` when the file cannot be opened or is not a regular file.
    static std::unique_ptr<LocalFileSource> Open(const std::string& path, std::string* error);
    ~LocalFileSource() override;

    uint64_t Size() const override { return size; }
    bool Read(uint64_t offset, void* out, size_t size, std::string* error) override;
    bool IsLocal() const override { return true; }

private:
    LocalFileSource(int fd, uint64_t size) : fd(fd), size(size) {}
    int fd;
    uint64_t size;
};

}  // namespace zyd
