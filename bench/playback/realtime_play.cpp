// PlayRealTime: the player's polling pattern and the schedule it is measured against.
#include "bench/playback/realtime_play.h"

#include <dirent.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <thread>
#include <vector>

#include "bench/playback/throttled_server.h"
#include "codec/bridge_codec_zyd.h"

namespace zyd::bench {
namespace {

using Clock = std::chrono::steady_clock;

// Nanoseconds on a CPU of the live threads of this process named "zyd-reader",
// "zyd-decode" and "zyd-helper" (the first field of /proc/self/task/TID/schedstat);
// any other "zyd-" thread counts with the helper.
struct ThreadCpu {
    double reader = 0, decode = 0, helper = 0;
    double switches = 0;  // context switches, voluntary (waits) and forced, of them all
};
ThreadCpu CodecThreadsCpuNs() {
    ThreadCpu cpu;
    DIR* dir = opendir("/proc/self/task");
    if (!dir) return cpu;
    while (dirent* e = readdir(dir)) {
        if (e->d_name[0] == '.') continue;
        const std::string task = std::string("/proc/self/task/") + e->d_name;
        std::ifstream comm(task + "/comm");
        std::string name;
        if (!std::getline(comm, name) || name.rfind("zyd-", 0) != 0) continue;
        std::ifstream stat(task + "/schedstat");
        double ns = 0;
        if (!(stat >> ns)) continue;
        (name == "zyd-reader" ? cpu.reader : name == "zyd-decode" ? cpu.decode : cpu.helper) += ns;
        std::ifstream status(task + "/status");
        for (std::string line; std::getline(status, line);)
            if (line.find("ctxt_switches:") != std::string::npos)
                cpu.switches += std::strtod(line.c_str() + line.find(':') + 1, nullptr);
    }
    closedir(dir);
    return cpu;
}

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

}  // namespace

ScheduleFigures PlayRealTime(const std::string& pathOrUrl, const PlayOptions& options) {
    ScheduleFigures f;
    char error[600] = {0};
    const auto open = Clock::now();
    const int key = CreateSequence(0, pathOrUrl.c_str(), 0, -1, int(options.mode), error);
    if (!key) {
        f.error = error;
        return f;
    }
    f.opened = true;
    Play(key, 1);
    const auto start = Clock::now();  // the play clock's origin, within microseconds
    const int frames = std::max(1, GetSequenceNbFrames(key));
    const PlaySchedule schedule(0, frames - 1, options.mode);
    const double fps = GetSequenceFramerate(key);
    f.frames = frames;
    f.frameRate = fps;
    const int maxV = std::max(1, GetSequenceMaxVertices(key)), maxT = std::max(1, GetSequenceMaxTriangles(key));
    // Room for the texture in any of the codec's encodings (at most 12 bits a pixel, the
    // planes of encoding 12, or one 16-byte block for a side under 8).
    const size_t side = size_t(std::max(1, GetTextureSize(key)));
    std::vector<float> v(size_t(maxV) * 3), uv(size_t(maxV) * 2), n(size_t(maxV) * 3);
    std::vector<int32_t> t(size_t(maxT) * 3);
    std::vector<uint8_t> tex(side * side * 3 / 2 + 64);
    const ThreadCpu cpu0 = CodecThreadsCpuNs();
    // Steps of the clock (frames since Play, not wrapped) shown within one frame period
    // of their due time, i.e. while they were the frame due.
    std::vector<uint8_t> shownInTime(size_t(options.seconds * fps) + 2, 0);
    int last = -1;
    int64_t lastStep = -1;
    ThreadCpu steady0;
    bool steadyTaken = false;
    for (int64_t poll = 0;; ++poll) {
        const double elapsed = Seconds(start, Clock::now());
        if (elapsed > options.seconds) break;
        if (!steadyTaken && elapsed >= options.settleSeconds) {
            steady0 = CodecThreadsCpuNs();
            steadyTaken = true;
        }
        int nv = 0, nt = 0;
        const int id = UpdateModel(key, v.data(), uv.data(), t.data(), tex.data(), n.data(), last, &nv, &nt);
        const auto now = Clock::now();
        const int64_t dueStep = int64_t(std::floor(Seconds(start, now) * fps));
        if (id >= 0) {
            if (f.firstModelMs < 0) f.firstModelMs = Seconds(open, now) * 1000.0;
            ++f.delivered;
            last = id;
            // The latest step at or before the clock that plays this frame (within a wrap or
            // a turn of the range).
            for (int64_t s = dueStep; s >= 0 && s > dueStep - 2 * int64_t(frames); --s) {
                const StepContent c = schedule.At(s);
                if (c.kind == StepContent::Frame && c.frame == id) {
                    lastStep = std::max(lastStep, s);
                    break;
                }
            }
            if (lastStep == dueStep && size_t(dueStep) < shownInTime.size()) shownInTime[size_t(dueStep)] = 1;
        }
        if (lastStep >= 0) f.worstLagFrames = std::max(f.worstLagFrames, double(dueStep - lastStep));
        std::this_thread::sleep_until(
            start + std::chrono::microseconds(int64_t((double(poll) + 1) * 1e6 / options.displayHz)));
    }
    const ThreadCpu cpu1 = CodecThreadsCpuNs();
    const double played = Seconds(start, Clock::now());
    DestroySequence(key);
    f.due = int(std::ceil(options.seconds * fps));  // steps due before the run ended
    for (int s = 0; s < f.due && size_t(s) < shownInTime.size(); ++s) f.onTime += shownInTime[size_t(s)];
    f.offSchedule = f.due - f.onTime;
    if (std::getenv("ZYD_PLAY_TRACE"))
        for (int s = 0; s < f.due && size_t(s) < shownInTime.size(); ++s)
            if (!shownInTime[size_t(s)]) std::fprintf(stderr, "off schedule: step %d\n", s);
    auto percent = [&](double a, double b) { return (b - a) / 1e9 / played * 100.0; };
    f.readerCpuPercent = percent(cpu0.reader, cpu1.reader);
    f.decodeCpuPercent = percent(cpu0.decode, cpu1.decode);
    f.helperCpuPercent = percent(cpu0.helper, cpu1.helper);
    f.codecCpuPercent = f.readerCpuPercent + f.decodeCpuPercent + f.helperCpuPercent;
    f.codecSwitchesPerSecond = (cpu1.switches - cpu0.switches) / played;
    if (steadyTaken && played > options.settleSeconds)
        f.steadyCpuPercent = ((cpu1.reader + cpu1.decode + cpu1.helper) -
                              (steady0.reader + steady0.decode + steady0.helper)) /
                             1e9 / (played - options.settleSeconds) * 100.0;
    return f;
}

ScheduleFigures PlayOverThrottledHttp(const std::string& path, double bitsPerSecond, const PlayOptions& options) {
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) {
        ScheduleFigures f;
        f.error = path + ": cannot read";
        return f;
    }
    ThrottledServer server(std::move(bytes), bitsPerSecond);
    return PlayRealTime(server.Url(), options);
}

}  // namespace zyd::bench
