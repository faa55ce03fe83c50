// The application's platform requests: the web-address opener, spawned without a
// shell, and the camera authorization.
#include "platform/engine/services/application.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/engine/core/world.h"

// Records each address request, checks it and hands accepted ones to a child process. OpenURL asks
// IsWebAddress first and Launch second; Launch keeps the child's pid in children_ until Reap finds
// it finished. Reap never waits, so destroying the object does not block on an opener that is
// still running.
extern char** environ;

namespace engine {

Application::~Application() { Reap(); }

bool Application::IsWebAddress(const std::string& url) {
    std::string lower(url.size(), '\0');
    std::transform(url.begin(), url.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    std::size_t hostStart = 0;
    if (lower.rfind("http://", 0) == 0) hostStart = 7;
    else if (lower.rfind("https://", 0) == 0) hostStart = 8;
    else return false;
    const std::size_t hostEnd = url.find_first_of("/?#", hostStart);
    if ((hostEnd == std::string::npos ? url.size() : hostEnd) == hostStart) return false;
    return std::none_of(url.begin(), url.end(), [](unsigned char c) { return c <= 0x20 || c == 0x7f; });
}

bool Application::OpenURL(const std::string& url) {
    OpenUrlRequest request{url, IsWebAddress(url), false};
    if (!request.accepted) {
        world_.GetLog().Error("OpenURL refused '" + url + "': only http and https addresses are opened");
    } else if (launchOpener) {
        request.launched = Launch(url);
    }
    urlRequests_.push_back(request);
    return request.accepted;
}

bool Application::Launch(const std::string& url) {
    std::string program = opener;
    std::string argument = url;
    // argv wants writable strings, hence the local copies, which outlive the call.
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    // The error number is returned rather than left in errno, so rc goes to strerror.
    const int rc = ::posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
    if (rc != 0) {
        world_.GetLog().Error("OpenURL could not start '" + opener + "': " + std::strerror(rc));
        return false;
    }
    children_.push_back(pid);
    return true;
}

void Application::Reap() {
    std::erase_if(children_, [](pid_t pid) {
        int status = 0;
        // Zero means still running and keeps the pid.
        return ::waitpid(pid, &status, WNOHANG) != 0;  // finished, or no longer ours
    });
}

void Application::RequestUserAuthorization(UserAuthorization mode) {
    authRequests_.push_back(mode);
    // Repeated requests are all recorded, but a grant is stored once.
    if (!HasUserAuthorization(mode)) granted_.push_back(mode);
}

bool Application::HasUserAuthorization(UserAuthorization mode) const {
    return std::find(granted_.begin(), granted_.end(), mode) != granted_.end();
}

}  // namespace engine
