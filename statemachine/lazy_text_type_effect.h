// Types a text into a 3D text character by character over a time, or erases it.
#pragma once

#include "platform/engine/ui/text_mesh.h"
#include "platform/fsm/parameter.h"
#include "platform/fsm/state_action.h"
#include "statemachine/type_effect_type.h"

namespace fsm {
class ActionRegistry;
}

namespace ardeno::statemachine {

// On entering: the text shows nothing (TypeIn) or all of textContent (TypeOut).
// Each frame: the shown part is the first trunc(ratio × length) characters (TypeIn)
// or trunc((1 − ratio) × length) (TypeOut), with ratio the time counted before this
// frame's time is added over `time`; once the count reaches `time` the text is
// complete (or empty) and the action finishes. Characters are UTF-16 units, cut as
// stored (markup included) and never half a character; whatever bound variables do
// meanwhile, the cut stays within the current text. A `time` of 0 or less shows the
// start and then at once the end. Without a 3D text: one action warning, finish.
class LazyTextTypeEffect : public fsm::StateAction {
public:
    fsm::OwnerDefault gameObject;
    fsm::StringParam textContent;
    TypeEffectType effectType = TypeEffectType::TypeIn;
    fsm::FloatParam time{1.0f};

    void OnEnter() override;
    void OnUpdate() override;
    static void Register(fsm::ActionRegistry& registry);

private:
    engine::Ref<engine::TextMesh> _textMesh;
    int _textLength = 0;
    float timeCounter = 0;
    float progressRatio = 0;
    int showTextLength = 0;
};

}  // namespace ardeno::statemachine
