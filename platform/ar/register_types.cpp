// Type registrations of the image-tracking layer.
#include "platform/ar/register_types.h"

#include "platform/ar/card_picture.h"
#include "platform/ar/image_target.h"
#include "platform/engine/core/world.h"
#include "platform/engine/reflect/type_builder.h"

namespace ar {

void RegisterTypes(engine::World& world) {
    engine::TypeRegistry& types = world.Types();
    // Which image the target stands for; the session alone decides whether it is
    // tracked, so that is no designer value.
    types.Register<ImageTarget>("ImageTarget")
        .Field("imageName", &ImageTarget::imageName)
        .Field("widthMeters", &ImageTarget::widthMeters)
        .Setter("enabled", &engine::Component::SetEnabled);
    // The card's picture at the target's printed width: no designer value of its own.
    types.Register<CardPicture>("CardPicture").Setter("enabled", &engine::Component::SetEnabled);
}

}  // namespace ar
