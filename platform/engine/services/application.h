// The application's requests to the platform: opening web addresses in the desktop's
// browser and asking for the camera.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

#include "platform/engine/core/engine_system.h"

namespace engine {

class World;

enum class UserAuthorization { WebCam, Microphone };

struct OpenUrlRequest {
    std::string url;
    bool accepted = false;  // an http or https address
    bool launched = false;  // the opener was started for it
};

// OpenURL accepts only http and https addresses with a host and without spaces or
// control characters; any other is refused with an error line. Every call is
// recorded, refused ones too. An accepted address is handed to the opener program
// (searched on PATH) as its one argument, by spawning it directly: no shell ever
// sees the address. The opener is started only while launchOpener is set, which is
// off by default so that tests and headless runs never start a browser; a desktop
// runner turns it on. Finished openers are reaped at the start of each frame.
//
// A camera (or microphone) authorization request is recorded and granted at once.
class Application : public EngineSystem {
public:
    SystemOrder Order() const override { return SystemOrder::Application; }
    explicit Application(World& world) : world_(world) {}
    ~Application() override;
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;
    void OnFrameBegin(World&) override { Reap(); }

    bool launchOpener = false;
    std::string opener = "xdg-open";

    // True when the address was accepted (whether or not the opener was started).
    bool OpenURL(const std::string& url);
    const std::vector<OpenUrlRequest>& OpenUrlRequests() const { return urlRequests_; }

    void RequestUserAuthorization(UserAuthorization mode);
    bool HasUserAuthorization(UserAuthorization mode) const;
    const std::vector<UserAuthorization>& AuthorizationRequests() const { return authRequests_; }

    // True for an http or https address with a host and no space or control character.
    static bool IsWebAddress(const std::string& url);

private:
    bool Launch(const std::string& url);
    void Reap();

    World& world_;
    std::vector<OpenUrlRequest> urlRequests_;
    std::vector<UserAuthorization> authRequests_;
    std::vector<UserAuthorization> granted_;
    std::vector<pid_t> children_;
};

}  // namespace engine
