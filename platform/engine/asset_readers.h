// The engine's own asset kinds for scene files: "texture" and "sprite" (PNG),
// "audio" (WAV, FLAC, Ogg Vorbis) and "material" (a shader name and property values).
#pragma once

namespace engine {

class World;

// Adds the kinds to the world's AssetKinds; safe to call more than once.
void RegisterAssetReaders(World& world);

}  // namespace engine
