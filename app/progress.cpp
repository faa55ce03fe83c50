// Drawing the progress line.
#include "app/progress.h"

namespace ardeno::app {

// Reports how far a run has come. Frame is meant to be called after each frame and thins out its
// own output, by wall time on a terminal and by whole game seconds elsewhere; Done closes with the
// totals. A null out_ silences both, while WallSeconds still works, since its clock starts at
// construction.
Progress::Progress(std::FILE* out, bool terminal, long long totalFrames)
    : out_(out), terminal_(terminal), total_(totalFrames) {}

double Progress::WallSeconds() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

void Progress::Frame(long long frame, double gameSeconds) {
    if (!out_) return;
    const auto now = std::chrono::steady_clock::now();
    const double wall = WallSeconds();
    const double fps = wall > 0 ? static_cast<double>(frame) / wall : 0;
    if (terminal_) {
        if (now - lastDraw_ < std::chrono::milliseconds(100)) return;
        lastDraw_ = now;
        const int width = 30;
        // Multiplying first keeps the fraction: frame 50 of 200 fills 30 * 50 / 200 = 7 cells,
        // while 50 / 200 alone would be 0.
        const int filled = total_ > 0 ? static_cast<int>(width * frame / total_) : 0;
        std::fprintf(out_, "\r[");
        for (int i = 0; i < width; ++i) std::fputc(i < filled ? '#' : '.', out_);
        std::fprintf(out_, "] frame %lld/%lld  t=%.2fs  %.0f fps ", frame, total_, gameSeconds, fps);
        std::fflush(out_);
        return;
    }
    const long long second = static_cast<long long>(gameSeconds);
    if (second == lastSecond_) return;
    lastSecond_ = second;
    std::fprintf(out_, "frame %lld/%lld t=%.2fs %.0f fps\n", frame, total_, gameSeconds, fps);
}

void Progress::Done(long long frame, double gameSeconds) {
    if (!out_) return;
    if (terminal_) std::fprintf(out_, "\r");
    std::fprintf(out_, "ran %lld frames, %.2f s of game time in %.2f s\n", frame, gameSeconds, WallSeconds());
    std::fflush(out_);
}

}  // namespace ardeno::app
