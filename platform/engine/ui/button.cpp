// Buttons.
#include "platform/engine/ui/button.h"

#include "platform/engine/core/world.h"
#include "platform/engine/ui/rect_transform.h"

namespace engine {

// Turns pointer hooks into the bound events, reading interactable afresh at press and at release.
void Button::OnPointerDown() {
    if (!interactable) return;
    onPress.Invoke(*GetWorld(), "Button '" + GetGameObject()->Name() + "' onPress");
}

void Button::OnPointerUp() {
    if (!interactable) return;
    const RectTransform* rt = GetComponent<RectTransform>();
    const std::optional<Rect> r = rt ? rt->ScreenRect() : std::nullopt;
    // Without a RectTransform or a screen rectangle, the release counts as a miss.
    if (!r || !r->Contains(GetWorld()->GetInput().MousePosition())) return;
    onClick.Invoke(*GetWorld(), "Button '" + GetGameObject()->Name() + "' onClick");
}

}  // namespace engine
