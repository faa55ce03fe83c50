// Particle systems: play, stop and the emission switch.
#include <gtest/gtest.h>

#include "platform/engine/media/particle_system.h"
#include "platform/engine/testing/world_fixture.h"

namespace engine {
namespace {

// Steps a world frame by frame and checks when a particle system emits and when it counts as
// playing. Each frame is a quarter of a second of game time, so a rate given per second becomes a
// fraction of a particle per frame.
class ParticleSystemTest : public testing::WorldFixture {
protected:
    void SetUp() override { frameTime = 0.25f; }
};

TEST_F(ParticleSystemTest, EmitsOnGameTimeOnlyWhilePlayingWithEmissionOn) {
    GameObject* go = Make("Spell");
    auto* ps = go->AddComponent<ParticleSystem>();
    ps->emission.rateOverTime = 6;  // 1.5 per frame
    EXPECT_TRUE(ps->IsPlaying());   // plays on awake
    Step(2);
    EXPECT_EQ(ps->EmittedCount(), 3);

    ps->emission.enabled = false;
    Step(4);
    EXPECT_TRUE(ps->IsPlaying());
    EXPECT_EQ(ps->EmittedCount(), 3);
    ps->emission.enabled = true;
    // One frame adds 1.5 to the earlier 3.0, making 4.5: four whole particles, with half of one
    // left waiting.
    Step();
    EXPECT_EQ(ps->EmittedCount(), 4);  // the fraction carries over

    ps->Stop();
    Step(2);
    EXPECT_FALSE(ps->IsPlaying());
    EXPECT_EQ(ps->EmittedCount(), 4);
    ps->Play();
    Step();
    // Play starts the count again and drops the waiting half: 0.5 + 1.5 would have given 2.
    EXPECT_EQ(ps->EmittedCount(), 1);
}

TEST_F(ParticleSystemTest, DeactivationStopsAndReactivationPlaysOnAwakeSystems) {
    GameObject* go = Make("Spell");
    auto* on = go->AddComponent<ParticleSystem>();
    // The lambda has to run before the component wakes; once AddComponent returns, a system with
    // playOnAwake set is already playing.
    auto* manual = go->AddComponentWith<ParticleSystem>([](ParticleSystem& p) { p.playOnAwake = false; });
    EXPECT_FALSE(manual->IsPlaying());
    go->SetActive(false);
    EXPECT_FALSE(on->IsPlaying());
    go->SetActive(true);
    EXPECT_TRUE(on->IsPlaying());
    EXPECT_FALSE(manual->IsPlaying());
}

}  // namespace
}  // namespace engine
