// The three answers of the game, and their form in the answer file.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "game/ardeno_instruments.h"

namespace ardeno::game {

// One per answer store. A new record carries the answers of a fresh install.
struct ArdenoSettingData {
    ArdenoInstruments lakeAnswer = ArdenoInstruments::Timpani;
    ArdenoInstruments forestAnswer = ArdenoInstruments::Flute;
    ArdenoInstruments desertAnswer = ArdenoInstruments::Trumpet;

    // The answer file's text: one compact JSON object, members in the order
    // lakeAnswer, forestAnswer, desertAnswer, each the instrument's number, no
    // space and no newline: {"lakeAnswer":1,"forestAnswer":4,"desertAnswer":7}.
    std::string ToJson() const;

    // Reads a file's text. Members are matched by name in any order; others are
    // ignored; numbers are taken as they stand (no range check). Returns false,
    // with the parser's reason in *problem, when text is not a JSON object: the
    // record is then all defaults. A member that is missing or not a 32-bit
    // integer keeps its default and adds one line to memberProblems.
    static bool FromJson(std::string_view text, ArdenoSettingData& out, std::string* problem,
                         std::vector<std::string>* memberProblems);

    friend bool operator==(const ArdenoSettingData&, const ArdenoSettingData&) = default;
};

}  // namespace ardeno::game
