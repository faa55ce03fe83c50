// Scene files create the engine's own components from their fields, assets arrive
// by resource name, references by object path, and operations are called by name.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/engine/anim/animator.h"
#include "platform/engine/audio/audio_source.h"
#include "platform/engine/media/camera.h"
#include "platform/engine/physics/collider.h"
#include "platform/engine/physics/collider_2d.h"
#include "platform/engine/physics/distance_joint_2d.h"
#include "platform/engine/physics/mesh_collider.h"
#include "platform/engine/media/mesh_filter.h"
#include "platform/engine/media/particle_system.h"
#include "platform/engine/anim/playable_director.h"
#include "platform/engine/media/projector.h"
#include "platform/engine/reflect/field_readers.h"
#include "platform/engine/ui/rect_transform.h"
#include "platform/engine/register_types.h"
#include "platform/engine/media/renderer.h"
#include "platform/engine/core/resources.h"
#include "platform/engine/physics/rigidbody_2d.h"
#include "platform/engine/media/skinned_mesh_renderer.h"
#include "platform/engine/media/sprite_renderer.h"
#include "platform/engine/testing/world_fixture.h"
#include "platform/engine/ui/button.h"
#include "platform/engine/ui/canvas.h"
#include "platform/engine/ui/canvas_scaler.h"
#include "platform/engine/ui/layout_group.h"
#include "platform/engine/ui/safe_area.h"
#include "platform/engine/ui/text_mesh.h"

namespace engine {
namespace {

// Checks the engine's type registry from end to end: components made from JSON text, the errors
// that bad text gives, and operations called by name. The constructor fills a world with types,
// assets and objects whose names the JSON refers to, so a test needs little more than a type name
// and a field text. One table creates components and reads their fields back, then compares its
// rows with the registry's names; a second pairs bad texts with words their errors must hold. The
// other tests change live fields, invoke operations and copy a template made through the registry.
class RegisterTypesTest : public testing::WorldFixture {
protected:
    RegisterTypesTest() {
        // Types have to be registered before a test calls Create, which finds them by name in this
        // world.
        RegisterTypes(*world);
        Resources& r = world->GetResources();
        r.Register("Cube", cube);
        r.Register("Red", red);
        r.Register("Blue", blue);
        r.Register("Beep", beep);
        r.Register("Icon", icon);
        r.Register("Screen", screen);
        r.Register("Show", show);
        r.Register("Face", face);
        // Kept as a pointer because the director row reads its binding back by track, while the
        // JSON knows the track only by the text "Lights".
        lights = show->CreateTrack("Lights");
        // The order of these two calls gives the indices: smile is 0 and blink is 1, which the
        // blend shape checks rely on.
        face->AddBlendShape("smile");
        face->AddBlendShape("blink");
        // A file that failed to read: the name is known, the asset never comes.
        r.Register("Broken", [] { return std::shared_ptr<Object>(); });
        // Bodies/Body carries a Rigidbody2D and Plain does not, so a path can also lead to an
        // object that exists but lacks the component a field asks for.
        GameObject* bodies = Make("Bodies");
        body = Make("Body", bodies)->AddComponent<Rigidbody2D>();
        Make("Plain");
    }
    // Makes a component through the registry from JSON text, on the given object or on a new one
    // named after the type. The context carries the same object and the world, in which paths and
    // resource names are looked up. A FieldError is not caught here, so it reaches the caller;
    // CreateError depends on that.
    Component* Create(const std::string& type, const char* fields, GameObject* go = nullptr) {
        if (!go) go = Make(type + " host");
        return world->Types().Create(type, *go, Json::parse(fields), FieldContext{*world, go, {}});
    }
    // Returns the text of the FieldError that creation throws, or "no error" if the component was
    // accepted. It makes the object itself so that it can compare the component count from before
    // the attempt with the count after the throw, whatever the object held to begin with.
    std::string CreateError(const std::string& type, const char* fields) {
        GameObject* go = Make("failing " + type);
        const size_t before = go->Components().size();
        try {
            Create(type, fields, go);
        } catch (const FieldError& e) {
            EXPECT_EQ(go->Components().size(), before) << "a refused component is not added";
            return e.what();
        }
        return "no error";
    }

    // These members are initialised before the constructor body runs, though they stand below it,
    // so the body can register them. The tests compare pointers with them: a field that took an
    // asset by name must hold this very object, not an equal one.
    std::shared_ptr<Mesh> cube = std::make_shared<Mesh>("Cube");
    std::shared_ptr<Material> red = std::make_shared<Material>(nullptr, "Red");
    std::shared_ptr<Material> blue = std::make_shared<Material>(nullptr, "Blue");
    std::shared_ptr<AudioClip> beep = AudioClip::Create("Beep", 4410, 1, 44100);
    std::shared_ptr<Sprite> icon = std::make_shared<Sprite>("Icon", nullptr, Rect{0, 0, 4, 4});
    std::shared_ptr<Texture> screen = std::make_shared<Texture>(64, 32);
    std::shared_ptr<TimelineAsset> show = std::make_shared<TimelineAsset>("Show");
    std::shared_ptr<TrackAsset> lights;
    std::shared_ptr<Mesh> face = std::make_shared<Mesh>("Face");
    // Set in the constructor body. The joint row expects this very component, the director row the
    // object it sits on.
    Rigidbody2D* body = nullptr;
};

// Turns a check for one component class into a function that takes a Component, so that rows for
// different classes fit into one table. The dynamic_cast makes a component of the wrong class a
// test failure instead of a bad read.
template <class T>
std::function<void(Component&)> As(std::function<void(T&)> check) {
    return [check](Component& c) {
        auto* t = dynamic_cast<T*>(&c);
        // A failed ASSERT returns from this lambda only: the check is skipped and never sees null,
        // while the table's loop goes on to the next row.
        ASSERT_NE(t, nullptr);
        check(*t);
    };
}

TEST_F(RegisterTypesTest, EveryTypeIsCreatedWithItsFields) {
    // The type is both the name handed to the registry and the name expected back from it; check
    // then runs on the component that was made.
    struct Row {
        const char* type;
        const char* fields;
        std::function<void(Component&)> check;
    };
    // Each row is created on a host object of its own, so a type may have two rows, as
    // ParticleSystem does, without one seeing the other's component.
    const Row rows[] = {
        {"Camera",
         R"({"fieldOfView": 40, "nearClipPlane": 0.05, "farClipPlane": 50, "backgroundColor": [0, 0, 0, 1],
             "targetTexture": "Screen", "aspect": 1.5, "enabled": false, "orthographic": true,
             "orthographicSize": 3})",
         As<Camera>([&](Camera& c) {
             EXPECT_FLOAT_EQ(c.fieldOfView, 40);
             EXPECT_TRUE(c.orthographic);
             EXPECT_FLOAT_EQ(c.orthographicSize, 3);
             // half height 3, aspect 1.5: the top right pixel of the texture at depth 0
             c.GetTransform()->SetPosition({0, 0, 0});
             // Pixel (64, 32) is the corner of the 64 by 32 Screen texture. The texture's own
             // shape, 2 to 1, would give x = 3 * 2 = 6; the expected 3 * 1.5 = 4.5 shows that the
             // aspect from the file wins.
             const Vector3 corner = c.ScreenToWorldPoint({64, 32, 0});
             EXPECT_NEAR(corner.x, 4.5f, 1e-4f);
             EXPECT_NEAR(corner.y, 3, 1e-4f);
             EXPECT_FLOAT_EQ(c.nearClipPlane, 0.05f);
             EXPECT_FLOAT_EQ(c.farClipPlane, 50);
             EXPECT_EQ(c.backgroundColor, Color(0, 0, 0, 1));
             EXPECT_EQ(c.targetTexture, screen);
             EXPECT_FLOAT_EQ(c.Aspect(), 1.5f);
             EXPECT_FALSE(c.Enabled());
         })},
        {"MeshFilter", R"({"sharedMesh": "Cube"})",
         As<MeshFilter>([&](MeshFilter& f) { EXPECT_EQ(f.SharedMesh(), cube); })},
        {"MeshRenderer", R"({"materials": ["Red", "Blue"]})",
         As<MeshRenderer>([&](MeshRenderer& r) {
             // The size is asserted first because the two lines below index into the list.
             ASSERT_EQ(r.SharedMaterials().size(), 2u);
             EXPECT_EQ(r.SharedMaterials()[0], red);
             EXPECT_EQ(r.SharedMaterials()[1], blue);
         })},
        {"SkinnedMeshRenderer", R"({"blendShapeWeights": {"blink": 30}, "sharedMesh": "Face", "materials": ["Blue"]})",
         As<SkinnedMeshRenderer>([&](SkinnedMeshRenderer& r) {
             EXPECT_EQ(r.SharedMesh(), face);
             EXPECT_EQ(r.SharedMaterial(), blue);
             // The JSON names the weights before the mesh, yet "blink" can become index 1 only
             // once Face is known. Fields therefore cannot simply be applied in the order the text
             // gives them.
             EXPECT_FLOAT_EQ(r.GetBlendShapeWeight(1), 30) << "weights go in after the mesh they belong to";
             // The JSON does not mention smile, so its weight stays 0.
             EXPECT_FLOAT_EQ(r.GetBlendShapeWeight(0), 0);
         })},
        {"SpriteRenderer", R"({"sprite": "Icon", "color": [1, 0.5, 0], "materials": ["Red"]})",
         As<SpriteRenderer>([&](SpriteRenderer& r) {
             EXPECT_EQ(r.sprite, icon);
             // The JSON gives three numbers; the missing alpha becomes 1.
             EXPECT_EQ(r.color, Color(1, 0.5f, 0, 1));
             EXPECT_EQ(r.SharedMaterial(), red);
         })},
        {"Projector",
         R"({"aspectRatio": 2, "fieldOfView": 30, "nearClipPlane": 0.5, "farClipPlane": 20, "material": "Red"})",
         As<Projector>([&](Projector& p) {
             EXPECT_FLOAT_EQ(p.aspectRatio, 2);
             EXPECT_FLOAT_EQ(p.fieldOfView, 30);
             EXPECT_FLOAT_EQ(p.nearClipPlane, 0.5f);
             EXPECT_FLOAT_EQ(p.farClipPlane, 20);
             EXPECT_EQ(p.material, red);
         })},
        {"ParticleSystem", R"({"emission": {"enabled": false, "rateOverTime": 25}, "playOnAwake": false})",
         As<ParticleSystem>([](ParticleSystem& p) {
             // Emission is a nested object: its keys land in the component's own emission
             // settings, and its "enabled" is separate from the component's.
             EXPECT_FALSE(p.emission.enabled);
             EXPECT_FLOAT_EQ(p.emission.rateOverTime, 25);
             EXPECT_FALSE(p.playOnAwake);
             // A ParticleSystem made from an empty object plays at once, as a later test shows.
             // The fields must therefore be in place before the component is enabled, or this one
             // would already be running.
             EXPECT_FALSE(p.IsPlaying()) << "playOnAwake was off before it was enabled";
         })},
        {"ParticleSystem",
         R"({"emission": {"burstCount": 12}, "main": {"lifetime": 0.5, "speed": 2, "startSize": 0.1,
             "endSizeScale": 0.25, "coneDegrees": 180, "gravity": 3, "color": [1, 0.5, 0, 1], "additive": true}})",
         As<ParticleSystem>([](ParticleSystem& p) {
             EXPECT_EQ(p.emission.burstCount, 12);
             EXPECT_FLOAT_EQ(p.main.lifetime, 0.5f);
             EXPECT_FLOAT_EQ(p.main.speed, 2);
             EXPECT_FLOAT_EQ(p.main.startSize, 0.1f);
             EXPECT_FLOAT_EQ(p.main.endSizeScale, 0.25f);
             EXPECT_FLOAT_EQ(p.main.coneDegrees, 180);
             EXPECT_FLOAT_EQ(p.main.gravity, 3);
             EXPECT_EQ(p.main.color, Color(1, 0.5f, 0, 1));
             EXPECT_TRUE(p.main.additive);
             // No frame has been stepped since creation, so the 12 can only come from the burst
             // and not from emission over time.
             EXPECT_EQ(p.EmittedCount(), 12) << "the burst leaves as the system starts playing";
         })},
        {"TextMesh", R"({"text": "<b>Bravo</b>", "color": [0, 1, 0], "characterSize": 0.25, "fontSize": 32})",
         As<TextMesh>([](TextMesh& t) {
             // The tags are part of the stored string; reading the text back does not strip them.
             EXPECT_EQ(t.Text(), "<b>Bravo</b>");
             EXPECT_EQ(t.color, Color(0, 1, 0, 1));
             EXPECT_FLOAT_EQ(t.characterSize, 0.25f);
             EXPECT_EQ(t.fontSize, 32);
         })},
        {"Transform", R"({"localPosition": [1, 2, 3], "localRotation": [0, 90, 0], "localScale": [2, 2, 2]})",
         As<Transform>([](Transform& t) {
             // The host already has a transform, so creating this type by name must fill that one
             // in. A second transform would leave the object with two positions, which the count
             // of 1 on the next line rules out.
             EXPECT_EQ(&t, &t.GetGameObject()->GetTransform()) << "the object's own transform";
             EXPECT_EQ(t.GetGameObject()->GetComponents<Transform>().size(), 1u);
             EXPECT_EQ(t.LocalPosition(), Vector3(1, 2, 3));
             // The file gives the rotation as three angles in degrees; the tolerance leaves room
             // for rounding on the way to the stored rotation and back.
             EXPECT_NEAR(t.LocalEulerAngles().y, 90, 1e-3);
             EXPECT_EQ(t.LocalScale(), Vector3(2, 2, 2));
         })},
        {"RectTransform",
         R"({"anchorMin": [0, 0], "anchorMax": [1, 0.5], "pivot": [0, 1], "sizeDelta": [-10, 40],
             "raycastTarget": false})",
         As<RectTransform>([](RectTransform& r) {
             EXPECT_FALSE(r.raycastTarget);
             EXPECT_EQ(r.anchorMin, Vector2(0, 0));
             EXPECT_EQ(r.anchorMax, Vector2(1, 0.5f));
             EXPECT_EQ(r.pivot, Vector2(0, 1));
             // A negative size is a proper value here and must come through unchanged, neither
             // refused nor clamped to 0.
             EXPECT_EQ(r.sizeDelta, Vector2(-10, 40));
         })},
        {"CanvasScaler",
         R"({"uiScaleMode": "ScaleWithScreenSize", "scaleFactor": 2, "referenceResolution": [540, 1170],
             "matchWidthOrHeight": 0.5, "referencePixelsPerInch": 160, "fallbackScreenDpi": 320})",
         As<CanvasScaler>([](CanvasScaler& c) {
             // Enum fields come in two forms in this table: by name here and in LayoutGroup, by
             // number in bodyType and extrapolationMode.
             EXPECT_EQ(c.uiScaleMode, CanvasScaler::ScaleMode::ScaleWithScreenSize);
             EXPECT_FLOAT_EQ(c.scaleFactor, 2);
             EXPECT_EQ(c.referenceResolution, Vector2(540, 1170));
             EXPECT_FLOAT_EQ(c.matchWidthOrHeight, 0.5f);
             EXPECT_FLOAT_EQ(c.referencePixelsPerInch, 160);
             EXPECT_FLOAT_EQ(c.fallbackScreenDpi, 320);
         })},
        {"SafeArea", R"({"enabled": false})", As<SafeArea>([](SafeArea& a) { EXPECT_FALSE(a.Enabled()); })},
        {"LayoutGroup", R"({"direction": "Column", "fit": "Wrap", "spacing": 12, "padding": 4})",
         As<LayoutGroup>([](LayoutGroup& g) {
             EXPECT_EQ(g.direction, LayoutGroup::Direction::Column);
             EXPECT_EQ(g.fit, LayoutGroup::Fit::Wrap);
             EXPECT_FLOAT_EQ(g.spacing, 12);
             EXPECT_FLOAT_EQ(g.padding, 4);
         })},
        {"Canvas", R"({"sortingOrder": 3, "enabled": false})", As<Canvas>([](Canvas& c) {
             EXPECT_EQ(c.sortingOrder, 3);
             EXPECT_FALSE(c.Enabled());
         })},
        {"Button",
         R"({"interactable": false, "onPress": [],
             "onClick": [{"target": "Plain", "component": "Camera", "operation": "SetAspect", "args": [2]}]})",
         As<Button>([&](Button& b) {
             EXPECT_FALSE(b.interactable);
             // An empty list is accepted and gives an event without calls.
             EXPECT_TRUE(b.onPress.calls.empty());
             ASSERT_EQ(b.onClick.calls.size(), 1u);
             // The target path is turned into an object at creation, but the component stays a
             // name. Plain has no Camera and the button is still accepted, so the target need not
             // have the component at this point.
             EXPECT_EQ(b.onClick.calls[0].target.Get(), world->Find("Plain"));
             EXPECT_EQ(b.onClick.calls[0].component, "Camera");
             EXPECT_EQ(b.onClick.calls[0].operation, "SetAspect");
             // The arguments are kept as the JSON array from the file, not converted when the
             // button is made.
             EXPECT_EQ(b.onClick.calls[0].args, Json::array({2}));
         })},
        {"Animator",
         R"({"speed": 2, "layers": [{"name": "Base", "defaultState": "idle", "states": [
             {"name": "wave", "length": 2, "loop": true,
              "events": [{"time": 0.5, "functionName": "Cheer", "stringParameter": "hall"}]},
             {"name": "idle"}]}]})",
         As<Animator>([](Animator& a) {
             EXPECT_FLOAT_EQ(a.speed, 2);
             ASSERT_EQ(a.layers.size(), 1u);
             const AnimatorLayer& l = a.layers[0];
             EXPECT_EQ(l.name, "Base");
             EXPECT_EQ(l.defaultState, "idle");
             // States keep the order of the file, so wave is index 0 and idle index 1; the checks
             // below read them by those indices.
             ASSERT_EQ(l.states.size(), 2u);
             EXPECT_EQ(l.states[0].name, "wave");
             EXPECT_FLOAT_EQ(l.states[0].length, 2);
             EXPECT_TRUE(l.states[0].loop);
             ASSERT_EQ(l.states[0].events.size(), 1u);
             EXPECT_FLOAT_EQ(l.states[0].events[0].time, 0.5f);
             EXPECT_EQ(l.states[0].events[0].functionName, "Cheer");
             EXPECT_EQ(l.states[0].events[0].stringParameter, "hall");
             EXPECT_FLOAT_EQ(l.states[1].length, 1) << "a missing key keeps its default";
             // Creation alone enters the default state, with no frame stepped. Since idle is
             // second in the list, this also shows that the animator does not just take the first
             // state.
             EXPECT_EQ(a.GetCurrentAnimatorStateInfo(0).name, "idle");
         })},
        {"AudioSource",
         R"({"clip": "Beep", "volume": 0.5, "pitch": -1, "spatialBlend": 1, "loop": true, "playOnAwake": false})",
         As<AudioSource>([&](AudioSource& s) {
             EXPECT_EQ(s.clip, beep);
             EXPECT_FLOAT_EQ(s.volume, 0.5f);
             // A negative pitch is kept as given.
             EXPECT_FLOAT_EQ(s.pitch, -1);
             EXPECT_FLOAT_EQ(s.spatialBlend, 1);
             EXPECT_TRUE(s.loop);
             EXPECT_FALSE(s.playOnAwake);
             EXPECT_FALSE(s.IsPlaying());
         })},
        {"PlayableDirector", R"({"bindings": {"Lights": "Bodies/Body"}, "playableAsset": "Show", "extrapolationMode": 1})",
         As<PlayableDirector>([&](PlayableDirector& d) {
             EXPECT_EQ(d.playableAsset, show);
             // The JSON names the bindings before the asset, though the track "Lights" can be
             // found only in Show, so playableAsset has to be applied first. The value bound is
             // the object at the path, not its Rigidbody2D.
             EXPECT_EQ(d.GetGenericBinding(lights), body->GetGameObject());
             // The file's number 1 reads back as Loop.
             EXPECT_EQ(d.extrapolationMode, DirectorWrapMode::Loop);
         })},
        {"BoxCollider", R"({"center": [0, 1, 0], "size": [2, 3, 4]})",
         As<BoxCollider>([](BoxCollider& b) {
             EXPECT_EQ(b.center, Vector3(0, 1, 0));
             EXPECT_EQ(b.size, Vector3(2, 3, 4));
         })},
        {"SphereCollider", R"({"center": {"x": 1, "y": 0, "z": 0}, "radius": 3})",
         As<SphereCollider>([](SphereCollider& s) {
             // A vector may be written as an object with x, y and z as well as a list of numbers,
             // the form the BoxCollider row uses.
             EXPECT_EQ(s.center, Vector3(1, 0, 0));
             EXPECT_FLOAT_EQ(s.radius, 3);
         })},
        {"MeshCollider", R"({"sharedMesh": "Cube"})",
         As<MeshCollider>([&](MeshCollider& m) { EXPECT_EQ(m.sharedMesh, cube); })},
        {"BoxCollider2D", R"({"offset": [1, -1], "size": [3, 2]})",
         As<BoxCollider2D>([](BoxCollider2D& b) {
             EXPECT_EQ(b.offset, Vector2(1, -1));
             EXPECT_EQ(b.size, Vector2(3, 2));
         })},
        {"CircleCollider2D", R"({"offset": [0, 2], "radius": 1.5})",
         As<CircleCollider2D>([](CircleCollider2D& c) {
             EXPECT_EQ(c.offset, Vector2(0, 2));
             EXPECT_FLOAT_EQ(c.radius, 1.5f);
         })},
        {"Rigidbody2D", R"({"bodyType": 1, "simulated": false, "velocity": [3, 4], "mass": 2, "gravityScale": 0})",
         As<Rigidbody2D>([](Rigidbody2D& b) {
             // The file's number 1 reads back as Kinematic.
             EXPECT_EQ(b.bodyType, RigidbodyType2D::Kinematic);
             EXPECT_FALSE(b.simulated);
             EXPECT_EQ(b.velocity, Vector2(3, 4));
             EXPECT_FLOAT_EQ(b.mass, 2);
             // Zero is a value like any other here and must not be taken for a missing field.
             EXPECT_FLOAT_EQ(b.gravityScale, 0);
         })},
        {"DistanceJoint2D",
         R"({"breakForce": 500, "connectedBody": "Bodies/Body", "anchor": [0, 1], "connectedAnchor": [0, -1],
             "autoConfigureDistance": false, "distance": 2.5, "maxDistanceOnly": true})",
         As<DistanceJoint2D>([&](DistanceJoint2D& j) {
             EXPECT_FLOAT_EQ(j.breakForce, 500);
             // The path leads to an object, and the field takes the Rigidbody2D found on it. The
             // error table shows the other outcome, with Plain, which has none.
             EXPECT_EQ(j.connectedBody.Get(), body) << "a reference by object path";
             EXPECT_EQ(j.anchor, Vector2(0, 1));
             EXPECT_EQ(j.connectedAnchor, Vector2(0, -1));
             EXPECT_FALSE(j.autoConfigureDistance);
             EXPECT_FLOAT_EQ(j.distance, 2.5f);
             EXPECT_TRUE(j.maxDistanceOnly);
         })},
    };
    // Collects the type names that have a row, for the comparison with the registry after the
    // loop. It is a set because a type may have more than one row.
    std::set<std::string> covered;
    for (const Row& row : rows) {
        // Adds the type name to failures reported inside this pass, those from the check lambdas
        // included; without it they would not tell which row failed.
        SCOPED_TRACE(row.type);
        covered.insert(row.type);
        Component* c = Create(row.type, row.fields);
        // This ASSERT is in the test body itself, so a null ends the whole test before the next
        // lines dereference c.
        ASSERT_NE(c, nullptr);
        // Goes the opposite way from Create: from the component's class back to its registered
        // name.
        EXPECT_EQ(world->Types().FindFor(*c)->name, row.type) << "registered under its class name";
        row.check(*c);
    }
    // The loop above shows that the rows work; this one shows that none is lacking. Registering a
    // new type in RegisterTypes makes the test fail until the table gets a row for it.
    for (const std::string& name : world->Types().Names())
        EXPECT_TRUE(covered.count(name)) << name << " is registered but has no row here";
}

TEST_F(RegisterTypesTest, BadAssetsAndReferencesAreFieldErrorsNamingTheField) {
    // The pieces in says must all occur in the error, in whatever order, which leaves the rest of
    // the wording free to change.
    struct Row {
        const char* type;
        const char* fields;
        std::vector<std::string> says;
    };
    // Several rows fail at different steps of one lookup. Nowhere is not registered, Cube is
    // registered but of the wrong class, and Broken is registered but its loader gives null.
    // Likewise Bodies/Nobody does not exist, while Plain exists without a Rigidbody2D. The
    // misspelt "lenght" is deliberate: an unknown key inside a nested field must be refused, not
    // ignored. Face has 2 blend shapes, so a list of 3 weights cannot fit.
    const Row rows[] = {
        {"AudioSource", R"({"clip": "Nowhere"})", {"field clip", "Nowhere", "no resource"}},
        {"AudioSource", R"({"clip": "Cube"})", {"field clip", "'Cube'", "is a Mesh", "not a AudioClip"}},
        {"MeshRenderer", R"({"materials": ["Red", "Beep"]})", {"field materials", "'Beep'", "not a Material"}},
        {"MeshFilter", R"({"sharedMesh": "Broken"})", {"field sharedMesh", "'Broken'", "could not be loaded"}},
        {"MeshCollider", R"({"sharedMesh": 7})", {"field sharedMesh", "resource name"}},
        {"DistanceJoint2D", R"({"connectedBody": "Bodies/Nobody"})", {"field connectedBody", "Bodies/Nobody"}},
        {"DistanceJoint2D", R"({"connectedBody": "Plain"})", {"field connectedBody", "Plain"}},
        {"Animator", R"({"layers": [{"states": [{"name": "a", "lenght": 2}]}]})", {"field layers", "lenght"}},
        {"Animator", R"({"layers": [{"states": [{"length": 2}]}]})", {"field layers", "needs a name"}},
        {"Animator", R"({"layers": [{"name": "Base", "defaultState": "run", "states": [{"name": "idle"}]}]})",
         {"field layers", "'run'"}},
        {"ParticleSystem", R"({"emission": {"rate": 3}})", {"field emission", "rate"}},
        {"ParticleSystem", R"({"emission": {"burstCount": -1}})", {"field emission", "burstCount"}},
        {"ParticleSystem", R"({"main": {"lifetime": 0}})", {"field main", "lifetime"}},
        {"ParticleSystem", R"({"main": {"coneDegrees": 270}})", {"field main", "coneDegrees"}},
        {"ParticleSystem", R"({"main": {"size": 1}})", {"field main", "size"}},
        {"Camera", R"({"aspect": "wide"})", {"field aspect"}},
        {"PlayableDirector", R"({"bindings": {"Lights": "Plain"}})", {"field bindings", "no playableAsset"}},
        {"PlayableDirector", R"({"playableAsset": "Show", "bindings": {"Sound": "Plain"}})",
         {"field bindings", "'Show'", "no track Sound"}},
        {"PlayableDirector", R"({"playableAsset": "Show", "bindings": {"Lights": "Nobody"}})",
         {"field bindings", "track Lights", "'Nobody'"}},
        {"SkinnedMeshRenderer", R"({"sharedMesh": "Face", "blendShapeWeights": [1, 2, 3]})",
         {"field blendShapeWeights", "3 weights for 2 blend shapes"}},
        {"SkinnedMeshRenderer", R"({"sharedMesh": "Face", "blendShapeWeights": {"frown": 1}})",
         {"field blendShapeWeights", "frown"}},
    };
    for (const Row& row : rows) {
        // A row that is accepted by mistake yields "no error", which lacks the "field ..." piece
        // each row asks for, so it fails below with its JSON in the message.
        const std::string error = CreateError(row.type, row.fields);
        for (const std::string& part : row.says)
            EXPECT_NE(error.find(part), std::string::npos) << row.fields << " gave: " << error;
    }
}

TEST_F(RegisterTypesTest, NullClearsAnAssetAndLiveFieldsTakeNewValues) {
    auto* source = static_cast<AudioSource*>(Create("AudioSource", R"({"clip": "Beep"})"));
    const FieldContext ctx{*world, source->GetGameObject(), {}};
    // The nullptr becomes JSON null, which empties the field; an unknown resource name, by
    // contrast, is an error.
    world->Types().SetField(*source, "clip", nullptr, ctx);
    EXPECT_EQ(source->clip, nullptr);
    auto* camera = static_cast<Camera*>(Create("Camera", "{}"));
    // The component is already live in the world. Reading through Aspect, with no frame stepped,
    // shows that the new value counts at once.
    world->Types().SetField(*camera, "aspect", 0.75, ctx);
    EXPECT_FLOAT_EQ(camera->Aspect(), 0.75f);
    world->Types().SetField(*camera, "enabled", false, ctx);
    EXPECT_FALSE(camera->IsActiveAndEnabled());
}

TEST_F(RegisterTypesTest, OperationsByNameDriveTheComponents) {
    // One frame of 0.1 runs past the event placed at 0.05, so a single Step is enough to fire it.
    frameTime = 0.1f;
    GameObject* stage = Make("Stage");
    // Source and animator share the stage object because the event looks for its operation among
    // the components there. With playOnAwake off, nothing but the event can start the sound.
    auto* source = static_cast<AudioSource*>(Create("AudioSource", R"({"clip": "Beep", "playOnAwake": false})", stage));
    // An animation event calls an operation by name on the object's components:
    // here the audio source's Play.
    auto* animator = static_cast<Animator*>(Create(
        "Animator",
        R"({"layers": [{"states": [{"name": "idle"}, {"name": "bow", "events": [{"time": 0.05, "functionName": "Play"}]}]}]})",
        stage));
    const FieldContext ctx{*world, stage, {}};
    TypeRegistry& types = world->Types();
    // Both components have an operation named Play. Invoke is given the component, so this one is
    // the animator's, which takes a state name; the audio source's takes no argument.
    types.Invoke(*animator, "Play", Json::array({"bow"}), ctx);
    EXPECT_EQ(animator->GetCurrentAnimatorStateInfo(0).name, "bow");
    // Entering the state does not fire its event yet: the event lies at 0.05 and no time has
    // passed.
    EXPECT_FALSE(source->IsPlaying());
    Step();
    EXPECT_TRUE(source->IsPlaying()) << "the event reached AudioSource.Play";
    // Results come back as JSON, so a bool is compared with Json(true).
    EXPECT_EQ(types.Invoke(*source, "IsPlaying", Json::array(), ctx), Json(true));
    types.Invoke(*source, "Pause", Json::array(), ctx);
    EXPECT_TRUE(source->IsPaused());
    types.Invoke(*source, "UnPause", Json::array(), ctx);
    EXPECT_TRUE(source->IsPlaying());
    types.Invoke(*source, "Stop", Json::array(), ctx);
    EXPECT_FALSE(source->IsPlaying());
    // Stop also goes back to the first sample.
    EXPECT_EQ(source->TimeSamples(), 0);
    types.Invoke(*animator, "Play", Json::array({"idle"}), ctx);
    EXPECT_EQ(animator->GetCurrentAnimatorStateInfo(0).name, "idle");
    // Arguments are checked against the operation, and a mismatch is a FieldError: first one
    // argument too many, then a number where the state name belongs.
    EXPECT_THROW(types.Invoke(*animator, "Play", Json::array({"idle", 0}), ctx), FieldError);
    EXPECT_THROW(types.Invoke(*animator, "Play", Json::array({3}), ctx), FieldError);

    auto* rect = static_cast<RectTransform*>(Create("RectTransform", "{}"));
    // The outer array is the argument list, the inner one the single vector argument. Without the
    // nesting, 5 and 6 would count as two arguments.
    types.Invoke(*rect, "SetAnchoredPosition", Json::array({Json::array({5, 6})}), ctx);
    EXPECT_EQ(rect->AnchoredPosition(), Vector2(5, 6));
    auto* particles = static_cast<ParticleSystem*>(Create("ParticleSystem", "{}"));
    // Made without fields, the system plays from the start, so the Stop below has something to
    // change.
    EXPECT_TRUE(particles->IsPlaying());
    types.Invoke(*particles, "Stop", Json::array(), ctx);
    EXPECT_EQ(types.Invoke(*particles, "IsPlaying", Json::array(), ctx), Json(false));
}

// Resources are object templates built from scene files, so what the registry
// makes must survive Instantiate.
TEST_F(RegisterTypesTest, ObjectsCopiedFromATemplateKeepTheComponentsAFileMade) {
    std::shared_ptr<GameObject> tpl = world->CreateTemplate("Card");
    const FieldContext ctx{*world, tpl.get(), {}};
    // An empty JSON object sets no fields, so this puts one component of each registered type,
    // with its defaults, on a single template. A type added to the registry later is covered
    // without a change here.
    for (const std::string& name : world->Types().Names()) world->Types().Create(name, *tpl, Json::object(), ctx);
    // Comes on top of the AudioSource the loop has made, so the copy must have 2, with this one at
    // index 1.
    world->Types().Create("AudioSource", *tpl, Json::parse(R"({"clip": "Beep", "volume": 0.25})"), ctx);
    GameObject* copy = world->Instantiate(*tpl);
    ASSERT_NE(copy, nullptr);
    // The streamed message is evaluated only when the check fails, so front is not called on an
    // empty list.
    EXPECT_TRUE(LogTexts(LogLevel::Error).empty()) << LogTexts(LogLevel::Error).front();
    std::set<std::string> copied;
    // FindFor may return null for a component whose class is not registered; such components are
    // passed over.
    for (const auto& c : copy->Components())
        if (const TypeInfo* info = world->Types().FindFor(*c)) copied.insert(info->name);
    for (const std::string& name : world->Types().Names()) EXPECT_TRUE(copied.count(name)) << name;
    const std::vector<AudioSource*> sources = copy->GetComponents<AudioSource>();
    ASSERT_EQ(sources.size(), 2u);
    // The same pointer: the copied component shares the clip with the template instead of getting
    // a clip of its own.
    EXPECT_EQ(sources[1]->clip, beep);
    EXPECT_FLOAT_EQ(sources[1]->volume, 0.25f);
}

}  // namespace
}  // namespace engine
