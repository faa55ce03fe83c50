// Making a run ready, step by step, in the order the checks must come: what can be
// refused without a window or a world first, the window before the world.
#include "app/prepared_run.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "app/card_registration.h"
#include "app/fixed_step_driver.h"
#include "app/real_time_driver.h"
#include "app/register_all.h"
#include "app/run_camera.h"
#include "app/run_log.h"
#include "app/visit_player.h"
#include "platform/engine/capture/ffmpeg_log.h"
#include "platform/engine/core/library_log.h"
#include "platform/engine/core/world.h"
#include "platform/engine/scene/scene_loader.h"
#include "platform/engine/services/application.h"
#include "platform/fsm/event_trace.h"
#include "playback/codec_bridge/bridge_zyd.h"

namespace ardeno::app {

namespace fs = std::filesystem;

// Builds a PreparedRun from the options, or leaves the reason on err and gives null. PrepareRun
// calls the helpers in turn, and they share the one PreparedRun: later steps read what earlier
// ones stored, as the log needs the output folder and the visit player needs the world and the
// log. The visit script is read early, because the window, the camera options and the sinks want
// it, and is handed to the player only once the scene is loaded. A failing step returns at once,
// and the half-built run is destroyed with whatever it already holds.
PreparedRun::PreparedRun(const RunOptions& o) : options(o) {}
// Defined here, where the headers are included, since the class header only forward-declares types
// that the unique_ptr members must delete. Members go in reverse order, so the camera and the
// visit player are gone before the world they were given.
PreparedRun::~PreparedRun() = default;

namespace {

void PrintProblems(const std::vector<engine::FileProblem>& problems, std::FILE* err) {
    for (const auto& p : problems) std::fprintf(err, "%s\n", p.Text().c_str());
}

// True with visit left empty means that no script was asked for; false means that one was asked
// for and could not be read. Problems are printed only in the second case.
bool ReadVisit(const RunOptions& o, std::optional<VisitScript>& visit, std::FILE* err) {
    if (o.visit.empty()) return true;
    std::vector<engine::FileProblem> problems;
    visit = ReadVisitScript(o.visit, o.visit.string(), problems);
    if (!visit) PrintProblems(problems, err);
    return visit.has_value();
}

// --window wins over --real-time. The two other drivers get the step in seconds: 50 frames a
// second gives 0.02.
std::unique_ptr<FrameDriver> OpenDriver(const RunOptions& o, const VisitScript* visit, const WindowOpener& openWindow,
                                        std::string* error) {
    if (o.window) {
        if (openWindow) return openWindow(o, visit, error);
        *error = "--window: this runner was built without a window";
        return nullptr;
    }
    if (o.realTime) return std::make_unique<RealTimeDriver>(1.0f / o.fps);
    return std::make_unique<FixedStepDriver>(1.0f / o.fps);
}

// The codec reads its keep-in-cache folder from the environment when a sequence
// opens; the bridge looks for the codec library where the runner says.
void PointTheCodec(const RunFolders& folders, const RunOptions& o) {
    ::setenv("ZYD_CACHE_DIR", folders.cache.c_str(), 1);
    if (!o.codecFolder.empty()) ardeno::playback::BridgeZyd::SetLibraryFolder(o.codecFolder.string());
}

// Needs the run's folders. The log sink comes first, so that lines logged by the flush, the
// registrations and the systems below can reach log.txt.
void MakeWorld(PreparedRun& run, std::FILE* err) {
    run.world = std::make_unique<engine::World>();
    engine::World& world = *run.world;
    world.GetLog().ClearSinks();
    run.log = std::make_shared<RunLog>(world, (run.folders.out / "log.txt").string(), err, run.options.verbose);
    world.GetLog().AddSink(run.log);
    engine::FlushHeldLibraryLines(world.GetLog());
    RegisterAll(world);
    engine::Settings& settings = world.GetSettings();
    settings.screenWidth = run.options.screenWidth;
    settings.screenHeight = run.options.screenHeight;
    settings.screenDpi = run.options.screenDpi;
    // The order here is left, right, top, bottom, not that of the command line: --safe-area
    // 0,80,0,40 becomes {0, 0, 80, 40}.
    settings.safeArea = {run.options.safeLeft, run.options.safeRight, run.options.safeTop, run.options.safeBottom};
    // The data folder may have been given as a relative path, while folders.out was already made
    // absolute by MakeRunFolders.
    settings.persistentDataPath = fs::absolute(run.folders.data).lexically_normal().string();
    settings.workingFolder = run.folders.out.string();
    world.GetSystem<engine::Application>().launchOpener = run.options.interactive;
    world.GetSystem<fsm::EventTrace>();
}

bool LoadScene(PreparedRun& run, std::vector<engine::GameObject*>& templates, std::FILE* err) {
    engine::SceneOptions sceneOptions;
    sceneOptions.assetsFolder = run.options.assets;
    engine::Settings& settings = run.world->GetSettings();
    // The path comes from the loader and not from the options, because without --assets the folder
    // is the scene's own.
    sceneOptions.beforeObjects = [&](const fs::path& assets) { settings.streamingAssetsPath = assets.string(); };
    const engine::SceneResult scene = engine::SceneLoader(*run.world).Load(run.options.scene, sceneOptions);
    if (!scene.Ok()) PrintProblems(scene.problems, err);
    templates = scene.templates;
    return scene.Ok();
}

bool Shoots(const VisitScript& visit) {
    return std::any_of(visit.steps.begin(), visit.steps.end(),
                       [](const VisitStep& s) { return s.action == VisitAction::Screenshot; });
}

// The visit's player, refused when the script asks for what the scene lacks.
bool StartVisit(PreparedRun& run, VisitScript script, const std::vector<engine::GameObject*>& templates,
                std::FILE* err) {
    // The script is moved into the player, so nothing after this may read it from the parameter.
    run.visit = std::make_unique<VisitPlayer>(*run.world, std::move(script), *run.log, run.folders.screenshots);
    const auto missing = run.visit->CheckAgainstScene(templates);
    for (const auto& m : missing) std::fprintf(err, "%s\n", m.c_str());
    // Millimetres to pixels, at 25.4 mm to the inch: 9 mm at 254 dpi is 90 pixels.
    if (run.options.checkLayoutMm)
        run.visit->CheckLayout(*run.options.checkLayoutMm * run.options.screenDpi / 25.4f);
    return missing.empty();
}

// The true card corners of the headless camera's video, which must be of its size.
bool LoadTruth(PreparedRun& run, std::string* error) {
    // Needs run.ownCamera to be open already, since the truth's frame size is compared with the
    // source's.
    run.registration = CardRegistration::Load(run.options.truth, error);
    if (!run.registration) {
        *error = "--truth: " + *error;
        return false;
    }
    const ar::CameraFrameSource& source = run.ownCamera->Camera().Source();
    if (run.registration->VideoWidth() == source.Width() && run.registration->VideoHeight() == source.Height())
        return true;
    *error = "--truth: its frames are " + std::to_string(run.registration->VideoWidth()) + "x" +
             std::to_string(run.registration->VideoHeight()) + ", the camera's " + std::to_string(source.Width()) +
             "x" + std::to_string(source.Height());
    return false;
}

}  // namespace

std::unique_ptr<PreparedRun> PrepareRun(const RunOptions& o, const WindowOpener& openWindow, std::FILE* err) {
    // For failures that come back as one line of text. ReadVisit, LoadScene and StartVisit print
    // their own problems, so their failures return a plain nullptr.
    auto refuse = [&](const std::string& why) {
        std::fprintf(err, "ardeno run: %s\n", why.c_str());
        return nullptr;
    };
    if (const std::string why = CheckRunOptions(o); !why.empty()) return refuse(why);
    auto run = std::make_unique<PreparedRun>(o);
    // The libraries' own messages go into the run's log from here on, not to the terminal.
    engine::SetLibraryDetail(o.verbose);
    engine::RouteFfmpegLog();
    std::optional<VisitScript> visit;
    if (!ReadVisit(o, visit, err)) return nullptr;
    // Points into the local visit, so it is good only until the script is moved into the player
    // below. CameraReadingOf, OpenDriver and Shoots all use it before that.
    const VisitScript* script = visit ? &*visit : nullptr;
    const camera::LiveCameraOptions reading = CameraReadingOf(o, script ? script->trackedCamera : "");
    std::string error;
    // The window first: without a window system the run ends before it starts.
    run->driver = OpenDriver(o, script, openWindow, &error);
    if (!run->driver) return refuse(error);
    // MakeRunFolders deletes an earlier run's summary.json. Coming after the checks above, it
    // leaves that file alone when the options, the visit or the window are refused.
    std::optional<RunFolders> folders = MakeRunFolders(o, &error);
    if (!folders) return refuse(error);
    run->folders = std::move(*folders);
    PointTheCodec(run->folders, o);
    MakeWorld(*run, err);
    std::vector<engine::GameObject*> templates;
    if (!LoadScene(*run, templates, err)) return nullptr;
    run->sinks.AddTo(*run->world, o, run->folders.out, script && Shoots(*script));
    if (visit && !StartVisit(*run, std::move(*visit), templates, err)) return nullptr;
    // In a window the driver supplies the camera, so the run opens one of its own only when
    // headless. --truth is loaded only on this path.
    if (!o.camera.empty() && !o.window) {
        run->ownCamera = HeadlessCamera::Open(*run->world, o, reading, &error);
        if (!run->ownCamera) return refuse(error);
        if (!o.truth.empty() && !LoadTruth(*run, &error)) return refuse(error);
    }
    // The driver was opened before there was a world and is given it here, before it is asked for
    // its camera.
    run->driver->Attach(*run->world);
    run->camera = run->ownCamera ? &run->ownCamera->Camera() : run->driver->Camera();
    if (run->camera && run->visit) run->visit->TakeTrackingFromCamera(o.camera);
    // Last, because the visit's part of the length is asked of the player, which exists only after
    // StartVisit.
    run->length = run->visit ? LengthOf(o, run->visit->LastStepSeconds(o.fps), run->visit->FramesBeforeEnd(o.fps))
                             : LengthOf(o, std::nullopt);
    return run;
}

}  // namespace ardeno::app
