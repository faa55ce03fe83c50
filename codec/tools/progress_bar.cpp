/*
 * Draws a one-line progress bar on stderr and prints a closing summary on stdout. The clock starts
 * when the object is constructed, so the pace and the final time include everything done since
 * then. Step measures the elapsed time and hands it to Line, which builds the text from its
 * arguments alone.
 */
#include "codec/tools/progress_bar.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace zyd {

ProgressBar::ProgressBar(std::string label, uint32_t total) : label(std::move(label)), total(total), tty(isatty(2)) {}

std::string ProgressBar::Line(const std::string& label, uint32_t done, uint32_t total, double seconds) {
    constexpr int kWidth = 40;
    const uint32_t whole = std::max(total, 1u);
    done = std::min(done, whole);
    // Multiplied in 64 bits before dividing: 15 of 60 gives 15 * 40 / 60 = 10 marks.
    const int filled = int(uint64_t(done) * kWidth / whole);
    std::string line = label + " [" + std::string(size_t(filled), '#') + std::string(size_t(kWidth - filled), ' ') +
                       "] " + std::to_string(done) + "/" + std::to_string(total);
    if (done > 0 && done < whole && std::isfinite(seconds) && seconds >= 0) {
        // 10 of 40 done in 5 s leaves 5 / 10 * 30 = 15 s, shown as "0:15 left". The cap is
        // 99:59:59, which keeps the text within its buffer.
        const double left = seconds / double(done) * double(whole - done);
        const long s = std::lround(std::min(left, 359999.0));
        char text[32];
        if (s >= 3600)
            std::snprintf(text, sizeof text, ", %ld:%02ld:%02ld left", s / 3600, s / 60 % 60, s % 60);
        else
            std::snprintf(text, sizeof text, ", %ld:%02ld left", s / 60, s % 60);
        line += text;
    }
    return line;
}

void ProgressBar::Step(uint32_t done) {
    if (!tty) return;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Padded so that a shorter line covers the longer one before it.
    std::fprintf(stderr, "\r%-90s", Line(label, done, total, seconds).c_str());
    if (done >= total) std::fprintf(stderr, "\n");
    std::fflush(stderr);
}

void ProgressBar::Finish(const std::string& path, uint64_t bytes) const {
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("wrote %s: %u frames, %llu bytes in %.1f s\n", path.c_str(), total, (unsigned long long)bytes, seconds);
}

}  // namespace zyd
