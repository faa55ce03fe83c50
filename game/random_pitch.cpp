// The random pitch draw.
#include "game/random_pitch.h"

#include "platform/engine/audio/audio_source.h"
#include "platform/engine/core/log.h"
#include "platform/engine/core/random.h"
#include "platform/engine/core/world.h"

namespace ardeno::game {

void RandomPitch::SetRandomPitch() {
    auto* source = GetComponent<engine::AudioSource>();
    if (!source) {
        engine::LogError("RandomPitch on " + GetGameObject()->Name() + " has no audio source");
        return;
    }
    source->pitch = GetWorld()->GetSystem<engine::Random>().Range(randomRange.x, randomRange.y);
}

}  // namespace ardeno::game
