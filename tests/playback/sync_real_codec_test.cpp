// A real sequence from the zyd tool, with a sound track kept in step by SyncZyd,
// played on the wall clock as on a device.
#include <gtest/gtest.h>


#include <chrono>
#include <cmath>
#include <numbers>
#include <thread>

#include "platform/engine/audio/audio_source.h"
#include "playback/sync_zyd.h"
#include "playback/testing/player_fixture.h"

namespace ardeno::playback {
namespace {

// What is heard against what is shown, looked at right after SyncZyd's step in the
// same frame (the frame shown is then CurrentFrame: the poll runs later).
class SyncProbe : public engine::Component {
public:
    struct Sample {
        int32_t frame;
        bool playerPlaying;
        bool sourcePlaying;
        int position;
        float deltaTime;
    };
    engine::Ref<PluginZyd> player;
    engine::Ref<engine::AudioSource> source;
    std::vector<Sample> samples;
    void Update() override {
        samples.push_back({player->CurrentFrame(), player->IsPlaying(), source->IsPlaying(), source->TimeSamples(),
                           GetWorld()->GetTime().deltaTime});
    }
};

class SyncRealCodecTest : public testing::PlayerFixture {};

TEST_F(SyncRealCodecTest, SoundTrackStaysWithinThePrecisionOfTheShownFrameForTheWholeClip) {
    constexpr int kFrames = 60;
    constexpr float kFps = 30;
    constexpr int kRate = 48000;
    UseReal();
    const std::string path = Synth("sync.zyd", "--frames 60 --fps 30 --vertices 120 --texture-size 64 --encoding etc1");

    // The sound track: a 440 Hz tone exactly as long as the sequence.
    engine::GameObject* speaker = Make("Speaker");
    auto* track = speaker->AddComponentWith<engine::AudioSource>([&](engine::AudioSource& s) {
        s.clip = engine::AudioClip::Create("tone", static_cast<int>(kFrames / kFps * kRate), 1, kRate);
        std::vector<float> tone(static_cast<std::size_t>(s.clip->Samples()));
        for (std::size_t i = 0; i < tone.size(); ++i)
            tone[i] = 0.5f * static_cast<float>(std::sin(2 * std::numbers::pi * 440.0 * static_cast<double>(i) / kRate));
        s.clip->SetData(tone, 0);
        s.playOnAwake = false;
    });
    PluginZyd* player = MakePlayer([&](PluginZyd& z) {
        z._sequenceName = path;
        z._loop = false;
    });
    ASSERT_TRUE(player->IsInitialized());
    ASSERT_EQ(player->SequenceNbOfFrames(), kFrames);
    playerObject->AddComponentWith<SyncZyd>([&](SyncZyd& s) {
        s._audioSources = {{engine::Ref<engine::AudioSource>(track), 0}};
        s._animationSources.clear();
    });
    auto* probe = playerObject->AddComponentWith<SyncProbe>([&](SyncProbe& p) {
        p.player = player;
        p.source = track;
    });

    // Game time follows the wall clock, frame by frame, as the codec's clock does.
    auto last = std::chrono::steady_clock::now();
    for (int i = 0; i < 600 && (i == 0 || player->IsPlaying()); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        const auto now = std::chrono::steady_clock::now();
        frameTime = std::chrono::duration<float>(now - last).count();
        last = now;
        Step();
    }
    ASSERT_FALSE(player->IsPlaying()) << "the sequence did not finish within the frames allowed";
    EXPECT_EQ(player->CurrentFrame(), kFrames - 1);

    const float precision = 0.1f;  // SyncZyd's default 100 ms
    int heard = 0, moves = 0;
    double largest = 0;
    int32_t highest = -1;
    const SyncProbe::Sample* previous = nullptr;
    for (const SyncProbe::Sample& s : probe->samples) {
        if (s.playerPlaying) {
            ASSERT_TRUE(s.sourcePlaying) << "frame " << s.frame << ": the clip holds every frame of the sequence";
            const double drift = s.frame / static_cast<double>(kFps) - static_cast<double>(s.position) / kRate;
            EXPECT_LE(std::abs(drift), precision + 0.5 / kRate) << "frame " << s.frame;
            largest = std::max(largest, std::abs(drift));
            ++heard;
            highest = std::max(highest, s.frame);
            // Playing on undisturbed, the position grows by the frame's time.
            if (previous && previous->sourcePlaying &&
                std::abs(s.position - previous->position - s.deltaTime * kRate) > 2.0f)
                ++moves;
        } else if (previous && previous->playerPlaying) {
            EXPECT_FALSE(s.sourcePlaying) << "the sound stops with the sequence";
        }
        previous = &s;
    }
    // The last frame stops the player as it is shown, so it is never heard playing.
    EXPECT_GE(highest, kFrames - 4) << "the sound is followed to the clip's end";
    EXPECT_EQ(probe->samples.back().frame, kFrames - 1);
    EXPECT_GE(heard, 20) << "frames of ~10 ms over 2 s";
    RecordProperty("framesHeard", heard);
    RecordProperty("repositioned", moves);
    RecordProperty("largestDriftMs", static_cast<int>(std::lround(largest * 1000)));
    EXPECT_LT(moves * 4, heard) << "a source in step is rarely repositioned (" << moves << " of " << heard << ")";
    EXPECT_FALSE(track->IsPlaying());
}

}  // namespace
}  // namespace ardeno::playback
