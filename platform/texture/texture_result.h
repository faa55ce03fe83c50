// The outcome of a texture decode or encode: an error code a caller can branch on and
// a message with the sizes involved, for its log.
#pragma once

#include <string>

namespace texture {

enum class Error {
    None,
    BadSize,        // a side is negative or above kMaxSide, or the image does not fit in memory
    InputSize,      // the input is not the byte count the format and sides give
    OutputSize,     // the output does not hold width * height * 4 bytes
    NotPowerOfTwo,  // a PVRTC side is not a power of two
    TooSmall,       // the encoder needs at least one whole block or word per side
    Library,        // a field library failed (its own words in the message)
};

// A short fixed text per code, e.g. "input size"; "none" for Error::None.
const char* ErrorText(Error error);

struct Result {
    Error error = Error::None;
    // Empty on success; else what failed, naming the format, the sides and the sizes,
    // for example "DXT1 4x4 takes 8 bytes, got 7".
    std::string message;

    bool Ok() const { return error == Error::None; }
    explicit operator bool() const { return Ok(); }
};

inline Result Fail(Error error, std::string message) { return {error, std::move(message)}; }

}  // namespace texture
