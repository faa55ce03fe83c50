// The immediate-mode GUI pass: recording controls and answering button presses.
#include "platform/engine/ui/gui.h"

#include "platform/engine/core/world.h"

namespace engine {

Vector2 Gui::ToGuiPoint(const Vector2& screenPoint) const {
    return {screenPoint.x, static_cast<float>(world_.GetSettings().screenHeight) - screenPoint.y};
}

Vector2 Gui::ToScreenPoint(const Vector2& guiPoint) const {
    return {guiPoint.x, static_cast<float>(world_.GetSettings().screenHeight) - guiPoint.y};
}

bool Gui::Button(const Rect& rect, const std::string& text, const GuiStyle& style) {
    items_.push_back({GuiElement::Button, rect, text, style});
    const Input& input = world_.GetInput();
    return input.GetMouseButtonDown(0) && rect.Contains(ToGuiPoint(input.MousePosition()));
}

void Gui::Label(const Rect& rect, const std::string& text, const GuiStyle& style) {
    items_.push_back({GuiElement::Label, rect, text, style});
}

void Gui::Box(const Rect& rect, const std::string& text, const GuiStyle& style) {
    items_.push_back({GuiElement::Box, rect, text, style});
}

}  // namespace engine
