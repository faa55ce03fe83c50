// Judges a quiz answer against the answers stored for its areas.
#pragma once

#include <cstdint>
#include <tuple>

#include "platform/engine/core/component.h"
#include "platform/engine/reflect/saved_fields.h"

namespace ardeno::game {

// CheckIsAnswer(n): for each set flag, in the order lake, forest, desert, sends
// "answer-correct" when n equals that area's stored answer and "answer-wrong"
// otherwise, to the first state machine of the checker's own object. One verdict
// per set flag; none without a flag. A missing store or state machine is one
// error line and no verdict.
class FairyCheckAnswer : public engine::Component {
public:
    bool isLake = false;
    bool isForest = false;
    bool isDesert = false;

    static constexpr auto SavedFields() {
        using F = FairyCheckAnswer;
        return std::tuple{engine::Saved("isLake", &F::isLake), engine::Saved("isForest", &F::isForest),
                          engine::Saved("isDesert", &F::isDesert)};
    }
    FairyCheckAnswer() = default;
    FairyCheckAnswer(const FairyCheckAnswer& other) : Component(other) {
        engine::CopySavedFields(*this, other, SavedFields());
    }

    void CheckIsAnswer(std::int32_t inputId);
};

}  // namespace ardeno::game
