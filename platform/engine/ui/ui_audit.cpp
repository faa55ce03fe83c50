// The finger's check of the UI.
#include "platform/engine/ui/ui_audit.h"

#include <algorithm>
#include <cstdio>
#include <cmath>
#include <optional>

#include "platform/engine/core/world.h"
#include "platform/engine/ui/button.h"
#include "platform/engine/ui/canvas.h"
#include "platform/engine/ui/gui.h"
#include "platform/engine/ui/rect_transform.h"
#include "platform/engine/ui/ui_raycaster.h"

namespace engine {

namespace {

// Gathers every rectangle that can catch a press, first the raycast candidates of the UI trees and
// then the buttons of the GUI pass, into one list. Each usable button in it is then tested against
// the screen, the safe area, the smallest side and the other entries. Entries that are not usable
// buttons stay in the list only as things that may cover one. Rectangles are in screen pixels with
// y growing upward, so x and y name the lower left corner.
struct Element {
    const GameObject* go;
    std::string name;
    Rect rect;
    bool button;
};

std::string Pixels(const Rect& r) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "%.0fx%.0f at (%.0f, %.0f)", r.width, r.height, r.x, r.y);
    return buf;
}

bool Overlap(const Rect& a, const Rect& b) {
    // Edges that only touch are no overlap; a pixel of slack for rounding.
    const float w = std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
    // The smaller far edge minus the larger near edge is the shared depth, negative when the two
    // are apart: heights 0 to 100 and 90 to 200 share 10.
    const float h = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
    return w > 0.5f && h > 0.5f;
}

// True when both are one object or either is an ancestor of the other; siblings are not related. A
// GUI button has no object, so this never excuses an overlap with it.
bool Related(const GameObject* a, const GameObject* b) {
    if (!a || !b) return false;
    auto below = [](const GameObject* child, const GameObject* parent) {
        for (const Transform* t = &child->GetTransform(); t; t = t->Parent())
            if (t->GetGameObject() == parent) return true;
        return false;
    };
    return below(a, b) || below(b, a);
}

bool Inside(const Rect& inner, const Rect& outer) {
    // Lets layout rounding pass: a left edge at -0.4 still counts as inside a screen starting at
    // 0, one at -0.6 does not.
    constexpr float slack = 0.5f;
    return inner.x >= outer.x - slack && inner.y >= outer.y - slack &&
           inner.x + inner.width <= outer.x + outer.width + slack &&
           inner.y + inner.height <= outer.y + outer.height + slack;
}

}  // namespace

std::string UiPathOf(const GameObject& go) {
    std::string path = go.Name();
    for (const Transform* t = go.GetTransform().Parent(); t; t = t->Parent())
        path = t->GetGameObject()->Name() + "/" + path;
    return path;
}

std::vector<std::string> AuditUiLayout(World& world, float minSidePixels) {
    const Settings& s = world.GetSettings();
    const float width = static_cast<float>(s.screenWidth), height = static_cast<float>(s.screenHeight);
    const Rect screen{0, 0, width, height};
    const ScreenInsets& in = s.safeArea;
    // On a 1000x2000 screen with insets of 50 at the bottom and 100 at the top, this starts at y
    // 50 and is 1850 high.
    const Rect safe{in.left, in.bottom, width - in.left - in.right, height - in.bottom - in.top};

    std::vector<Element> elements;
    Canvas::ForEachUiObject(world, [&](GameObject& go) {
        if (!UiRaycaster::IsCandidate(go)) return;
        const std::optional<Rect> r = go.GetComponent<RectTransform>()->ScreenRect();
        if (!r) return;
        const Button* b = go.GetComponent<Button>();
        // A disabled or non-interactable button is still listed, since its graphic can catch a
        // press meant for another.
        elements.push_back({&go, UiPathOf(go), *r, b && b->Enabled() && b->interactable});
    });
    // The GUI pass draws over the UI, and its buttons take presses too.
    const Gui& gui = world.GetSystem<Gui>();
    for (const GuiDrawItem& item : gui.DrawList()) {
        if (item.element != GuiElement::Button) continue;
        const Vector2 top = gui.ToScreenPoint({item.rect.x, item.rect.y});
        // The converted point is the top left corner, so the height comes off to reach the lower
        // edge: top 900 and height 80 give y 820.
        const Rect r{top.x, top.y - item.rect.height, item.rect.width, item.rect.height};
        elements.push_back({nullptr, "the GUI button" + (item.text.empty() ? std::string() : " '" + item.text + "'"),
                            r, false});
    }

    std::vector<std::string> problems;
    for (size_t i = 0; i < elements.size(); ++i) {
        const Element& e = elements[i];
        if (!e.button) continue;
        if (!Inside(e.rect, screen)) problems.push_back(e.name + " (" + Pixels(e.rect) + ") is not wholly on the screen");
        else if (!Inside(e.rect, safe)) problems.push_back(e.name + " (" + Pixels(e.rect) + ") is not inside the safe area");
        if (std::min(e.rect.width, e.rect.height) < minSidePixels)
            problems.push_back(e.name + " (" + Pixels(e.rect) + ") is smaller than " +
                               std::to_string(static_cast<int>(std::lround(minSidePixels))) + " pixels a side");
        for (size_t j = 0; j < elements.size(); ++j) {
            const Element& o = elements[j];
            // Two usable buttons are reported from the earlier one only. Other entries never run
            // the outer loop, so they are compared wherever they stand in the list.
            if (j == i || (o.button && j < i) || Related(e.go, o.go) || !Overlap(e.rect, o.rect)) continue;
            problems.push_back(e.name + " (" + Pixels(e.rect) + ") overlaps " + o.name + " (" + Pixels(o.rect) + ")");
        }
    }
    return problems;
}

}  // namespace engine
