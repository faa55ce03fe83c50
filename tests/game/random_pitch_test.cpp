// Random pitch: a uniform draw within the range on each enabling and before the
// first frame; the second draw of a component enabled from the start holds.
#include <gtest/gtest.h>

#include <set>

#include "game/random_pitch.h"
#include "platform/engine/audio/audio_source.h"
#include "platform/engine/core/random.h"
#include "tests/game/game_fixture.h"

namespace ardeno::game {
namespace {

class RandomPitchTest : public testing::GameFixture {
protected:
    engine::AudioSource* MakePitched(engine::Vector2 range) {
        engine::GameObject* go = Make("Sound");
        auto* source = go->AddComponentWith<engine::AudioSource>([](engine::AudioSource& s) { s.playOnAwake = false; });
        go->AddComponentWith<RandomPitch>([&](RandomPitch& p) { p.randomRange = range; });
        return source;
    }
};

TEST_F(RandomPitchTest, EveryDrawLiesInTheRangeAndEachEnablingDrawsAgain) {
    struct Case {
        engine::Vector2 range;
        bool varies;
    };
    for (const Case& c : {Case{{0.9f, 1.1f}, true}, Case{{1, 1}, false}, Case{{0.5f, 2}, true}}) {
        engine::AudioSource* s = MakePitched(c.range);
        Step();
        std::set<float> seen;
        for (int i = 0; i < 50; ++i) {
            EXPECT_GE(s->pitch, c.range.x);
            EXPECT_LE(s->pitch, c.range.y);
            seen.insert(s->pitch);
            s->GetGameObject()->SetActive(false);
            s->GetGameObject()->SetActive(true);
        }
        if (c.varies)
            EXPECT_GT(seen.size(), 40u) << c.range.x << ".." << c.range.y;
        else
            EXPECT_EQ(seen, std::set<float>{1.0f});
    }
}

TEST_F(RandomPitchTest, EnabledFromTheStartTheSecondDrawHolds) {
    auto& random = world->GetSystem<engine::Random>();
    random.InitState(1234);
    const float first = random.Range(0.5f, 2.0f);
    const float second = random.Range(0.5f, 2.0f);
    ASSERT_NE(first, second);
    random.InitState(1234);
    engine::AudioSource* s = MakePitched({0.5f, 2.0f});
    EXPECT_EQ(s->pitch, first) << "drawn on enabling";
    Step();
    EXPECT_EQ(s->pitch, second) << "drawn again before the first frame";
}

TEST_F(RandomPitchTest, ASoundShownAgainSoundsAgainAtItsNewPitch) {
    engine::GameObject* go = Make("Sound");
    go->SetActive(false);
    auto* source = go->AddComponentWith<engine::AudioSource>([](engine::AudioSource& s) {
        s.clip = Clip("chime", 5);
        s.playOnAwake = true;
    });
    go->AddComponentWith<RandomPitch>([](RandomPitch& p) { p.randomRange = {1.5f, 2.0f}; });
    std::set<float> pitches;
    for (int i = 0; i < 3; ++i) {
        go->SetActive(true);
        Step(3);
        EXPECT_TRUE(source->IsPlaying()) << "enabling " << i;
        EXPECT_GE(source->pitch, 1.5f);
        // From its start at the drawn pitch (the first time, the draw before the
        // first frame replaced the one of the enabling after one frame).
        if (i > 0) {
            EXPECT_NEAR(source->Time(), 3 * frameTime * source->pitch, 2e-3f) << "enabling " << i;
        }
        pitches.insert(source->pitch);
        go->SetActive(false);
    }
    EXPECT_EQ(pitches.size(), 3u);
}

TEST_F(RandomPitchTest, WithoutAnAudioSourceEachDrawIsAnErrorLine) {
    Make("Silent")->AddComponent<RandomPitch>();
    Step();
    EXPECT_EQ(LogTexts(engine::LogLevel::Error).size(), 2u);
}

}  // namespace
}  // namespace ardeno::game
