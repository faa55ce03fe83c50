// Stores the instrument the user has just picked as the answer of one area.
#pragma once

#include <cstdint>
#include <tuple>

#include "platform/engine/core/component.h"
#include "platform/engine/reflect/saved_fields.h"

namespace ardeno::game {

// SetAnswer(n) stores n for the first area whose flag is set, in the order lake,
// forest, desert, through the answer store (which writes its file at once); with
// no flag set nothing happens. No store: one error line.
class SetInstrumentAnswer : public engine::Component {
public:
    bool isLake = false;
    bool isForest = false;
    bool isDesert = false;

    static constexpr auto SavedFields() {
        using S = SetInstrumentAnswer;
        return std::tuple{engine::Saved("isLake", &S::isLake), engine::Saved("isForest", &S::isForest),
                          engine::Saved("isDesert", &S::isDesert)};
    }
    SetInstrumentAnswer() = default;
    SetInstrumentAnswer(const SetInstrumentAnswer& other) : Component(other) {
        engine::CopySavedFields(*this, other, SavedFields());
    }

    void SetAnswer(std::int32_t instrumentIndex);
};

}  // namespace ardeno::game
