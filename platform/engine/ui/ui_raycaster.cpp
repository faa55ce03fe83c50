// Presses on UI graphics.
#include "platform/engine/ui/ui_raycaster.h"

#include "platform/engine/core/world.h"
#include "platform/engine/media/sprite_renderer.h"
#include "platform/engine/ui/canvas.h"
#include "platform/engine/ui/rect_transform.h"
#include "platform/engine/ui/text_mesh.h"

namespace engine {

namespace {

bool ShowsGraphic(const GameObject& go) {
    const auto* sprite = go.GetComponent<SpriteRenderer>();
    const auto* text = go.GetComponent<TextMesh>();
    return (sprite && sprite->Enabled()) || (text && text->Enabled());
}

}  // namespace

UiRaycaster::UiRaycaster(World& world) : world_(world) {
    world.GetSystem<PointerRouter>().AddPicker(*this, PickLayer::Ui);
}

bool UiRaycaster::IsCandidate(const GameObject& go) {
    const RectTransform* rt = go.GetComponent<RectTransform>();
    return rt && rt->Enabled() && rt->raycastTarget && ShowsGraphic(go);
}

GameObject* UiRaycaster::PickAt(const Vector2& screenPoint) const {
    GameObject* hit = nullptr;  // the last one drawn under the point lies on top
    Canvas::ForEachUiObject(world_, [&](GameObject& go) {
        if (!IsCandidate(go)) return;
        const std::optional<Rect> r = go.GetComponent<RectTransform>()->ScreenRect();
        if (r && r->Contains(screenPoint)) hit = &go;
    });
    return hit;
}

}  // namespace engine
