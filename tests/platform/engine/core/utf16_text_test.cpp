// Lengths and prefixes in UTF-16 code units of UTF-8 texts, and the 3D text typed
// out by them: accented and emoji texts never show half a character.
#include <gtest/gtest.h>

#include "platform/engine/core/utf16_text.h"
#include "platform/engine/testing/world_fixture.h"
#include "platform/engine/ui/text_mesh.h"

namespace engine {
namespace {

TEST(Utf16TextTest, LengthCountsUnitsOfTheBasicPlaneOnceAndPairsTwice) {
    struct Case {
        const char* name;
        std::string text;
        int units;
    } cases[] = {
        {"empty", "", 0},
        {"ascii", "abcd", 4},
        {"two-byte accents", "K\xC3\xA4rnten", 7},            // Kärnten
        {"three-byte euro", "\xE2\x82\xAC", 1},               // €
        {"four-byte emoji", "\xF0\x9F\x8E\xBB", 2},           // a violin, beyond the basic plane
        {"mixed", "a\xF0\x9F\x8E\xBB" "b", 4},
        {"markup counts as stored", "<b>\xC3\xA9</b>", 8},
        {"lone lead byte", "\xC3", 1},
        {"stray continuation", "\x80x", 2},
        {"overlong form", "\xC0\xAF", 2},
        {"encoded surrogate", "\xED\xA0\x80", 3},
        {"past U+10FFFF", "\xF4\x90\x80\x80", 4},
        {"cut four-byte sequence", "\xF0\x9F\x8E", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Utf16Length(c.text), c.units);
        EXPECT_EQ(Utf16Prefix(c.text, c.units), c.text) << "the full length gives the text back";
    }
}

TEST(Utf16TextTest, PrefixesNeverSplitACharacter) {
    const std::string violin = "\xF0\x9F\x8E\xBB";
    const std::string text = "a" + violin + "\xC3\xA9";  // a, violin, é: 4 units
    struct Case {
        int units;
        std::string prefix;
    } cases[] = {
        {-3, ""}, {0, ""}, {1, "a"},
        {2, "a"},  // between the violin's two units: left out
        {3, "a" + violin}, {4, text}, {40, text},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.units);
        EXPECT_EQ(Utf16Prefix(text, c.units), c.prefix);
    }
    // Malformed bytes are cut one by one, kept as they are.
    EXPECT_EQ(Utf16Prefix("\x80\x80z", 1), "\x80");
}

TEST(Utf16TextTest, AnAccentedProgrammeTextTypesOutWholeCharacters) {
    World world;
    world.GetLog().ClearSinks();
    GameObject* go = world.CreateGameObject("Caption");
    auto* caption = go->AddComponent<TextMesh>();
    // "Élégie für Streicher": 20 units, 24 bytes.
    const std::string full = "\xC3\x89l\xC3\xA9gie f\xC3\xBCr Streicher";
    ASSERT_EQ(Utf16Length(full), 20);
    std::string previous;
    for (int n = 0; n <= 20; ++n) {
        SCOPED_TRACE(n);
        caption->SetTextPrefix(full, n);
        const std::string& shown = caption->Text();
        EXPECT_EQ(full.compare(0, shown.size(), shown), 0) << "a prefix of the bytes";
        EXPECT_EQ(caption->TextLength(), n) << "every unit of this text is a whole character";
        if (n > 0) {
            EXPECT_GT(shown.size(), previous.size()) << "one more character each step";
        }
        previous = shown;
    }
    caption->SetTextPrefix(full, 2);
    EXPECT_EQ(caption->Text(), "\xC3\x89l");  // "Él", where two bytes would have cut the É
    caption->SetTextPrefix(full, 9);
    EXPECT_EQ(caption->Text(), "\xC3\x89l\xC3\xA9gie f\xC3\xBC");  // "Élégie fü"
}

}  // namespace
}  // namespace engine
