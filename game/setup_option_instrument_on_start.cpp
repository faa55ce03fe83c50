// "clicked" to the buttons of the stored answers.
#include "game/setup_option_instrument_on_start.h"

#include <string>

#include "game/ardeno_instruments.h"
#include "game/ardeno_save_data_manager.h"
#include "game/event_delivery.h"
#include "platform/engine/core/log.h"

namespace ardeno::game {

void SetupOptionInstrumentOnStart::Start() {
    const std::string who = "SetupOptionInstrumentOnStart on " + GetGameObject()->Name();
    ArdenoSaveDataManager* store = ArdenoSaveDataManager::Instance.Get();
    if (!store) {
        engine::LogError(who + ": no answer store; no option button marked");
        return;
    }
    const auto answers = store->AreaAnswers();
    for (const auto& a : answers) {
        const auto slot = InstrumentSlot(a.answer, optionButtons.size());
        if (!slot) {
            engine::LogError(who + ": the " + a.area + " answer " + std::to_string(a.answer) + " has no button among " +
                             std::to_string(optionButtons.size()) + "; skipped");
            continue;
        }
        SendEventOrLog(optionButtons[*slot].Get(), "clicked", who);
    }
}

}  // namespace ardeno::game
