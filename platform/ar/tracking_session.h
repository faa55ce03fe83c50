// The image-tracking session: which images are tracked and where the device camera
// is. Whatever recognises images (here: a visit script or a test, later a real
// recogniser) reports observations; at the start of each frame the session applies
// them, switching every image target's object active exactly while its image is
// tracked, and posing the tracked camera on each new camera observation.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/core/engine_system.h"
#include "platform/engine/math/math.h"
#include "platform/engine/core/object.h"

namespace engine {
class Transform;
class World;
}  // namespace engine

namespace ar {

struct CameraPose {
    engine::Vector3 position{0, 0, 0};
    engine::Quaternion rotation{1, 0, 0, 0};
};

// One report of a recogniser: an image became tracked or lost, or the camera moved.
struct Observation {
    std::string imageName;  // empty: a camera pose only
    bool tracked = false;
    std::optional<CameraPose> cameraPose;
};

class TrackingSession : public engine::EngineSystem {
public:
    engine::SystemOrder Order() const override { return engine::SystemOrder::Tracking; }
    explicit TrackingSession(engine::World& world);

    // Reports for the next frame (applied in the order given).
    void Report(const Observation& o);
    void SetTracked(const std::string& imageName, bool tracked) { Report({imageName, tracked, std::nullopt}); }
    void SetCameraPose(const CameraPose& pose) { Report({"", false, pose}); }
    // Reports applied at the start of frame number `frame` (World time frameCount).
    void Schedule(long long frame, const Observation& o);

    // The transform the tracked camera pose is written to (the AR camera's object).
    void SetCameraTransform(engine::Transform* t);
    bool IsTracked(const std::string& imageName) const;
    std::optional<CameraPose> LastCameraPose() const { return cameraPose_; }

    void OnFrameBegin(engine::World& world) override;

private:
    void Apply(const Observation& o);
    engine::World& world_;
    std::vector<Observation> pending_;
    std::multimap<long long, Observation> scheduled_;
    std::map<std::string, bool> tracked_;
    std::optional<CameraPose> cameraPose_;
    bool poseIsNew_ = false;  // reported since the camera was last posed
    engine::Ref<engine::Transform> camera_;
};

}  // namespace ar
