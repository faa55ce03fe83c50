// SetVariable.
#include "platform/fsm/action_builder.h"
#include "platform/fsm/actions/set_variable.h"


namespace fsm {

void SetVariable::OnEnter() {
    Apply();
    if (!everyFrame.Value()) Finish();
}

void SetVariable::OnUpdate() { Apply(); }

void SetVariable::Apply() {
    Variable* target = variable.BoundVariable();
    if (!target) {
        ReportError("no variable to set");
        return;
    }
    if (value.UsesVariable() && !value.BoundVariable()) {
        ReportError("the value names no variable");
        return;
    }
    if (value.Type() != target->Type()) {
        ReportError(std::string("cannot set the ") + VariableTypeName(target->Type()) + " variable " +
                    target->Name() + " to a " + VariableTypeName(value.Type()) + " value");
        return;
    }
    if (!target->CopyValueFrom(value.Target())) ReportError("cannot set " + target->Name() + " to " + value.ToText());
}

void SetVariable::Register(ActionRegistry& registry) {
    registry.Register<SetVariable>("SetVariable")
        .Param("variable", &SetVariable::variable)
        .Param("value", &SetVariable::value)
        .Param("everyFrame", &SetVariable::everyFrame);
}

}  // namespace fsm
