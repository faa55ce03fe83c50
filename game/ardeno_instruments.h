// The nine instruments of the game, by their fixed numbers 1 to 9.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace ardeno::game {

// Answers are stored and passed as these numbers; designer arrays that list the
// nine instruments in this order are indexed by number - 1. There is no 0.
enum class ArdenoInstruments : std::int32_t {
    Timpani = 1,
    Cymbals = 2,
    WoodFish = 3,
    Flute = 4,
    Clarinet = 5,
    Oboe = 6,
    Trumpet = 7,
    Trombone = 8,
    FrenchHorn = 9,
};

// The index of instrument number `instrument` in a designer array of `length`
// entries, or nullopt when number - 1 falls outside it (a stored answer outside
// 1 to 9, or an array shorter than nine). Callers log and skip on nullopt.
std::optional<std::size_t> InstrumentSlot(std::int32_t instrument, std::size_t length);

}  // namespace ardeno::game
