// Fitting a text into its rectangle, with a font whose every character is half the
// pixel size wide and whose lines are the pixel size tall.
#include <gtest/gtest.h>

#include <string>

#include "platform/engine/ui/text_fit.h"

namespace engine {
namespace {

// Counts the bytes that do not start with the bits 10, since in UTF-8 those only continue a
// character: the two-byte é and the three-byte ellipsis count as one character. "Trombone" at 16
// pixels is 8 * 0.5 * 16 = 64 wide.
TextMetrics HalfWidthFont() {
    return {[](std::string_view line, int size) {
                float chars = 0;
                for (unsigned char c : line) chars += (c & 0xC0) != 0x80 ? 1.0f : 0.0f;
                return chars * 0.5f * static_cast<float>(size);
            },
            [](int size) { return static_cast<float>(size); }};
}

// The rules are given in the order wrap, smallest size, ellipsis. expectFits can be false although
// text and size are as expected: it tells that the result still exceeds the rectangle.
struct FitCase {
    const char* what;
    std::string text;
    float width, height;
    int size;
    TextFitRules rules;
    std::string expectText;
    int expectSize;
    bool expectFits;
};
// GoogleTest finds this by argument lookup and prints the case's description in place of the
// struct's raw bytes.
void PrintTo(const FitCase& c, std::ostream* os) { *os << c.what; }

class TextFitTest : public ::testing::TestWithParam<FitCase> {};

// Checks text, size and fit separately, so a failing case shows which of the three went wrong.
TEST_P(TextFitTest, TakesTheLargestSizeThatFitsThenCutsWithAnEllipsis) {
    const FitCase& c = GetParam();
    const FittedText f = FitText(c.text, c.width, c.height, c.size, c.rules, HalfWidthFont());
    EXPECT_EQ(f.text, c.expectText);
    EXPECT_EQ(f.pixelSize, c.expectSize);
    EXPECT_EQ(f.fits, c.expectFits);
}

// Limits are inclusive: "French horn" is 11 characters, 55 wide at size 10 and 60.5 at 11, so a
// width of 60 gives 10. A minimum of 0 means no shrinking, as the ellipsis cases keep size 10. The
// ellipsis takes room too: "one two" plus the ellipsis is 8 * 5 = 40, just the width given.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextFitTest,
    ::testing::Values(
        FitCase{"fits as it is", "Trombone", 100, 20, 16, {true, 8, true}, "Trombone", 16, true},
        FitCase{"shrinks on one line", "French horn", 60, 20, 16, {false, 8, false}, "French horn", 10, true},
        FitCase{"wraps at the space before shrinking", "French horn", 60, 40, 16, {true, 8, false}, "French\nhorn", 16,
                true},
        FitCase{"wraps and shrinks until each word fits", "Wood fish", 30, 40, 16, {true, 6, false}, "Wood\nfish", 15,
                true},
        FitCase{"runs of spaces break once", "Wood   fish", 30, 40, 15, {true, 0, false}, "Wood\nfish", 15, true},
        FitCase{"kept line breaks, each line wrapped", "a b\nc", 10, 40, 10, {true, 0, false}, "a\nb\nc", 10, true},
        FitCase{"shrinks no lower than the minimum", "French horn", 30, 20, 16, {false, 8, false}, "French horn", 8,
                false},
        FitCase{"a minimum above the size does not grow it", "Wood fish", 30, 20, 10, {false, 40, false}, "Wood fish",
                10, false},
        FitCase{"an ellipsis ends a line too wide, before its space", "Wood fish", 30, 10, 10, {false, 0, true},
                "Wood\xE2\x80\xA6", 10, true},
        FitCase{"lines below the height go, the last kept ends with an ellipsis", "one two three", 40, 10, 10,
                {true, 0, true}, "one two\xE2\x80\xA6", 10, true},
        FitCase{"a cut never splits a character", "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", 20, 10, 10,
                {false, 0, true}, "\xC3\xA9\xC3\xA9\xC3\xA9\xE2\x80\xA6", 10, true},
        FitCase{"too narrow for any character keeps the ellipsis", "Trombone", 2, 10, 10, {false, 0, true},
                "\xE2\x80\xA6", 10, false},
        FitCase{"a rectangle of no width leaves the text", "Trombone", 0, 10, 12, {true, 4, true}, "Trombone", 12,
                false}));

}  // namespace
}  // namespace engine
