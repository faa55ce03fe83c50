// Shortest round-trip float texts and zero-pattern fixed formatting.
#include "platform/engine/core/number_format.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <system_error>

namespace engine {

std::string FloatToText(float value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    // Both zeros compare equal to 0, so only the sign bit tells them apart.
    if (value == 0) return std::signbit(value) ? "-0" : "0";

    // Shortest round-trip digits in scientific form, then laid out by exponent.
    char buf[64];
    // With no precision given, to_chars writes the fewest digits that read back as the same float.
    // It adds no terminator, hence res.ptr as the end. 1234.5 gives "1.2345e+03": digits "12345",
    // exponent 3.
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    std::string sci(buf, res.ptr);
    const auto ePos = sci.find('e');
    const int exponent = std::atoi(sci.c_str() + ePos + 1);
    std::string mantissa = sci.substr(0, ePos);
    const bool negative = mantissa[0] == '-';
    if (negative) mantissa.erase(0, 1);
    std::string digits;
    for (char c : mantissa)
        if (c != '.') digits += c;

    std::string out = negative ? "-" : "";
    if (exponent <= -5 || exponent >= 15) {
        out += digits.substr(0, 1);
        if (digits.size() > 1) {
            out += '.';
            out.append(digits, 1, std::string::npos);
        }
        char e[16];
        std::snprintf(e, sizeof e, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
        return out + e;
    }
    if (exponent < 0) {
        out += "0.";
        // 0.00125 has digits "125" and exponent -3, so two zeros follow the point.
        out.append(static_cast<size_t>(-exponent - 1), '0');
        out += digits;
    } else if (static_cast<size_t>(exponent) + 1 >= digits.size()) {
        out += digits;
        // 1200 has digits "12" and exponent 3: four integer places, so two zeros are appended.
        out.append(static_cast<size_t>(exponent) + 1 - digits.size(), '0');
    } else {
        // 1234.5 has exponent 3, so the point goes after the fourth digit.
        out.append(digits, 0, static_cast<size_t>(exponent) + 1);
        out += '.';
        out.append(digits, static_cast<size_t>(exponent) + 1, std::string::npos);
    }
    return out;
}

std::string FormatFixed(double value, std::string_view pattern) {
    // Only the point's position and the length count: "00.00" gives two integer digits and two
    // decimals.
    const auto dot = pattern.find('.');
    const size_t intDigits = dot == std::string_view::npos ? pattern.size() : dot;
    const size_t decimals = dot == std::string_view::npos ? 0 : pattern.size() - dot - 1;
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";

    // Exact decimal expansion of the binary value, then round half away from zero.
    char buf[512];
    // The sign is left off here and decided at the end. The largest double has 309 integer digits,
    // so the text fits the buffer.
    std::snprintf(buf, sizeof buf, "%.40f", std::fabs(value));
    std::string s(buf);
    const auto p = s.find('.');
    std::string ip = s.substr(0, p);
    std::string fp = s.substr(p + 1);
    // Integer and decimal digits are joined without the point, so a carry can run across it. For
    // 9.96875 with "0.0", kept is "99", the next digit 6 rounds up, and the carry leaves "00",
    // then "100", which splits into "10.0".
    std::string kept = ip + fp.substr(0, decimals);
    const bool roundUp = fp.size() > decimals && fp[decimals] >= '5';
    if (roundUp) {
        int i = static_cast<int>(kept.size()) - 1;
        while (i >= 0) {
            if (kept[static_cast<size_t>(i)] == '9') {
                kept[static_cast<size_t>(i)] = '0';
                --i;
            } else {
                ++kept[static_cast<size_t>(i)];
                break;
            }
        }
        if (i < 0) kept.insert(kept.begin(), '1');
    }
    // Split counting from the end, because a carry may have added a digit in front.
    std::string intPart = kept.substr(0, kept.size() - decimals);
    std::string decPart = kept.substr(kept.size() - decimals);
    while (intPart.size() > 1 && intPart[0] == '0') intPart.erase(0, 1);
    // A pattern such as ".00" asks for no integer digits, so 0.5 becomes ".50".
    if (intPart == "0" && intDigits == 0) intPart.clear();
    while (intPart.size() < intDigits) intPart.insert(intPart.begin(), '0');
    // Tested on the rounded digits: -0.004 with "0.00" keeps "000" and gets no minus sign.
    const bool isZero = kept.find_first_not_of('0') == std::string::npos;
    std::string out = (value < 0 && !isZero) ? "-" : "";
    out += intPart;
    if (decimals > 0) out += "." + decPart;
    return out;
}

}  // namespace engine
