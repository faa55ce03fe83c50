// Drawing the progress line.
#include "app/progress.h"

#include <algorithm>
#include <cmath>

namespace ardeno::app {

Progress::Progress(std::FILE* out, bool terminal, long long totalFrames, Clock clock)
    : out_(out), terminal_(terminal), total_(totalFrames), clock_(std::move(clock)), start_(clock_()) {}

double Progress::WallSeconds() const { return std::chrono::duration<double>(clock_() - start_).count(); }

std::string DurationText(double seconds) {
    if (!(seconds >= 0)) seconds = 0;
    char text[64];
    // Tenths below ten seconds, whole seconds above, minutes from a minute on: decided
    // on the rounded value, so 59.6 s reads "1 min 00 s", never "60 s".
    if (seconds < 9.95) {
        std::snprintf(text, sizeof text, "%.1f s", seconds);
        return text;
    }
    const long long whole = std::llround(std::min(seconds, 1e12));
    if (whole < 60) std::snprintf(text, sizeof text, "%lld s", whole);
    else std::snprintf(text, sizeof text, "%lld min %02lld s", whole / 60, whole % 60);
    return text;
}

std::string Progress::Line(long long frame, double gameSeconds) const {
    const double wall = WallSeconds();
    const double fps = wall > 0 ? static_cast<double>(frame) / wall : 0;
    std::string line;
    char text[160];
    if (terminal_) {
        const int width = 30;
        const int filled = total_ > 0 ? static_cast<int>(width * std::min(frame, total_) / total_) : 0;
        line += '[';
        for (int i = 0; i < width; ++i) line += i < filled ? '#' : '.';
        line += "] ";
    }
    std::snprintf(text, sizeof text, "frame %lld/%lld  t=%.2fs  %.0f fps", frame, total_, gameSeconds, fps);
    line += text;
    // Time left at the pace so far; nothing to say before the first frame's pace is known.
    if (frame > 0 && wall > 0 && total_ >= frame)
        line += "  " + DurationText(wall / static_cast<double>(frame) * static_cast<double>(total_ - frame)) + " left";
    return line;
}

void Progress::Frame(long long frame, double gameSeconds) {
    if (!out_) return;
    const auto now = clock_();
    if (drawn_ && now - lastDraw_ < kEvery) return;
    drawn_ = true;
    lastDraw_ = now;
    const std::string line = Line(frame, gameSeconds);
    // On a terminal the line is redrawn in place; the spaces wipe what a longer line left.
    if (terminal_) std::fprintf(out_, "\r%s   ", line.c_str());
    else std::fprintf(out_, "%s\n", line.c_str());
    std::fflush(out_);
}

void Progress::Done(long long frame, double gameSeconds) {
    if (!out_) return;
    if (terminal_) std::fprintf(out_, "\r\033[K");
    std::fprintf(out_, "ran %lld frame%s, %.2f s of game time in %.2f s\n", frame, frame == 1 ? "" : "s", gameSeconds,
                 WallSeconds());
    std::fflush(out_);
}

}  // namespace ardeno::app
