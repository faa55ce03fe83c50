// Buttons: a UI element whose press and click call operations a scene bound to it.
#pragma once

#include "platform/engine/core/component.h"
#include "platform/engine/ui/ui_event.h"

namespace engine {

// On an object with a RectTransform and a graphic (its image: a SpriteRenderer)
// under a canvas; without a graphic the button takes no press (ui_raycaster.h).
// The press reaches the button through the pointer router (the topmost UI graphic
// under the pointer gets it):
// onPress runs at the press; onClick at the release of that press, when the pointer
// is still over the button's rectangle (a press that slides off and is released
// elsewhere is no click). A button that is disabled, not interactable or on an
// inactive object calls nothing; the other components of its object still get their
// OnPointerDown and OnPointerUp.
class Button : public Component {
public:
    bool interactable = true;
    UiEvent onPress;
    UiEvent onClick;

    void OnPointerDown() override;
    void OnPointerUp() override;
};

}  // namespace engine
