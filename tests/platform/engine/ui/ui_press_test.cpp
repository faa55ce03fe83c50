// Presses on UI graphics: rectangles mapped to the screen through their canvas,
// presses routed to the topmost graphic before the scene's colliders, and a
// button's bound calls made by name.
#include <gtest/gtest.h>

#include "platform/engine/core/pointer_router.h"
#include "platform/engine/media/camera.h"
#include "platform/engine/media/sprite_renderer.h"
#include "platform/engine/physics/collider_2d.h"
#include "platform/engine/reflect/type_builder.h"
#include "platform/engine/register_types.h"
#include "platform/engine/testing/world_fixture.h"
#include "platform/engine/ui/button.h"
#include "platform/engine/ui/canvas.h"
#include "platform/engine/ui/rect_transform.h"
#include "platform/engine/ui/text_mesh.h"

namespace engine {
namespace {

// Stands in for an app component whose operations a button calls.
class ClickTarget : public Component {
public:
    std::vector<std::string> calls;
    void onClick() { calls.push_back("onClick at x " + std::to_string(int(GetWorld()->GetInput().MousePosition().x))); }
    void Seek(int frame) { calls.push_back("Seek " + std::to_string(frame)); }
    void Fail() { throw std::runtime_error("no player"); }
};

class UiPressTest : public testing::RecordingFixture {
protected:
    UiPressTest() {
        RegisterTypes(*world);
        world->Types()
            .Register<ClickTarget>("ClickTarget")
            .Operation("onClick", &ClickTarget::onClick)
            .Operation("Seek", &ClickTarget::Seek)
            .Operation("Fail", &ClickTarget::Fail);
        world->GetSettings().screenWidth = 1000;
        world->GetSettings().screenHeight = 2000;
        canvasObject = Make("Canvas");
        canvasObject->AddComponent<RectTransform>();
        canvasObject->AddComponent<Canvas>();
    }
    // An element of the given size with both anchors and the pivot at one point,
    // whose pivot sits at position from that anchor point, showing an image (a
    // sprite renderer) unless told otherwise.
    RectTransform* Element(const std::string& name, GameObject* parent, Vector2 anchor, Vector2 pivot,
                           Vector2 position, Vector2 size, bool image = true) {
        GameObject* go = Make(name, parent);
        auto* rt = go->AddComponentWith<RectTransform>([&](RectTransform& r) {
            r.anchorMin = r.anchorMax = anchor;
            r.pivot = pivot;
            r.sizeDelta = size;
        });
        rt->SetAnchoredPosition(position);
        if (image) go->AddComponent<SpriteRenderer>();
        return rt;
    }
    // Only the pointer hooks, in order.
    Calls Pointer() {
        Calls out;
        for (const auto& c : Take())
            if (c.find(".OnPointer") != std::string::npos) out.push_back(c);
        return out;
    }
    Component* Create(const std::string& type, const std::string& fields, GameObject* go) {
        return world->Types().Create(type, *go, Json::parse(fields), FieldContext{*world, go, {}});
    }
    GameObject* canvasObject = nullptr;
};

TEST_F(UiPressTest, RectanglesMapToTheScreenThroughAnchorsPivotsAndParents) {
    // The canvas covers the screen whatever its own size says.
    EXPECT_EQ(canvasObject->GetComponent<RectTransform>()->ScreenRect(), (Rect{0, 0, 1000, 2000}));

    struct Case {
        const char* name;
        Vector2 anchor, pivot, position, size;
        Rect screen;
    } cases[] = {
        {"centre", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}, {400, 950, 200, 100}},
        {"bottom left", {0, 0}, {0, 0}, {10, 20}, {50, 50}, {10, 20, 50, 50}},
        {"top right", {1, 1}, {1, 1}, {-5, -5}, {100, 40}, {895, 1955, 100, 40}},
        {"left middle", {0, 0.5f}, {0, 0.5f}, {0, 0}, {500, 20}, {0, 990, 500, 20}},
        {"pivot off the anchor", {0.5f, 0}, {0.25f, 1}, {0, 300}, {40, 100}, {490, 200, 40, 100}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Element(c.name, canvasObject, c.anchor, c.pivot, c.position, c.size)->ScreenRect(), c.screen);
    }

    // A bar 500 wide at the bottom left, and a piece anchored at its left end, 55 in.
    RectTransform* bar = Element("Bar", canvasObject, {0, 0}, {0, 0}, {100, 200}, {500, 20});
    RectTransform* piece = Element("Piece", bar->GetGameObject(), {0, 0.5f}, {0, 0.5f}, {55, 0}, {40, 20});
    EXPECT_EQ(piece->ScreenRect(), (Rect{155, 200, 40, 20}));
    // Stretched across its parent with a margin of 10 each side.
    RectTransform* fill = Element("Fill", bar->GetGameObject(), {0, 0}, {0.5f, 0.5f}, {0, 0}, {-20, -4});
    fill->anchorMax = {1, 1};
    fill->SetAnchoredPosition({0, 0});
    EXPECT_EQ(fill->ScreenRect(), (Rect{110, 202, 480, 16}));
    // Scales multiply on the way down.
    bar->GetTransform()->SetLocalScale({2, 1, 1});
    EXPECT_EQ(piece->ScreenRect(), (Rect{210, 200, 80, 20}));
    // A screen of another size moves what is anchored to it.
    world->GetSettings().screenWidth = 800;
    EXPECT_EQ(Element("right", canvasObject, {1, 0}, {1, 0}, {0, 0}, {10, 10})->ScreenRect(), (Rect{790, 0, 10, 10}));

    // Outside any canvas, an element has no place on the screen.
    GameObject* loose = Make("Loose");
    EXPECT_EQ(loose->AddComponent<RectTransform>()->ScreenRect(), std::nullopt);
}

TEST_F(UiPressTest, ThePressGoesToTheTopmostElementAndItsReleaseToTheSame) {
    RectTransform* back = Element("Back", canvasObject, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 400});
    RectTransform* front = Element("Front", canvasObject, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 0}, {200, 100});
    RectTransform* child = Element("Child", back->GetGameObject(), {0.5f, 0.5f}, {0.5f, 0.5f}, {-100, 0}, {100, 100});
    for (RectTransform* rt : {back, front, child}) Rec(rt->GetGameObject(), rt->GetGameObject()->Name());
    Rec(canvasObject, "Canvas");

    struct Case {
        Vector2 at;
        const char* pressed;
    } cases[] = {
        {{600, 1000}, "Front"},  // the later sibling lies over the earlier one
        {{400, 1000}, "Child"},  // a child lies over its parent
        {{500, 1150}, "Back"},
        {{50, 50}, nullptr},     // the canvas covers the screen but takes no press
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pressed ? c.pressed : "nothing");
        Press(c.at);
        Release({0, 0});  // released anywhere: the pressed element gets it
        EXPECT_EQ(Pointer(), c.pressed ? (Calls{std::string(c.pressed) + ".OnPointerDown",
                                                std::string(c.pressed) + ".OnPointerUp"})
                                       : Calls{});
    }

    // Not a press target: the press falls to what lies below.
    front->raycastTarget = false;
    Click({600, 1000});
    EXPECT_EQ(Pointer(), (Calls{"Back.OnPointerDown", "Back.OnPointerUp"}));
    child->GetGameObject()->SetActive(false);
    Click({400, 1000});
    EXPECT_EQ(Pointer(), (Calls{"Back.OnPointerDown", "Back.OnPointerUp"}));

    // A canvas sorted higher lies over one sorted lower, whatever their creation order.
    GameObject* top = Make("Top");
    top->AddComponent<RectTransform>();
    top->AddComponent<Canvas>()->sortingOrder = -1;
    GameObject* cover = Element("Cover", top, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {1000, 2000})->GetGameObject();
    Rec(cover, "Cover");
    Click({500, 1000});
    EXPECT_EQ(Pointer(), (Calls{"Back.OnPointerDown", "Back.OnPointerUp"}));
    top->GetComponent<Canvas>()->sortingOrder = 1;
    Click({500, 1000});
    EXPECT_EQ(Pointer(), (Calls{"Cover.OnPointerDown", "Cover.OnPointerUp"}));
}

// Only graphics take presses: an image or a text on a rectangle with its
// raycastTarget set. A canvas, a bare rectangle (a button's included), a graphic
// that is switched off or not a press target let the press fall to what lies
// behind: here a collider that covers the view.
TEST_F(UiPressTest, OnlyGraphicsTakePresses) {
    GameObject* camObject = Make("Main Camera");
    camObject->tag = "MainCamera";
    camObject->AddComponent<Camera>();
    GameObject* behind = Make("Behind");
    behind->GetTransform().SetPosition({0, 0, 5});
    behind->AddComponent<BoxCollider2D>()->size = {100, 100};
    Rec(behind, "Behind");
    Rec(canvasObject, "Canvas");

    struct Case {
        const char* name;
        std::function<void(GameObject&)> dress;
        bool takes;
    } cases[] = {
        {"image", [](GameObject& go) { go.AddComponent<SpriteRenderer>(); }, true},
        {"text", [](GameObject& go) { go.AddComponent<TextMesh>()->text = "Oboe"; }, true},
        {"empty text", [](GameObject& go) { go.AddComponent<TextMesh>(); }, true},
        {"bare rectangle", [](GameObject&) {}, false},
        {"button without an image", [](GameObject& go) { go.AddComponent<Button>(); }, false},
        {"image switched off", [](GameObject& go) { go.AddComponent<SpriteRenderer>()->SetEnabled(false); }, false},
        {"image not a press target",
         [](GameObject& go) {
             go.AddComponent<SpriteRenderer>();
             go.GetComponent<RectTransform>()->raycastTarget = false;
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject* go = Element("Element", canvasObject, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 200}, false)
                             ->GetGameObject();
        c.dress(*go);
        Rec(go, "Element");
        Click({500, 1000});
        const char* who = c.takes ? "Element" : "Behind";
        EXPECT_EQ(Pointer(), (Calls{std::string(who) + ".OnPointerDown", std::string(who) + ".OnPointerUp"}));
        world->DestroyImmediate(go);
    }
    // Nowhere near an element: the canvas's full-screen rectangle takes nothing.
    Click({50, 50});
    EXPECT_EQ(Pointer(), (Calls{"Behind.OnPointerDown", "Behind.OnPointerUp"}));
}

TEST_F(UiPressTest, UiElementsTakeThePressBeforeTheCollidersBehindThem) {
    GameObject* camObject = Make("Main Camera");
    camObject->tag = "MainCamera";
    camObject->AddComponent<Camera>();
    GameObject* sprite = Make("Sprite");
    sprite->GetTransform().SetPosition({0, 0, 5});
    Rec(sprite, "Sprite");
    sprite->AddComponent<BoxCollider2D>()->size = {100, 100};  // covers the view
    RectTransform* panel = Element("Panel", canvasObject, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 200});
    Rec(panel->GetGameObject(), "Panel");

    Click({500, 1000});
    EXPECT_EQ(Pointer(), (Calls{"Panel.OnPointerDown", "Panel.OnPointerUp"}));
    EXPECT_EQ(world->GetSystem<PointerRouter>().Pick({500, 1000}), panel->GetGameObject());
    Click({100, 100});
    EXPECT_EQ(Pointer(), (Calls{"Sprite.OnPointerDown", "Sprite.OnPointerUp"}));
    // A disabled canvas shows nothing and takes no press.
    canvasObject->GetComponent<Canvas>()->SetEnabled(false);
    Click({500, 1000});
    EXPECT_EQ(Pointer(), (Calls{"Sprite.OnPointerDown", "Sprite.OnPointerUp"}));
}

TEST_F(UiPressTest, AClickOnAButtonCallsTheBoundOperationsByName) {
    // A loading bar along the bottom of the screen, one unit per pixel.
    RectTransform* bar = Element("Bar", canvasObject, {0, 0}, {0, 0}, {0, 0}, {1000, 40});
    GameObject* barObject = bar->GetGameObject();
    auto* target = barObject->AddComponent<ClickTarget>();
    Rec(barObject, "Bar");
    // A marker over the bar that does not take presses.
    Element("Marker", barObject, {0, 0}, {0, 0}, {100, 0}, {10, 40})->raycastTarget = false;
    auto* button = static_cast<Button*>(Create("Button", R"({"onClick": [
        {"target": "Canvas/Bar", "component": "ClickTarget", "operation": "onClick"},
        {"target": "Canvas/Bar", "component": "ClickTarget", "operation": "Seek", "args": [24]}]})", barObject));
    ASSERT_EQ(button->onClick.calls.size(), 2u);

    Click({105, 20});
    EXPECT_EQ(target->calls, (std::vector<std::string>{"onClick at x 105", "Seek 24"}));
    EXPECT_EQ(Pointer(), (Calls{"Bar.OnPointerDown", "Bar.OnPointerUp"})) << "the bar's own components still get the hooks";

    // Pressed on the bar, released off it: no click.
    target->calls.clear();
    Press({300, 20});
    Release({300, 500});
    EXPECT_TRUE(target->calls.empty());
    // A press and a release in the same frame is a click.
    world->GetInput().SetMousePosition({7, 3});
    world->GetInput().PressMouse(0);
    world->GetInput().ReleaseMouse(0);
    Step();
    EXPECT_EQ(target->calls, (std::vector<std::string>{"onClick at x 7", "Seek 24"}));
    // Not interactable, or disabled: nothing is called.
    target->calls.clear();
    button->interactable = false;
    Click({300, 20});
    button->interactable = true;
    button->SetEnabled(false);
    Click({300, 20});
    EXPECT_TRUE(target->calls.empty());
}

TEST_F(UiPressTest, OnPressCallsAtThePressAndFailingCallsAreLoggedOneByOne) {
    RectTransform* bar = Element("Bar", canvasObject, {0, 0}, {0, 0}, {0, 0}, {1000, 40});
    GameObject* barObject = bar->GetGameObject();
    GameObject* other = Make("Other");
    auto* target = barObject->AddComponent<ClickTarget>();
    other->AddComponent<ClickTarget>();
    Create("Button", R"({"onPress": [
        {"target": "Other", "component": "ClickTarget", "operation": "Seek", "args": [1]},
        {"target": "Canvas/Bar", "component": "ClickTarget", "operation": "Fail"},
        {"target": "Canvas/Bar", "component": "ClickTarget", "operation": "Seek", "args": [2]}]})", barObject);

    Press({10, 10});
    EXPECT_EQ(target->calls, (std::vector<std::string>{"Seek 2"}));
    EXPECT_TRUE(Logged(LogLevel::Error, "Button 'Bar' onPress: ClickTarget.Fail on 'Bar' failed: no player"));
    Release({10, 10});

    // The first call's object destroyed, then its component gone: one line each,
    // the other calls still made.
    world->Destroy(other);
    Step();
    target->calls.clear();
    Click({10, 10});
    EXPECT_EQ(target->calls, (std::vector<std::string>{"Seek 2"}));
    EXPECT_TRUE(Logged(LogLevel::Error, "Button 'Bar' onPress: the target of ClickTarget.Seek is gone"));
    world->Destroy(target);
    Step();
    Click({10, 10});
    EXPECT_TRUE(Logged(LogLevel::Error, "Button 'Bar' onPress: object 'Bar' has no ClickTarget"));
}

TEST_F(UiPressTest, MisspeltBindingsAreRefusedWithTheScene) {
    GameObject* go = Make("Host");
    go->AddComponent<ClickTarget>();
    struct Case {
        const char* call;
        const char* error;
    } cases[] = {
        {R"({"target": "Nowhere", "component": "ClickTarget", "operation": "onClick"})", "no object at path 'Nowhere'"},
        {R"({"target": "Host", "component": "ClickTargt", "operation": "onClick"})", "no component type ClickTargt"},
        {R"({"target": "Host", "component": "ClickTarget", "operation": "OnClick"})", "ClickTarget has no operation OnClick"},
        {R"({"target": "Host", "component": "ClickTarget", "operation": "Seek"})", "ClickTarget.Seek takes 1 arguments, got 0"},
        {R"({"target": "Host", "component": "ClickTarget", "operation": "Seek", "args": 3})", "must be an array"},
        {R"({"component": "ClickTarget", "operation": "onClick"})", "a bound call needs target"},
        {R"({"target": "Host", "component": "ClickTarget", "operation": "onClick", "arg": []})", "has no key arg"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        try {
            Create("Button", std::string(R"({"onClick": [)") + c.call + "]}", Make("Button host"));
            ADD_FAILURE() << "accepted";
        } catch (const FieldError& e) {
            EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("field onClick: call 0"), std::string::npos) << e.what();
        }
    }
}

}  // namespace
}  // namespace engine
