// What a visit's camera sees frame by frame, from its tracking steps alone: which
// card is in view and where the camera stands relative to it. A synthetic camera
// video of the visit is drawn from it, so that the recogniser can take the place of
// the scripted tracking.
#pragma once

#include <string>
#include <vector>

#include "app/visit_script.h"

namespace ardeno::app {

struct TrackedView {
    std::string image;     // the card in view; empty: none
    bool hasPose = false;  // whether a step gave the camera's pose relative to it
    VisitPose camera;      // the pose (relative to the card's target, as in the script)
};

// One view per run frame at fps: element i is what the camera sees in frame i + 1,
// after the steps due before that frame (as the visit player applies them). The
// card in view is the one tracked last that is still tracked; its pose is the last
// one given relative to it (a "camera" step with its image, or its "track" step).
// A "camera" step without an image moves the camera in the world, away from every
// card: the poses relative to the cards are forgotten. Frames after an "end" step
// see what the frame of the end saw. frames <= 0 or fps <= 0: no views.
std::vector<TrackedView> TrackingTimeline(const VisitScript& script, float fps, long long frames);

}  // namespace ardeno::app
