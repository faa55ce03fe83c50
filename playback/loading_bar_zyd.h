// An on-screen bar for one sequence player: its width stands for the active frame
// range (or the whole sequence when the range counts no frame); each frame it lays
// a marker at the current frame, a piece for the decoded models waiting in the
// codec's mesh buffer right after it, and a piece for the compressed chunks waiting
// in the chunk buffer right after that. A press seeks to the frame under the pointer.
//
// When the player's clock follows game time (a fixed-step run) the codec hands over
// the model due whatever its decode speed, and the pieces show the buffers as they
// stand when decoding keeps up: full to their caps, or to the range's end when the
// player does not loop. The real fill follows the machine's speed, and a fixed-step
// run must draw the same frames on any machine.
#pragma once

#include <tuple>

#include "platform/engine/core/component.h"
#include "platform/engine/reflect/saved_fields.h"
#include "platform/engine/ui/rect_transform.h"

namespace ardeno::playback {

class PluginZyd;

// The component sits on the bar's background rectangle; the pieces are laid out so
// that a local x of 0 is the bar's left end and the background's width its right
// end, each piece's local position being its left edge. A piece that runs past the
// right end is cut there and its remainder is drawn from the left end by a copy of
// the piece, a child of the bar, made when an overrun starts and destroyed when it
// ends. A chunk piece that starts at the right end is drawn whole by its copy at x 0.
//
// The unit (bar width per frame) is taken once, before the first frame. With no
// positive frame count then, the unit is 0: every piece is 0 wide and a press does
// nothing (with one error line).
class LoadingBarZyd : public engine::Component {
public:
    engine::Ref<PluginZyd> _pluginZyd;
    engine::Ref<engine::RectTransform> _currentFrame;
    engine::Ref<engine::RectTransform> _meshBuffer;
    engine::Ref<engine::RectTransform> _chunkBuffer;
    float _unit = 1;
    engine::Ref<engine::RectTransform> mbDuplicate;
    engine::Ref<engine::RectTransform> cbDuplicate;
    engine::Ref<engine::RectTransform> background;

    static constexpr auto SavedFields() {
        using L = LoadingBarZyd;
        return std::tuple{
            engine::Saved("_pluginZyd", &L::_pluginZyd),
            engine::Saved("_currentFrame", &L::_currentFrame),
            engine::Saved("_meshBuffer", &L::_meshBuffer),
            engine::Saved("_chunkBuffer", &L::_chunkBuffer),
        };
    }
    LoadingBarZyd() = default;
    // A copy takes the designer values; it makes its own pieces' copies.
    LoadingBarZyd(const LoadingBarZyd& other) : Component(other) {
        engine::CopySavedFields(*this, other, SavedFields());
    }

    void Start() override;
    void Update() override;
    // Seeks the player to the frame under the press: the only touch's screen x when
    // exactly one touch is down, otherwise the mouse's, divided by the unit. Screen
    // pixels count as bar units and the active range's first frame is not added.
    void onClick();

private:
    // Cuts piece at the bar's right end and shows the remainder with its copy (made
    // when missing); without an overrun the copy goes. Returns the piece's width.
    float LayOverrun(engine::RectTransform& piece, float width, engine::Ref<engine::RectTransform>& duplicate);
    struct Fill {
        int64_t models = 0, chunks = 0;
    };
    // The models and chunks the pieces stand for (see the class comment).
    static Fill FillShown(const PluginZyd& player);
};

}  // namespace ardeno::playback
