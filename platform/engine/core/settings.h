// Settings of the platform the app runs on: screen size and application folders.
#pragma once

#include <string>

namespace engine {

struct Settings {
    int screenWidth = 1080;    // a phone in portrait
    int screenHeight = 2340;
    std::string persistentDataPath = "persistent";  // writable data that survives restarts
    std::string streamingAssetsPath = "StreamingAssets";  // may be a "jar:file://...!/assets" address
    std::string workingFolder = ".";  // base of relative paths such as screenshots
};

}  // namespace engine
