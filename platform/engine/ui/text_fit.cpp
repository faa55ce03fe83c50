// Line breaking, shrinking and the ellipsis.
#include "platform/engine/ui/text_fit.h"

#include <algorithm>
#include <vector>

namespace engine {

namespace {

// Fits text into a box by trying whole pixel sizes from the one asked for downwards and taking the
// first at which the lines stay inside. When none does, the lines of the smallest size are
// returned, cut to the box with an ellipsis if the rules ask for one. Widths and line heights come
// from the caller's metrics, and the flag in the result tells whether the text was measured to
// fit.
constexpr std::string_view kEllipsis = "\xE2\x80\xA6";  // U+2026

// Starts with one line, so an empty text gives one empty line and a text ending in a line break
// gives an empty last one. Carriage returns are dropped, which makes "\r\n" a single break.
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines(1);
    for (char c : text) {
        if (c == '\n')
            lines.emplace_back();
        else if (c != '\r')
            lines.back() += c;
    }
    return lines;
}

// Each line broken at spaces so that it stays inside width; a word wider than the
// width stays whole on its own line (the ellipsis, if asked, cuts it later).
std::vector<std::string> Wrap(const std::vector<std::string>& lines, float width, int size, const TextMetrics& m) {
    std::vector<std::string> out;
    for (const std::string& line : lines) {
        std::string current;
        std::size_t i = 0;
        // The "<=" lets an empty line go round once, and the position moves past the space before
        // the "continue", so a run of spaces cannot stall the loop.
        while (i <= line.size()) {
            const std::size_t end = std::min(line.find(' ', i), line.size());
            const std::string word = line.substr(i, end - i);
            i = end + 1;
            if (word.empty() && !line.empty()) continue;  // runs of spaces
            const std::string joined = current.empty() ? word : current + " " + word;
            // If each character is 1 wide and the width is 10, "hello big world" breaks after
            // "hello big" (9), because adding "world" makes 15.
            if (!current.empty() && m.width(joined, size) > width) {
                out.push_back(current);
                current = word;
            } else {
                current = joined;
            }
        }
        out.push_back(current);
    }
    return out;
}

bool Inside(const std::vector<std::string>& lines, float width, float height, int size, const TextMetrics& m) {
    if (static_cast<float>(lines.size()) * m.lineHeight(size) > height) return false;
    return std::all_of(lines.begin(), lines.end(), [&](const std::string& l) { return m.width(l, size) <= width; });
}

// The line cut at a character's start until it and the ellipsis fit the width.
std::string CutWithEllipsis(std::string line, float width, int size, const TextMetrics& m) {
    // The ellipsis is measured together with the line. An empty line ends the loop, so a width too
    // small even for the ellipsis still yields the ellipsis alone.
    while (!line.empty() && m.width(line + std::string(kEllipsis), size) > width) {
        line.pop_back();
        while (!line.empty() && (static_cast<unsigned char>(line.back()) & 0xC0) == 0x80) line.pop_back();
        if (!line.empty() && static_cast<unsigned char>(line.back()) >= 0xC0) line.pop_back();  // a lead byte alone
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    return line + std::string(kEllipsis);
}

std::string Join(const std::vector<std::string>& lines) {
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i) out += (i ? "\n" : "") + lines[i];
    return out;
}

}  // namespace

FittedText FitText(const std::string& text, float width, float height, int pixelSize, const TextFitRules& rules,
                   const TextMetrics& metrics) {
    pixelSize = std::max(1, pixelSize);
    // Written as a negation so that a NaN side also ends here, with the text unchanged.
    if (!(width > 0) || !(height > 0)) return {text, pixelSize, false};
    const std::vector<std::string> given = SplitLines(text);
    // A minimum of 0 or below means no shrinking. The minimum is capped at the starting size, so
    // the loop runs at least once and fills the lines used after it.
    const int smallest = rules.minPixelSize > 0 ? std::clamp(rules.minPixelSize, 1, pixelSize) : pixelSize;
    std::vector<std::string> lines;
    for (int size = pixelSize; size >= smallest; --size) {
        lines = rules.wrap ? Wrap(given, width, size, metrics) : given;
        if (Inside(lines, width, height, size, metrics)) return {Join(lines), size, true};
    }
    if (!rules.ellipsis) return {Join(lines), smallest, false};
    const float lineHeight = metrics.lineHeight(smallest);
    // Whole lines only, but at least one: a height of 50 with lines of 20 has room for 2.
    const std::size_t room =
        lineHeight > 0 ? std::max<std::size_t>(1, static_cast<std::size_t>(height / lineHeight)) : lines.size();
    const bool dropped = lines.size() > room;
    lines.resize(std::min(lines.size(), room));
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // When lines were dropped, the last one kept gets the ellipsis even if it fits, to show
        // that text is missing.
        const bool last = i + 1 == lines.size();
        if (metrics.width(lines[i], smallest) > width || (last && dropped))
            lines[i] = CutWithEllipsis(lines[i], width, smallest, metrics);
    }
    // Measured again, since a single line may still be higher than the box, or the ellipsis wider.
    return {Join(lines), smallest, Inside(lines, width, height, smallest, metrics)};
}

}  // namespace engine
