// Scene files can create the tracking components, set their fields and call them;
// every layer below registers the same way.
#include <gtest/gtest.h>

#include "platform/ar/register_types.h"
#include "platform/engine/core/resources.h"
#include "platform/engine/reflect/field_readers.h"
#include "platform/engine/testing/world_fixture.h"
#include "platform/engine/register_types.h"
#include "platform/fsm/register_types.h"
#include "tracking/ar_resource_loader.h"
#include "tracking/ar_tracking_event_handler.h"
#include "tracking/register_types.h"
#include "tracking/world_image_grabber.h"

namespace ardeno::tracking {
namespace {

// Checks that the tracking layer's types can be found, filled from JSON and called by name, and
// that registration can be repeated. Both tests use a bare world without a fixture, so they
// register the types themselves before anything is created. The first test never steps the world:
// what it checks must be in place as soon as creation or the call returns. The second runs all
// four layers through one table, twice, then creates a component from each.
TEST(TrackingTypesTest, CreatedFromFieldsAndDrivenByName) {
    engine::World world;
    world.GetLog().ClearSinks();
    tracking::RegisterTypes(world);  // qualified: engine::RegisterTypes is found by the argument too
    for (const char* name : {"ImageTrackerBehavior", "ARTrackingEventHandler", "ARTrackingManager", "ARResourceLoader",
                             "CopyCameraData", "CopyTargetCameraFOV", "ProjectorCopyCameraData",
                             "DynamicShadowDistance", "FollowTarget", "WorldImageGrabber", "SetMaskTexture",
                             "SetTextureOnStart", "RenderTextureToProjector", "CameraSmoothFollow"})
        EXPECT_NE(world.Types().Find(name), nullptr) << name;

    engine::GameObject* anchor = world.CreateGameObject("Anchor");
    engine::GameObject* target = world.CreateGameObject("Target");
    engine::GameObject* host = world.CreateGameObject("Host");
    const engine::FieldContext ctx{world, host, {}};
    // The factory returns the template as a plain Object; the loader casts it back to GameObject
    // before placing it.
    world.GetResources().Register("Lake", [&] { return std::static_pointer_cast<engine::Object>(world.CreateTemplate("Lake")); }, 0);
    // The fields must be filled before Awake runs, because Awake sizes the slot arrays from
    // resourceNames. With the list still empty there would be no _resourceInstance[0] to check.
    auto* loader = static_cast<ARResourceLoader*>(world.Types().Create(
        "ARResourceLoader", *host, engine::Json::parse(R"({"resourceNames": ["Lake"], "anchors": ["Anchor"]})"), ctx));
    // The copy is checked without a step, so the request must already be done when the routine
    // first looks at it; the placement then finishes inside this call.
    world.Types().Invoke(*loader, "LoadResource", engine::Json::array({"Lake"}), ctx);
    ASSERT_TRUE(loader->_resourceInstance[0]);
    EXPECT_EQ(loader->_resourceInstance[0]->GetTransform().Parent(), &anchor->GetTransform());

    auto* handler = static_cast<ARTrackingEventHandler*>(world.Types().Create(
        "ARTrackingEventHandler",
        *host,
        engine::Json::parse(R"({"trackers": [{"targetTracker": "Target", "eventReciver": "Host", "sendEventOnTrack": true}]})"),
        ctx));
    ASSERT_EQ(handler->trackers.size(), 1u);
    EXPECT_EQ(handler->trackers[0].targetTracker.Get(), target);
    EXPECT_TRUE(handler->trackers[0].sendEventOnTrack);
    // Still false although the target is active: lastStatus only changes in Update, which has not
    // run.
    EXPECT_FALSE(handler->trackers[0].lastStatus);

    engine::GameObject* grab = world.CreateGameObject("Grab");
    grab->AddComponent<engine::Camera>();
    // The setting is given as the enumerator's number: 2 selects Quater and is not itself a
    // divisor. The texture must exist right after creation.
    auto* grabber = static_cast<WorldImageGrabber*>(world.Types().Create(
        "WorldImageGrabber", *grab, engine::Json::parse(R"({"realWorldCamera": "Grab", "renderTextureSize": 2})"), ctx));
    EXPECT_EQ(grabber->renderTextureSize, RenderTextureSizeSetting::Quater);
    EXPECT_EQ(grabber->_renderTex->Width(), 270);
}

TEST(TrackingTypesTest, EveryLayerRegistersThroughTheWorldAndAgainChangesNothing) {
    engine::World world;
    world.GetLog().ClearSinks();
    // One shape for every folder: the table only compiles while they all share it.
    const struct {
        void (*registerTypes)(engine::World&);
        const char* oneType;
    } layers[] = {
        {&engine::RegisterTypes, "Camera"},
        {&ar::RegisterTypes, "ImageTarget"},
        {&fsm::RegisterTypes, "StateMachine"},
        {&tracking::RegisterTypes, "ARTrackingManager"},
    };
    for (const auto& layer : layers) layer.registerTypes(world);
    const std::vector<std::string> once = world.Types().Names();
    // The second round starts only after every layer has registered once, so it also meets the
    // types of the other layers.
    for (const auto& layer : layers) layer.registerTypes(world);
    EXPECT_EQ(world.Types().Names(), once);

    engine::GameObject* host = world.CreateGameObject("Host");
    const engine::FieldContext ctx{world, host, {}};
    for (const auto& layer : layers) {
        SCOPED_TRACE(layer.oneType);
        engine::Component* c = world.Types().Create(layer.oneType, *host, engine::Json::object(), ctx);
        ASSERT_NE(c, nullptr);
        // One lookup goes by the component object, the other by name. Both must end at the same
        // entry, which fails if a repeated registration replaces only one of them.
        EXPECT_EQ(world.Types().FindFor(*c), world.Types().Find(layer.oneType))
            << "a second registration still finds the components of the type";
    }
}

}  // namespace
}  // namespace ardeno::tracking
