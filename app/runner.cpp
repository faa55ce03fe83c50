// A run from start to end, and the check of scene files.
#include "app/runner.h"

#include "app/frame_loop.h"
#include "app/prepared_run.h"
#include "app/register_all.h"
#include "app/run_report.h"
#include "platform/engine/core/world.h"
#include "platform/engine/scene/scene_loader.h"

namespace ardeno::app {

namespace fs = std::filesystem;

// A run that cannot be prepared ends here with kBadRun: nothing was driven, so there is no report.
// Otherwise the order matters: the sinks are closed after the last frame and before Report, which
// names their files.
int Run(const RunOptions& options, std::FILE* out, std::FILE* err, const WindowOpener& openWindow) {
    const std::unique_ptr<PreparedRun> run = PrepareRun(options, openWindow, err);
    if (!run) return kBadRun;
    const DriveResult driven = Drive(*run, err);
    run->sinks.Close();
    return Report(*run, driven, out);
}

int Check(const std::vector<fs::path>& scenes, const fs::path& assets, std::FILE* out) {
    int status = kClean;
    for (const auto& scene : scenes) {
        // Each scene gets a world of its own, so objects of one cannot satisfy or disturb the
        // check of the next.
        engine::World world;
        // Problems are taken from the load's result and printed to out, so the log's sinks are not
        // wanted.
        world.GetLog().ClearSinks();
        RegisterAll(world);
        engine::SceneOptions options;
        options.checkOnly = true;
        options.assetsFolder = assets;
        const engine::SceneResult r = engine::SceneLoader(world).Load(scene, options);
        for (const auto& p : r.problems) std::fprintf(out, "%s\n", p.Text().c_str());
        if (r.Ok()) {
            std::fprintf(out, "%s: ok (%d objects, %d components)\n", scene.string().c_str(), r.objectCount,
                         r.componentCount);
        } else {
            std::fprintf(out, "%s: %zu problem%s\n", scene.string().c_str(), r.problems.size(),
                         r.problems.size() == 1 ? "" : "s");
            // Set but not returned, so the scenes after a bad one are still checked.
            status = kBadRun;
        }
    }
    return status;
}

}  // namespace ardeno::app
