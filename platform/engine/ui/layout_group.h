// A row or a column of UI elements: the children of a rectangle placed side by side
// with spacing, wrapped onto more lines or shrunk when they do not fit.
#pragma once

#include "platform/engine/core/component.h"

namespace engine {

// On an object with a RectTransform: at each layout pass its active children that
// have a RectTransform are placed one after the other along the direction (a row
// left to right, a column top to bottom), spacing apart, the whole centred in the
// group's rectangle less its padding. Each child keeps its own size (the size it
// had when the group first laid it out) and is anchored to the group's centre.
//
// When the line is longer than the rectangle:
// - Shrink: the children's sizes along the line shrink by one factor until the
//   line fits (the spacing stays);
// - Wrap: the children go on as many lines as they need, each line as long as
//   fits, the lines spacing apart and centred as a block across the direction
//   (a child longer than the rectangle gets a line of its own);
// - Overflow: the line stays as it is, centred, past the rectangle's ends.
class LayoutGroup : public Component {
public:
    enum class Direction { Row, Column };
    enum class Fit { Shrink, Wrap, Overflow };

    Direction direction = Direction::Row;
    Fit fit = Fit::Shrink;
    float spacing = 0;
    float padding = 0;

    void Apply();
};

}  // namespace engine
