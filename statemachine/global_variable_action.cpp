// Global-variable actions: finishing and the manager test.
#include "statemachine/global_variable_action.h"

#include "platform/engine/core/log.h"

namespace ardeno::statemachine {

void GlobalVariableAction::OnEnter() {
    Work();
    if (!everyFrame.Value()) Finish();
}

GlobalVariableManager* GlobalVariableAction::Manager(bool asReport) const {
    GlobalVariableManager* manager = GlobalVariableManager::Instance();
    if (!manager) {
        static constexpr const char* kMissing = "FSM Global Variable Manager not found";
        if (asReport) ReportError(kMissing);
        else engine::LogError(kMissing);
        return nullptr;
    }
    // The manager outlived its store: nothing may read a destroyed machine.
    if (!manager->Store()) {
        ReportError("FSM Global Variable store is gone");
        return nullptr;
    }
    return manager;
}

}  // namespace ardeno::statemachine
