// Reading visit scripts strictly: every key known, every value of its kind.
#include "app/visit_script.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace ardeno::app {

using engine::FileProblem;
using engine::Json;

// Reads the seconds without a check, so one of the two must be set; a frame number wins if both
// are. Taking 1e-6 off before rounding up keeps a product that lands a hair above a whole number
// on that frame. At 60 fps, 0.5 s gives frame 30, 0.51 s gives 31 (30.6 rounded up), and 0 s is
// lifted to frame 1.
double DueFrame(const VisitTime& t, float fps) {
    if (t.frame) return static_cast<double>(*t.frame);
    return std::max(1.0, std::ceil(*t.seconds * fps - 1e-6));
}

namespace {

// Collects problems instead of stopping at the first, so one run reports as many as it can. The
// value readers return nothing after reporting, and callers then leave the step's field at its
// default. It holds references to the document and the list, so both must outlive it.
class Reader {
public:
    Reader(const engine::JsonDocument& doc, std::vector<FileProblem>& problems) : doc_(doc), problems_(problems) {}

    void Fail(const std::string& at, std::string why) { problems_.push_back(doc_.Problem(at, std::move(why))); }
    // Compares the list's length with the length at the last Mark, so a problem added by any
    // helper since then counts without being passed back through return values. Mark has to come
    // first: with a list that already held entries, the starting 0 would read as a failure.
    bool Failed() const { return failed_ != problems_.size(); }
    void Mark() { failed_ = problems_.size(); }

    // Reports every unknown key, not just the first, each at its own path. A missing key passes
    // here; callers check for those they require.
    bool Keys(const Json& v, const std::string& at, std::initializer_list<const char*> known, const char* what) {
        if (!v.is_object()) {
            Fail(at, std::string("expected ") + what + " (an object)");
            return false;
        }
        bool ok = true;
        for (auto it = v.begin(); it != v.end(); ++it)
            if (std::none_of(known.begin(), known.end(), [&](const char* k) { return it.key() == k; })) {
                Fail(at + "/" + engine::PointerSegment(it.key()), "unknown key '" + it.key() + "' in " + what);
                ok = false;
            }
        return ok;
    }
    // An empty string is refused with the same message as a value that is not text.
    std::optional<std::string> Text(const Json& v, const std::string& at) {
        if (v.is_string() && !v.get<std::string>().empty()) return v.get<std::string>();
        Fail(at, "expected text");
        return std::nullopt;
    }
    std::optional<double> Number(const Json& v, const std::string& at) {
        if (v.is_number()) return v.get<double>();
        Fail(at, "expected a number");
        return std::nullopt;
    }
    // A number with a fraction part, even 3.0, is not an integer to the JSON library and is
    // refused, as is one below lowest.
    std::optional<long long> Whole(const Json& v, const std::string& at, long long lowest) {
        if (v.is_number_integer() && v.get<long long>() >= lowest) return v.get<long long>();
        Fail(at, "expected a whole number from " + std::to_string(lowest));
        return std::nullopt;
    }
    // The length must match N exactly: two or four numbers for a 3-vector are one problem at the
    // array's path, not one for each element.
    template <size_t N>
    std::optional<std::array<float, N>> Vector(const Json& v, const std::string& at) {
        if (v.is_array() && v.size() == N && std::all_of(v.begin(), v.end(), [](const Json& e) { return e.is_number(); })) {
            std::array<float, N> out{};
            for (size_t i = 0; i < N; ++i) out[i] = v[i].get<float>();
            return out;
        }
        Fail(at, "expected " + std::to_string(N) + " numbers");
        return std::nullopt;
    }
    // A null image means the pose may not name one. A position or rotation that is absent or
    // malformed stays at zero and the pose is still returned; in the malformed case the reported
    // problem is what keeps the step out of the script.
    std::optional<VisitPose> Pose(const Json& v, const std::string& at, std::string* image) {
        if (!Keys(v, at, {"position", "rotation", "image"}, "a camera pose")) return std::nullopt;
        VisitPose pose;
        if (v.contains("position"))
            if (auto p = Vector<3>(v.at("position"), at + "/position")) pose.position = {(*p)[0], (*p)[1], (*p)[2]};
        if (v.contains("rotation"))
            if (auto r = Vector<3>(v.at("rotation"), at + "/rotation")) pose.rotation = {(*r)[0], (*r)[1], (*r)[2]};
        if (v.contains("image")) {
            if (!image) Fail(at + "/image", "the pose follows the tracked image; no \"image\" here");
            else if (auto t = Text(v.at("image"), at + "/image")) *image = *t;
        }
        return pose;
    }
    // A screen point or an object: {"position": [x, y]} or {"object": "Path"}.
    void Place(const Json& v, const std::string& at, VisitStep& s, bool required) {
        // Reading goes on with the position after this report, which is harmless because the step
        // is dropped at the end of Step.
        if (v.contains("position") && v.contains("object")) Fail(at, "give a \"position\" or an \"object\", not both");
        if (v.contains("position")) {
            if (auto p = Vector<2>(v.at("position"), at + "/position")) s.position = engine::Vector2{(*p)[0], (*p)[1]};
        } else if (v.contains("object")) {
            if (auto t = Text(v.at("object"), at + "/object")) s.objectPath = *t;
        } else if (required) {
            Fail(at, "needs a \"position\" or an \"object\"");
        }
    }

    void Step(const Json& v, const std::string& at, std::vector<VisitStep>& out);

private:
    const engine::JsonDocument& doc_;
    std::vector<FileProblem>& problems_;
    size_t failed_ = 0;
};

// Reads one step and appends it only if nothing was reported since Mark. Wrong values do not end
// the reading, so several mistakes in one step show up together; only an unknown key or an unclear
// action returns early.
void Reader::Step(const Json& v, const std::string& at, std::vector<VisitStep>& out) {
    Mark();
    if (!Keys(v, at,
              {"at", "note", "track", "lose", "camera", "touch", "tap", "mouse", "key", "screenshot", "expect", "end"},
              "a step"))
        return;
    VisitStep s;
    s.pointer = at;
    if (!v.contains("at")) {
        Fail(at, "a step needs \"at\": seconds, or {\"frame\": n}");
    } else {
        const Json& t = v.at("at");
        if (t.is_number()) {
            // Both limits are inclusive: 0 and exactly kMaxSeconds (86400) pass.
            if (t.get<double>() < 0) Fail(at + "/at", "a time cannot be negative");
            else if (t.get<double>() > VisitScript::kMaxSeconds)
                Fail(at + "/at", "a time after " + std::to_string(static_cast<long long>(VisitScript::kMaxSeconds)) +
                                     " s (a day)");
            else s.at.seconds = t.get<double>();
        } else if (t.is_object() && Keys(t, at + "/at", {"frame"}, "a time")) {
            if (!t.contains("frame")) Fail(at + "/at", "expected {\"frame\": n}");
            else if (auto f = Whole(t.at("frame"), at + "/at/frame", 1)) {
                // Frames count from 1, which Whole enforces above; the highest accepted is 24 *
                // 3600 * 240 = 20736000.
                if (*f > VisitScript::kMaxFrame)
                    Fail(at + "/at/frame", "a frame after " + std::to_string(VisitScript::kMaxFrame) + " (a day at 240 a second)");
                else s.at.frame = *f;
            }
        } else if (!t.is_object()) {
            Fail(at + "/at", "expected seconds, or {\"frame\": n}");
        }
    }
    std::vector<std::string> actions;
    for (const char* k : {"track", "lose", "touch", "tap", "mouse", "key", "screenshot", "expect", "end"})
        if (v.contains(k)) actions.push_back(k);
    // A camera beside a track is part of that track step, and without one it is an action of its
    // own. So track with camera counts as one action, while tap with camera counts as two and is
    // refused.
    if (v.contains("camera") && !v.contains("track")) actions.push_back("camera");
    if (actions.size() != 1) {
        Fail(at, actions.empty() ? "a step needs one action (track, lose, camera, touch, tap, mouse, key, screenshot, "
                                   "expect or end)"
                                 : "a step holds one action, not " + std::to_string(actions.size()));
        // Must return here, since the code below takes actions[0] as the step's only action.
        return;
    }
    const std::string& a = actions[0];
    const std::string ap = at + "/" + a;
    const Json& x = v.at(a);
    if (a == "track" || a == "lose") {
        s.action = a == "track" ? VisitAction::Track : VisitAction::Lose;
        if (auto t = Text(x, ap)) s.image = *t;
        if (v.contains("camera")) s.camera = Pose(v.at("camera"), at + "/camera", nullptr);
    } else if (a == "camera") {
        s.action = VisitAction::Camera;
        // Unlike the pose in a track step, this one may name its image, which lands in the step's
        // image field.
        s.camera = Pose(x, ap, &s.image);
    } else if (a == "touch") {
        s.action = VisitAction::Touch;
        if (Keys(x, ap, {"phase", "finger", "position", "object"}, "a touch")) {
            // A missing phase or one that is not text becomes an empty string, so it ends in the
            // same error as an unknown word.
            const std::string phase = x.contains("phase") && x.at("phase").is_string() ? x.at("phase").get<std::string>() : "";
            if (phase == "press") s.touch = TouchStep::Press;
            else if (phase == "move") s.touch = TouchStep::Move;
            else if (phase == "release") s.touch = TouchStep::Release;
            else Fail(ap + "/phase", "expected \"press\", \"move\" or \"release\"");
            // Finger numbers above 9 are lowered to 9 rather than refused, so 12 becomes 9;
            // negative ones are an error.
            if (x.contains("finger"))
                if (auto f = Whole(x.at("finger"), ap + "/finger", 0)) s.finger = static_cast<int>(std::min(*f, 9LL));
            // Only a release may leave out its place, as the finger is already down somewhere. A
            // bad phase leaves touch at Press, so the place is then still required.
            Place(x, ap, s, s.touch != TouchStep::Release);
        }
    } else if (a == "tap") {
        s.action = VisitAction::Tap;
        // Short form: a bare string is the object path, with finger 0.
        if (x.is_string()) {
            s.objectPath = x.get<std::string>();
        } else if (Keys(x, ap, {"finger", "position", "object"}, "a tap")) {
            if (x.contains("finger"))
                if (auto f = Whole(x.at("finger"), ap + "/finger", 0)) s.finger = static_cast<int>(std::min(*f, 9LL));
            Place(x, ap, s, true);
        }
    } else if (a == "mouse") {
        s.action = VisitAction::Mouse;
        if (Keys(x, ap, {"position", "object", "press", "release", "click"}, "a mouse step")) {
            // The place is optional here, so a step can press or release without naming a point.
            Place(x, ap, s, false);
            for (const char* k : {"press", "release", "click"})
                if (x.contains(k))
                    if (auto b = Whole(x.at(k), ap + "/" + k, 0)) {
                        // Buttons above 2 become 2. If several of the keys are given they share
                        // this one field, and the last in the loop's order sets it.
                        s.mouseButton = static_cast<int>(std::min(*b, 2LL));
                        // Each flag is set unless the key is its opposite: "press" gives press
                        // only, "release" gives release only, and "click" gives both. Or-ing keeps
                        // what an earlier key has set.
                        s.press = s.press || std::string(k) != "release";
                        s.release = s.release || std::string(k) != "press";
                    }
        }
    } else if (a == "key") {
        s.action = VisitAction::Key;
        if (auto t = Text(x, ap)) s.key = *t;
    } else if (a == "screenshot") {
        s.action = VisitAction::Screenshot;
        if (auto t = Text(x, ap)) {
            // A name, not a path: screenshots stay in the output folder.
            const bool plain = std::all_of(t->begin(), t->end(), [](char c) {
                // The cast matters: isalnum is undefined for negative values, which a plain char
                // can hold for bytes outside ASCII.
                return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_';
            });
            if (!plain) Fail(ap, "a screenshot name holds letters, digits, '-' and '_' only");
            s.name = *t;
        }
    } else if (a == "expect") {
        s.action = VisitAction::Expect;
        if (Keys(x, ap, {"event", "machine", "answer", "equals", "log", "level", "noErrors"}, "an expectation")) {
            // The kind is the first of event, answer, log and noErrors that is present, and only
            // the members of that kind are read.
            if (x.contains("event")) {
                s.expect = ExpectKind::Event;
                if (auto t = Text(x.at("event"), ap + "/event")) s.event = *t;
                if (x.contains("machine"))
                    if (auto t = Text(x.at("machine"), ap + "/machine")) s.machine = *t;
            } else if (x.contains("answer")) {
                s.expect = ExpectKind::Answer;
                if (auto t = Text(x.at("answer"), ap + "/answer")) s.answer = *t;
                // There is no default to compare an answer with, so "equals" is required; values
                // above 1000 are lowered to 1000.
                if (!x.contains("equals")) Fail(ap, "an answer expectation needs \"equals\"");
                else if (auto n = Whole(x.at("equals"), ap + "/equals", 0)) s.equals = static_cast<int>(std::min(*n, 1000LL));
            } else if (x.contains("log")) {
                s.expect = ExpectKind::Log;
                if (auto t = Text(x.at("log"), ap + "/log")) s.text = *t;
                if (x.contains("level")) {
                    const Json& l = x.at("level");
                    // A level that is not a string equals none of these and is reported too.
                    // Without a level the field stays empty, which stands for any.
                    if (l == "info" || l == "warning" || l == "error") s.level = l.get<std::string>();
                    else Fail(ap + "/level", "expected \"info\", \"warning\" or \"error\"");
                }
            } else if (x.contains("noErrors")) {
                s.expect = ExpectKind::NoErrors;
                // Compares with the JSON value true, so 1 or "true" is refused.
                if (x.at("noErrors") != Json(true)) Fail(ap + "/noErrors", "expected true");
            } else {
                Fail(ap, "expected an \"event\", \"answer\", \"log\" or \"noErrors\" expectation");
            }
        }
    } else {
        s.action = VisitAction::End;
        if (x != Json(true)) Fail(ap, "expected true");
    }
    // The one gate for the whole step: values half filled after an error above never reach the
    // script.
    if (!Failed()) out.push_back(std::move(s));
}

}  // namespace

std::optional<VisitScript> ParseVisitScript(const engine::JsonDocument& doc, std::vector<FileProblem>& problems) {
    // Problems already in the caller's list must not fail this script, so only growth past this
    // count does.
    const size_t before = problems.size();
    Reader r(doc, problems);
    const Json& root = doc.Root();
    VisitScript script;
    script.file = doc.FileOf("");
    // An unknown key at the top level stops here, and the steps are then not read.
    if (r.Keys(root, "", {"$schema", "description", "trackedCamera", "steps"}, "a visit script")) {
        if (root.contains("trackedCamera"))
            if (auto t = r.Text(root.at("trackedCamera"), "/trackedCamera")) script.trackedCamera = *t;
        if (!root.contains("steps") || !root.at("steps").is_array()) {
            // Points at the steps value when it has the wrong type, and at the root when it is
            // absent.
            r.Fail(root.contains("steps") ? "/steps" : "", "a visit script needs \"steps\" (an array)");
        } else {
            const Json& steps = root.at("steps");
            // Too many steps give a single problem and none are read; exactly kMaxSteps is still
            // accepted.
            if (steps.size() > VisitScript::kMaxSteps)
                r.Fail("/steps", std::to_string(steps.size()) + " steps, more than the " +
                                     std::to_string(VisitScript::kMaxSteps) + " a visit may hold");
            else
                for (size_t i = 0; i < steps.size(); ++i) r.Step(steps[i], "/steps/" + std::to_string(i), script.steps);
        }
    }
    if (problems.size() != before) return std::nullopt;
    return script;
}

std::optional<VisitScript> ReadVisitScript(const std::filesystem::path& file, const std::string& displayName,
                                           std::vector<FileProblem>& problems) {
    // The display name is what messages call the file; when empty, the path itself is used.
    auto doc = engine::JsonDocument::Read(file, displayName.empty() ? file.string() : displayName, problems);
    if (!doc) return std::nullopt;
    const size_t before = problems.size();
    auto script = ParseVisitScript(*doc, problems);
    if (problems.size() != before) return std::nullopt;
    return script;
}

}  // namespace ardeno::app
