// Presses on UI rectangles.
#include "platform/engine/ui/ui_raycaster.h"

#include <algorithm>
#include <vector>

#include "platform/engine/core/world.h"
#include "platform/engine/ui/canvas.h"
#include "platform/engine/ui/rect_transform.h"

namespace engine {

namespace {

// The last element under the point in the tree below t (t included), or keeps hit.
void PickInTree(const Transform& t, const Vector2& point, GameObject*& hit) {
    GameObject* go = t.GetGameObject();
    if (!go->ActiveInHierarchy()) return;
    const RectTransform* rt = go->GetComponent<RectTransform>();
    if (rt && rt->Enabled() && rt->raycastTarget) {
        const std::optional<Rect> r = rt->ScreenRect();
        if (r && r->Contains(point)) hit = go;
    }
    for (const Transform* child : t.Children()) PickInTree(*child, point, hit);
}

}  // namespace

UiRaycaster::UiRaycaster(World& world) : world_(world) {
    world.GetSystem<PointerRouter>().AddPicker(*this, PickLayer::Ui);
}

GameObject* UiRaycaster::PickAt(const Vector2& screenPoint) const {
    std::vector<Canvas*> canvases = world_.FindObjectsOfType<Canvas>();
    std::erase_if(canvases, [](const Canvas* c) { return !c->Enabled() || !c->IsRootCanvas(); });
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    GameObject* hit = nullptr;
    for (const Canvas* c : canvases) PickInTree(*c->GetTransform(), screenPoint, hit);
    return hit;
}

}  // namespace engine
