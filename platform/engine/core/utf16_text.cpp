// Texts counted in UTF-16 code units.
#include "platform/engine/core/utf16_text.h"

#include <cstdint>

namespace engine {

namespace {

// One step through a UTF-8 text: how many bytes the next character takes and how
// many UTF-16 units it makes (a malformed byte: one byte, one unit).
struct Step {
    size_t bytes;
    int units;
};

bool Continuation(std::string_view s, size_t i, uint8_t lo = 0x80, uint8_t hi = 0xBF) {
    if (i >= s.size()) return false;
    const auto b = static_cast<uint8_t>(s[i]);
    return b >= lo && b <= hi;
}

Step Next(std::string_view s, size_t i) {
    const auto b = static_cast<uint8_t>(s[i]);
    if (b < 0x80) return {1, 1};
    if (b >= 0xC2 && b <= 0xDF) return Continuation(s, i + 1) ? Step{2, 1} : Step{1, 1};
    if (b >= 0xE0 && b <= 0xEF) {
        // E0 needs A0.. (no overlong forms), ED ..9F (no encoded surrogates).
        const uint8_t lo = b == 0xE0 ? 0xA0 : 0x80, hi = b == 0xED ? 0x9F : 0xBF;
        return Continuation(s, i + 1, lo, hi) && Continuation(s, i + 2) ? Step{3, 1} : Step{1, 1};
    }
    if (b >= 0xF0 && b <= 0xF4) {
        // F0 needs 90.. (no overlong forms), F4 ..8F (nothing past U+10FFFF).
        const uint8_t lo = b == 0xF0 ? 0x90 : 0x80, hi = b == 0xF4 ? 0x8F : 0xBF;
        return Continuation(s, i + 1, lo, hi) && Continuation(s, i + 2) && Continuation(s, i + 3) ? Step{4, 2}
                                                                                                  : Step{1, 1};
    }
    return {1, 1};
}

}  // namespace

int Utf16Length(std::string_view utf8) {
    int units = 0;
    for (size_t i = 0; i < utf8.size();) {
        const Step st = Next(utf8, i);
        i += st.bytes;
        units += st.units;
    }
    return units;
}

std::string Utf16Prefix(std::string_view utf8, int units) {
    size_t i = 0;
    int taken = 0;
    while (i < utf8.size()) {
        const Step st = Next(utf8, i);
        if (taken + st.units > units) break;
        i += st.bytes;
        taken += st.units;
    }
    return std::string(utf8.substr(0, i));
}

}  // namespace engine
