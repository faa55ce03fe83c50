// The immediate-mode GUI pass: controls called from OnGUI hooks, recorded per frame
// as a draw list that tests and the renderer read.
#pragma once

#include <string>
#include <vector>

#include "platform/engine/core/engine_system.h"
#include "platform/engine/math/math.h"

namespace engine {

class World;

// How a control looks. A new style has white text of the default size, not bold,
// and no background.
struct GuiStyle {
    Color textColor = Color::White();
    Color backgroundColor = Color::Clear();
    int fontSize = 14;
    bool bold = false;
    friend bool operator==(const GuiStyle&, const GuiStyle&) = default;

    // The styles controls use when given none.
    static GuiStyle Label() { return {}; }
    static GuiStyle Button() { return {Color::White(), Color(0.25f, 0.25f, 0.25f, 0.9f), 14, false}; }
    static GuiStyle Box() { return {Color::White(), Color(0.1f, 0.1f, 0.1f, 0.6f), 14, false}; }
};

enum class GuiElement { Box, Button, Label };

// One drawn control. rect is in GUI coordinates (see Gui).
struct GuiDrawItem {
    GuiElement element;
    Rect rect;
    std::string text;
    GuiStyle style;
};

// GUI coordinates are screen pixels with (0, 0) at the TOP left and y growing
// downwards, as GUI layouts are written; Input and cameras use the bottom left.
// ToGuiPoint and ToScreenPoint convert between the two for the current screen
// height.
//
// The draw list is emptied when a frame begins and holds the frame's controls in
// call order. A button reports a click in the frame in which the primary mouse
// button (or the first touch, through the mouse emulation) went down with the
// pointer inside its rectangle; it is drawn either way.
class Gui : public EngineSystem {
public:
    SystemOrder Order() const override { return SystemOrder::Gui; }
    explicit Gui(World& world) : world_(world) {}
    void OnFrameBegin(World&) override { items_.clear(); }

    bool Button(const Rect& rect, const std::string& text) { return Button(rect, text, GuiStyle::Button()); }
    bool Button(const Rect& rect, const std::string& text, const GuiStyle& style);
    void Label(const Rect& rect, const std::string& text) { Label(rect, text, GuiStyle::Label()); }
    void Label(const Rect& rect, const std::string& text, const GuiStyle& style);
    void Box(const Rect& rect, const std::string& text = {}) { Box(rect, text, GuiStyle::Box()); }
    void Box(const Rect& rect, const std::string& text, const GuiStyle& style);

    const std::vector<GuiDrawItem>& DrawList() const { return items_; }

    Vector2 ToGuiPoint(const Vector2& screenPoint) const;
    Vector2 ToScreenPoint(const Vector2& guiPoint) const;

private:
    World& world_;
    std::vector<GuiDrawItem> items_;
};

}  // namespace engine
