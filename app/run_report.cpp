// The summary file and the closing lines.
#include "app/run_report.h"

#include <cmath>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "app/answer_file.h"
#include "app/card_registration.h"
#include "app/camera/live_camera.h"
#include "app/frame_loop.h"
#include "app/interrupt.h"
#include "app/prepared_run.h"
#include "app/run_log.h"
#include "app/visit_player.h"
#include "platform/atomic_file/atomic_file.h"
#include "platform/engine/audio/loudness_meter.h"
#include "platform/engine/core/world.h"
#include "game/ardeno_setting_data.h"
#include "platform/fsm/event_trace.h"

namespace ardeno::app {

using nlohmann::json;

namespace {

// Groups the trace by the path of the object each event was sent to. Without an event trace, or
// with an empty one, the result is an empty object rather than null.
json EventsByMachine(const engine::World& world) {
    json out = json::object();
    if (const auto* trace = world.FindSystem<fsm::EventTrace>()) {
        for (const auto& e : trace->Events()) {
            // Indexing makes a null entry on first use; it becomes an object at the first key set
            // in it, and "sequence" and "frames" become arrays at their first push_back.
            json& m = out[e.objectPath];
            m["machine"] = e.machine;
            json& counts = m["events"];
            // The right side is evaluated before the left indexes counts, so contains still sees a
            // new event as absent. The first sending stores 1, the third 3.
            counts[e.event] = counts.contains(e.event) ? counts[e.event].get<int>() + 1 : 1;
            // The events in the order sent, with the frame each came in.
            m["sequence"].push_back(e.event);
            // Pushed together with "sequence", so the two arrays have equal length and entry i of
            // one belongs to entry i of the other.
            m["frames"].push_back(e.frame);
        }
    }
    return out;
}

// The answers for the closing line, lake first, each marked when it is the default
// answer (what a fresh install has: the user never chose, or chose the same):
// "lake 4, forest 4 (default), desert 7 (default)".
std::string AnswersText(const std::optional<json>& answers) {
    if (!answers) return "none";
    // A freshly made settings object supplies the fallbacks, so the "(default)" mark follows the
    // game's own defaults when they change.
    const game::ArdenoSettingData defaults;
    const struct {
        const char* area;
        const char* key;
        int fallback;
    } areas[] = {{"lake", "lakeAnswer", static_cast<int>(defaults.lakeAnswer)},
                 {"forest", "forestAnswer", static_cast<int>(defaults.forestAnswer)},
                 {"desert", "desertAnswer", static_cast<int>(defaults.desertAnswer)}};
    std::string text;
    for (const auto& a : areas) {
        if (!text.empty()) text += ", ";
        text += a.area;
        const auto it = answers->find(a.key);
        // An answer file may lack an area. It is named as missing, and the loop goes on so the
        // other areas still appear.
        if (it == answers->end()) {
            text += " missing";
            continue;
        }
        text += " " + it->dump();
        // The type is tested before get: a value that is no integer is printed as it stands in the
        // file and never marked as default.
        if (it->is_number_integer() && it->get<long long>() == a.fallback) text += " (default)";
    }
    return text;
}

// Zero takes the plural: "0 errors", "1 error", "2 errors".
const char* Plural(long long n, const char* one, const char* many) { return n == 1 ? one : many; }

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

// Reads each figure once, after the last frame, so summary.json and the printed lines cannot
// disagree. The answers come from the file on disk in the persistent data folder, so the folder
// must be set first.
Findings Gather(const PreparedRun& run, const DriveResult& driven) {
    Findings f;
    f.wallSeconds = driven.WallSeconds();
    f.persistentData = run.world->GetSettings().persistentDataPath;
    f.answers = ReadAnswers(f.persistentData);
    if (run.camera) f.cost = run.camera->Cost();
    f.errors = run.log->Count(engine::LogLevel::Error);
    f.passed = run.visit ? run.visit->Passed() : 0;
    f.failed = run.visit ? run.visit->Failures() : 0;
    // Failed expectations need no test of their own here, because VisitPlayer::Fail logs an error
    // line for each.
    f.status = f.errors > 0 ? kErrorsLogged : kClean;
    // Interrupted: the shell's status for the signal, whatever was logged.
    if (driven.interruptedBy != 0) f.status = 128 + driven.interruptedBy;
    return f;
}

// A part the run did not have is mostly null (visit, framesPlanned, answers, loudness) or an empty
// array (screenshots), but the "camera" key is left out entirely when there was neither
// recognition cost nor registration.
json Summary(const PreparedRun& run, const DriveResult& driven, const Findings& f) {
    const RunOptions& o = run.options;
    json summary;
    summary["scene"] = o.scene.string();
    summary["visit"] = o.visit.empty() ? json(nullptr) : json(o.visit.string());
    // "interrupted" (by SIGINT or SIGTERM, after the frames it reached), else "ok" or "errors".
    summary["status"] = driven.interruptedBy != 0 ? "interrupted" : f.errors > 0 ? "errors" : "ok";
    if (driven.interruptedBy != 0) summary["interruptedBy"] = SignalName(driven.interruptedBy);
    summary["frames"] = driven.frames;
    // An endless run has no meaningful frame count in its length, so null is written instead of a
    // misleading 0.
    summary["framesPlanned"] = run.length.endless ? json(nullptr) : json(run.length.frames);
    summary["gameSeconds"] = run.world->GetTime().time;
    summary["wallSeconds"] = f.wallSeconds;
    summary["eventsSent"] = EventsByMachine(*run.world);
    summary["answers"] = f.answers ? *f.answers : json(nullptr);
    // Written even when "answers" is null, so a reader can see where the file was looked for.
    summary["answerFile"] = AnswerFilePath(f.persistentData);
    summary["logLines"] = {{"info", run.log->Count(engine::LogLevel::Info)},
                           {"warning", run.log->Count(engine::LogLevel::Warning)},
                           {"error", f.errors}};
    summary["expectations"] = {{"passed", f.passed}, {"failed", f.failed}};
    summary["screenshots"] = run.visit ? json(run.visit->Screenshots()) : json::array();
    if (const engine::LoudnessMeter* meter = run.sinks.Loudness()) {
        // Levels of a silent mix are -inf, which JSON cannot hold: null.
        const engine::LoudnessFigures l = meter->Figures();
        // Any figure that is not finite becomes null, NaN as well as the infinities.
        const auto level = [](double v) { return std::isfinite(v) ? json(v) : json(nullptr); };
        summary["loudness"] = {{"integratedLufs", level(l.integratedLufs)},
                               {"truePeakDbtp", level(l.truePeakDbtp)},
                               {"loudnessRangeLu", l.loudnessRangeLu},
                               {"samplePeakDbfs", level(l.samplePeakDbfs)},
                               {"maxMomentaryLufs", level(l.maxMomentaryLufs)},
                               {"maxShortTermLufs", level(l.maxShortTermLufs)},
                               {"clippedSamples", l.clippedSamples},
                               {"seconds", l.seconds}};
    } else {
        summary["loudness"] = nullptr;
    }
    if (f.cost) {
        summary["camera"] = {{"source", o.camera},
                             {"framesRecognised", f.cost->frames},
                             {"recogniserMeanMs", f.cost->meanMs},
                             {"recogniserP95Ms", f.cost->p95Ms},
                             {"recogniserMaxMs", f.cost->maxMs}};
    }
    // Adds a key inside "camera", so it must come after the assignment above, which replaces that
    // entry as one object.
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
    // The same number Report returns. An interrupted run gives 128 plus the signal, so SIGINT,
    // which is 2, gives 130.
    summary["exitStatus"] = f.status;
    return summary;
}

// The outputs come first, one line each, and the one-line summary last. That last line is built by
// several prints and gets its newline only at the end, so nothing else may be printed to out in
// between.
void PrintLines(const PreparedRun& run, const DriveResult& driven, const Findings& f, std::FILE* out) {
    const std::filesystem::path& dir = run.folders.out;
    std::fprintf(out, "log:         %s\n", (dir / "log.txt").string().c_str());
    std::fprintf(out, "summary:     %s\n", (dir / "summary.json").string().c_str());
    std::fprintf(out, "answer file: %s\n", AnswerFilePath(f.persistentData).c_str());
    run.sinks.PrintOutputs(out);
    // A visit that took no screenshots gets no line, so a folder is named only when there is
    // something to look for in it.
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
    // Kept in a named string because the print below takes a pointer into it, which must stay
    // valid until that call is done.
    const std::string interrupted =
        driven.interruptedBy != 0 ? std::string("interrupted by ") + SignalName(driven.interruptedBy) : "";
    // Interruption is tested first, as in Gather: an interrupted run is called that even when
    // errors were logged, and the error count in the same line still shows them.
    std::fprintf(out, "%s: %lld %s, %.2f s game time, %.2f s wall, %d %s, expectations %d passed / %d failed, "
                 "answers %s",
                 driven.interruptedBy != 0 ? interrupted.c_str() : f.status == kClean ? "ok" : "errors",
                 driven.frames, Plural(driven.frames, "frame", "frames"),
                 static_cast<double>(run.world->GetTime().time), f.wallSeconds, f.errors,
                 Plural(f.errors, "error", "errors"), f.passed, f.failed, AnswersText(f.answers).c_str());
    // Continues the line begun above, hence the leading comma and no newline.
    if (run.registration) {
        const PixelFigures d = run.registration->Drawn();
        std::fprintf(out, ", drawn card %.2f px mean / %.2f p95 / %.2f max from the real one", d.meanPx, d.p95Px,
                     d.maxPx);
    }
    std::fprintf(out, "\n");
}

}  // namespace

// The sinks must be closed before this, since the lines name their files as finished. A summary
// that cannot be written is told on stderr; the closing lines still follow and the exit status
// stays what the run earned.
int Report(const PreparedRun& run, const DriveResult& driven, std::FILE* out) {
    const Findings findings = Gather(run, driven);
    // Written whole or not at all: a run killed while writing it leaves the earlier one.
    const std::string summaryPath = (run.folders.out / "summary.json").string();
    const atomic_file::Result written = atomic_file::Replace(summaryPath, Summary(run, driven, findings).dump(2) + "\n");
    if (!written) std::fprintf(stderr, "ardeno run: cannot write %s (%s)\n", summaryPath.c_str(), written.reason.c_str());
    PrintLines(run, driven, findings, out);
    return findings.status;
}

}  // namespace ardeno::app
