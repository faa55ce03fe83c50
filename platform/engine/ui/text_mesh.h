// The 3D text component: a text placed in the scene that components set and read;
// a renderer may draw it later.
#pragma once

#include <string>

#include "platform/engine/core/component.h"
#include "platform/engine/core/math.h"

namespace engine {

class TextMesh : public Component {
public:
    // What the component shows. Stored as given (markup included); nothing is drawn
    // until a renderer reads it.
    std::string text;
    Color color = Color::White();
    float characterSize = 1;
    int fontSize = 0;  // 0: the font's own size

    const std::string& Text() const { return text; }
    void SetText(std::string value);
};

}  // namespace engine
