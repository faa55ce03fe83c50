// Real-time playback at each sequence's frame rate, from the local file and over loopback
// HTTP throttled to 20 Mbit/s, side by side: first model, frames off schedule, the
// codec threads' CPU.
//
//   http_play_bench FILE...        (bin/http_play_bench.args names the scan sequences)
#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "bench/playback/realtime_play.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: http_play_bench FILE...\n");
        return 2;
    }
    using zyd::bench::ScheduleFigures;
    std::printf("%-24s %-16s %10s %9s %5s %8s %5s %6s %10s %20s %8s %9s\n", "sequence", "source", "needs Mb/s", "first ms", "due",
                "on time", "off", "worst", "codec CPU", "reader/decode/help", "steady", "switch/s");
    auto row = [](const std::string& name, const char* source, double mbit, const ScheduleFigures& f) {
        if (!f.opened) {
            std::printf("%-24s %-16s not opened: %s\n", name.c_str(), source, f.error.c_str());
            return;
        }
        std::printf("%-24s %-16s %10.1f %9.1f %5d %8d %5d %6.0f %9.2f%% %6.2f/%5.2f/%5.2f%% %7.2f%% %9.0f\n", name.c_str(), source,
                    mbit, f.firstModelMs, f.due, f.onTime, f.offSchedule, f.worstLagFrames, f.codecCpuPercent,
                    f.readerCpuPercent, f.decodeCpuPercent, f.helperCpuPercent, f.steadyCpuPercent,
                    f.codecSwitchesPerSecond);
    };
    int failures = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string path = argv[i];
        struct stat st{};
        if (stat(path.c_str(), &st) != 0) {
            std::fprintf(stderr, "%s: cannot read\n", path.c_str());
            ++failures;
            continue;
        }
        const std::string name = path.substr(path.find_last_of('/') + 1);
        const ScheduleFigures local = zyd::bench::PlayRealTime(path);
        // What playing the whole file at its frame rate needs (header and index included).
        const double needs = local.opened ? double(st.st_size) * 8 * local.frameRate / local.frames / 1e6 : 0;
        row(name, "local file", needs, local);
        const ScheduleFigures http = zyd::bench::PlayOverThrottledHttp(path);
        row(name, "http 20 Mbit/s", needs, http);
        // Back and forth (a reverse range): every frame on the way back builds on frames
        // before it, which a stream sequence must decode first.
        zyd::bench::PlayOptions reverse;
        reverse.mode = zyd::OutRangeMode::Reverse;
        const ScheduleFigures back = zyd::bench::PlayRealTime(path, reverse);
        row(name, "local, reverse", needs, back);
        failures += !local.opened + !http.opened + !back.opened;
    }
    std::printf("(due: frames the clock passed in 4 s; on time: shown while due; off: late or never shown; "
                "worst: most frames the shown model was behind the clock;\n codec CPU over the 4 s from Play, of one core; "
                "steady: after the first second, once the read-ahead is full)\n");
    return failures ? 1 : 0;
}
