// The number texts the app writes into log lines and on screen.
#pragma once

#include <string>
#include <string_view>

namespace engine {

// The shortest text that reads back as the same 32-bit float: 0.5 gives "0.5",
// 1 gives "1", 0.1 gives "0.1". Exponents from -5 down or from 15 up use the form
// "1E-06" / "1E+15"; NaN and infinities read "NaN", "Infinity", "-Infinity".
std::string FloatToText(float value);

// Formats with a fixed pattern of zeros such as "00.00", "0.0" or "00": at least as
// many integer digits as the pattern has before its point (padded with zeros),
// exactly as many decimals as after it, rounded half away from zero on the exact
// value. Negative values get a minus sign unless they round to zero.
std::string FormatFixed(double value, std::string_view pattern);

}  // namespace engine
