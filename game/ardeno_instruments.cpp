// Instrument numbers as array indexes.
#include "game/ardeno_instruments.h"

namespace ardeno::game {

std::optional<std::size_t> InstrumentSlot(std::int32_t instrument, std::size_t length) {
    // Compared in 64 bits, so INT32_MIN - 1 cannot wrap.
    const std::int64_t index = static_cast<std::int64_t>(instrument) - 1;
    if (index < 0 || static_cast<std::uint64_t>(index) >= length) return std::nullopt;
    return static_cast<std::size_t>(index);
}

}  // namespace ardeno::game
