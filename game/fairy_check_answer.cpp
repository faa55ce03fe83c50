// Verdicts as events to the checker's own state machine.
#include "game/fairy_check_answer.h"

#include <string>

#include "game/ardeno_save_data_manager.h"
#include "platform/engine/core/log.h"
#include "platform/fsm/state_machine.h"

namespace ardeno::game {

void FairyCheckAnswer::CheckIsAnswer(std::int32_t inputId) {
    if (!isLake && !isForest && !isDesert) return;
    const std::string who = "FairyCheckAnswer on " + GetGameObject()->Name();
    ArdenoSaveDataManager* store = ArdenoSaveDataManager::Instance.Get();
    if (!store) {
        engine::LogError(who + ": no answer store; answer " + std::to_string(inputId) + " not judged");
        return;
    }
    fsm::StateMachine* machine = fsm::FirstStateMachine(GetGameObject());
    if (!machine) {
        engine::LogError(who + ": no state machine on its object to receive the verdict");
        return;
    }
    auto judge = [&](std::int32_t stored) { machine->SendEvent(inputId == stored ? "answer-correct" : "answer-wrong"); };
    if (isLake) judge(store->GetLakeAnswer());
    if (isForest) judge(store->GetForestAnswer());
    if (isDesert) judge(store->GetDesertAnswer());
}

}  // namespace ardeno::game
