// The progress line: drawn about twice a second of wall time, with the frames towards
// the total and the wall time left at the pace so far.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/progress.h"

namespace ardeno::app {
namespace {

std::string ReadAll(std::FILE* f) {
    std::rewind(f);
    std::string s;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
    return s;
}

std::vector<std::string> LinesOf(const std::string& text) {
    std::vector<std::string> lines;
    size_t at = 0;
    for (size_t nl; (nl = text.find('\n', at)) != std::string::npos; at = nl + 1) lines.push_back(text.substr(at, nl - at));
    return lines;
}

TEST(ProgressTest, DrawsTwiceASecondWithTheTimeLeft) {
    std::FILE* out = std::tmpfile();
    auto now = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
    Progress progress(out, false, 100, [&] { return now; });
    // 50 frames a second of wall time: 100 frames take 2 s.
    for (long long frame = 1; frame <= 100; ++frame) {
        now += std::chrono::milliseconds(20);
        progress.Frame(frame, frame / 30.0);
    }
    progress.Done(100, 100 / 30.0);
    const std::string text = ReadAll(out);
    std::fclose(out);
    // The first frame at once, then one line each half second.
    EXPECT_EQ(LinesOf(text), (std::vector<std::string>{
                                 "frame 1/100  t=0.03s  50 fps  2.0 s left",
                                 "frame 26/100  t=0.87s  50 fps  1.5 s left",
                                 "frame 51/100  t=1.70s  50 fps  1.0 s left",
                                 "frame 76/100  t=2.53s  50 fps  0.5 s left",
                                 "ran 100 frames, 3.33 s of game time in 2.00 s",
                             }));
}

TEST(ProgressTest, TimeLeftReadsAtAGlance) {
    const struct {
        double seconds;
        const char* text;
    } cases[] = {{0, "0.0 s"},       {0.44, "0.4 s"},       {9.94, "9.9 s"},      {9.96, "10 s"},        {12.4, "12 s"},
                 {59.4, "59 s"},     {59.6, "1 min 00 s"},  {65, "1 min 05 s"},       {3725, "62 min 05 s"},
                 {-1, "0.0 s"},      {1e300, "16666666666 min 40 s"}};
    for (const auto& c : cases) EXPECT_EQ(DurationText(c.seconds), c.text) << c.seconds;
}

}  // namespace
}  // namespace ardeno::app
