// The tool's progress on a terminal: a bar on stderr with the frames done and the time
// left (from the pace so far); nothing when stderr is not a terminal. The closing line
// goes to stdout either way.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace zyd {

class ProgressBar {
public:
    ProgressBar(std::string label, uint32_t total);
    // `done` of the total are finished (called from one thread, in any steps).
    void Step(uint32_t done);
    // "wrote PATH: N frames, B bytes in S s" on stdout.
    void Finish(const std::string& path, uint64_t bytes) const;

    // The bar's text for `done` of `total` after `seconds`, as Step draws it: the time
    // left once a frame is done, "m:ss left" (or "h:mm:ss left").
    static std::string Line(const std::string& label, uint32_t done, uint32_t total, double seconds);

private:
    std::string label;
    uint32_t total;
    bool tty;
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
};

}  // namespace zyd
