// Sizing the card's picture from its image target.
#include "platform/ar/card_picture.h"

#include <cmath>

#include "platform/ar/image_target.h"
#include "platform/engine/core/game_object.h"
#include "platform/engine/core/log.h"
#include "platform/engine/core/transform.h"
#include "platform/engine/media/sprite_renderer.h"

namespace ar {

const ImageTarget* CardPicture::Target() const {
    for (const engine::Transform* t = GetGameObject()->GetTransform().Parent(); t; t = t->Parent())
        if (const auto* target = t->GetGameObject()->GetComponent<ImageTarget>()) return target;
    return nullptr;
}

void CardPicture::Fit(bool report) {
    const auto* sprite = GetGameObject()->GetComponent<engine::SpriteRenderer>();
    const ImageTarget* target = Target();
    const engine::Sprite* s = sprite && sprite->sprite ? sprite->sprite.get() : nullptr;
    const float ppu = s && s->pixelsPerUnit > 0 ? s->pixelsPerUnit : 100.0f;
    const float spriteWidth = s ? s->rect.width / ppu : 0.0f;
    engine::Transform& own = GetGameObject()->GetTransform();
    // The scale from this object's parent to the target's own space (1 right under
    // the target).
    const float parent = own.Parent() ? own.Parent()->LossyScale().x : 0.0f;
    const float base = target ? target->GetGameObject()->GetTransform().LossyScale().x : 0.0f;
    const float scale = target && std::abs(parent) > 1e-12f ? target->widthMeters * base / (spriteWidth * parent) : 0.0f;
    if (!(spriteWidth > 0) || !(scale > 0) || !std::isfinite(scale)) {
        // Once, before the first frame: at creation the sprite may still come.
        if (report)
            engine::LogError("CardPicture on '" + GetGameObject()->Name() +
                             "': needs a sprite and an image target with a printed width above its object");
        return;
    }
    own.SetLocalScale(engine::Vector3(scale, scale, scale));
}

}  // namespace ar
