// Test support for the player: switching between the scripted and the real codec
// library, scripting the scripted one, and making real sequences with the zyd tool.
#pragma once

#include <filesystem>
#include <string>

#include "platform/engine/testing/world_fixture.h"
#include "playback/testing/fake_codec/fake_codec.h"

namespace ardeno::playback::testing {

// The scripted codec's controls, bound from the same library the bridge opened.
struct FakeCodec {
    FakeCodecConfig* config = nullptr;
    void (*queueModel)(int32_t, int32_t, int32_t, float) = nullptr;
    const char* (*calls)() = nullptr;
    void (*clearCalls)() = nullptr;
    const char* (*lastPath)() = nullptr;
    void (*reset)() = nullptr;
    void Queue(int32_t frame, int32_t vertices = 8, int32_t triangles = 4, float fill = 1) {
        queueModel(frame, vertices, triangles, fill);
    }
    std::string Calls() const { return calls(); }
};

class CodecFixture : public engine::testing::WorldFixture {
protected:
    CodecFixture();
    ~CodecFixture() override;
    // Points the bridge at the scripted codec (reset to its defaults).
    FakeCodec& UseFake();
    // Points the bridge at the real codec library.
    void UseReal();
    // Writes a synthetic sequence with the zyd tool; returns its path.
    std::string Synth(const std::string& name, const std::string& args);
    std::filesystem::path dir;  // a fresh folder per test

private:
    FakeCodec fake_;
    void* fakeHandle_ = nullptr;
};

// Runs a program with arguments (no shell); its exit status.
int RunProgram(const std::string& program, const std::vector<std::string>& args);

}  // namespace ardeno::playback::testing
