// An image target: the scene object that shows content while its printed image is
// recognised. The tracking session keeps the object active exactly while tracked.
#pragma once

#include <string>

#include "platform/engine/core/component.h"

namespace ar {

class ImageTarget : public engine::Component {
public:
    // The name of the printed image this target stands for ("lake", "forest"...).
    std::string imageName;
    // The printed card's width in metres (its height follows from the picture): the
    // scale of the camera pose a recogniser reports. A postcard by default.
    float widthMeters = 0.15f;
    // Whether the session tracks the image now (set by the session).
    bool IsTracked() const { return tracked_; }

private:
    friend class TrackingSession;
    bool tracked_ = false;
};

}  // namespace ar
