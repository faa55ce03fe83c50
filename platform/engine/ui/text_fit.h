// Fitting a text into a rectangle: breaking its lines at spaces, shrinking its size
// down to a smallest one, and ending what still does not fit with an ellipsis, each
// as the text asks (TextMesh's wrap, minFontSize and ellipsis).
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace engine {

struct TextFitRules {
    bool wrap = false;     // break lines at spaces to stay inside the width
    int minPixelSize = 0;  // shrink down to this size (0, or not below the size: no shrinking)
    bool ellipsis = false; // at the smallest size, cut what overflows and end it with "…"
};

// How wide a line is and how tall a line is at a pixel size, from the font.
struct TextMetrics {
    std::function<float(std::string_view line, int pixelSize)> width;
    std::function<float(int pixelSize)> lineHeight;
};

struct FittedText {
    std::string text;  // lines joined by '\n'
    int pixelSize = 0;
    bool fits = false; // every line inside the width and all lines inside the height
};

// The largest size from pixelSize down to the smallest allowed at which the text,
// wrapped if asked, lies inside width × height; if none, the smallest size, cut with
// an ellipsis if asked (at least one line is kept, and a line cut to nothing keeps
// its ellipsis). A width or height that is not positive (or not a number) leaves the
// text as it is.
FittedText FitText(const std::string& text, float width, float height, int pixelSize, const TextFitRules& rules,
                   const TextMetrics& metrics);

}  // namespace engine
