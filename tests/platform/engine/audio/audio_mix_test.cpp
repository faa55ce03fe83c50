// The sound mix: two sources with pitch, volume and distance against a mix computed
// by hand, the same sound at any frame rate, and the mix in a WAV file read back.
#include <gtest/gtest.h>
#include <sndfile.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>

#include "platform/engine/audio/audio_mixer.h"
#include "platform/engine/audio/audio_source.h"
#include "platform/engine/capture/wav_file_sink.h"
#include "platform/engine/testing/world_fixture.h"

namespace engine {
namespace {

class MemoryAudio : public AudioSink {
public:
    void OnAudio(std::span<const float> s) override {
        samples.insert(samples.end(), s.begin(), s.end());
        ++calls;
    }
    std::vector<float> samples;
    int calls = 0;
};

// Linear interpolation of channel ch at fractional position pos, as a listener would
// compute it with pencil and paper.
float At(const AudioClip& clip, double pos, int ch) {
    const int last = clip.Samples() - 1;
    pos = std::clamp(pos, 0.0, static_cast<double>(last));
    const int a = static_cast<int>(std::floor(pos));
    const int b = std::min(a + 1, last);
    const double f = pos - a;
    const auto d = clip.Data();
    const int c = clip.Channels();
    return static_cast<float>(d[static_cast<size_t>(a * c + std::min(ch, c - 1))] * (1 - f) +
                              d[static_cast<size_t>(b * c + std::min(ch, c - 1))] * f);
}

class AudioMixTest : public testing::WorldFixture {
protected:
    void SetUp() override {
        GameObject* ears = Make("Main Camera");
        ears->tag = "MainCamera";
        ears->GetTransform().SetPosition({0, 0, 0});
        mono = AudioClip::Create("mono", 20000, 1, 48000);
        std::vector<float> m(20000);
        for (size_t i = 0; i < m.size(); ++i) m[i] = static_cast<float>(std::sin(static_cast<double>(i) * 0.01));
        mono->SetData(m, 0);
        stereo = AudioClip::Create("stereo", 20000, 2, 24000);
        std::vector<float> s(40000);
        for (size_t i = 0; i < 20000; ++i) {
            s[2 * i] = static_cast<float>(i % 300) / 300.0f;
            s[2 * i + 1] = -static_cast<float>(i % 77) / 77.0f;
        }
        stereo->SetData(s, 0);
    }
    AudioSource* Source(const std::string& name, std::shared_ptr<AudioClip> clip, float pitch, float volume,
                        float blend, Vector3 at) {
        GameObject* go = Make(name);
        go->GetTransform().SetPosition(at);
        return go->AddComponentWith<AudioSource>([&](AudioSource& s) {
            s.clip = std::move(clip);
            s.pitch = pitch;
            s.volume = volume;
            s.spatialBlend = blend;
        });
    }
    std::shared_ptr<AudioClip> mono, stereo;
};

TEST_F(AudioMixTest, TwoSourcesWithPitchVolumeAndDistanceMatchTheMixByHand) {
    auto sink = std::make_shared<MemoryAudio>();
    world->GetSystem<AudioMixer>().AddSink(sink);
    // Peaks of 0.7 + 0.075: under the limiter's ceiling, so the mix is the plain sum.
    Source("a", mono, 0.5f, 0.7f, 0, {0, 0, 0});
    Source("b", stereo, 1.5f, 0.3f, 1, {0, 0, 4});  // fully 3D, 4 units away: a quarter
    frameTime = 1.0f / 32.0f;  // exact in binary: 1500 samples a frame
    Step(10);
    ASSERT_EQ(sink->calls, 10);
    const std::size_t frames = sink->samples.size() / 2;
    EXPECT_EQ(frames, 15000u);
    for (std::size_t k = 0; k < frames; ++k) {
        // a: 48 kHz at half speed, half a clip sample per output sample; b: 24 kHz at
        // 1.5, three quarters of a clip sample per output sample.
        const double t = static_cast<double>(k) / 48000.0;
        const double pa = t * 0.5 * 48000, pb = t * 1.5 * 24000;
        for (int ch = 0; ch < 2; ++ch) {
            const float expected = 0.7f * At(*mono, pa, ch) + 0.3f * 0.25f * At(*stereo, pb, ch);
            ASSERT_NEAR(sink->samples[2 * k + static_cast<size_t>(ch)], expected, 1e-4) << "sample " << k << " ch " << ch;
        }
    }
}

TEST_F(AudioMixTest, SoundStaysInStepWithGameTimeAtAnyFrameRateAndEndsWithItsClip) {
    // The same second of sound in 30 frames and in 7 uneven ones.
    std::vector<std::vector<float>> runs;
    for (const std::vector<float>& steps : {std::vector<float>(30, 1.0f / 30), std::vector<float>{0.1f, 0.25f, 0.05f, 0.2f, 0.15f, 0.125f, 0.125f}}) {
        World w;
        GameObject* go = w.CreateGameObject("src");
        go->AddComponentWith<AudioSource>([&](AudioSource& s) {
            s.clip = mono;
            s.pitch = 1.25f;
        });
        auto sink = std::make_shared<MemoryAudio>();
        w.GetSystem<AudioMixer>().AddSink(sink);
        double total = 0;
        for (float dt : steps) {
            w.Step(dt);
            total += dt;
        }
        EXPECT_EQ(static_cast<double>(sink->samples.size() / 2), std::ceil(total * 48000 - 1e-9));
        runs.push_back(sink->samples);
    }
    ASSERT_EQ(runs[0].size(), runs[1].size());
    for (size_t i = 0; i < runs[0].size(); ++i) ASSERT_NEAR(runs[0][i], runs[1][i], 1e-5) << i;
    // 20000 clip samples at 1.25 × 48 kHz last 1/3 s: 16000 output samples, then silence.
    EXPECT_NE(runs[0][2 * 15990], 0.0f);
    EXPECT_EQ(runs[0][2 * 16001], 0.0f);
}

TEST_F(AudioMixTest, WavSinkWritesTheMixThatReadsBackSampleForSample) {
    const auto path = std::filesystem::temp_directory_path() / ("mix-" + std::to_string(::getpid()) + ".wav");
    auto memory = std::make_shared<MemoryAudio>();
    auto wav = std::make_shared<WavFileSink>(path.string());
    ASSERT_TRUE(wav->IsOpen());
    world->GetSystem<AudioMixer>().AddSink(memory);
    world->GetSystem<AudioMixer>().AddSink(wav);
    Source("a", stereo, 1, 0.5f, 0, {});
    Step(12);
    wav->Close();
    auto clip = AudioClip::Load(path.string());
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->Frequency(), 48000);
    EXPECT_EQ(clip->Channels(), 2);
    ASSERT_EQ(clip->Data().size(), memory->samples.size());
    for (size_t i = 0; i < memory->samples.size(); ++i) ASSERT_EQ(clip->Data()[i], memory->samples[i]) << i;
    std::filesystem::remove(path);

    EXPECT_FALSE(WavFileSink("/no/such/folder/x.wav").IsOpen());
    EXPECT_EQ(LogTexts(LogLevel::Error).size(), 1u);
}

TEST_F(AudioMixTest, ClipsReadFlacAndOggVorbisToo) {
    for (int format : {SF_FORMAT_FLAC | SF_FORMAT_PCM_16, SF_FORMAT_OGG | SF_FORMAT_VORBIS}) {
        const auto path = std::filesystem::temp_directory_path() / ("clip-" + std::to_string(::getpid()) + "-" +
                                                                     std::to_string(format) + ".snd");
        SF_INFO info{};
        info.samplerate = 44100;
        info.channels = 1;
        info.format = format;
        SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
        ASSERT_TRUE(f) << sf_strerror(nullptr);
        std::vector<float> tone(4410);
        for (size_t i = 0; i < tone.size(); ++i) tone[i] = 0.5f * static_cast<float>(std::sin(static_cast<double>(i) * 0.05));
        sf_writef_float(f, tone.data(), static_cast<sf_count_t>(tone.size()));
        sf_close(f);
        auto clip = AudioClip::Load(path.string());
        ASSERT_TRUE(clip) << format;
        EXPECT_EQ(clip->Frequency(), 44100);
        EXPECT_EQ(clip->Samples(), 4410);
        // Lossy Vorbis keeps the tone's shape, not its exact samples.
        for (size_t i = 1000; i < 1010; ++i) EXPECT_NEAR(clip->Data()[i], tone[i], 0.05) << format << " " << i;
        std::filesystem::remove(path);
    }
}

}  // namespace
}  // namespace engine
