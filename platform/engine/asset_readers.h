// The engine's own asset kinds for scene files: "texture" and "sprite" (PNG),
// "audio" (WAV, FLAC, Ogg Vorbis), "material" (a shader name and property values) and
// "timeline" (a timeline file of tracks and clips, with the track and clip types that
// the folders defining them add to TimelineTypes).
#pragma once

namespace engine {

class World;

// Adds the kinds to the world's AssetKinds; safe to call more than once.
void RegisterAssetReaders(World& world);

}  // namespace engine
