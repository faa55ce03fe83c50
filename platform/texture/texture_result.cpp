// Texts of the texture codec's error codes.
#include "platform/texture/texture_result.h"

namespace texture {

const char* ErrorText(Error error) {
    switch (error) {
        case Error::None: return "none";
        case Error::BadSize: return "bad size";
        case Error::InputSize: return "input size";
        case Error::OutputSize: return "output size";
        case Error::NotPowerOfTwo: return "side not a power of two";
        case Error::TooSmall: return "image too small";
        case Error::Library: return "library failure";
    }
    return "unknown";
}

}  // namespace texture
