// The frame loop, its outputs, and the check of scene files.
#include "app/runner.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <map>
#include <thread>

#include <nlohmann/json.hpp>

#include "app/answer_file.h"
#include "app/card_registration.h"
#include "app/progress.h"
#include "app/register_all.h"
#include "app/run_log.h"
#include "app/visit_player.h"
#include "app/camera/live_camera.h"
#include "app/window/window_host.h"
#include "platform/engine/audio/audio_mixer.h"
#include "platform/engine/capture/wav_file_sink.h"
#include "platform/engine/scene/scene_loader.h"
#include "platform/engine/capture/mp4_file_sink.h"
#include "platform/engine/capture/png_frame_sink.h"
#include "platform/engine/render/render_system.h"
#include "platform/engine/core/world.h"
#include "platform/engine/media/camera.h"
#include "platform/engine/services/application.h"
#include "platform/fsm/event_trace.h"
#include "playback/codec_bridge/bridge_zyd.h"
#include "tracking/camera_smooth_follow.h"

namespace ardeno::app {

namespace fs = std::filesystem;
using nlohmann::json;

fs::path DefaultDataFolder() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return fs::path(xdg) / "ardeno";
    if (const char* home = std::getenv("HOME"); home && *home) return fs::path(home) / ".local" / "share" / "ardeno";
    return fs::path("ardeno-data");
}

fs::path CacheFolderFor(const fs::path& data) {
    const fs::path normal = fs::absolute(data).lexically_normal();
    const fs::path base = normal.has_filename() ? normal : normal.parent_path();
    return base.parent_path() / (base.filename().string() + "-zyd-cache");
}

namespace {

void PrintProblems(const std::vector<engine::FileProblem>& problems, std::FILE* out) {
    for (const auto& p : problems) std::fprintf(out, "%s\n", p.Text().c_str());
}

json EventsByMachine(const engine::World& world) {
    json out = json::object();
    if (const auto* trace = world.FindSystem<fsm::EventTrace>()) {
        for (const auto& e : trace->Events()) {
            json& m = out[e.objectPath];
            m["machine"] = e.machine;
            json& counts = m["events"];
            counts[e.event] = counts.contains(e.event) ? counts[e.event].get<int>() + 1 : 1;
            // The events in the order sent, with the frame each came in.
            m["sequence"].push_back(e.event);
            m["frames"].push_back(e.frame);
        }
    }
    return out;
}

bool WriteText(const fs::path& path, const std::string& text) {
    std::ofstream f(path, std::ios::trunc);
    f << text;
    return static_cast<bool>(f);
}

}  // namespace

int Check(const std::vector<fs::path>& scenes, const fs::path& assets, std::FILE* out) {
    int status = kClean;
    for (const auto& scene : scenes) {
        engine::World world;
        world.GetLog().ClearSinks();
        RegisterAll(world);
        engine::SceneOptions options;
        options.checkOnly = true;
        options.assetsFolder = assets;
        const engine::SceneResult r = engine::SceneLoader(world).Load(scene, options);
        PrintProblems(r.problems, out);
        if (r.Ok()) {
            std::fprintf(out, "%s: ok (%d objects, %d components)\n", scene.string().c_str(), r.objectCount,
                         r.componentCount);
        } else {
            std::fprintf(out, "%s: %zu problem%s\n", scene.string().c_str(), r.problems.size(),
                         r.problems.size() == 1 ? "" : "s");
            status = kErrorsLogged;
        }
    }
    return status;
}

int Run(const RunOptions& o, std::FILE* out, std::FILE* err) {
    auto bad = [&](const std::string& why) {
        std::fprintf(err, "ardeno run: %s\n", why.c_str());
        return static_cast<int>(kBadRun);
    };
    if (!(o.fps > 0 && o.fps <= 1000)) return bad("--fps must be above 0 and at most 1000");
    if (o.screenWidth <= 0 || o.screenHeight <= 0 || o.screenWidth > 16384 || o.screenHeight > 16384)
        return bad("--screen must be WxH with sides from 1 to 16384");
    if (o.seconds && !(*o.seconds > 0 && *o.seconds < 1e6)) return bad("--seconds must be above 0");
    if (o.frames && *o.frames <= 0) return bad("--frames must be above 0");
    if (o.fullscreen && !o.window) return bad("--fullscreen needs --window");
    if ((!o.calibration.empty() || o.fov) && o.camera.empty()) return bad("--calibration and --fov need --camera");
    if (!o.truth.empty() && (o.camera.empty() || o.window)) return bad("--truth needs --camera and no --window");
    if (o.fov && !(*o.fov > 0 && *o.fov < 180)) return bad("--fov must be above 0 and below 180 degrees");
    camera::LiveCameraOptions cameraOptions;
    cameraOptions.calibrationPath = o.calibration.string();
    if (o.fov) cameraOptions.verticalFovDegrees = *o.fov;

    std::vector<engine::FileProblem> problems;
    std::optional<VisitScript> visit;
    if (!o.visit.empty()) {
        visit = ReadVisitScript(o.visit, o.visit.string(), problems);
        if (!visit) {
            PrintProblems(problems, err);
            return kBadRun;
        }
    }

    // The window first: without a window system the run ends before it starts.
    std::unique_ptr<window::WindowHost> host;
    if (o.window) {
        window::WindowHostOptions w;
        w.window.title = "ardeno: " + o.scene.filename().string() + " (H: help)";
        w.window.width = o.screenWidth;
        w.window.height = o.screenHeight;
        w.window.fullscreen = o.fullscreen;
        // A visit's times are game times: its frames are the headless run's.
        if (visit) w.fixedStep = 1.0 / o.fps;
        if (visit) w.trackedCamera = visit->trackedCamera;
        w.cameraSpec = o.camera;
        w.camera = cameraOptions;
        std::string error;
        host = window::WindowHost::Open(w, &error);
        if (!host) return bad(error);
    }

    std::error_code ec;
    // Absolute from here on: the engine writes screenshots relative to its working
    // folder, which is this folder itself.
    const fs::path outDir = fs::absolute(o.out).lexically_normal();
    const fs::path shots = outDir / "screenshots";
    fs::create_directories(shots, ec);
    if (ec) return bad("cannot make the output folder " + outDir.string() + ": " + ec.message());
    const fs::path data = o.data.empty() ? DefaultDataFolder() : o.data;
    fs::create_directories(data, ec);
    if (ec) return bad("cannot make the data folder " + data.string() + ": " + ec.message());
    // The codec reads its keep-in-cache folder when a sequence opens.
    const fs::path cache = CacheFolderFor(data);
    fs::create_directories(cache, ec);
    ::setenv("ZYD_CACHE_DIR", cache.c_str(), 1);

    if (!o.codecFolder.empty()) ardeno::playback::BridgeZyd::SetLibraryFolder(o.codecFolder.string());

    engine::World world;
    world.GetLog().ClearSinks();
    auto log = std::make_shared<RunLog>(world, (outDir / "log.txt").string(), err);
    world.GetLog().AddSink(log);
    RegisterAll(world);
    engine::Settings& settings = world.GetSettings();
    settings.screenWidth = o.screenWidth;
    settings.screenHeight = o.screenHeight;
    settings.persistentDataPath = fs::absolute(data).lexically_normal().string();
    settings.workingFolder = fs::absolute(outDir).lexically_normal().string();
    world.GetSystem<engine::Application>().launchOpener = o.interactive;
    world.GetSystem<fsm::EventTrace>();

    engine::SceneOptions sceneOptions;
    sceneOptions.assetsFolder = o.assets;
    sceneOptions.beforeObjects = [&](const fs::path& assets) { settings.streamingAssetsPath = assets.string(); };
    const engine::SceneResult scene = engine::SceneLoader(world).Load(o.scene, sceneOptions);
    if (!scene.Ok()) {
        PrintProblems(scene.problems, err);
        return kBadRun;
    }

    // The renderer draws only when a run asks for pictures: frames, a video, or a
    // visit that takes screenshots (which show what the user would see).
    std::shared_ptr<engine::Mp4FileSink> video;
    std::shared_ptr<engine::WavFileSink> sound;
    const bool visitShoots =
        visit && std::any_of(visit->steps.begin(), visit->steps.end(),
                             [](const VisitStep& s) { return s.action == VisitAction::Screenshot; });
    if (o.framesPng || o.video || visitShoots) {
        auto& renderer = world.GetSystem<engine::RenderSystem>();
        if (o.framesPng) renderer.AddFrameSink(std::make_shared<engine::PngFrameSink>((outDir / "frames").string()));
        if (o.video) {
            video = std::make_shared<engine::Mp4FileSink>((outDir / "video.mp4").string(),
                                                          static_cast<int>(std::lround(o.fps)));
            renderer.AddFrameSink(video);
            world.GetSystem<engine::AudioMixer>().AddSink(video);
        }
    }
    if (o.sound) {
        sound = std::make_shared<engine::WavFileSink>((outDir / "sound.wav").string());
        world.GetSystem<engine::AudioMixer>().AddSink(sound);
    }

    std::optional<VisitPlayer> player;
    if (visit) {
        cameraOptions.trackedCamera = visit->trackedCamera;
        player.emplace(world, std::move(*visit), *log, shots);
        const auto missing = player->CheckAgainstScene();
        for (const auto& m : missing) std::fprintf(err, "%s\n", m.c_str());
        if (!missing.empty()) return kBadRun;
    }

    // Headless, the camera is read here, one frame per run frame; the window reads
    // its own (the same LiveCamera) at the start of each of its frames.
    std::unique_ptr<camera::LiveCamera> headlessCamera;
    if (!o.camera.empty() && !host) {
        std::string why;
        headlessCamera = camera::LiveCamera::Open(world, o.camera, cameraOptions, &why);
        if (!headlessCamera) return bad(why);
        const double videoFps = headlessCamera->Source().FramesPerSecond();
        world.GetLog().Info("Camera: " + o.camera + ", " + std::to_string(headlessCamera->Source().Width()) + "x" +
                            std::to_string(headlessCamera->Source().Height()) + ", " +
                            std::to_string(headlessCamera->CardsKnown()) + " cards to find");
        if (!headlessCamera->Source().IsDevice() && videoFps > 0 && std::abs(videoFps - o.fps) > 0.01 * o.fps)
            world.GetLog().Warning("Camera: the video has " + std::to_string(videoFps) + " frames a second, the run " +
                                   std::to_string(o.fps) + ": its frame i is still the picture of run frame i");
    }
    std::unique_ptr<CardRegistration> registration;
    if (!o.truth.empty()) {
        std::string why;
        registration = CardRegistration::Load(o.truth, &why);
        if (!registration) return bad("--truth: " + why);
        if (registration->VideoWidth() != headlessCamera->Source().Width() ||
            registration->VideoHeight() != headlessCamera->Source().Height())
            return bad("--truth: its frames are " + std::to_string(registration->VideoWidth()) + "x" +
                       std::to_string(registration->VideoHeight()) + ", the camera's " +
                       std::to_string(headlessCamera->Source().Width()) + "x" +
                       std::to_string(headlessCamera->Source().Height()));
    }
    if (host) host->Attach(world);
    camera::LiveCamera* camera = host ? host->Camera() : headlessCamera.get();
    if (camera && player) player->TakeTrackingFromCamera(o.camera);
    bool cameraEnded = false;
    const float dt = 1.0f / o.fps;
    long long total = host ? std::numeric_limits<long long>::max() : static_cast<long long>(std::ceil(10.0 * o.fps));
    if (o.frames) total = *o.frames;
    else if (o.seconds) total = static_cast<long long>(std::ceil(*o.seconds * o.fps - 1e-6));
    else if (player) total = static_cast<long long>(std::ceil((player->LastStepSeconds(o.fps) + 0.5) * o.fps));

    // A window's own frames are as long as the display makes them: --seconds is then
    // game time reached, not a count of frames at --fps.
    const bool windowSeconds = host && !player && o.seconds && !o.frames;
    if (windowSeconds) total = std::numeric_limits<long long>::max() - 1;
    // A window open until closed has no end to count towards: the window is its progress.
    const bool endless = total >= std::numeric_limits<long long>::max() - 1;
    Progress progress(o.progress && !endless ? err : nullptr, o.progress && ::isatty(::fileno(err)), total);
    const auto start = std::chrono::steady_clock::now();
    long long frame = 0;
    auto frameStart = std::chrono::steady_clock::now();
    const auto step = std::chrono::duration<double>(static_cast<double>(dt));
    while (frame < total && !(player && player->Ended())) {
        if (windowSeconds && world.GetTime().time >= *o.seconds - 1e-6) break;
        if (host && !host->BeginFrame()) break;
        const float frameTime = host ? host->FrameTime() : dt;
        if (headlessCamera && !cameraEnded && !headlessCamera->NextFrame()) {
            cameraEnded = true;
            world.GetLog().Info("Camera: the camera gives no more frames");
        }
        if (player) {
            player->BeforeFrame(frameTime);
            if (player->Ended()) break;
        }
        world.Step(frameTime);
        ++frame;
        if (registration && !cameraEnded) {
            if (engine::Camera* drawing = headlessCamera->DrawingCamera()) {
                const auto* follow = ardeno::tracking::CameraSmoothFollow::Instance.Get();
                const engine::Camera* smoothed =
                    follow ? follow->GetGameObject()->GetComponent<engine::Camera>() : nullptr;
                registration->Measure(world, *drawing, smoothed, headlessCamera->Source().FramesRead() - 1);
            }
        }
        progress.Frame(frame, world.GetTime().time);
        if (host) {
            host->EndFrame();  // shows the frame and keeps the pace of the display
        } else if (o.realTime) {
            std::this_thread::sleep_until(start + std::chrono::duration<double>(frame * static_cast<double>(dt)));
        } else if (world.NeedsWallClock()) {
            // A part of the world follows real time (a playing sequence, whose codec
            // delivers on the wall clock): a frame may not pass faster than its game time.
            std::this_thread::sleep_until(frameStart + step);
        }
        frameStart = std::chrono::steady_clock::now();
    }
    progress.Done(frame, world.GetTime().time);
    if (video) video->Close();
    if (sound) sound->Close();

    const auto answers = ReadAnswers(settings.persistentDataPath);
    json summary;
    summary["scene"] = o.scene.string();
    summary["visit"] = o.visit.empty() ? json(nullptr) : json(o.visit.string());
    summary["frames"] = frame;
    summary["gameSeconds"] = world.GetTime().time;
    summary["wallSeconds"] = progress.WallSeconds();
    summary["eventsSent"] = EventsByMachine(world);
    summary["answers"] = answers ? *answers : json(nullptr);
    summary["answerFile"] = AnswerFilePath(settings.persistentDataPath);
    summary["logLines"] = {{"info", log->Count(engine::LogLevel::Info)},
                           {"warning", log->Count(engine::LogLevel::Warning)},
                           {"error", log->Count(engine::LogLevel::Error)}};
    summary["expectations"] = {{"passed", player ? player->Passed() : 0}, {"failed", player ? player->Failures() : 0}};
    summary["screenshots"] = player ? json(player->Screenshots()) : json::array();
    std::optional<camera::RecognitionCost> cost;
    if (camera) {
        cost = camera->Cost();
        summary["camera"] = {{"source", o.camera},
                             {"framesRecognised", cost->frames},
                             {"recogniserMeanMs", cost->meanMs},
                             {"recogniserP95Ms", cost->p95Ms},
                             {"recogniserMaxMs", cost->maxMs}};
    }
    const auto figures = [](const PixelFigures& f) {
        return json{{"frames", f.frames}, {"meanPx", f.meanPx}, {"p95Px", f.p95Px}, {"maxPx", f.maxPx}};
    };
    if (registration) {
        // Corner distances in the camera frame's pixels.
        summary["camera"]["registration"] = {{"truth", o.truth.string()},
                                             {"drawnCard", figures(registration->Drawn())},
                                             {"smoothedCameraLag", figures(registration->SmoothedLag())},
                                             {"frameMotion", figures(registration->FrameMotion())},
                                             {"framesNotDrawn", registration->FramesNotDrawn()},
                                             {"framesWithoutCard", registration->FramesWithoutCard()}};
    }
    const int status = log->Count(engine::LogLevel::Error) > 0 ? kErrorsLogged : kClean;
    summary["exitStatus"] = status;
    WriteText(outDir / "summary.json", summary.dump(2) + "\n");

    std::fprintf(out, "log:         %s\n", (outDir / "log.txt").string().c_str());
    std::fprintf(out, "summary:     %s\n", (outDir / "summary.json").string().c_str());
    std::fprintf(out, "answer file: %s\n", AnswerFilePath(settings.persistentDataPath).c_str());
    if (video) std::fprintf(out, "video:       %s\n", (outDir / "video.mp4").string().c_str());
    if (sound) std::fprintf(out, "sound:       %s\n", (outDir / "sound.wav").string().c_str());
    if (o.framesPng) std::fprintf(out, "frames:      %s\n", (outDir / "frames").string().c_str());
    if (player && !player->Screenshots().empty())
        std::fprintf(out, "screenshots: %s (%zu)\n", shots.string().c_str(), player->Screenshots().size());
    if (cost)
        std::fprintf(out, "camera:      %s, %lld frames recognised, %.2f ms mean, %.2f ms p95 a frame\n",
                     o.camera.c_str(), cost->frames, cost->meanMs, cost->p95Ms);
    if (registration) {
        const PixelFigures d = registration->Drawn(), lag = registration->SmoothedLag(),
                           motion = registration->FrameMotion();
        std::fprintf(out,
                     "registration: the drawn card lies %.2f px mean, %.2f p95, %.2f max from the real one over %lld "
                     "frames (%lld with the card not drawn); the smoothed camera %.2f px mean, %.2f p95 behind, "
                     "the card moving %.2f px mean, %.2f p95 a frame\n",
                     d.meanPx, d.p95Px, d.maxPx, d.frames, registration->FramesNotDrawn(), lag.meanPx, lag.p95Px,
                     motion.meanPx, motion.p95Px);
    }
    std::fprintf(out, "%s: %lld frames, %.2f s game time, %.2f s wall, %d errors, expectations %d passed / %d failed, "
                 "answers %s",
                 status == kClean ? "ok" : "errors", frame, static_cast<double>(world.GetTime().time),
                 progress.WallSeconds(), log->Count(engine::LogLevel::Error), player ? player->Passed() : 0,
                 player ? player->Failures() : 0, answers ? answers->dump().c_str() : "none");
    if (registration) {
        const PixelFigures d = registration->Drawn();
        std::fprintf(out, ", drawn card %.2f px mean / %.2f p95 / %.2f max from the real one", d.meanPx, d.p95Px,
                     d.maxPx);
    }
    std::fprintf(out, "\n");
    return status;
}

}  // namespace ardeno::app
