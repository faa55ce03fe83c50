// The visit's tracking steps replayed into views, one per frame.
#include "app/visit_tracking.h"

#include <algorithm>
#include <map>
#include <numeric>

namespace ardeno::app {

// Replays the script's steps against a list of tracked images and a map of their last poses. Both
// carry over from frame to frame, and each frame's view is taken once its due steps are applied.
// The test on fps also turns away NaN.
std::vector<TrackedView> TrackingTimeline(const VisitScript& script, float fps, long long frames) {
    std::vector<TrackedView> out;
    if (frames <= 0 || !(fps > 0)) return out;
    // Steps in time order, equal times in file order, as the player takes them.
    std::vector<std::size_t> order(script.steps.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return DueFrame(script.steps[a].at, fps) < DueFrame(script.steps[b].at, fps);
    });
    std::vector<std::string> tracked;  // in the order they were found
    std::map<std::string, VisitPose> poses;
    std::size_t next = 0;
    bool ended = false;
    out.reserve(static_cast<std::size_t>(frames));
    for (long long frame = 1; frame <= frames; ++frame) {
        // Several steps can fall on one frame, so all due ones are applied before the view is
        // taken. An end step also stops later steps due on the same frame.
        while (!ended && next < order.size() && DueFrame(script.steps[order[next]].at, fps) <= static_cast<double>(frame)) {
            const VisitStep& s = script.steps[order[next++]];
            switch (s.action) {
                case VisitAction::Track:
                    // Erasing first avoids duplicates and moves a repeated image to the back.
                    // After tracking A, then B, losing B brings A back into view.
                    std::erase(tracked, s.image);
                    tracked.push_back(s.image);
                    if (s.camera) poses[s.image] = *s.camera;
                    break;
                // The pose stays in the map, so tracking the image again without a camera reuses
                // it.
                case VisitAction::Lose: std::erase(tracked, s.image); break;
                case VisitAction::Camera:
                    if (s.image.empty()) poses.clear();
                    else if (s.camera) poses[s.image] = *s.camera;
                    break;
                case VisitAction::End: ended = true; break;
                default: break;
            }
        }
        TrackedView v;
        if (!tracked.empty()) {
            v.image = tracked.back();
            if (const auto it = poses.find(v.image); it != poses.end()) {
                v.hasPose = true;
                v.camera = it->second;
            }
        }
        out.push_back(std::move(v));
    }
    return out;
}

}  // namespace ardeno::app
