// The mix's loudness and its limiter: sines of known level measured as the EBU's
// test signals are, silence unmeasured, and loud sources summed without a sample
// past the ceiling.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "platform/engine/audio/audio_limiter.h"
#include "platform/engine/audio/audio_mixer.h"
#include "platform/engine/audio/audio_source.h"
#include "platform/engine/audio/loudness_meter.h"
#include "platform/engine/testing/world_fixture.h"

namespace engine {
namespace {

// A stereo sine of the given peak level, both channels alike.
std::vector<float> Sine(double dbfs, double hz, double seconds, int rate = 48000) {
    const double a = std::pow(10.0, dbfs / 20);
    std::vector<float> s(static_cast<std::size_t>(seconds * rate) * 2);
    for (std::size_t i = 0; i < s.size() / 2; ++i)
        s[2 * i] = s[2 * i + 1] = static_cast<float>(a * std::sin(2 * std::numbers::pi * hz * static_cast<double>(i) / rate));
    return s;
}

TEST(LoudnessMeterTest, ASineOfKnownLevelMeasuresAtThatLoudness) {
    // A 1 kHz sine in both channels at L dBFS reads L LUFS (the K-weighting is 0 dB
    // there and two channels add 3 dB to a sine's -3 dB mean power); at 100 Hz the
    // weighting's high-pass takes 1.82 dB (the standard's filters evaluated there).
    struct Case {
        double dbfs;
        double hz;
        double lufs;
    } cases[] = {{-23, 997, -23.0}, {-16, 1000, -16.0}, {-33, 1000, -33.0}, {-20, 100, -21.82}};
    for (const Case& c : cases) {
        LoudnessMeter meter;
        const auto s = Sine(c.dbfs, c.hz, 10);
        // Fed in uneven frames, as the mixer gives them.
        for (std::size_t at = 0, n = 1234; at < s.size(); at += n, n = n * 7 % 5000 + 2)
            meter.OnAudio(std::span<const float>(s).subspan(at, std::min(n, s.size() - at) & ~std::size_t(1)));
        const LoudnessFigures f = meter.Figures();
        SCOPED_TRACE(c.dbfs);
        ASSERT_TRUE(f.measured);
        EXPECT_NEAR(f.integratedLufs, c.lufs, 0.15);
        EXPECT_NEAR(f.truePeakDbtp, c.dbfs, 0.2);
        EXPECT_NEAR(f.samplePeakDbfs, c.dbfs, 0.2);
        EXPECT_NEAR(f.loudnessRangeLu, 0, 0.1);
        EXPECT_NEAR(f.maxMomentaryLufs, c.lufs, 0.15);
        EXPECT_NEAR(f.maxShortTermLufs, c.lufs, 0.15);
        EXPECT_EQ(f.clippedSamples, 0);
        EXPECT_NEAR(f.seconds, 10, 0.01);
    }
}

TEST(LoudnessMeterTest, AStepInLevelGivesItsRangeAndTheLouderPartsMaxima) {
    // Twenty seconds at -30 then twenty at -20: a range of about 10 LU, the loudest
    // windows at -20, the integrated loudness gated to the loud half (-30 lies 10 LU
    // under the mean energy, on the relative gate, and barely counts).
    LoudnessMeter meter;
    meter.OnAudio(Sine(-30, 1000, 20));
    meter.OnAudio(Sine(-20, 1000, 20));
    const LoudnessFigures f = meter.Figures();
    EXPECT_NEAR(f.loudnessRangeLu, 10, 0.6);
    EXPECT_NEAR(f.maxShortTermLufs, -20, 0.15);
    EXPECT_GT(f.integratedLufs, -23.5);
    EXPECT_LT(f.integratedLufs, -20);
}

TEST(LoudnessMeterTest, SilenceHasNoLoudnessAndFullScaleCountsAsClipped) {
    LoudnessMeter meter;
    meter.OnAudio(std::vector<float>(96000, 0.0f));
    LoudnessFigures f = meter.Figures();
    EXPECT_FALSE(f.measured);
    EXPECT_TRUE(std::isinf(f.integratedLufs));
    EXPECT_TRUE(std::isinf(f.truePeakDbtp));
    std::vector<float> loud(9600, 0.5f);
    loud[10] = 1.0f;
    loud[11] = -1.5f;
    meter.OnAudio(loud);
    f = meter.Figures();
    EXPECT_EQ(f.clippedSamples, 2);
    EXPECT_NEAR(f.samplePeakDbfs, 20 * std::log10(1.5), 1e-6);
}

TEST(AudioLimiterTest, QuietSoundPassesUnchangedAndLoudSoundStaysUnderTheCeiling) {
    AudioLimiter limiter;
    auto quiet = Sine(-3, 440, 0.5);
    const auto before = quiet;
    limiter.Process(quiet);
    EXPECT_EQ(quiet, before) << "-3 dBFS is under the -2 dBFS ceiling";

    // +6 dBFS for half a second: every sample at the ceiling or under it.
    auto loud = Sine(6, 440, 0.5);
    limiter.Process(loud);
    float peak = 0;
    for (float v : loud) peak = std::max(peak, std::fabs(v));
    EXPECT_LE(peak, limiter.Ceiling() * 1.0001f);
    EXPECT_GT(peak, limiter.Ceiling() * 0.99f) << "limited to the ceiling, not far under it";

    // Then quiet again: the gain comes back within a second.
    auto after = Sine(-20, 440, 1.0);
    limiter.Process(after);
    EXPECT_GT(limiter.Gain(), 0.99f);

    std::vector<float> broken = {0.1f, NAN, 0.2f, 0.2f};
    limiter.Process(broken);
    EXPECT_EQ(broken[0], 0.0f);
    EXPECT_EQ(broken[1], 0.0f);
    EXPECT_NEAR(broken[2], 0.2f, 1e-3);
}

class MemoryAudio : public AudioSink {
public:
    void OnAudio(std::span<const float> s) override { samples.insert(samples.end(), s.begin(), s.end()); }
    std::vector<float> samples;
};

class LimitedMixTest : public testing::WorldFixture {};

TEST_F(LimitedMixTest, FourFullScaleSourcesTogetherNeverPassTheCeiling) {
    // Four taps at full volume at once would sum to four times full scale.
    auto clip = AudioClip::Create("tone", 48000, 1, 48000);
    std::vector<float> tone(48000);
    for (std::size_t i = 0; i < tone.size(); ++i)
        tone[i] = static_cast<float>(0.95 * std::sin(2 * std::numbers::pi * 220 * static_cast<double>(i) / 48000));
    clip->SetData(tone, 0);
    auto sink = std::make_shared<MemoryAudio>();
    auto meter = std::make_shared<LoudnessMeter>();
    world->GetSystem<AudioMixer>().AddSink(sink);
    world->GetSystem<AudioMixer>().AddSink(meter);
    for (int i = 0; i < 4; ++i) {
        Make("tap" + std::to_string(i))->AddComponentWith<AudioSource>([&](AudioSource& s) { s.clip = clip; });
    }
    Step(30);
    ASSERT_GT(sink->samples.size(), 40000u);
    float peak = 0;
    for (float v : sink->samples) peak = std::max(peak, std::fabs(v));
    EXPECT_LE(peak, AudioLimiter::kDefaultCeiling * 1.0001f);
    EXPECT_GT(peak, 0.7f);
    const LoudnessFigures f = meter->Figures();
    EXPECT_EQ(f.clippedSamples, 0);
    EXPECT_LT(f.truePeakDbtp, -1.0);
}

}  // namespace
}  // namespace engine
