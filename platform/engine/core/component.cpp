// Component basics: identity, enabling, routines and copying.
#include "platform/engine/core/component.h"

#include "platform/engine/core/type_name.h"
#include "platform/engine/core/world.h"

namespace engine {

const char* HookName(Hook hook) {
    switch (hook) {
        case Hook::Awake: return "Awake";
        case Hook::OnEnable: return "OnEnable";
        case Hook::Start: return "Start";
        case Hook::Update: return "Update";
        case Hook::LateUpdate: return "LateUpdate";
        case Hook::OnGUI: return "OnGUI";
        case Hook::OnPointerDown: return "OnPointerDown";
        case Hook::OnPointerUp: return "OnPointerUp";
        case Hook::OnDisable: return "OnDisable";
        case Hook::OnDestroy: return "OnDestroy";
        case Hook::OnValidate: return "OnValidate";
        case Hook::OnJointBreak: return "OnJointBreak";
        case Hook::OnJointBreak2D: return "OnJointBreak2D";
        case Hook::Routine: return "routine";
    }
    return "?";
}

Component::Component(const Component& other) : Object(other), enabled_(other.enabled_) {}

Transform* Component::GetTransform() const { return owner_ ? &owner_->GetTransform() : nullptr; }
World* Component::GetWorld() const { return owner_ ? owner_->GetWorld() : nullptr; }

void Component::SetEnabled(bool enabled) {
    if (owner_ && owner_->GetWorld()) {
        owner_->GetWorld()->lifecycle_.ComponentEnabledSet(*this, enabled);
    } else {
        enabled_ = enabled;
    }
}

bool Component::IsActiveAndEnabled() const {
    return IsAlive() && owner_ && (enabled_ || !HasEnabledFlag()) && owner_->ActiveInHierarchy();
}

std::string Component::TypeName() const { return ShortTypeName(typeid(*this)); }

RoutineHandle Component::StartRoutine(Routine routine) {
    World* w = GetWorld();
    if (!w) {
        LogError("Routine of " + TypeName() + " not started: the component is not on a scene object");
        return {};
    }
    return w->routines_.Start(*this, std::move(routine));
}

void Component::StopRoutine(RoutineHandle handle) {
    if (World* w = GetWorld()) w->routines_.Stop(handle);
}

void Component::StopAllRoutines() {
    if (World* w = GetWorld()) w->routines_.StopAllOf(this);
}

std::shared_ptr<Component> Component::Clone() const {
    return cloneFn_ ? cloneFn_(*this) : nullptr;
}

}  // namespace engine
