// The run's frame loop.
#include "app/frame_loop.h"

#include <unistd.h>

#include "app/card_registration.h"
#include "app/interrupt.h"
#include "app/prepared_run.h"
#include "app/progress.h"
#include "app/run_camera.h"
#include "app/run_log.h"
#include "app/visit_player.h"
#include "platform/engine/core/log.h"
#include "platform/engine/core/world.h"
#include "platform/engine/media/camera.h"
#include "tracking/camera_smooth_follow.h"

namespace ardeno::app {

namespace {

// After a frame of a camera run whose truth is known: how far the drawn card lies
// from the real one in the video frame behind it.
void MeasureRegistration(PreparedRun& run) {
    if (!run.ownCamera || run.ownCamera->Ended()) return;
    camera::LiveCamera& live = run.ownCamera->Camera();
    engine::Camera* drawing = live.DrawingCamera();
    if (!drawing) return;
    // Without a follower smoothed stays null, and Measure then leaves out the lag.
    const auto* follow = tracking::CameraSmoothFollow::Instance.Get();
    const engine::Camera* smoothed = follow ? follow->GetGameObject()->GetComponent<engine::Camera>() : nullptr;
    // FramesRead is a count and the truth is indexed from 0: after the first read, 1 becomes frame
    // 0.
    run.registration->Measure(*run.world, *drawing, smoothed, live.Source().FramesRead() - 1);
}

}  // namespace

DriveResult Drive(PreparedRun& run, std::FILE* err) {
    engine::World& world = *run.world;
    const RunLength& length = run.length;
    const bool showProgress = run.options.progress;
    // An endless run has no total to measure against, so it gets a null stream, as does a run with
    // progress switched off.
    Progress progress(showProgress && !length.endless ? err : nullptr, showProgress && ::isatty(::fileno(err)),
                      length.frames);
    const auto started = std::chrono::steady_clock::now();
    FrameDriver& driver = *run.driver;
    // The handlers stay installed until this function returns; the destructor then puts the former
    // ones back.
    const InterruptGuard interrupt;
    driver.Start();
    long long frame = 0;
    int interruptedBy = 0;
    while (frame < length.frames && !(run.visit && run.visit->Ended())) {
        if ((interruptedBy = interrupt.Signal()) != 0) break;
        // Summed steps can land just short of the wanted time, say 0.9999999 for 1 second; without
        // the slack, one more frame would run.
        if (length.gameSeconds && world.GetTime().time >= *length.gameSeconds - 1e-6) break;
        if (!driver.BeginFrame()) break;
        const float frameTime = driver.FrameTime();
        // The camera is read before the step because its recognition results reach the tracking
        // session at the start of the next world frame.
        if (run.ownCamera) run.ownCamera->BeforeFrame();
        if (run.visit) {
            run.visit->BeforeFrame(frameTime);
            // The visit can end in its own turn; leaving here keeps the unstepped frame out of the
            // count.
            if (run.visit->Ended()) break;
        }
        world.Step(frameTime);
        ++frame;
        run.log->Stamp();
        // This has to follow the step and precede the next camera read, while the last frame read
        // is still the one behind the drawn card.
        if (run.registration) MeasureRegistration(run);
        progress.Frame(frame, world.GetTime().time);
        driver.EndFrame(world, frame);
    }
    progress.Done(frame, world.GetTime().time);
    // Set only when the loop was left because of a signal; one that arrives during the run's last
    // frame is not reported.
    if (interruptedBy != 0)
        engine::LogWarning(std::string("The run was stopped by ") + SignalName(interruptedBy) + " after frame " +
                           std::to_string(frame) + " of " + std::to_string(length.frames));
    return {frame, started, interruptedBy};
}

double DriveResult::WallSeconds() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
}

}  // namespace ardeno::app
