// An Xvfb server of the test process's own, on a free display number, for tests
// that open windows; DISPLAY points at it while it runs.
#pragma once

#include <sys/types.h>

#include <string>

namespace ardeno::window::testing {

class XvfbServer {
public:
    // Starts Xvfb (the path in $ARDENO_XVFB, else the one the build found) with one screen
    // of width x height; Failure() says why when it did not start.
    XvfbServer(int width = 640, int height = 480);
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    bool Running() const { return pid_ > 0 && !display_.empty(); }
    const std::string& Display() const { return display_; }  // ":N"
    const std::string& Failure() const { return failure_; }

private:
    pid_t pid_ = -1;
    std::string display_;
    std::string failure_;
    std::string previousDisplay_;
    bool hadDisplay_ = false;
};

}  // namespace ardeno::window::testing
