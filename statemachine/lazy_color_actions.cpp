// LazyMaterialColorTo and LazySpriteColorTo.
#include "statemachine/lazy_color_actions.h"

#include "platform/engine/core/log.h"
#include "platform/engine/core/world.h"
#include "platform/engine/media/renderer.h"
#include "platform/engine/media/skinned_mesh_renderer.h"
#include "platform/fsm/action_builder.h"
#include "statemachine/fade_clock.h"

namespace ardeno::statemachine {

namespace {

void NormaliseTime(fsm::FloatParam& time) {
    if (time.Value() <= 0) time.SetValue(1.0f);
}

}  // namespace

// The main colour by default, and no fade under way.
void LazyMaterialColorTo::Reset() {
    colorName = std::string("_Color");
    _isStart = false;
    _timePassed = 0;
    _t = 0;
}

void LazyMaterialColorTo::OnEnter() {
    engine::GameObject* go = gameObject.Resolve(*this);
    engine::Renderer* renderer = nullptr;
    if (go) renderer = go->GetComponent<engine::SkinnedMeshRenderer>();
    if (go && !renderer) renderer = go->GetComponent<engine::MeshRenderer>();
    std::shared_ptr<engine::Material> material = renderer ? renderer->GetMaterial() : nullptr;
    if (!renderer) {
        engine::LogError("Doesn't found renderer!!");
        Finish();
        return;
    }
    if (!material) {
        ReportWarning("the renderer of " + go->Name() + " has no material");
        Finish();
        return;
    }
    _targetMat = material;
    _colorFrom = material->GetColor(colorName.Value());
    NormaliseTime(time);
    _timePassed = 0;
    _t = 0;
    _isStart = true;
}

void LazyMaterialColorTo::OnUpdate() {
    if (!_isStart) return;
    _t = AdvanceFade(GetWorld(), _timePassed, time.Value());
    if (engine::Material* m = _targetMat.Get())
        m->SetColor(colorName.Value(), engine::math::Lerp(_colorFrom, toColor.Value(), _t));
    if (_t >= 1) {
        _isStart = false;
        Finish();
    }
}

void LazyMaterialColorTo::Register(fsm::ActionRegistry& registry) {
    registry.Register<LazyMaterialColorTo>("LazyMaterialColorTo")
        .Param("gameObject", &LazyMaterialColorTo::gameObject)
        .Param("colorName", &LazyMaterialColorTo::colorName)
        .Param("toColor", &LazyMaterialColorTo::toColor)
        .Param("time", &LazyMaterialColorTo::time);
}

// No fade under way.
void LazySpriteColorTo::Reset() {
    _timePassed = 0;
    _t = 0;
    _isStart = false;
}

void LazySpriteColorTo::OnEnter() {
    engine::GameObject* go = gameObject.Resolve(*this);
    engine::SpriteRenderer* renderer = go ? go->GetComponent<engine::SpriteRenderer>() : nullptr;
    _spriteRenderer = renderer;
    if (!renderer) {
        ReportWarning("no sprite renderer on " + (go ? go->Name() : std::string("no object")));
        Finish();
        return;
    }
    _colorFrom = renderer->color;
    NormaliseTime(time);
    _timePassed = 0;
    _t = 0;
    _isStart = true;
}

void LazySpriteColorTo::OnUpdate() {
    if (!_isStart) return;
    _t = AdvanceFade(GetWorld(), _timePassed, time.Value());
    if (engine::SpriteRenderer* r = _spriteRenderer.Get()) r->color = engine::math::Lerp(_colorFrom, toColor.Value(), _t);
    if (_t >= 1) {
        _isStart = false;
        Finish();
    }
}

void LazySpriteColorTo::Register(fsm::ActionRegistry& registry) {
    registry.Register<LazySpriteColorTo>("LazySpriteColorTo")
        .Param("gameObject", &LazySpriteColorTo::gameObject)
        .Param("toColor", &LazySpriteColorTo::toColor)
        .Param("time", &LazySpriteColorTo::time);
}

}  // namespace ardeno::statemachine
