// The help's and the start screen's words: a visitor's, naming the cards and the
// keys that stand in for them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/window/help_overlay.h"

namespace ardeno::window {
namespace {

// Joins the lines of the start screen or the help into one text, which the tests search for
// phrases that must or must not appear. Each line gets a "\n" after it, so a phrase holding one
// also checks where a line ends and which line follows.
std::string Joined(const std::vector<std::string>& lines) {
    std::string all;
    for (const std::string& l : lines) all += l + "\n";
    return all;
}

// A card's place in this list gives its key: lake is 1 and concert is 4.
const std::vector<std::string> kCards = {"lake", "forest", "desert", "concert"};

TEST(HelpWordsTest, TheStartScreenSaysWhatToDoAndNamesTheCardsAndTheirKeys) {
    struct Case {
        std::vector<std::string> images;
        bool camera;
        std::vector<std::string> says, saysNot;
    };
    // With a camera the key hints go away, a single card gives "press 1:" instead of a range such
    // as "1-4", and without cards both the list and the hints are left out.
    const std::vector<Case> cases = {
        {kCards, false,
         {"Point your camera at a card\n", "The cards: Lake, Forest, Desert, Concert\n",
          "In this window, press 1-4:\n1 Lake   2 Forest   3 Desert   4 Concert\n", "H: help\n"},
         {}},
        {kCards, true, {"Point your camera at a card\n", "The cards: Lake, Forest, Desert, Concert\n"}, {"press"}},
        {{"lake"}, false, {"press 1:\n1 Lake\n"}, {"1-"}},
        {{}, false, {"Point your camera at a card\n"}, {"The cards", "press"}},
    };
    for (const Case& c : cases) {
        const std::string said = Joined(StartLines(c.images, c.camera));
        for (const std::string& s : c.says) EXPECT_NE(said.find(s), std::string::npos) << s << " in\n" << said;
        for (const std::string& s : c.saysNot) EXPECT_EQ(said.find(s), std::string::npos) << s << " in\n" << said;
    }
}

TEST(HelpWordsTest, TheHelpSpeaksOfTapsAndCardsNotOfTheCode) {
    const std::string help = Joined(HelpLines(kCards, false));
    for (const char* s : {"Click: tap", "1: show or hide the Lake card", "4: show or hide the Concert card",
                          "F11: full screen", "H: show or hide this help"})
        EXPECT_NE(help.find(s), std::string::npos) << s << " in\n" << help;
    // The banned words are looked for with and without a camera, and with no cards.
    for (const std::string& words : {help, Joined(HelpLines(kCards, true)), Joined(HelpLines({}, false))})
        for (const char* s : {"finger", "'", "the app's keys", "scene"})
            EXPECT_EQ(words.find(s), std::string::npos) << s << " in\n" << words;
}

}  // namespace
}  // namespace ardeno::window
