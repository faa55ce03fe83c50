// Canvases and the walk over their trees.
#include "platform/engine/ui/canvas.h"

#include <algorithm>
#include <vector>

#include "platform/engine/core/world.h"
#include "platform/engine/ui/ui_layout.h"
#include "platform/engine/ui/ui_raycaster.h"

namespace engine {

namespace {

// Walks the UI in drawing order: the enabled root canvases are gathered and sorted, then each tree
// is visited depth first, a parent before its children. Whether a canvas is a root depends only on
// the canvases above it, so a nested canvas is reached through the outer tree and never starts a
// walk of its own.
void VisitTree(const Transform& t, const std::function<void(GameObject&)>& visit) {
    GameObject* go = t.GetGameObject();
    if (!go->ActiveInHierarchy()) return;
    visit(*go);
    const std::vector<Transform*> children = t.Children();  // a visit may change the tree
    for (const Transform* child : children) VisitTree(*child, visit);
}

}  // namespace

bool Canvas::IsRootCanvas() const {
    const Transform* t = GetTransform();
    for (const Transform* p = t ? t->Parent() : nullptr; p; p = p->Parent())
        if (p->GetComponent<Canvas>()) return false;
    return true;
}

const Canvas* Canvas::RootOf(const Transform& t) {
    // Overwritten on the way up, so the topmost canvas wins: for a text under canvas B, itself
    // under canvas A, the result is A.
    const Canvas* root = nullptr;
    for (const Transform* p = &t; p; p = p->Parent())
        if (const Canvas* c = p->GetComponent<Canvas>()) root = c;
    return root;
}

void Canvas::ForEachUiObject(const World& world, const std::function<void(GameObject&)>& visit) {
    std::vector<Canvas*> canvases = world.FindObjectsOfType<Canvas>();
    // A disabled root takes its whole tree out, since a canvas nested in it is no root and is
    // dropped here too.
    std::erase_if(canvases, [](const Canvas* c) { return !c->Enabled() || !c->IsRootCanvas(); });
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    for (const Canvas* c : canvases)
        if (c->IsAlive()) VisitTree(*c->GetTransform(), visit);
}

void Canvas::Awake() {
    if (World* w = GetWorld()) {
        w->GetSystem<UiRaycaster>();
        w->GetSystem<UiLayout>();
    }
}

}  // namespace engine
