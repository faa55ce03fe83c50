// The ranges of the run's options.
#include "app/run_options.h"

namespace ardeno::app {

std::string CheckRunOptions(const RunOptions& o) {
    if (!(o.fps > 0 && o.fps <= 1000)) return "--fps must be above 0 and at most 1000";
    if (o.screenWidth <= 0 || o.screenHeight <= 0 || o.screenWidth > 16384 || o.screenHeight > 16384)
        return "--screen must be WxH with sides from 1 to 16384";
    if (o.seconds && !(*o.seconds > 0 && *o.seconds < 1e6)) return "--seconds must be above 0";
    if (o.frames && *o.frames <= 0) return "--frames must be above 0";
    if (o.fullscreen && !o.window) return "--fullscreen needs --window";
    if ((!o.calibration.empty() || o.fov) && o.camera.empty()) return "--calibration and --fov need --camera";
    if (!o.truth.empty() && (o.camera.empty() || o.window)) return "--truth needs --camera and no --window";
    if (o.fov && !(*o.fov > 0 && *o.fov < 180)) return "--fov must be above 0 and below 180 degrees";
    return {};
}

}  // namespace ardeno::app
