// Plays a visit script into a running world: before each frame it applies the steps
// that are due (tracking through ar::TrackingSession, touches, mouse and keys through
// engine::Input, screenshots through engine::Screen) and checks expectations. A
// failed expectation is an error line ("visit: expected ...") and ends the run.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/visit_script.h"

namespace engine {
class GameObject;
class World;
}  // namespace engine

namespace ardeno::app {

class RunLog;

class VisitPlayer {
public:
    VisitPlayer(engine::World& world, VisitScript script, const RunLog& log, std::filesystem::path screenshots);

    // What the script asks of the scene that the scene lacks (an image no target
    // stands for, an unknown key, a tracked camera that is not there, an object path
    // that leads nowhere), as "<file>: <path>: <what>". templates: the scene's object
    // templates, whose copies may stand on an object path later in the run.
    std::vector<std::string> CheckAgainstScene(const std::vector<engine::GameObject*>& templates = {}) const;

    // From now on a camera (source: what it is, for the log) reports the tracking:
    // the script's track, lose and camera steps are skipped, its touches, keys,
    // screenshots and expectations still run. Says so in the log once.
    void TakeTrackingFromCamera(const std::string& source);
    bool TrackingFromCamera() const { return trackingFromCamera_; }

    // From now on, before each frame, the UI as last laid out is checked as a finger
    // meets it (engine::AuditUiLayout): each problem is an error line, once.
    void CheckLayout(float minSidePixels) { layoutMinSide_ = minSidePixels; }

    // Applies every step due before the next frame of dt seconds.
    void BeforeFrame(float dt);

    bool Ended() const { return ended_; }
    bool Failed() const { return failures_ > 0; }
    int Passed() const { return passed_; }
    int Failures() const { return failures_; }
    const std::vector<std::string>& Screenshots() const { return screenshots_; }
    // Game time of the last timed step (0 without any), for the run's default length.
    double LastStepSeconds(float fps) const;
    // Frames run before the first end step stops the run (none without one): the step
    // due in frame N ends the run before that frame.
    std::optional<long long> FramesBeforeEnd(float fps) const;

private:
    void Apply(const VisitStep& s);
    void Expect(const VisitStep& s);
    // Where the step's position or object lies on the screen. For a finger (a tap or
    // a touch) on an object, a point off the screen, or under another object that
    // would take the press, fails the step: no finger could do it.
    bool ScreenPoint(const VisitStep& s, engine::Vector2& out, bool finger = false);
    bool ObjectPoint(const VisitStep& s, engine::GameObject& go, engine::Vector2& out);
    engine::GameObject* TargetFor(const std::string& image) const;
    std::string PathProblem(const std::string& path, const std::vector<engine::GameObject*>& templates) const;
    void PoseCamera(const VisitStep& s, bool tracked);
    void Fail(const VisitStep& s, const std::string& what);

    engine::World& world_;
    VisitScript script_;
    const RunLog& log_;
    std::filesystem::path screenshotsDir_;
    std::vector<size_t> order_;  // step indices by due time
    size_t next_ = 0;
    bool sorted_ = false;
    std::map<int, engine::Vector2> heldFingers_;
    std::vector<int> releaseNext_;           // fingers of taps, released on the next frame
    std::vector<int> mouseReleaseNext_;
    std::vector<std::string> keyReleaseNext_;
    std::vector<std::string> screenshots_;
    bool ended_ = false;
    bool trackingFromCamera_ = false;
    int passed_ = 0;
    int failures_ = 0;
    float layoutMinSide_ = -1;  // below 0: no layout check
    std::set<std::string> layoutProblems_;
};

}  // namespace ardeno::app
