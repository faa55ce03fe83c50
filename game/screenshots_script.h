// Saves a screenshot when the Q key goes down.
#pragma once

#include <string>
#include <tuple>

#include "platform/engine/core/component.h"
#include "platform/engine/reflect/saved_fields.h"

namespace ardeno::game {

// Each frame in which Q goes down asks the screen for a capture at its own
// resolution into "ScreenShots/<imgName>.png" (relative to the app's working
// folder), so every press replaces the earlier picture.
class ScreenshotsScript : public engine::Component {
public:
    std::string imgName = "qqaz";

    static constexpr auto SavedFields() { return std::tuple{engine::Saved("imgName", &ScreenshotsScript::imgName)}; }
    ScreenshotsScript() = default;
    ScreenshotsScript(const ScreenshotsScript& other) : Component(other) {
        engine::CopySavedFields(*this, other, SavedFields());
    }

    void Update() override;
};

}  // namespace ardeno::game
