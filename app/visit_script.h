// Visit scripts: what a visitor does with the app, as data (docs/visit-format.md).
// At given times (seconds of game time or frame numbers) an image is tracked or lost
// and the camera stands somewhere relative to it; fingers press, move and release on
// the screen or on an object; the mouse moves and clicks; keys go down; screenshots
// are taken; expectations are checked and end the run with an error when they fail.
#pragma once

#include <array>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/scene/json_document.h"
#include "platform/engine/math/math.h"

namespace ardeno::app {

// When a step happens: before the first frame whose game time reaches seconds, or
// before frame number frame (1 is the first frame).
struct VisitTime {
    std::optional<double> seconds;
    std::optional<long long> frame;
};

// The frame a step falls on at fps (1 is the first frame): the first frame whose
// game time reaches its seconds, or its frame number.
double DueFrame(const VisitTime& t, float fps);

struct VisitPose {
    engine::Vector3 position{0, 0, 0};
    engine::Vector3 rotation{0, 0, 0};  // Euler degrees
};

enum class VisitAction { Track, Lose, Camera, Touch, Tap, Mouse, Key, Screenshot, Expect, End };
enum class TouchStep { Press, Move, Release };
enum class ExpectKind { Event, Answer, Log, NoErrors };

struct VisitStep {
    VisitTime at;
    std::string pointer;  // where the step is in its file, for messages
    VisitAction action = VisitAction::End;
    // Track / Lose: the image; Camera: the image the pose is relative to (may be empty)
    std::string image;
    std::optional<VisitPose> camera;
    // Touch / Tap / Mouse: the screen point or the object whose centre is projected
    TouchStep touch = TouchStep::Press;
    int finger = 0;
    std::optional<engine::Vector2> position;
    std::string objectPath;
    int mouseButton = 0;
    bool press = false;    // Mouse: press / release the button (click: both, a frame apart)
    bool release = false;
    // Key
    std::string key;
    // Screenshot: its name
    std::string name;
    // Expect
    ExpectKind expect = ExpectKind::Event;
    std::string machine;  // Event: object path of the machine (empty: any)
    std::string event;
    std::string answer;   // Answer: "lakeAnswer", "forestAnswer", "desertAnswer"
    int equals = 0;
    std::string text;     // Log: a part of a line
    std::string level;    // Log: "info", "warning", "error" or empty for any
};

struct VisitScript {
    // What a visit may ask for: steps within a day (at most kMaxSeconds, or frame
    // kMaxFrame: a day at 240 frames a second) and at most kMaxSteps of them, so that
    // every due frame is a number the runner can count to.
    static constexpr double kMaxSeconds = 24 * 3600;
    static constexpr long long kMaxFrame = 24LL * 3600 * 240;
    static constexpr std::size_t kMaxSteps = 100000;

    std::string file;
    // The object the tracked camera pose moves (empty: the main camera).
    std::string trackedCamera;
    std::vector<VisitStep> steps;  // in file order; the player sorts them by time
};

// Reads a visit script; every problem goes to problems (by file and JSON path) and
// nothing comes back when there was one.
std::optional<VisitScript> ReadVisitScript(const std::filesystem::path& file, const std::string& displayName,
                                           std::vector<engine::FileProblem>& problems);
std::optional<VisitScript> ParseVisitScript(const engine::JsonDocument& doc, std::vector<engine::FileProblem>& problems);

}  // namespace ardeno::app
