// The global variable manager: publishing, store resolution, lookups and setters.
#include "statemachine/global_variable_manager.h"

#include "platform/engine/core/log.h"

namespace ardeno::statemachine {

using fsm::Data;
using fsm::Variable;
using fsm::VariableType;

namespace {
// A parameter bound to a variable that its machine lacks has nothing to give (its
// machine reported the binding when it initialised); its default must not be
// written into the store as if it were a value.
bool Readable(const fsm::Parameter& p) { return !p.UsesVariable() || p.BoundVariable() != nullptr; }
}  // namespace

GlobalVariableManager* GlobalVariableManager::Instance() {
    Anchor* a = slot_.Get();
    return a ? a->manager : nullptr;
}

GlobalVariableManager::GlobalVariableManager() : anchor_(std::make_shared<Anchor>(this)) {}

GlobalVariableManager::GlobalVariableManager(const GlobalVariableManager& other)
    : StateAction(other), targetFsmName(other.targetFsmName), anchor_(std::make_shared<Anchor>(this)) {}

void GlobalVariableManager::OnInit() {
    if (GlobalVariableManager* first = Instance(); first && first != this) {
        engine::LogError("Already has a GlobalVariablesManager, can only have one");
        return;
    }
    fsm = fsm::FindStateMachine(Owner(), targetFsmName.Value());
    resolved_ = true;
    slot_.Claim(anchor_.get());
}

fsm::StateMachine* GlobalVariableManager::LiveStore() const {
    if (fsm::StateMachine* store = fsm.Get()) return store;
    engine::LogError(resolved_ ? "FSM Global Variable store is gone" : "FSM Global Variable Manager has no store");
    return nullptr;
}

Variable* GlobalVariableManager::FindTyped(const std::string& name, VariableType type) const {
    fsm::StateMachine* store = LiveStore();
    if (!store) return nullptr;
    Variable* v = store->FindVariable(name, type);
    if (!v) engine::LogError("FSM Global Var not found: " + name);
    return v;
}

Variable* GlobalVariableManager::getGlobalVariableByName(const std::string& varName) const {
    fsm::StateMachine* store = LiveStore();
    if (!store) return nullptr;
    Variable* v = store->FindVariable(varName);
    if (!v) engine::LogError("FSM Global Var not found: " + varName);
    return v;
}

Variable* GlobalVariableManager::getGlobalArrayByName(const std::string& arrayName) const {
    fsm::StateMachine* store = LiveStore();
    if (!store) return nullptr;
    Variable* v = store->FindVariable(arrayName, VariableType::Array);
    if (!v) engine::LogError("FSM Global Array not found: " + arrayName);
    return v;
}

template <class P>
void GlobalVariableManager::SetTyped(const std::string& name, VariableType type, const P& value) {
    Variable* v = FindTyped(name, type);
    if (v && Readable(value)) v->Set(Data(value.Value()));
}

void GlobalVariableManager::setGlobalInt(const std::string& varName, const fsm::IntParam& toIntValue) {
    SetTyped(varName, VariableType::Int, toIntValue);
}

void GlobalVariableManager::setGlobalFloat(const std::string& varName, const fsm::FloatParam& toFloatValue) {
    SetTyped(varName, VariableType::Float, toFloatValue);
}

void GlobalVariableManager::setGlobalBool(const std::string& varName, const fsm::BoolParam& toBoolValue) {
    SetTyped(varName, VariableType::Bool, toBoolValue);
}

void GlobalVariableManager::setGlobalString(const std::string& varName, const fsm::StringParam& toStringValue) {
    SetTyped(varName, VariableType::String, toStringValue);
}

void GlobalVariableManager::setGlobalObject(const std::string& varName, const fsm::ObjectParam& toObjectValue) {
    Variable* v = FindTyped(varName, VariableType::Object);
    if (!v) return;
    if (toObjectValue.GetObjectType() != v->GetObjectType()) {
        engine::LogError("FSM Global Object type not match: " + toObjectValue.GetObjectType().Name() + " vs " +
                         v->GetObjectType().Name());
        return;
    }
    if (!Readable(toObjectValue)) return;
    const Data& d = toObjectValue.GetData();
    v->Set(std::holds_alternative<fsm::ObjectRef>(d) ? d : Data(fsm::ObjectRef()));
}

void GlobalVariableManager::setGlobalArray(const std::string& varName, const fsm::ArrayParam& toArrayValue) {
    Variable* v = FindTyped(varName, VariableType::Array);
    if (!v) return;
    if (v->ElementType() != toArrayValue.ElementType()) {
        engine::LogError("Array Type not match!");
        return;
    }
    if (Readable(toArrayValue)) v->CopyArrayFrom(toArrayValue.Array());
}

void GlobalVariableManager::setGlobalArrayValue(const std::string& arrayVarName, int targetIndex,
                                                const fsm::AnyParam& setValue) {
    fsm::StateMachine* store = LiveStore();
    if (!store) return;
    Variable* v = store->FindVariable(arrayVarName, VariableType::Array);
    if (!v) {
        engine::LogError("Set Global Array Value Error: Array " + arrayVarName + " Not Found");
        return;
    }
    if (v->ElementType() != setValue.Type()) {
        engine::LogError("Set Global Array Value Error: Type not match");
        return;
    }
    if (targetIndex < 0 || targetIndex >= v->Length()) {
        engine::LogError("Set Global Array Value Error: Index out of range");
        return;
    }
    v->SetAt(targetIndex, setValue.GetData());
}

void GlobalVariableManager::setGlobalVariable(const std::string& varName, const fsm::AnyParam& toValueVar) {
    Variable* v = getGlobalVariableByName(varName);
    if (!v) return;
    engine::LogInfo("Into Setting Var, Input Value::" + toValueVar.ToText());
    // Arrays of different element types are different types too: copying one into
    // the other would fail without a word.
    const bool sameType = v->Type() == toValueVar.Type() &&
                          (v->Type() != VariableType::Array || v->ElementType() == toValueVar.ElementType());
    if (!sameType) {
        engine::LogError("Value Type Not Match : " + varName);
        return;
    }
    if (v->Type() == VariableType::Object && v->GetObjectType() != toValueVar.GetObjectType()) {
        engine::LogError("Variable Object Type Not Match : " + varName);
        return;
    }
    if (Readable(toValueVar)) v->CopyValueFrom(toValueVar.Target());
}

}  // namespace ardeno::statemachine
