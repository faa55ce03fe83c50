// libFuzzer target over a sequence played through the entry points, from a mutated file
// (the corpus holds the golden files): open, play fast, poll, seek, change speed, stop,
// play again, destroy. The file lives in memory (memfd), opened by its /proc path.
#include <sys/mman.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "codec/bridge_codec_zyd.h"
#include "codec/format/zyd_format.h"
#include "fuzz/fuzz_targets.h"

namespace zyd::fuzz {

void Playback(const uint8_t* data, size_t size) {
    const int fd = memfd_create("zyd-fuzz", MFD_CLOEXEC);
    if (fd < 0) return;
    for (size_t at = 0; at < size;) {
        const ssize_t n = write(fd, data + at, size - at);
        if (n <= 0) break;
        at += size_t(n);
    }
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    char error[600];
    const int key = CreateSequence(0, path.c_str(), 0, -1, size % 4, error);
    if (key) {
        // The staging buffers the contract asks for, kept between inputs.
        static std::vector<float> vertices, uvs, normals;
        static std::vector<int32_t> triangles;
        static std::vector<uint8_t> texture;
        const size_t nv = size_t(GetSequenceMaxVertices(key)), nt = size_t(GetSequenceMaxTriangles(key));
        const size_t tex = TextureBytes(Encoding(GetTextureEncoding(key)), uint32_t(GetTextureSize(key)));
        if (vertices.size() < nv * 3) {
            vertices.resize(nv * 3);
            normals.resize(nv * 3);
            uvs.resize(nv * 2);
        }
        if (triangles.size() < nt * 3) triangles.resize(nt * 3);
        if (texture.size() < tex) texture.resize(tex);
        int last = -1, v = 0, t = 0;
        auto poll = [&](int times) {
            for (int i = 0; i < times; ++i) {
                const int id = UpdateModel(key, vertices.data(), uvs.data(), triangles.data(), texture.data(),
                                           normals.data(), last, &v, &t);
                if (id != -1) last = id;
                std::this_thread::sleep_for(std::chrono::microseconds(500));
            }
        };
        SetSpeed(key, 50);
        Play(key, 1);
        poll(6);
        GotoFrame(key, GetSequenceNbFrames(key) / 2);
        poll(3);
        SetSpeed(key, 0);
        poll(2);
        SetSpeed(key, 100);
        Stop(key);
        Play(key, 1);
        poll(4);
        GetChunkBufferSize(key);
        GetMeshBufferSize(key);
        GetSequenceCurrentFrame(key);
        DestroySequence(key);
    }
    close(fd);
}

}  // namespace zyd::fuzz

ZYD_FUZZ_TARGET(zyd::fuzz::Playback)
