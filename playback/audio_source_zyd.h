// One sound track kept in step with a sequence: an audio source and the sequence
// frame at which its clip's first sample plays.
#pragma once

#include <cstdint>

#include "platform/engine/audio/audio_source.h"
#include "platform/engine/reflect/type_registry.h"

namespace ardeno::playback {

struct AudioSourceZyd {
    engine::Ref<engine::AudioSource> audioSource;  // its clip is the sound track
    int32_t startOnFrame = 0;
};

}  // namespace ardeno::playback

// Scene files give an entry as {"audioSource": object path, "startOnFrame": int},
// each key optional.
template <>
struct engine::FieldReader<ardeno::playback::AudioSourceZyd> {
    static ardeno::playback::AudioSourceZyd Read(const Json& v, const FieldContext& ctx);
};
