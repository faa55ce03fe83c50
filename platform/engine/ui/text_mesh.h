// The 3D text component: a text placed in the scene that components set and read;
// the renderer draws it in the world, or, under a canvas, as UI in the canvas's
// space (ui/canvas.h).
#pragma once

#include <string>
#include <string_view>

#include "platform/engine/core/component.h"
#include "platform/engine/math/math.h"

namespace engine {

class TextMesh : public Component {
public:
    // What the component shows, in UTF-8. Stored as given (markup included); nothing
    // is drawn until a renderer reads it. Effects that count characters count UTF-16
    // units (TextLength, SetTextPrefix; core/utf16_text.h).
    std::string text;
    Color color = Color::White();
    float characterSize = 1;
    int fontSize = 0;  // 0: the font's own size
    // Under a canvas, in the object's rectangle (ui/text_fit.h): break lines at spaces
    // to stay inside its width; shrink down to minFontSize (0: never shrink); at the
    // smallest size, end what still overflows with an ellipsis.
    bool wrap = false;
    int minFontSize = 0;
    bool ellipsis = false;
    // In the world: when positive, the text (its widest line) is centred on the
    // object's origin and drawn smaller if wider than this many units (a key's label).
    float maxWidth = 0;

    const std::string& Text() const { return text; }
    void SetText(std::string value);

    // The text's length in UTF-16 code units.
    int TextLength() const;
    // Shows the first `units` UTF-16 code units of full, never half a character
    // (Utf16Prefix: units clamped to the text; a cut inside a pair leaves the
    // character out).
    void SetTextPrefix(std::string_view full, int units);

private:
    void LiveChanged(bool live) override;  // joins the render list (media/render_list.h)
};

}  // namespace engine
