// The Q-key screenshot.
#include "game/screenshots_script.h"

#include "platform/engine/core/world.h"
#include "platform/engine/capture/screen_capture.h"

namespace ardeno::game {

void ScreenshotsScript::Update() {
    engine::World& world = *GetWorld();
    if (world.GetInput().GetKeyDown(engine::KeyCode::Q))
        world.GetSystem<engine::ScreenCapture>().CaptureScreenshot("ScreenShots/" + imgName + ".png");
}

}  // namespace ardeno::game
