// The AR stand-in of the desktop: number keys show and hide the scene's cards, the
// right mouse button moves the camera around the card it looks at.
#pragma once

#include <string>
#include <vector>

#include "platform/ar/tracking_session.h"
#include "platform/engine/core/object.h"

namespace engine {
class GameObject;
class Transform;
class World;
}  // namespace engine

namespace ardeno::window {

// As if the phone's camera found or lost a card: Toggle(n) reports the n-th image
// target of the scene (in scene order, inactive ones included; 1 is the first)
// tracked or lost to the tracking session, with the camera posed as a phone held
// over a card on a table: on the card's -z side, 35 degrees above its plane (the
// card lies in its x-z plane, content standing up along +y), looking at its centre,
// Distance() away (a third of a metre and more from a postcard). Orbit turns the
// camera about the card's centre (sideways about the card's up axis, up and down
// about its right axis, pitch within [-80, 80] degrees), Zoom moves it nearer or
// further. The pose is relative to the card shown last that is still shown. Reports
// take effect at the start of the next frame, as every tracking report does.
class CardStandIn {
public:
    // trackedCamera: the object the camera pose moves (empty: the main camera's).
    explicit CardStandIn(engine::World& world, std::string trackedCamera = "");

    // The images of the scene's targets, in the order of the keys.
    std::vector<std::string> Images() const;
    // False when there is no n-th target (nothing is reported then).
    bool Toggle(int n);
    bool Shown(int n) const;
    void Orbit(float yawDegrees, float pitchDegrees);
    // factor > 1 moves away; the distance stays within [0.02, 50] × the card's width.
    void Zoom(float factor);
    float Distance() const;
    float Yaw() const { return yaw_; }
    float Pitch() const { return pitch_; }

private:
    struct Card {
        engine::Ref<engine::GameObject> object;
        std::string image;
        float width = 0.15f;
        bool shown = false;
    };
    void Refresh();
    void ReportPose(const std::string& image, bool tracked);
    engine::World& world_;
    std::string trackedCamera_;
    std::vector<Card> cards_;
    static constexpr float kPitch = 35;
    int current_ = -1;  // the card the pose is relative to
    float yaw_ = 0, pitch_ = kPitch;
    float distanceInWidths_ = 10.0f / 3;  // half a metre from a postcard
};

}  // namespace ardeno::window
