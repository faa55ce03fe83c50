// Type and action registrations of subsystem 4.
#include "statemachine/register_types.h"

#include "platform/engine/reflect/saved_fields.h"
#include "platform/engine/core/world.h"
#include "platform/engine/audio/audio_clip.h"
#include "platform/engine/media/sprite.h"
#include "platform/engine/reflect/type_builder.h"
#include "platform/fsm/action_builder.h"
#include "statemachine/animation_send_fsm_event.h"
#include "statemachine/array_actions.h"
#include "statemachine/audio_fade_out.h"
#include "statemachine/collision_layer_actions.h"
#include "statemachine/convert_string_to_float.h"
#include "statemachine/event_to_objects_actions.h"
#include "statemachine/get_fps.h"
#include "statemachine/get_string_dictionary.h"
#include "statemachine/int_remainder.h"
#include "statemachine/lazy_color_actions.h"
#include "statemachine/lazy_text_type_effect.h"
#include "statemachine/min_max_actions.h"
#include "statemachine/mouse_drag_target_2d.h"
#include "statemachine/physics_2d_actions.h"
#include "statemachine/play_sound_2d.h"
#include "statemachine/send_joint_2d_break_event.h"
#include "statemachine/sprite_actions.h"
#include "statemachine/touch_drag_target_2d.h"
#include "statemachine/assign_fsm_game_object.h"
#include "statemachine/follow_target.h"
#include "statemachine/fsm_event_countdown_trigger.h"
#include "statemachine/global_array_actions.h"
#include "statemachine/global_variable_actions.h"
#include "statemachine/global_variable_manager.h"
#include "statemachine/set_global_values.h"

namespace ardeno::statemachine {

namespace {

void RegisterGlobalVariables(fsm::ActionRegistry& registry) {
    registry.Register<GlobalVariableManager>("GlobalVariableManager")
        .Param("targetFsmName", &GlobalVariableManager::targetFsmName);
    SetGlobalIntValue::Register(registry);
    SetGlobalFloatValue::Register(registry);
    SetGlobalBoolValue::Register(registry);
    SetGlobalStringValue::Register(registry);
    SetGlobalObjectValue::Register(registry);
    SetGlobalVariable::Register(registry);
    SetGlobalArray::Register(registry);
    SetGlobalArrayValue::Register(registry);
    GetGlobalVariable::Register(registry);
    GetGlobalArray::Register(registry);
}

void RegisterDrags(fsm::ActionRegistry& registry) {
    MouseDragTarget2D::Register(registry);
    TouchDragTarget2D::Register(registry);
}

void RegisterFollowColourText(fsm::ActionRegistry& registry) {
    FollowTarget::Register(registry);
    LazyMaterialColorTo::Register(registry);
    LazySpriteColorTo::Register(registry);
    LazyTextTypeEffect::Register(registry);
}

void RegisterUtilities(fsm::ActionRegistry& registry) {
    // Object parameters of these actions name them in descriptions.
    registry.AddObjectType<engine::AudioClip>();
    registry.AddObjectType<engine::Sprite>();
    ArrayPush::Register(registry);
    AudioFadeOut::Register(registry);
    ConvertStringToFloat::Register(registry);
    FloatMax::Register(registry);
    FloatMin::Register(registry);
    IntMin::Register(registry);
    IntRemainder::Register(registry);
    GetChildrenObjects::Register(registry);
    GetFPS::Register(registry);
    GetStringDictionary::Register(registry);
    PlaySound2D::Register(registry);
    SendEventByNameAsync::Register(registry);
    SendEventByNameToChildren::Register(registry);
    SendJoint2DBreakEvent::Register(registry);
    SetCollider2DEnabled::Register(registry);
    SetParticleEmissionEnable::Register(registry);
    SetPhysics2DCollisionLayermaskById::Register(registry);
    SetPhysics2DCollisionLayermaskByName::Register(registry);
    SetSimulated::Register(registry);
    SetSprite::Register(registry);
    SetSpriteColor::Register(registry);
    SetUseGravity2DEnabled::Register(registry);
}

void RegisterEventBridges(engine::TypeRegistry& types) {
    engine::RegisterSavedFields(types.Register<AnimationSendFSMEvent>("AnimationSendFSMEvent"),
                                AnimationSendFSMEvent::SavedFields())
        .Operation("SendFSMEvent", &AnimationSendFSMEvent::SendFSMEvent);
    engine::RegisterSavedFields(types.Register<AssignFSMGameObject>("AssignFSMGameObject"),
                                AssignFSMGameObject::SavedFields());
    engine::RegisterSavedFields(types.Register<FsmEventCountdownTrigger>("FsmEventCountdownTrigger"),
                                FsmEventCountdownTrigger::SavedFields())
        .Operation("StartCountdown", &FsmEventCountdownTrigger::StartCountdown);
}

}  // namespace

void RegisterTypes(engine::World& world) {
    fsm::ActionRegistry& actions = world.GetSystem<fsm::ActionRegistry>();
    RegisterGlobalVariables(actions);
    RegisterDrags(actions);
    RegisterFollowColourText(actions);
    RegisterUtilities(actions);
    RegisterEventBridges(world.Types());
}

}  // namespace ardeno::statemachine
