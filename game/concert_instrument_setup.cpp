// The concert's players from the stored answers.
#include "game/concert_instrument_setup.h"

#include <cstdint>
#include <string>

#include "game/ardeno_instruments.h"
#include "game/ardeno_save_data_manager.h"
#include "platform/engine/core/log.h"

namespace ardeno::game {

void ConcertInstrumentSetup::SetupBySettingData() {
    const std::string who = "ConcertInstrumentSetup on " + GetGameObject()->Name();
    ArdenoSaveDataManager* store = ArdenoSaveDataManager::Instance.Get();
    if (!store) {
        engine::LogError(who + ": no answer store; the players are left as they are");
        return;
    }
    const auto answers = store->AreaAnswers();
    for (const auto& a : answers)
        if (!InstrumentSlot(a.answer, instrumentPlayers.size()))
            engine::LogError(who + ": the " + a.area + " answer " + std::to_string(a.answer) + " has no player among " +
                             std::to_string(instrumentPlayers.size()) + "; it shows nobody");

    for (size_t i = 0; i < instrumentPlayers.size(); ++i) {
        bool chosen = false;
        for (const auto& a : answers) chosen = chosen || InstrumentSlot(a.answer, instrumentPlayers.size()) == i;
        engine::GameObject* player = instrumentPlayers[i].Get();
        if (!player) {
            engine::LogError(who + ": player entry " + std::to_string(i) + " is empty");
            continue;
        }
        player->SetActive(chosen);
    }
}

}  // namespace ardeno::game
