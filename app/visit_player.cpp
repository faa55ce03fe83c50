// Applying visit steps before frames.
#include "app/visit_player.h"

#include <algorithm>
#include <cmath>

#include "app/answer_file.h"
#include "app/run_log.h"
#include "platform/ar/image_target.h"
#include "platform/ar/tracking_session.h"
#include "platform/engine/core/input.h"
#include "platform/engine/core/transform.h"
#include "platform/engine/core/world.h"
#include "platform/engine/media/camera.h"
#include "platform/engine/capture/screen_capture.h"
#include "platform/engine/core/pointer_router.h"
#include "platform/engine/ui/rect_transform.h"
#include "platform/engine/ui/ui_audit.h"
#include "platform/engine/ui/ui_layout.h"
#include "platform/fsm/event_trace.h"

namespace ardeno::app {

namespace {

// One object lies below the other in the scene tree (or they are one).
bool Related(const engine::GameObject& a, const engine::GameObject& b) {
    // The climb starts at the child itself, so an object counts as below itself and the two being
    // one needs no separate test.
    auto below = [](const engine::GameObject& child, const engine::GameObject& parent) {
        for (const engine::Transform* t = &child.GetTransform(); t; t = t->Parent())
            if (t->GetGameObject() == &parent) return true;
        return false;
    };
    // Tested both ways, since a press may land on a label inside a button or on the button around
    // a label. Two siblings are not related.
    return below(a, b) || below(b, a);
}

}  // namespace

// Holds references to the world and the log, so both must outlive the player. The script is moved
// in, and from there on only script_ may be read.
VisitPlayer::VisitPlayer(engine::World& world, VisitScript script, const RunLog& log, std::filesystem::path screenshots)
    : world_(world), script_(std::move(script)), log_(log), screenshotsDir_(std::move(screenshots)) {
    // Asked for only for its effect, the result being dropped: Expect later looks the trace up
    // with FindSystem, which may give null.
    world_.GetSystem<fsm::EventTrace>();
    // Holds indexes into the steps, in file order for now. Sorting them waits for the first
    // BeforeFrame, because a step's due frame depends on the frame rate.
    for (size_t i = 0; i < script_.steps.size(); ++i) order_.push_back(i);
}

// Takes the frame a step falls on and turns it back into seconds, rather than using the step's own
// time: a step due at frame 45 at 30 fps gives 1.5. A script without steps gives 0.
double VisitPlayer::LastStepSeconds(float fps) const {
    double last = 0;
    for (const auto& s : script_.steps) last = std::max(last, DueFrame(s.at, fps) / fps);
    return last;
}

// With several End steps the earliest counts, as the visit stops there; with none the result is
// empty.
std::optional<long long> VisitPlayer::FramesBeforeEnd(float fps) const {
    std::optional<long long> frames;
    for (const auto& s : script_.steps)
        if (s.action == VisitAction::End) {
            // The End step is taken before its due frame runs, so an End due at frame 61 leaves 60
            // frames. One due at frame 0 is held at 0 instead of going to -1.
            const auto before = std::max(0LL, static_cast<long long>(DueFrame(s.at, fps)) - 1);
            if (!frames || before < *frames) frames = before;
        }
    return frames;
}

// The first object in the world's order wins when several stand for the same image. Null when none
// does, which callers must test.
engine::GameObject* VisitPlayer::TargetFor(const std::string& image) const {
    // Targets are inactive while untracked, so inactive objects count too.
    for (engine::GameObject* go : world_.Objects())
        for (const auto& c : go->Components())
            if (auto* t = dynamic_cast<ar::ImageTarget*>(c.get()); t && t->imageName == image) return go;
    return nullptr;
}

namespace {

// Splits at each slash and keeps empty pieces: "a/b" gives "a" and "b", "a//b" gives "a", "" and
// "b". The result has at least one entry, even for an empty path.
std::vector<std::string> Segments(const std::string& path) {
    std::vector<std::string> out;
    size_t at = 0;
    for (size_t slash; (slash = path.find('/', at)) != std::string::npos; at = slash + 1)
        out.push_back(path.substr(at, slash - at));
    out.push_back(path.substr(at));
    return out;
}

// Walks segments [i, end) down from an object, stepping into a template where the
// scene has no child of that name (its copy may be put there during the run). Returns
// true when the path leads to an object; else leaves in deepest where the walk went
// furthest and how many segments it had reached.
bool Walk(const engine::GameObject& at, const std::vector<std::string>& segments, size_t i,
          const std::vector<engine::GameObject*>& templates, const engine::GameObject*& deepest, size_t& reached) {
    // Every segment has been matched, so the object reached is the one the path names. Each deeper
    // call uses up one segment, which also bounds the recursion.
    if (i == segments.size()) return true;
    // Only a strictly deeper point replaces the noted one, so among branches that fail equally
    // deep the first is reported.
    if (i > reached || !deepest) {
        deepest = &at;
        reached = i;
    }
    // Siblings may share a name, so a match whose branch fails does not end the search; the next
    // one is tried.
    for (const engine::Transform* child : at.GetTransform().Children())
        if (child->GetGameObject()->Name() == segments[i] &&
            Walk(*child->GetGameObject(), segments, i + 1, templates, deepest, reached))
            return true;
    // Also reached when a child did have the name but the rest of the path was not below it.
    for (const engine::GameObject* t : templates)
        if (t->Name() == segments[i] && Walk(*t, segments, i + 1, templates, deepest, reached)) return true;
    return false;
}

}  // namespace

// A path whose first object is not in the loaded scene is the scene's to make during
// the run, and is looked up only when its step comes; below a first object that is
// there, every step must lead through the scene's objects or its templates.
std::string VisitPlayer::PathProblem(const std::string& path, const std::vector<engine::GameObject*>& templates) const {
    const std::vector<std::string> segments = Segments(path);
    // A path of one segment has nothing below its first object to check.
    if (segments.size() < 2) return {};
    const engine::GameObject* deepest = nullptr;
    size_t reached = 0;
    bool rootThere = false;
    // Several root objects may have the same name, and one that holds the path is enough. deepest
    // and reached carry over between them, so the message tells of the one that led furthest.
    for (engine::GameObject* root : world_.RootObjects()) {
        if (root->Name() != segments[0]) continue;
        rootThere = true;
        if (Walk(*root, segments, 1, templates, deepest, reached)) return {};
    }
    if (!rootThere || !deepest) return {};
    // For the path "Lake/Boat/Oar" where Boat has no Oar, reached is 2: above becomes "Lake/Boat"
    // and the missing child is segments[2], "Oar". reached stays below the segment count, since
    // Walk returns true before noting the full length.
    std::string above;
    for (size_t i = 0; i < reached; ++i) above += (i ? "/" : "") + segments[i];
    std::string children;
    for (const engine::Transform* child : deepest->GetTransform().Children())
        children += (children.empty() ? "" : ", ") + child->GetGameObject()->Name();
    return "no object at path '" + path + "': '" + above + "' has no child '" + segments[reached] + "'" +
           (children.empty() ? std::string(" (it has none)") : " (it has " + children + ")");
}

// Meant for before the run, so a misspelt name shows up at once and not minutes into a visit. It
// collects every problem instead of stopping at the first, and an empty list means none was found.
std::vector<std::string> VisitPlayer::CheckAgainstScene(const std::vector<engine::GameObject*>& templates) const {
    std::vector<std::string> out;
    auto where = [&](const VisitStep& s) { return script_.file + ": " + s.pointer + ": "; };
    if (!script_.trackedCamera.empty() && !world_.Find(script_.trackedCamera, true))
        out.push_back(script_.file + ": /trackedCamera: no object at path '" + script_.trackedCamera + "'");
    // Each image name once, in the order met, for the hint in the message below.
    std::vector<std::string> images;
    for (engine::GameObject* go : world_.Objects())
        for (const auto& c : go->Components())
            if (auto* t = dynamic_cast<ar::ImageTarget*>(c.get());
                t && std::find(images.begin(), images.end(), t->imageName) == images.end())
                images.push_back(t->imageName);
    std::string known;
    for (const auto& image : images) known += (known.empty() ? "" : ", ") + image;
    for (const auto& s : script_.steps) {
        if (!s.image.empty() && !TargetFor(s.image))
            out.push_back(where(s) + "no image target stands for the image '" + s.image + "' (" +
                          (known.empty() ? std::string("the scene has none") : "the scene's images: " + known) + ")");
        if (!s.objectPath.empty())
            if (std::string problem = PathProblem(s.objectPath, templates); !problem.empty())
                out.push_back(where(s) + problem);
        // Apply makes the same test when the step comes; here it is caught before any frame is
        // run.
        if (s.action == VisitAction::Key && engine::KeyFromName(s.key) == engine::KeyCode::None)
            out.push_back(where(s) + "unknown key '" + s.key + "'");
    }
    return out;
}

// From here on Apply skips the visit's tracking steps, while touches, keys and expectations still
// run. A second call changes nothing and logs nothing.
void VisitPlayer::TakeTrackingFromCamera(const std::string& source) {
    if (trackingFromCamera_) return;
    trackingFromCamera_ = true;
    // Must name the same actions that Apply skips, or the number in the log line would be wrong.
    const auto steps = std::count_if(script_.steps.begin(), script_.steps.end(), [](const VisitStep& s) {
        return s.action == VisitAction::Track || s.action == VisitAction::Lose || s.action == VisitAction::Camera;
    });
    world_.GetLog().Info("visit: the tracking comes from the camera " + source + ": the visit's " +
                         std::to_string(steps) + " tracking step" + (steps == 1 ? " is" : "s are") + " ignored");
}

// Counts the failure and logs it as an error line, which also turns the run's exit status to
// kErrorsLogged. It does not stop the visit: the steps after it still run unless the caller sets
// ended_.
void VisitPlayer::Fail(const VisitStep& s, const std::string& what) {
    ++failures_;
    world_.GetLog().Error("visit: " + script_.file + ": " + s.pointer + ": " + what);
}

void VisitPlayer::BeforeFrame(float dt) {
    // A negative side means no layout check. The audit runs before every frame, but a problem
    // counts as a failure only the first time its text is seen, so a lasting one is not logged
    // each frame.
    if (layoutMinSide_ >= 0)
        for (const std::string& problem : engine::AuditUiLayout(world_, layoutMinSide_))
            if (layoutProblems_.insert(problem).second) {
                ++failures_;
                world_.GetLog().Error("visit: " + script_.file + ": layout: " + problem);
            }
    engine::Input& input = world_.GetInput();
    // Ends the taps begun before the previous frame, so each is down for one frame. This comes
    // before the new steps, so a finger just lifted can be pressed again by a step due now.
    for (int finger : releaseNext_) {
        auto it = heldFingers_.find(finger);
        // A Release step may already have lifted the finger in the frame of its tap; it must not
        // be ended twice.
        if (it == heldFingers_.end()) continue;
        input.FeedTouch(finger, engine::TouchPhase::Ended, it->second);
        heldFingers_.erase(it);
    }
    releaseNext_.clear();
    // Mouse buttons and keys pressed for one frame are let go in the same way.
    for (int b : mouseReleaseNext_) input.ReleaseMouse(b);
    mouseReleaseNext_.clear();
    for (const auto& k : keyReleaseNext_) input.ReleaseKey(engine::KeyFromName(k));
    keyReleaseNext_.clear();

    // The frame rate comes from the frame's length; a length of zero or less falls back to 30
    // rather than dividing by it.
    const float fps = dt > 0 ? 1.0f / dt : 30.0f;
    if (!sorted_) {
        // Steps are taken in time order, equal times in file order.
        std::stable_sort(order_.begin(), order_.end(), [&](size_t a, size_t b) {
            return DueFrame(script_.steps[a].at, fps) < DueFrame(script_.steps[b].at, fps);
        });
        sorted_ = true;
    }
    // The frame about to run: the world's count is still that of the frame before, so steps due at
    // frame 1 are taken while it reads 0.
    const double frame = static_cast<double>(world_.GetTime().frameCount + 1);
    std::vector<int> fedThisFrame;
    // Takes every step due by now, including any whose frame has already passed. order_ is sorted
    // by due frame, so the first step still to come ends the loop. An End or a failed expectation
    // stops it too, even for steps due at this same frame.
    while (next_ < order_.size() && !ended_) {
        const VisitStep& s = script_.steps[order_[next_]];
        if (DueFrame(s.at, fps) > frame) break;
        // Moved on before the step is applied, so a step that fails is not tried again at the next
        // frame.
        ++next_;
        // Remembered so that the loop below does not add a Stationary to the Began or Moved this
        // finger gets in the same frame.
        if (s.action == VisitAction::Touch || s.action == VisitAction::Tap) fedThisFrame.push_back(s.finger);
        Apply(s);
    }
    // A finger that is down is fed every frame, standing still unless a step moved it.
    for (const auto& [finger, at] : heldFingers_)
        if (std::find(fedThisFrame.begin(), fedThisFrame.end(), finger) == fedThisFrame.end())
            input.FeedTouch(finger, engine::TouchPhase::Stationary, at);
}

// Finds where a step points: its own position if it has one, taken without further checks, else
// its object. With finger set, the object must also be on the screen and not covered by another.
// On false the failure is already logged, and the caller should just return.
bool VisitPlayer::ScreenPoint(const VisitStep& s, engine::Vector2& out, bool finger) {
    if (s.position) {
        out = *s.position;
        return true;
    }
    engine::GameObject* go = world_.Find(s.objectPath, true);
    if (!go) {
        Fail(s, "no object at path '" + s.objectPath + "'");
        return false;
    }
    if (!ObjectPoint(s, *go, out)) return false;
    if (!finger) return true;
    const engine::Settings& settings = world_.GetSettings();
    const std::string at = "(" + std::to_string(std::lround(out.x)) + ", " + std::to_string(std::lround(out.y)) + ")";
    // The far edges are outside: on a screen 1080 wide, x may be 0 but not 1080. Written as a
    // negation so that a NaN coordinate is refused as well.
    if (!(out.x >= 0 && out.y >= 0 && out.x < settings.screenWidth && out.y < settings.screenHeight)) {
        Fail(s, "'" + s.objectPath + "' is off the screen, at " + at + " on a " + std::to_string(settings.screenWidth) +
                    "x" + std::to_string(settings.screenHeight) + " screen");
        return false;
    }
    // The press goes to what lies on top there; the object, a part of it or the
    // object it is part of are all the one the visit meant.
    if (engine::GameObject* taker = world_.GetSystem<engine::PointerRouter>().Pick(out))
        if (!Related(*taker, *go)) {
            Fail(s, "'" + s.objectPath + "' is under '" + engine::UiPathOf(*taker) + "' at " + at +
                        ", which would take the press");
            return false;
        }
    // Also reached when nothing was picked at that point: then no other object would take the
    // press.
    return true;
}

// Gives the centre of a UI element's rectangle, or the projection of the object's position. out is
// written only when the result is true.
bool VisitPlayer::ObjectPoint(const VisitStep& s, engine::GameObject& object, engine::Vector2& out) {
    engine::GameObject* go = &object;
    // A UI element is where its rectangle lies on the screen (laid out for the
    // screen as it is now); anything else is where the main camera sees it.
    if (auto* rect = go->GetComponent<engine::RectTransform>()) {
        engine::UiLayout::LayOut(world_);
        // An element without a screen rectangle is not a failure; it goes on to be looked for
        // through the main camera.
        if (auto onScreen = rect->ScreenRect()) {
            // A rectangle at x 100 that is 200 wide is pressed at x 200.
            out = {onScreen->x + onScreen->width / 2, onScreen->y + onScreen->height / 2};
            return true;
        }
    }
    engine::Camera* camera = engine::Camera::Main(world_);
    if (!camera) {
        Fail(s, "no main camera to find '" + s.objectPath + "' on the screen");
        return false;
    }
    const engine::Vector3 p = camera->WorldToScreenPoint(go->GetTransform().Position());
    // z is the distance in front of the camera. A point behind it would still yield x and y, but
    // nobody could see or touch it there.
    if (p.z <= 0) {
        Fail(s, "'" + s.objectPath + "' is behind the main camera");
        return false;
    }
    out = {p.x, p.y};
    return true;
}

// Turns a tracking step into one observation for the tracking session. The camera to move is
// looked up at each step: the script's trackedCamera if it is found, else the main camera. With
// neither, the observation is still reported.
void VisitPlayer::PoseCamera(const VisitStep& s, bool tracked) {
    auto& session = world_.GetSystem<ar::TrackingSession>();
    engine::GameObject* camera = script_.trackedCamera.empty() ? nullptr : world_.Find(script_.trackedCamera, true);
    if (!camera)
        if (engine::Camera* main = engine::Camera::Main(world_)) camera = main->GetGameObject();
    if (camera) session.SetCameraTransform(&camera->GetTransform());
    ar::Observation o;
    // A Camera step reports no image, though its image, if given, still serves below as the origin
    // of the pose.
    o.imageName = s.action == VisitAction::Camera ? std::string() : s.image;
    o.tracked = tracked;
    // A step without a camera pose leaves cameraPose unset, so only the image and its tracked
    // state are reported.
    if (s.camera) {
        // The pose is relative to the image's target; without an image, in the world.
        engine::Vector3 position = s.camera->position;
        engine::Quaternion rotation = engine::math::Euler(s.camera->rotation);
        if (!s.image.empty()) {
            if (engine::GameObject* target = TargetFor(s.image)) {
                const engine::Transform& t = target->GetTransform();
                // The offset is turned by the target's rotation before its position is added. For
                // an unrotated target at (1, 0, 0), a step position of (0, 2, 0) becomes (1, 2,
                // 0).
                position = t.Position() + t.Rotation() * position;
                // The target's rotation stands on the left, so the step's rotation is understood
                // in the target's own axes. Swapping the two gives another pose as soon as both
                // turn.
                rotation = t.Rotation() * rotation;
            }
        }
        o.cameraPose = ar::CameraPose{position, rotation};
    }
    session.Report(o);
}

// Carries out one step. Those that cannot be done go through Fail and return before any input is
// fed.
void VisitPlayer::Apply(const VisitStep& s) {
    engine::Input& input = world_.GetInput();
    switch (s.action) {
        case VisitAction::Track:
        case VisitAction::Lose:
        case VisitAction::Camera:
            // Only Track reports the image as tracked; Lose and Camera pass false.
            if (!trackingFromCamera_) PoseCamera(s, s.action == VisitAction::Track);
            break;
        case VisitAction::Touch: {
            engine::Vector2 p{0, 0};
            if (s.touch == TouchStep::Release) {
                auto it = heldFingers_.find(s.finger);
                if (it == heldFingers_.end()) return Fail(s, "finger " + std::to_string(s.finger) + " is not down");
                // Released where it is, unless the step says where.
                p = it->second;
                // Without the finger checks: a drag may end off the screen or over another object.
                if ((s.position || !s.objectPath.empty()) && !ScreenPoint(s, p)) return;
                input.FeedTouch(s.finger, engine::TouchPhase::Ended, p);
                // Removed at once, or BeforeFrame would feed this finger a Stationary after its
                // Ended.
                heldFingers_.erase(s.finger);
                return;
            }
            if (!ScreenPoint(s, p, true)) return;
            const bool down = heldFingers_.count(s.finger) != 0;
            // A Move needs a finger that is down, a Press one that is not. Both are tested before
            // feeding, so the game never gets a Moved without a Began or a second Began.
            if (s.touch == TouchStep::Move && !down) return Fail(s, "finger " + std::to_string(s.finger) + " is not down");
            if (s.touch == TouchStep::Press && down) return Fail(s, "finger " + std::to_string(s.finger) + " is down already");
            input.FeedTouch(s.finger, s.touch == TouchStep::Press ? engine::TouchPhase::Began : engine::TouchPhase::Moved, p);
            // BeforeFrame feeds this point in the frames that follow until a step moves or lifts
            // the finger.
            heldFingers_[s.finger] = p;
            return;
        }
        case VisitAction::Tap: {
            engine::Vector2 p{0, 0};
            if (heldFingers_.count(s.finger)) return Fail(s, "finger " + std::to_string(s.finger) + " is down already");
            if (!ScreenPoint(s, p, true)) return;
            input.FeedTouch(s.finger, engine::TouchPhase::Began, p);
            heldFingers_[s.finger] = p;
            // The Ended comes at the start of the next BeforeFrame, so the game has one full frame
            // in which to see the finger down.
            releaseNext_.push_back(s.finger);
            return;
        }
        case VisitAction::Mouse: {
            // A step with neither position nor object clicks wherever the mouse already is.
            if (s.position || !s.objectPath.empty()) {
                engine::Vector2 p{0, 0};
                if (!ScreenPoint(s, p)) return;
                input.SetMousePosition(p);
            }
            if (s.press) input.PressMouse(s.mouseButton);
            // A press and release in one step are spread over two frames, or the button would be
            // up again before any frame saw it down. A release alone takes effect now.
            if (s.release && s.press) mouseReleaseNext_.push_back(s.mouseButton);
            else if (s.release) input.ReleaseMouse(s.mouseButton);
            return;
        }
        case VisitAction::Key: {
            const engine::KeyCode key = engine::KeyFromName(s.key);
            if (key == engine::KeyCode::None) return Fail(s, "unknown key '" + s.key + "'");
            input.PressKey(key);
            // Let go before the next frame, so a key step is one frame long.
            keyReleaseNext_.push_back(s.key);
            return;
        }
        case VisitAction::Screenshot: {
            const std::string path = (screenshotsDir_ / (s.name + ".png")).string();
            world_.GetSystem<engine::ScreenCapture>().CaptureScreenshot(path);
            // Listed as soon as the capture is asked for; the summary and the closing lines read
            // this list.
            screenshots_.push_back(path);
            return;
        }
        case VisitAction::Expect: return Expect(s);
        case VisitAction::End: ended_ = true; return;
    }
}

// Judges the run as it stands when the step comes, before its frame has run: what that frame
// itself sends, saves or logs is not seen yet.
void VisitPlayer::Expect(const VisitStep& s) {
    bool ok = false;
    std::string what;
    switch (s.expect) {
        case ExpectKind::Event: {
            const auto* trace = world_.FindSystem<fsm::EventTrace>();
            // Any matching event since the start of the run will do. The script may name the
            // machine by its object path or its own name, and an empty name matches all.
            if (trace)
                for (const auto& e : trace->Events())
                    ok = ok || (e.event == s.event && (s.machine.empty() || e.objectPath == s.machine || e.machine == s.machine));
            what = "the event '" + s.event + "' sent" + (s.machine.empty() ? "" : " to '" + s.machine + "'");
            break;
        }
        case ExpectKind::Answer: {
            // Read from the file each time, so the expectation is about what the game has saved
            // and not what it holds in memory.
            const auto answers = ReadAnswers(world_.GetSettings().persistentDataPath);
            std::string got = "no answer file";
            if (answers) {
                const auto it = answers->find(s.answer);
                got = it == answers->end() ? "no " + s.answer : it->dump();
                // The value must be stored as a JSON integer: 4 matches an expected 4, but 4.0 and
                // "4" do not.
                ok = it != answers->end() && it->is_number_integer() && it->get<int>() == s.equals;
            }
            what = s.answer + " = " + std::to_string(s.equals) + " (got " + got + ")";
            break;
        }
        case ExpectKind::Log:
            // Searches the lines the log keeps in memory, debug lines included, which end at
            // RunLog::kMaxKept.
            ok = log_.Contains(s.text, s.level);
            what = (s.level.empty() ? std::string("a line") : "an " + s.level + " line") + " with '" + s.text + "'";
            break;
        case ExpectKind::NoErrors:
            // Counts error lines from any source, the visit's own earlier failures among them.
            ok = log_.Count(engine::LogLevel::Error) == 0;
            what = "no error lines (got " + std::to_string(log_.Count(engine::LogLevel::Error)) + ")";
            break;
    }
    if (ok) {
        ++passed_;
        world_.GetLog().Info("visit: as expected: " + what);
    } else {
        Fail(s, "expected " + what);
        // Unlike other failed steps, a failed expectation ends the visit: later steps would build
        // on a state that was not reached.
        ended_ = true;
    }
}

}  // namespace ardeno::app
