// Canvases.
#include "platform/engine/ui/canvas.h"

#include "platform/engine/core/world.h"
#include "platform/engine/ui/ui_raycaster.h"

namespace engine {

bool Canvas::IsRootCanvas() const {
    const Transform* t = GetTransform();
    for (const Transform* p = t ? t->Parent() : nullptr; p; p = p->Parent())
        if (p->GetComponent<Canvas>()) return false;
    return true;
}

void Canvas::Awake() {
    if (World* w = GetWorld()) w->GetSystem<UiRaycaster>();
}

}  // namespace engine
