// Settings of the platform the app runs on: screen size, density and safe area, and
// application folders.
#pragma once

#include <string>

namespace engine {

// The part of the screen no notch, rounded corner or system bar covers, as the
// pixels each edge gives up.
struct ScreenInsets {
    float left = 0, right = 0, top = 0, bottom = 0;
};

struct Settings {
    int screenWidth = 1080;    // a phone in portrait
    int screenHeight = 2340;
    // Pixels per inch of the screen; 0 when the platform does not say (a canvas
    // scaler then uses its fallback).
    float screenDpi = 0;
    ScreenInsets safeArea;
    std::string persistentDataPath = "persistent";  // writable data that survives restarts
    std::string streamingAssetsPath = "StreamingAssets";  // may be a "jar:file://...!/assets" address
    std::string workingFolder = ".";  // base of relative paths such as screenshots
};

}  // namespace engine
