// The printed card's picture drawn in the scene at the card's real size: the image
// target's widthMeters is the one place the card's size is set, for the recogniser,
// the camera video made of a visit and the picture alike.
#pragma once

#include "platform/engine/core/component.h"

namespace ar {

class ImageTarget;

// On an object with a SpriteRenderer under an ImageTarget's object: sets the
// object's local scale (uniformly) so that the sprite's width, in the target's own
// space, is the target's widthMeters (its height follows the picture). It does so
// when created and again before its first frame (a width set in between counts).
// Without a sprite or a target above it, it logs one error line and leaves the
// scale as it is.
class CardPicture : public engine::Component {
public:
    void Awake() override { Fit(false); }
    void Start() override { Fit(true); }

    // The target that sets the size: the nearest above this object; null: none.
    const ImageTarget* Target() const;

private:
    void Fit(bool report);
};

}  // namespace ar
