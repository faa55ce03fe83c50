// Rows and columns of UI elements.
#include "platform/engine/ui/layout_group.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/engine/core/game_object.h"
#include "platform/engine/core/transform.h"
#include "platform/engine/ui/rect_transform.h"

namespace engine {

// Places a group's children in three steps: their sizes are collected, split into lines, and then
// written back as anchors, size and position around the group's centre. The sizes come from
// PreferredSize and not from sizeDelta, which is overwritten here; otherwise each pass would
// shrink the children further. The room is measured from the group's own rectangle, so that must
// be settled before the call.
void LayoutGroup::Apply() {
    RectTransform* group = GetComponent<RectTransform>();
    if (!group) return;
    std::vector<RectTransform*> items;
    for (Transform* child : GetTransform()->Children()) {
        GameObject* go = child->GetGameObject();
        if (!go->ActiveSelf()) continue;
        if (RectTransform* rt = go->GetComponent<RectTransform>()) items.push_back(rt);
    }
    // The gap counts below subtract 1 from an unsigned size, which would wrap round for an empty
    // list.
    if (items.empty()) return;
    // Along: the line's axis (x for a row); across: the other. A column runs top
    // down, against the y axis.
    const int along = direction == Direction::Row ? 0 : 1, across = 1 - along;
    const float sign = direction == Direction::Row ? 1.0f : -1.0f;
    const Rect r = group->GetRect();
    const float gap = std::isfinite(spacing) ? std::max(spacing, 0.0f) : 0.0f;
    const float pad = std::isfinite(padding) ? std::max(padding, 0.0f) : 0.0f;
    const float room = std::max((along == 0 ? r.width : r.height) - 2 * pad, 0.0f);

    std::vector<Vector2> sizes;
    for (RectTransform* rt : items) sizes.push_back(rt->PreferredSize());

    // The lines, as index ranges into items.
    std::vector<std::pair<size_t, size_t>> lines;
    if (fit == Fit::Wrap) {
        size_t start = 0;
        float length = 0;
        for (size_t i = 0; i < items.size(); ++i) {
            const float add = (i > start ? gap : 0) + sizes[i][along];
            // The first child of a line is taken whatever its length, so no line is empty. With
            // room 100, gap 5 and lengths 60, 30 and 50, the first two make 95, and the third
            // would make 150 and starts a new line.
            if (i > start && length + add > room) {
                lines.push_back({start, i});
                start = i;
                length = sizes[i][along];
            } else {
                length += add;
            }
        }
        lines.push_back({start, items.size()});
    } else {
        lines.push_back({0, items.size()});
        if (fit == Fit::Shrink) {
            float total = 0;
            for (const Vector2& s : sizes) total += s[along];
            const float gaps = gap * static_cast<float>(items.size() - 1);
            if (total > 0 && total + gaps > room) {
                // Only the children shrink: with room 100, gap 10 and two children of 60, k is 90
                // / 120 = 0.75 and each becomes 45. Gaps that fill the room by themselves give k =
                // 0, and so children of no length.
                const float k = std::max(room - gaps, 0.0f) / total;
                for (Vector2& s : sizes) s[along] *= k;
            }
        }
    }

    float block = 0;  // the lines' extent across, with the spacing between them
    std::vector<float> thickness;
    for (const auto& [a, b] : lines) {
        float t = 0;
        for (size_t i = a; i < b; ++i) t = std::max(t, sizes[i][across]);
        thickness.push_back(t);
        block += t;
    }
    block += gap * static_cast<float>(lines.size() - 1);

    // Rows stack downwards from the block's top; columns stack rightwards.
    float lineStart = direction == Direction::Row ? block / 2 : -block / 2;
    for (size_t l = 0; l < lines.size(); ++l) {
        const auto [a, b] = lines[l];
        float length = gap * static_cast<float>(b - a - 1);
        for (size_t i = a; i < b; ++i) length += sizes[i][along];
        const float lineMid = direction == Direction::Row ? lineStart - thickness[l] / 2 : lineStart + thickness[l] / 2;
        float at = -length / 2;
        for (size_t i = a; i < b; ++i) {
            RectTransform* rt = items[i];
            // The anchors must be set before SetAnchoredPosition, which reads them to turn the
            // offset into a local position.
            rt->anchorMin = rt->anchorMax = {0.5f, 0.5f};
            rt->sizeDelta = sizes[i];
            Vector2 p;
            // For a column the sign puts the first child on top: lengths 20 and 40 without a gap
            // start at -30, so the centres are 20 and -10.
            p[along] = sign * (at + sizes[i][along] / 2);
            p[across] = lineMid;
            // Offsets from the group's centre (the anchors); the pivot may lie off the child's centre.
            p += (rt->pivot - Vector2(0.5f, 0.5f)) * sizes[i];
            rt->SetAnchoredPosition(p);
            at += sizes[i][along] + gap;
        }
        // Moves to the near edge of the next line, down for rows and right for columns.
        lineStart += direction == Direction::Row ? -(thickness[l] + gap) : thickness[l] + gap;
    }
}

}  // namespace engine
