// Reading a synchronised sound track from a scene file.
#include "platform/engine/reflect/field_readers.h"
#include "playback/audio_source_zyd.h"

namespace engine {
// Builds one sound track entry from its JSON value: the allowed key names go to CheckKeys first,
// then each field is read into a default-made entry, which is returned by value.
ardeno::playback::AudioSourceZyd FieldReader<ardeno::playback::AudioSourceZyd>::Read(const Json& v,
                                                                                     const FieldContext& ctx) {
    CheckKeys(v, {"audioSource", "startOnFrame"}, "an audio source entry");
    ardeno::playback::AudioSourceZyd entry;
    ReadKey(v, "audioSource", entry.audioSource, ctx);
    ReadKey(v, "startOnFrame", entry.startOnFrame, ctx);
    return entry;
}
}  // namespace engine
