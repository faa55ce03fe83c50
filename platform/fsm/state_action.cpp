// The state-action base: finishing, owner access and reports.
#include "platform/fsm/state_action.h"

#include <typeinfo>

#include "platform/engine/core/log.h"
#include "platform/engine/core/type_name.h"
#include "platform/fsm/state.h"
#include "platform/fsm/state_machine.h"

namespace fsm {

StateAction::StateAction(const StateAction& other)
    : wantsJointBreak_(other.wantsJointBreak_), wantsJointBreak2D_(other.wantsJointBreak2D_) {}

void StateAction::Finish() {
    if (finished_) return;
    finished_ = true;
    if (fsm_) fsm_->ActionFinished(*this);
}

engine::GameObject* StateAction::Owner() const { return fsm_ ? fsm_->GetGameObject() : nullptr; }

engine::World* StateAction::GetWorld() const { return fsm_ ? fsm_->GetWorld() : nullptr; }

namespace {
std::string ReportText(const StateAction& a, const std::string& text) {
    const std::string fsmName = a.Fsm() ? a.Fsm()->fsmName : std::string();
    const std::string stateName = a.GetState() ? a.GetState()->Name() : std::string();
    return fsmName + " : " + stateName + " : " + a.TypeName() + " : " + text;
}
}  // namespace

void StateAction::ReportWarning(const std::string& text) const { engine::LogWarning(ReportText(*this, text)); }

void StateAction::ReportError(const std::string& text) const { engine::LogError(ReportText(*this, text)); }

std::string StateAction::TypeName() const { return engine::ShortTypeName(typeid(*this)); }

}  // namespace fsm
