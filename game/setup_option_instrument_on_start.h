// Marks, when an option panel starts, the buttons of the instruments already
// stored as answers.
#pragma once

#include <tuple>
#include <vector>

#include "platform/engine/core/component.h"
#include "platform/engine/reflect/saved_fields.h"

namespace ardeno::game {

// Before its first frame, once per instance: "clicked" goes to the first state
// machine of optionButtons[L - 1], then [F - 1], then [D - 1] (lake, forest and
// desert answers read from the store), so a button whose instrument answers two
// areas gets it twice. optionButtons lists the nine instruments in their order.
// An answer with no button in the array, a missing store, or a button without a
// state machine is one error line, and that event is skipped.
class SetupOptionInstrumentOnStart : public engine::Component {
public:
    std::vector<engine::Ref<engine::GameObject>> optionButtons;

    static constexpr auto SavedFields() {
        return std::tuple{engine::Saved("optionButtons", &SetupOptionInstrumentOnStart::optionButtons)};
    }
    SetupOptionInstrumentOnStart() = default;
    SetupOptionInstrumentOnStart(const SetupOptionInstrumentOnStart& other) : Component(other) {
        engine::CopySavedFields(*this, other, SavedFields());
    }

    void Start() override;
};

}  // namespace ardeno::game
