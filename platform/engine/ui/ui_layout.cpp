// The layout pass over the UI trees.
#include "platform/engine/ui/ui_layout.h"

#include "platform/engine/core/world.h"
#include "platform/engine/ui/canvas.h"
#include "platform/engine/ui/layout_group.h"
#include "platform/engine/ui/rect_transform.h"
#include "platform/engine/ui/safe_area.h"

namespace engine {

// Settles the UI rectangles in a single walk, finishing each object before its children are
// reached.
void UiLayout::LayOut(World& world) {
    Canvas::ForEachUiObject(world, [](GameObject& go) {
        if (SafeArea* area = go.GetComponent<SafeArea>(); area && area->Enabled()) area->Apply();
        // Needs the anchors the safe area has just set, and must precede the group, which places
        // children within this rectangle.
        if (RectTransform* rt = go.GetComponent<RectTransform>()) rt->FollowParent();
        if (LayoutGroup* group = go.GetComponent<LayoutGroup>(); group && group->Enabled()) group->Apply();
    });
}

}  // namespace engine
