// Registers the engine's own components, so scene files can create them and set
// their designer values, and state machines can call their operations by name.
#pragma once

#include "platform/engine/anim/animator.h"
#include "platform/engine/media/particle_system.h"
#include "platform/engine/core/type_registry.h"

namespace engine {

void RegisterTypes(TypeRegistry& types);

// Scene files give an animation event as {"time", "functionName", "stringParameter"},
// a state as {"name", "length", "loop", "events"}, a layer as {"name", "states",
// "defaultState"}; every key but a state's name is optional and keeps its default.
template <> struct FieldReader<AnimationEvent> {
    static AnimationEvent Read(const Json& v, const FieldContext& ctx);
};
template <> struct FieldReader<AnimatorState> {
    static AnimatorState Read(const Json& v, const FieldContext& ctx);
};
template <> struct FieldReader<AnimatorLayer> {
    static AnimatorLayer Read(const Json& v, const FieldContext& ctx);
};
// {"enabled", "rateOverTime"}, each optional.
template <> struct FieldReader<ParticleSystem::EmissionModule> {
    static ParticleSystem::EmissionModule Read(const Json& v, const FieldContext& ctx);
};

}  // namespace engine
