// The player's display step per new model at the codec's largest test size, interleaved
// with one plain copy of the same bytes, and the heap allocations of the poll and the
// display step (counted on this thread by replacing operator new); with the texture as
// ETC1 blocks and as a stream's video planes.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <unistd.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>
#include <thread>
#include <vector>

#include "platform/engine/media/material.h"
#include "platform/engine/media/mesh_filter.h"
#include "platform/engine/media/renderer.h"
#include "platform/engine/core/world.h"
#include "playback/codec_bridge/bridge_zyd.h"
#include "playback/plugin_zyd.h"

extern char** environ;

namespace {
thread_local bool counting = false;
thread_local long allocations = 0;
}  // namespace

// The replaced new and delete pair malloc with free; GCC cannot see that they match.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
    if (counting) ++allocations;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

namespace fs = std::filesystem;
using ardeno::playback::PluginZyd;

// Made afresh by the zyd tool for each run (about 2 s; the planar one, a stream with a key
// frame every frame so that each seek is ready at once, about 10 s), so it always has the
// current format; removed when the run ends.
std::string SequencePath(bool planar) {
    static std::string paths[2];
    std::string& path = paths[planar ? 1 : 0];
    if (path.empty()) path = [planar] {
        const std::string name = std::string(planar ? "player_bench_planar_" : "player_bench_") +
                                 std::to_string(::getpid()) + ".zyd";
        const fs::path p = fs::temp_directory_path() / name;
        std::vector<std::string> args{ZYD_TOOL, "synth", "-o", p.string(), "--frames", "8", "--vertices", "65535",
                                      "--texture-size", "2048", "--encoding", planar ? "yuv420" : "etc1"};
        if (planar) args.insert(args.end(), {"--profile", "stream", "--key-interval", "1"});
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t pid;
        int status = 0;
        if (posix_spawn(&pid, ZYD_TOOL, nullptr, nullptr, argv.data(), environ) != 0 || waitpid(pid, &status, 0) < 0 ||
            !WIFEXITED(status) || WEXITSTATUS(status) != 0)
            std::abort();
        static std::vector<fs::path> made;
        if (made.empty()) std::atexit([] { for (const fs::path& m : made) { std::error_code ec; fs::remove(m, ec); } });
        made.push_back(p);
        return p.string();
    }();
    return path;
}

struct Scene {
    engine::World world;
    PluginZyd* player = nullptr;
    explicit Scene(bool planar) {
        world.GetLog().ClearSinks();
        ardeno::playback::BridgeZyd::SetLibraryFolder(REAL_CODEC_DIR);
        engine::GameObject* go = world.CreateGameObject("Player");
        go->AddComponent<engine::MeshFilter>();
        go->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(std::make_shared<engine::Material>(
            std::make_shared<engine::Shader>("Lit", std::vector<engine::ShaderProperty>{{"_BaseMap", engine::ShaderPropertyType::Texture}})));
        player = go->AddComponentWith<PluginZyd>([planar](PluginZyd& p) {
            p._sequenceName = SequencePath(planar);
            p._autoPlay = false;
        });
    }
    // A paused seek: the codec hands the sought model over in the poll. Then let
    // its threads settle (they refill their buffers), so that neither measured copy
    // shares the memory bus with a decode.
    void Fetch(int frame) {
        player->GotoFrame(frame % 8);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
};

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::nth_element(v.begin(), v.begin() + long(v.size() / 2), v.end());
    return v[v.size() / 2];
}

// The display step and one plain copy of the same staging bytes into arrays of the same
// sizes, alternately in one loop (which goes first swaps every iteration), each after its
// own fetch so both start from the same caches. Run one after the other, the two drifted
// apart with the machine's load and their ratio swung from 1.18 to 1.70 between runs.
void BM_DisplayStepAgainstPlainCopy(benchmark::State& state) {
    Scene scene(state.range(0) == 1);
    scene.Fetch(1);
    const PluginZyd& p = *scene.player;
    std::vector<engine::Vector3> v(p._newVertices.size()), n(p._newNormals.size());
    std::vector<engine::Vector2> uv(p._newUVs.size());
    std::vector<uint32_t> t(p._newTriangles.size());
    std::vector<uint8_t> tex(p._newTextureData.size());
    int frame = 1;
    long displayAllocations = 0, pollAllocations = 0, steps = 0;
    std::vector<double> copyUs, displayUs, ratios;
    auto plainCopy = [&] {
        scene.Fetch(++frame);
        const auto a = std::chrono::steady_clock::now();
        std::memcpy(v.data(), p._newVertices.data(), v.size() * sizeof(engine::Vector3));
        std::memcpy(uv.data(), p._newUVs.data(), uv.size() * sizeof(engine::Vector2));
        std::memcpy(t.data(), p._newTriangles.data(), t.size() * sizeof(uint32_t));
        std::memcpy(n.data(), p._newNormals.data(), n.size() * sizeof(engine::Vector3));
        std::memcpy(tex.data(), p._newTextureData.data(), tex.size());
        benchmark::ClobberMemory();
        return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - a).count();
    };
    auto displayStep = [&] {
        counting = true;
        const long before = allocations;
        scene.Fetch(++frame);
        pollAllocations += allocations - before;
        const long mid = allocations;
        const auto a = std::chrono::steady_clock::now();
        scene.player->Update();
        const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - a).count();
        displayAllocations += allocations - mid;
        counting = false;
        ++steps;
        return us;
    };
    for (auto _ : state) {
        double c = 0, d = 0;
        if (steps % 2 == 0) {
            c = plainCopy();
            d = displayStep();
        } else {
            d = displayStep();
            c = plainCopy();
        }
        copyUs.push_back(c);
        displayUs.push_back(d);
        ratios.push_back(c > 0 ? d / c : 0);
        state.SetIterationTime((c + d) * 1e-6);
    }
    const double bytes = static_cast<double>(p._newVertices.size() * sizeof(engine::Vector3) * 2 +
                                             p._newUVs.size() * sizeof(engine::Vector2) +
                                             p._newTriangles.size() * sizeof(int32_t) + p._newTextureData.size());
    state.counters["bytes"] = bytes;
    state.counters["copy_us"] = Median(copyUs);
    state.counters["display_us"] = Median(displayUs);
    state.counters["x_plain_copy"] = Median(ratios);  // the median of the pairs' ratios
    state.counters["allocs_display"] = static_cast<double>(displayAllocations) / static_cast<double>(steps);
    state.counters["allocs_poll"] = static_cast<double>(pollAllocations) / static_cast<double>(steps);
}

// Arg 0: ETC1 blocks; arg 1: the video's planes.
BENCHMARK(BM_DisplayStepAgainstPlainCopy)->Arg(0)->Arg(1)->Iterations(400)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
