// The summary file and the closing lines.
#include "app/run_report.h"

#include <fstream>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "app/answer_file.h"
#include "app/card_registration.h"
#include "app/camera/live_camera.h"
#include "app/frame_loop.h"
#include "app/prepared_run.h"
#include "app/run_log.h"
#include "app/visit_player.h"
#include "platform/engine/core/world.h"
#include "platform/fsm/event_trace.h"

namespace ardeno::app {

using nlohmann::json;

namespace {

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

// What the report says, gathered once for the file and the lines.
struct Findings {
    std::string persistentData;
    std::optional<json> answers;
    std::optional<camera::RecognitionCost> cost;
    int errors = 0;
    int passed = 0;
    int failed = 0;
    int status = kClean;
    double wallSeconds = 0;
};

Findings Gather(const PreparedRun& run, const DriveResult& driven) {
    Findings f;
    f.wallSeconds = driven.WallSeconds();
    f.persistentData = run.world->GetSettings().persistentDataPath;
    f.answers = ReadAnswers(f.persistentData);
    if (run.camera) f.cost = run.camera->Cost();
    f.errors = run.log->Count(engine::LogLevel::Error);
    f.passed = run.visit ? run.visit->Passed() : 0;
    f.failed = run.visit ? run.visit->Failures() : 0;
    f.status = f.errors > 0 ? kErrorsLogged : kClean;
    return f;
}

json Summary(const PreparedRun& run, const DriveResult& driven, const Findings& f) {
    const RunOptions& o = run.options;
    json summary;
    summary["scene"] = o.scene.string();
    summary["visit"] = o.visit.empty() ? json(nullptr) : json(o.visit.string());
    summary["frames"] = driven.frames;
    summary["gameSeconds"] = run.world->GetTime().time;
    summary["wallSeconds"] = f.wallSeconds;
    summary["eventsSent"] = EventsByMachine(*run.world);
    summary["answers"] = f.answers ? *f.answers : json(nullptr);
    summary["answerFile"] = AnswerFilePath(f.persistentData);
    summary["logLines"] = {{"info", run.log->Count(engine::LogLevel::Info)},
                           {"warning", run.log->Count(engine::LogLevel::Warning)},
                           {"error", f.errors}};
    summary["expectations"] = {{"passed", f.passed}, {"failed", f.failed}};
    summary["screenshots"] = run.visit ? json(run.visit->Screenshots()) : json::array();
    if (f.cost) {
        summary["camera"] = {{"source", o.camera},
                             {"framesRecognised", f.cost->frames},
                             {"recogniserMeanMs", f.cost->meanMs},
                             {"recogniserP95Ms", f.cost->p95Ms},
                             {"recogniserMaxMs", f.cost->maxMs}};
    }
    if (run.registration) {
        const CardRegistration& r = *run.registration;
        const auto figures = [](const PixelFigures& p) {
            return json{{"frames", p.frames}, {"meanPx", p.meanPx}, {"p95Px", p.p95Px}, {"maxPx", p.maxPx}};
        };
        // Corner distances in the camera frame's pixels.
        summary["camera"]["registration"] = {{"truth", o.truth.string()},
                                             {"drawnCard", figures(r.Drawn())},
                                             {"smoothedCameraLag", figures(r.SmoothedLag())},
                                             {"frameMotion", figures(r.FrameMotion())},
                                             {"framesNotDrawn", r.FramesNotDrawn()},
                                             {"framesWithoutCard", r.FramesWithoutCard()}};
    }
    summary["exitStatus"] = f.status;
    return summary;
}

void PrintLines(const PreparedRun& run, const DriveResult& driven, const Findings& f, std::FILE* out) {
    const std::filesystem::path& dir = run.folders.out;
    std::fprintf(out, "log:         %s\n", (dir / "log.txt").string().c_str());
    std::fprintf(out, "summary:     %s\n", (dir / "summary.json").string().c_str());
    std::fprintf(out, "answer file: %s\n", AnswerFilePath(f.persistentData).c_str());
    run.sinks.PrintOutputs(out);
    if (run.visit && !run.visit->Screenshots().empty())
        std::fprintf(out, "screenshots: %s (%zu)\n", run.folders.screenshots.string().c_str(),
                     run.visit->Screenshots().size());
    if (f.cost)
        std::fprintf(out, "camera:      %s, %lld frames recognised, %.2f ms mean, %.2f ms p95 a frame\n",
                     run.options.camera.c_str(), f.cost->frames, f.cost->meanMs, f.cost->p95Ms);
    if (run.registration) {
        const CardRegistration& r = *run.registration;
        const PixelFigures d = r.Drawn(), lag = r.SmoothedLag(), motion = r.FrameMotion();
        std::fprintf(out,
                     "registration: the drawn card lies %.2f px mean, %.2f p95, %.2f max from the real one over %lld "
                     "frames (%lld with the card not drawn); the smoothed camera %.2f px mean, %.2f p95 behind, "
                     "the card moving %.2f px mean, %.2f p95 a frame\n",
                     d.meanPx, d.p95Px, d.maxPx, d.frames, r.FramesNotDrawn(), lag.meanPx, lag.p95Px, motion.meanPx,
                     motion.p95Px);
    }
    std::fprintf(out, "%s: %lld frames, %.2f s game time, %.2f s wall, %d errors, expectations %d passed / %d failed, "
                 "answers %s",
                 f.status == kClean ? "ok" : "errors", driven.frames, static_cast<double>(run.world->GetTime().time),
                 f.wallSeconds, f.errors, f.passed, f.failed, f.answers ? f.answers->dump().c_str() : "none");
    if (run.registration) {
        const PixelFigures d = run.registration->Drawn();
        std::fprintf(out, ", drawn card %.2f px mean / %.2f p95 / %.2f max from the real one", d.meanPx, d.p95Px,
                     d.maxPx);
    }
    std::fprintf(out, "\n");
}

}  // namespace

int Report(const PreparedRun& run, const DriveResult& driven, std::FILE* out) {
    const Findings findings = Gather(run, driven);
    std::ofstream(run.folders.out / "summary.json", std::ios::trunc)
        << Summary(run, driven, findings).dump(2) << "\n";
    PrintLines(run, driven, findings, out);
    return findings.status;
}

}  // namespace ardeno::app
