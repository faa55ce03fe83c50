// A file the tool writes whole or not at all: written under a temporary name beside its
// destination and renamed into place at the end, so that a failure leaves no partial
// file (and an existing one untouched).
#pragma once

#include <string>

namespace zyd {

class OutputFile {
public:
    explicit OutputFile(std::string destination);
    ~OutputFile();  // removes the temporary file unless committed
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Where to write now.
    const std::string& TempPath() const { return temp; }
    const std::string& Destination() const { return destination; }
    // Renames the written file into place; false with `error` (path and reason) else.
    bool Commit(std::string* error);
    // `message` with the temporary name replaced by the destination's, for a user who
    // asked for the destination.
    std::string Explain(std::string message) const;

private:
    std::string destination, temp;
    bool committed = false;
};

}  // namespace zyd
