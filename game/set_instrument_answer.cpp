// Storing a picked answer.
#include "game/set_instrument_answer.h"

#include "game/ardeno_save_data_manager.h"
#include "platform/engine/core/log.h"

namespace ardeno::game {

void SetInstrumentAnswer::SetAnswer(std::int32_t instrumentIndex) {
    if (!isLake && !isForest && !isDesert) return;
    ArdenoSaveDataManager* store = ArdenoSaveDataManager::Instance.Get();
    if (!store) {
        engine::LogError("SetInstrumentAnswer on " + GetGameObject()->Name() + ": no answer store; answer " +
                         std::to_string(instrumentIndex) + " not stored");
        return;
    }
    if (isLake)
        store->SetLakeAnswer(instrumentIndex);
    else if (isForest)
        store->SetForestAnswer(instrumentIndex);
    else
        store->SetDesertAnswer(instrumentIndex);
}

}  // namespace ardeno::game
