// The shared store of global variables: the variables of one designated state
// machine (the store), reached by name by every other state machine through the
// first manager that initialised.
#pragma once

#include <memory>
#include <string>

#include "platform/engine/core/instance_slot.h"
#include "platform/engine/core/object.h"
#include "platform/fsm/parameter.h"
#include "platform/fsm/state_action.h"
#include "platform/fsm/state_machine.h"

namespace ardeno::statemachine {

// A state action placed once, in a state machine on the object that carries the
// store. When its machine initialises it (at the component's creation, whether or
// not its state is ever entered) it resolves the store and publishes itself; a
// later manager logs "Already has a GlobalVariablesManager, can only have one" and
// stays inert.
//
// Every operation looks variables up in the store only, by exact name, the first
// match winning; typed operations search only variables of their type. Failures are
// one error line each (the texts below) and change nothing; nothing is thrown.
// Once the store's state machine is destroyed the operations log
// "FSM Global Variable store is gone" and touch nothing.
class GlobalVariableManager : public fsm::StateAction {
public:
    // The published manager, or null until one initialised. It reads null again
    // once that manager is gone with its state machine, so a later one can serve.
    static GlobalVariableManager* Instance();

    // The name of the store machine on the owner object; empty, or a name that no
    // machine there bears, takes the owner's first machine.
    fsm::StringParam targetFsmName;

    GlobalVariableManager();
    // A copy (the manager's machine copied) is another manager: it publishes
    // nothing of the original's and resolves its own store, if it is first.
    GlobalVariableManager(const GlobalVariableManager& other);

    void OnInit() override;

    // The store machine; null when unresolved or destroyed.
    fsm::StateMachine* Store() const { return fsm.Get(); }

    // Any type; null with "FSM Global Var not found: " + name.
    fsm::Variable* getGlobalVariableByName(const std::string& varName) const;
    // Arrays only; null with "FSM Global Array not found: " + name.
    fsm::Variable* getGlobalArrayByName(const std::string& arrayName) const;

    void setGlobalInt(const std::string& varName, const fsm::IntParam& toIntValue);
    void setGlobalFloat(const std::string& varName, const fsm::FloatParam& toFloatValue);
    void setGlobalBool(const std::string& varName, const fsm::BoolParam& toBoolValue);
    void setGlobalString(const std::string& varName, const fsm::StringParam& toStringValue);
    // The object types must be the very same class (a subclass is refused).
    void setGlobalObject(const std::string& varName, const fsm::ObjectParam& toObjectValue);
    // Replaces the whole array; only the element variable types are compared.
    void setGlobalArray(const std::string& varName, const fsm::ArrayParam& toArrayValue);
    // One element; the array's length never changes.
    void setGlobalArrayValue(const std::string& arrayVarName, int targetIndex, const fsm::AnyParam& setValue);
    // Any type, with type tests (element types too, for arrays).
    void setGlobalVariable(const std::string& varName, const fsm::AnyParam& toValueVar);

private:
    // What the class-wide slot holds: an engine object owned by the manager, so the
    // slot reads empty as soon as the manager itself goes away.
    struct Anchor : engine::Object {
        explicit Anchor(GlobalVariableManager* m) : manager(m) {}
        GlobalVariableManager* manager;
    };
    static inline engine::InstanceSlot<Anchor, engine::SlotRule::FirstWins> slot_;

    // The store, or null after logging that it is gone.
    fsm::StateMachine* LiveStore() const;
    // A typed lookup with the not-found line; null when missing or the store is gone.
    fsm::Variable* FindTyped(const std::string& name, fsm::VariableType type) const;
    template <class P>
    void SetTyped(const std::string& name, fsm::VariableType type, const P& value);

    engine::Ref<fsm::StateMachine> fsm;
    bool resolved_ = false;  // this manager resolved a store (and so published itself)
    std::shared_ptr<Anchor> anchor_;
};

}  // namespace ardeno::statemachine
