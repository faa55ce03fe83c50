// A check of the UI as a finger meets it: every element that takes presses lies on
// the screen and in its safe area, is large enough to hit, and is covered by no
// other that would take the press instead.
#pragma once

#include <string>
#include <vector>

namespace engine {

class World;

// The problems of the UI as last laid out, one line each naming the element by its
// path from the root ("Overlay/StatsButton"). An element takes presses when a press
// could reach it: a Button (interactable, enabled, on an active object) whose
// rectangle is a raycast target with a graphic (ui_raycaster.h). Each is checked
// for: lying wholly on the screen and inside the safe area (Settings::safeArea);
// both sides at least minSidePixels; and no other element that takes presses, nor
// any button of the GUI pass, overlapping it (its own children aside). An overlap is
// reported once, for the pair.
std::vector<std::string> AuditUiLayout(World& world, float minSidePixels);

// The object's path from its root, names joined by '/'.
std::string UiPathOf(const class GameObject& go);

}  // namespace engine
