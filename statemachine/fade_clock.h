// The clock the fade actions share (AudioFadeOut, LazyMaterialColorTo,
// LazySpriteColorTo). Each keeps the game time its fade has run in a field of its own
// (`counter`, `_timePassed`); this advances it and gives the share of the fade done.
#pragma once

namespace engine {
class World;
}

namespace ardeno::statemachine {

// Adds the frame's game time to `elapsed` (nothing without a world) and returns
// elapsed / duration, not clamped (the interpolations clamp). A duration of 0 or less,
// or NaN, gives 1 without dividing by it: such a fade is complete on its first frame.
// The caller reads the duration each frame, since a bound one may change mid-fade.
float AdvanceFade(const engine::World* world, float& elapsed, float duration);

}  // namespace ardeno::statemachine
