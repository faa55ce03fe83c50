// Texts counted in UTF-16 code units: lengths and prefixes of UTF-8 strings
// measured the way the scene data counts characters (one unit for a character of
// the basic plane, two for one beyond it, such as most emoji).
#pragma once

#include <string>
#include <string_view>

namespace engine {

// The number of UTF-16 code units of a UTF-8 text. A byte that does not start a
// well-formed sequence (a stray continuation byte, a cut or overlong sequence, an
// encoded surrogate) counts as one unit, as its replacement character would.
int Utf16Length(std::string_view utf8);

// The first `units` UTF-16 code units of a UTF-8 text, as UTF-8: a prefix of the
// bytes that never splits a character. units is clamped to 0..Utf16Length. When
// the cut falls between the two units of a character beyond the basic plane, that
// character is left out: the prefix then has units - 1 units, and the character
// appears whole once both its units are within the count. Malformed bytes are kept
// as they are, one unit each, so the prefix of the full length is the text itself.
std::string Utf16Prefix(std::string_view utf8, int units);

}  // namespace engine
