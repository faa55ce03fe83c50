// LazyTextTypeEffect.
#include "statemachine/lazy_text_type_effect.h"

#include "platform/engine/core/game_object.h"
#include "platform/engine/core/utf16_text.h"
#include "platform/engine/core/world.h"
#include "platform/fsm/action_builder.h"

namespace ardeno::statemachine {

namespace {
// trunc(x) within 0..length; NaN and huge values included.
int CutWithin(double x, int length) {
    if (!(x > 0)) return 0;
    if (x >= length) return length;
    return static_cast<int>(x);
}
}  // namespace

void LazyTextTypeEffect::OnEnter() {
    engine::GameObject* go = gameObject.Resolve(*this);
    engine::TextMesh* text = go ? go->GetComponent<engine::TextMesh>() : nullptr;
    _textMesh = text;
    if (!text) {
        ReportWarning("no 3D text on " + (go ? go->Name() : std::string("no object")));
        Finish();
        return;
    }
    const std::string content = textContent.Value();
    text->SetText(effectType == TypeEffectType::TypeOut ? content : std::string());
    timeCounter = 0;
    _textLength = engine::Utf16Length(content);
}

void LazyTextTypeEffect::OnUpdate() {
    engine::TextMesh* text = _textMesh.Get();
    if (!text) {
        Finish();  // the text went away during the effect
        return;
    }
    const std::string content = textContent.Value();
    const float duration = time.Value();
    progressRatio = duration > 0 ? timeCounter / duration : 0.0f;
    const double share = effectType == TypeEffectType::TypeIn ? progressRatio : 1.0 - progressRatio;
    // The length taken on entering sets the pace; the current text bounds the cut.
    showTextLength = CutWithin(share * _textLength, engine::Utf16Length(content));
    text->SetTextPrefix(content, showTextLength);
    if (const engine::World* w = GetWorld()) timeCounter += w->GetTime().deltaTime;
    if (timeCounter >= duration) {
        text->SetText(effectType == TypeEffectType::TypeIn ? content : std::string());
        Finish();
    }
}

void LazyTextTypeEffect::Register(fsm::ActionRegistry& registry) {
    registry.Register<LazyTextTypeEffect>("LazyTextTypeEffect")
        .Param("gameObject", &LazyTextTypeEffect::gameObject)
        .Param("textContent", &LazyTextTypeEffect::textContent)
        .Param("effectType", &LazyTextTypeEffect::effectType)
        .Param("time", &LazyTextTypeEffect::time);
}

}  // namespace ardeno::statemachine
