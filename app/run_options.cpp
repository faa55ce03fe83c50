// The ranges of the run's options.
#include "app/run_options.h"

#include <cmath>

namespace ardeno::app {

// Returns at the first check that fails, so of several wrong options just the earliest in this
// order is named. Ranges are tested as "not inside" rather than "outside": every comparison with
// NaN is false, so a NaN frame rate, length or field of view is refused too.
std::string CheckRunOptions(const RunOptions& o) {
    if (!(o.fps > 0 && o.fps <= 1000)) return "--fps must be above 0 and at most 1000";
    if (o.screenWidth <= 0 || o.screenHeight <= 0 || o.screenWidth > 16384 || o.screenHeight > 16384)
        return "--screen must be WxH with sides from 1 to 16384";
    if (o.seconds && !(*o.seconds > 0 && *o.seconds < 1e6)) return "--seconds must be above 0";
    if (o.frames && *o.frames <= 0) return "--frames must be above 0";
    if (o.fullscreen && !o.window) return "--fullscreen needs --window";
    for (float inset : {o.safeLeft, o.safeTop, o.safeRight, o.safeBottom})
        if (!(std::isfinite(inset) && inset >= 0 && inset <= 16384)) return "--safe-area insets must be from 0 to 16384";
    if (!(std::isfinite(o.screenDpi) && o.screenDpi >= 0 && o.screenDpi <= 10000)) return "--dpi must be from 0 to 10000";
    // Zero millimetres is accepted as a size, while a screenDpi of 0 means unknown and is refused,
    // since millimetres cannot be turned into pixels without it.
    if (o.checkLayoutMm && (o.visit.empty() || o.screenDpi <= 0 || !(*o.checkLayoutMm >= 0 && *o.checkLayoutMm < 1000)))
        return "--check-layout needs --visit, --dpi and a size from 0 to 1000 mm";
    if ((!o.calibration.empty() || o.fov) && o.camera.empty()) return "--calibration and --fov need --camera";
    // A window run has no fixed tie between video frame and run frame, which the true corners of
    // each frame depend on.
    if (!o.truth.empty() && (o.camera.empty() || o.window)) return "--truth needs --camera and no --window";
    if (o.fov && !(*o.fov > 0 && *o.fov < 180)) return "--fov must be above 0 and below 180 degrees";
    return {};
}

}  // namespace ardeno::app
