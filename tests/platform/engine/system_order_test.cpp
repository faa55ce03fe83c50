// The engine's own systems run in their written order whatever order a scene asks
// for them in.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/engine/audio/audio_mixer.h"
#include "platform/engine/core/resources.h"
#include "platform/engine/physics/physics_2d.h"
#include "platform/engine/core/pointer_router.h"
#include "platform/engine/physics/pointer_input.h"
#include "platform/engine/render/render_system.h"
#include "platform/engine/services/application.h"
#include "platform/engine/services/screen.h"
#include "platform/engine/testing/world_fixture.h"
#include "platform/engine/ui/gui.h"

namespace engine {
namespace {

class SystemOrderTest : public testing::WorldFixture {
protected:
    // Gives the index of system S in the world's run order. A system that is not in the list gets
    // the list's size, one past the last valid index.
    template <class S> size_t Place() const {
        const auto& order = world->SystemsInOrder();
        const auto it = std::find(order.begin(), order.end(), world->FindSystem<S>());
        return static_cast<size_t>(it - order.begin());
    }
};

TEST_F(SystemOrderTest, EngineSystemsRunInTheirWrittenOrder) {
    // Asked for last-first, as a scene whose first object holds a GUI might.
    world->GetSystem<Screen>();
    // Each call asks the world for a system, so the order of these lines is the order of asking.
    // It differs from the expected run order listed in places.
    world->GetSystem<RenderSystem>();
    world->GetSystem<Gui>();
    world->GetSystem<Physics2D>();
    world->GetSystem<AudioMixer>();
    world->GetSystem<PointerInput>();
    world->GetSystem<Application>();
    // Listed in the order expected at run time. Resources and PointerRouter are looked up too,
    // though this test does not ask for them itself.
    const std::vector<size_t> places{Place<Resources>(), Place<Application>(), Place<PointerRouter>(),
                                     Place<AudioMixer>(), Place<Physics2D>(),  Place<Gui>(),
                                     Place<RenderSystem>(), Place<Screen>()};
    EXPECT_TRUE(std::is_sorted(places.begin(), places.end())) << ::testing::PrintToString(places);
    // is_sorted accepts equal neighbours, so this check is needed as well: two systems missing
    // from the list would share the same index.
    EXPECT_EQ(std::adjacent_find(places.begin(), places.end()), places.end()) << "each one found";
    const auto& order = world->SystemsInOrder();
    // Checks the whole list against each system's own Order value, including systems not named
    // above. Systems with equal values may stand in either order.
    EXPECT_TRUE(std::is_sorted(order.begin(), order.end(), [](const EngineSystem* a, const EngineSystem* b) {
        return static_cast<int>(a->Order()) < static_cast<int>(b->Order());
    }));
}

}  // namespace
}  // namespace engine
