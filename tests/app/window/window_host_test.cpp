// The app in a window on a private Xvfb server, sound on SDL's dummy driver: the
// frames the window shows against a headless run's, real X input reaching the
// engine's components, resizing, the cards' keys, the help, closing, and a machine
// without a window system.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

#include "app/window/window_host.h"
#include "platform/ar/image_target.h"
#include "platform/engine/audio/audio_mixer.h"
#include "platform/engine/audio/audio_source.h"
#include "platform/engine/core/log.h"
#include "platform/engine/core/world.h"
#include "platform/engine/media/camera.h"
#include "platform/engine/media/material.h"
#include "platform/engine/media/mesh.h"
#include "platform/engine/media/mesh_filter.h"
#include "platform/engine/media/renderer.h"
#include "platform/engine/physics/collider.h"
#include "platform/engine/render/render_system.h"
#include "platform/engine/services/screen.h"
#include "platform/engine/ui/canvas.h"
#include "platform/engine/ui/rect_transform.h"
#include "platform/engine/testing/world_fixture.h"
#include "tests/app/window/xvfb_server.h"

// The X headers last: their macros (None, Status...) clash with names above.
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace ardeno::window {
namespace {

using engine::Vector3;

// One server for the test process (each test runs in its own process).
testing::XvfbServer* Server() {
    static testing::XvfbServer server(640, 480);
    return &server;
}

constexpr int kWidth = 160, kHeight = 120;

// Turns its object about z, so that every frame differs from the one before.
class Spinner : public engine::Component {
public:
    void Update() override {
        angle += 90.0f * GetWorld()->GetTime().deltaTime;
        GetGameObject()->GetTransform().SetRotation(engine::math::Euler({0, 0, angle}));
    }
    float angle = 0;
};

// An instrument part: pressed, it plays its note.
class NotePad : public engine::Component {
public:
    void OnPointerDown() override {
        ++presses;
        if (auto* s = GetGameObject()->GetComponent<engine::AudioSource>()) s->Play();
    }
    int presses = 0;
};

// Records the keys the engine saw go down.
class KeyProbe : public engine::Component {
public:
    void Update() override {
        const auto& in = GetWorld()->GetInput();
        if (in.GetKeyDown(engine::KeyCode::Q)) ++q;
    }
    int q = 0;
};

// The loudest sample of the mix since the last Take.
class PeakSink : public engine::AudioSink {
public:
    void OnAudio(std::span<const float> s) override {
        for (float v : s) peak = std::max(peak, std::fabs(v));
    }
    float peak = 0;
};

struct Scene {
    engine::GameObject* pad = nullptr;
    engine::GameObject* card = nullptr;
    engine::Camera* camera = nullptr;
};

// A camera, a spinning coloured square with a collider and a note, a card, a GUI box.
Scene Build(engine::World& world) {
    Scene s;
    engine::GameObject* cam = world.CreateGameObject("Main Camera");
    cam->tag = "MainCamera";
    s.camera = cam->AddComponent<engine::Camera>();
    s.camera->backgroundColor = engine::Color(0.1f, 0.2f, 0.4f, 1);

    auto mesh = std::make_shared<engine::Mesh>("square");
    mesh->SetVertices(std::vector<Vector3>{{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}});
    mesh->SetUVs(std::vector<engine::Vector2>{{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    mesh->SetTriangles(std::vector<std::int32_t>{0, 1, 2, 0, 2, 3});
    mesh->RecalculateBounds();
    auto material = std::make_shared<engine::Material>(std::make_shared<engine::Shader>(
        "Unlit/Texture", std::vector<engine::ShaderProperty>{{"_Color", engine::ShaderPropertyType::Color}}));
    material->SetColor("_Color", engine::Color(0.9f, 0.5f, 0.1f, 1));
    s.pad = world.CreateGameObject("Drum");
    s.pad->GetTransform().SetPosition({0, 0, 5});
    s.pad->AddComponent<engine::MeshFilter>()->SetSharedMesh(mesh);
    s.pad->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(material);
    s.pad->AddComponent<engine::BoxCollider>()->size = {2, 2, 0.2f};
    s.pad->AddComponent<Spinner>();
    s.pad->AddComponent<NotePad>();
    s.pad->AddComponent<KeyProbe>();
    auto* source = s.pad->AddComponent<engine::AudioSource>();
    std::vector<float> tone(24000);
    for (size_t i = 0; i < tone.size(); ++i) tone[i] = 0.5f * std::sin(static_cast<float>(i) * 0.0577f);  // 440 Hz
    source->clip = std::make_shared<engine::AudioClip>("a4", static_cast<int>(tone.size()), 1, 48000, tone);

    s.card = world.CreateGameObject("LakeCard");
    s.card->AddComponent<ar::ImageTarget>()->imageName = "lake";
    s.card->SetActive(false);
    return s;
}

class WindowHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Server()->Running()) << Server()->Failure();
        world = std::make_unique<engine::World>();
        world->GetSettings().screenWidth = kWidth;
        world->GetSettings().screenHeight = kHeight;
    }
    void TearDown() override {
        host.reset();
        if (x) XCloseDisplay(x);
    }

    void OpenHost(std::optional<double> fixedStep = 1.0 / 30, bool startScreen = false, int width = kWidth,
                  int height = kHeight) {
        WindowHostOptions o;
        o.window.width = width;
        o.window.height = height;
        o.window.title = "window test";
        o.fixedStep = fixedStep;
        o.startScreen = startScreen;
        std::string error;
        host = WindowHost::Open(o, &error);
        ASSERT_TRUE(host) << error;
        scene = Build(*world);
        log = std::make_shared<engine::MemorySink>();
        world->GetLog().AddSink(log);
        host->Attach(*world);
    }
    // The window's size as the X server has it (not as SDL believes it).
    std::pair<int, int> XSize() {
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (!SDL_GetWindowWMInfo(host->Window().Handle(), &info)) return {0, 0};
        XWindowAttributes a{};
        XGetWindowAttributes(X(), info.info.x11.window, &a);
        return {a.width, a.height};
    }
    void StopSpinning() { scene.pad->GetComponent<Spinner>()->SetEnabled(false); }
    // Runs frames through the host as the runner does; false once it closed.
    bool Frames(int n) {
        for (int i = 0; i < n; ++i) {
            if (!host->BeginFrame()) return false;
            world->Step(host->FrameTime());
            host->EndFrame();
        }
        return true;
    }
    Display* X() {
        if (!x) x = XOpenDisplay(Server()->Display().c_str());
        return x;
    }
    // The root position of a screen point of the engine (bottom-left origin).
    SDL_Point RootPoint(engine::Vector2 screen) {
        int wx = 0, wy = 0;
        SDL_GetWindowPosition(host->Window().Handle(), &wx, &wy);
        const SDL_Point p = host->Bridge().ToWindow(screen);
        return {wx + p.x, wy + p.y};
    }
    void Key(KeySym key) {
        XTestFakeKeyEvent(X(), XKeysymToKeycode(X(), key), True, 0);
        XTestFakeKeyEvent(X(), XKeysymToKeycode(X(), key), False, 0);
        XFlush(X());
    }
    // Frames until done() or n frames ran.
    bool FramesUntil(int n, const std::function<bool()>& done) {
        for (int i = 0; i < n && !done(); ++i) {
            XSync(X(), False);
            if (!Frames(1)) return false;
        }
        return done();
    }
    double DifferentFraction(const engine::RgbaImage& a, const engine::RgbaImage& b) {
        if (a.width != b.width || a.height != b.height) return 1.0;
        size_t differ = 0;
        for (size_t i = 0; i + 3 < a.pixels.size(); i += 4)
            for (int c = 0; c < 3; ++c)
                if (std::abs(int(a.pixels[i + c]) - int(b.pixels[i + c])) > 2) {
                    ++differ;
                    break;
                }
        return static_cast<double>(differ) / (a.pixels.size() / 4);
    }

    std::unique_ptr<engine::World> world;
    std::unique_ptr<WindowHost> host;
    Scene scene;
    std::shared_ptr<engine::MemorySink> log;
    Display* x = nullptr;
};

TEST_F(WindowHostTest, TheWindowShowsTheFramesOfAHeadlessRun) {
    // The same scene without a window, stepped by the same fixed step.
    engine::World headless;
    headless.GetSettings().screenWidth = kWidth;
    headless.GetSettings().screenHeight = kHeight;
    Build(headless);
    ASSERT_TRUE(headless.GetSystem<engine::RenderSystem>().Ready()) << headless.GetSystem<engine::RenderSystem>().Failure();
    std::vector<engine::RgbaImage> expected;
    for (int i = 0; i < 8; ++i) {
        headless.Step(1.0f / 30);
        expected.push_back(headless.GetSystem<engine::Screen>().Image());
    }

    OpenHost();
    std::vector<engine::RgbaImage> shown;
    host->onPresented = [&](const engine::RgbaImage& image) { shown.push_back(image); };
    ASSERT_TRUE(Frames(8));
    ASSERT_EQ(shown.size(), 8u);
    EXPECT_EQ(world->GetSettings().screenWidth, kWidth);
    EXPECT_EQ(world->GetSettings().screenHeight, kHeight);
    for (size_t i = 0; i < shown.size(); ++i) {
        ASSERT_EQ(shown[i].width, kWidth);
        ASSERT_EQ(shown[i].height, kHeight);
        EXPECT_LE(DifferentFraction(shown[i], expected[i]), 0.01) << "frame " << i + 1;
    }
    EXPECT_GT(DifferentFraction(shown.front(), shown.back()), 0.01) << "the square spins: frames must differ";
    // The background's colour where the square is not: (0.1, 0.2, 0.4).
    const std::uint8_t* corner = shown[3].pixels.data();
    EXPECT_NEAR(corner[0], 26, 2);
    EXPECT_NEAR(corner[1], 51, 2);
    EXPECT_NEAR(corner[2], 102, 2);
}

TEST_F(WindowHostTest, AClickInTheWindowPressesTheObjectAndItsNoteIsPlayed) {
    OpenHost();
    auto peak = std::make_shared<PeakSink>();
    world->GetSystem<engine::AudioMixer>().AddSink(peak);
    ASSERT_TRUE(Frames(3));
    EXPECT_EQ(peak->peak, 0.0f) << "silent before the click";
    ASSERT_NE(host->Sound(), nullptr) << "the dummy audio driver gives a sound device";

    const Vector3 at = scene.camera->WorldToScreenPoint(scene.pad->GetTransform().Position());
    const SDL_Point root = RootPoint({at.x, at.y});
    XTestFakeMotionEvent(X(), -1, root.x, root.y, 0);
    XTestFakeButtonEvent(X(), 1, True, 0);
    XFlush(X());
    auto* pad = scene.pad->GetComponent<NotePad>();
    ASSERT_TRUE(FramesUntil(60, [&] { return pad->presses > 0; })) << "the press never reached the object";
    EXPECT_EQ(world->GetInput().TouchCount(), 1) << "the held button is finger 0";
    XTestFakeButtonEvent(X(), 1, False, 0);
    XFlush(X());
    ASSERT_TRUE(FramesUntil(60, [&] { return world->GetInput().TouchCount() == 0 && peak->peak > 0.4f; }));
    EXPECT_EQ(pad->presses, 1);
    EXPECT_TRUE(scene.pad->GetComponent<engine::AudioSource>()->IsPlaying());
    EXPECT_GT(host->Sound()->FramesPlayed(), 0) << "the device plays the mix";
}

TEST_F(WindowHostTest, KeysReachTheEngineAndTheNumberKeysShowTheCards) {
    OpenHost();
    ASSERT_TRUE(Frames(2));
    const SDL_Point centre = RootPoint({kWidth / 2.0f, kHeight / 2.0f});
    XTestFakeMotionEvent(X(), -1, centre.x, centre.y, 0);  // the focus follows the pointer
    SDL_RaiseWindow(host->Window().Handle());
    Key(XK_q);
    auto* probe = scene.pad->GetComponent<KeyProbe>();
    ASSERT_TRUE(FramesUntil(60, [&] { return probe->q > 0; })) << "Q never reached the engine";
    EXPECT_EQ(probe->q, 1);

    EXPECT_FALSE(scene.card->ActiveSelf());
    Key(XK_1);
    ASSERT_TRUE(FramesUntil(60, [&] { return scene.card->ActiveSelf(); })) << "key 1 shows the first card";
    Key(XK_1);
    ASSERT_TRUE(FramesUntil(60, [&] { return !scene.card->ActiveSelf(); })) << "and hides it again";

    // H: the help over the frame, never in it.
    engine::RgbaImage last;
    host->onPresented = [&](const engine::RgbaImage& image) { last = image; };
    Key(XK_h);
    ASSERT_TRUE(FramesUntil(60, [&] { return host->HelpShown(); }));
    ASSERT_TRUE(Frames(1));
    EXPECT_GT(DifferentFraction(last, world->GetSystem<engine::Screen>().Image()), 0.05);
    Key(XK_h);
    ASSERT_TRUE(FramesUntil(60, [&] { return !host->HelpShown(); }));
    ASSERT_TRUE(Frames(1));
    EXPECT_LE(DifferentFraction(last, world->GetSystem<engine::Screen>().Image()), 0.01);
}

TEST_F(WindowHostTest, AResizedWindowIsTheScreenTheCamerasAndTheGuiSee) {
    OpenHost();
    ASSERT_TRUE(Frames(2));
    SDL_SetWindowSize(host->Window().Handle(), 200, 100);
    ASSERT_TRUE(FramesUntil(60, [&] { return world->GetSystem<engine::Screen>().Width() == 200; }));
    EXPECT_EQ(world->GetSettings().screenHeight, 100);
    EXPECT_EQ(world->GetSystem<engine::Screen>().Height(), 100);
    EXPECT_FLOAT_EQ(scene.camera->Aspect(), 2.0f);
}

TEST_F(WindowHostTest, FullScreenAndBackLeavesThePictureAsItWas) {
    OpenHost();
    StopSpinning();
    engine::RgbaImage last;
    host->onPresented = [&](const engine::RgbaImage& image) { last = image; };
    ASSERT_TRUE(Frames(3));
    const engine::RgbaImage before = last;
    ASSERT_EQ(before.width, kWidth);

    const SDL_Point centre = RootPoint({kWidth / 2.0f, kHeight / 2.0f});
    XTestFakeMotionEvent(X(), -1, centre.x, centre.y, 0);
    Key(XK_F11);
    ASSERT_TRUE(FramesUntil(60, [&] { return world->GetSystem<engine::Screen>().Width() == 640; }));
    EXPECT_TRUE(host->Window().Fullscreen());
    EXPECT_EQ(world->GetSettings().screenHeight, 480);
    ASSERT_TRUE(FramesUntil(60, [&] { return XSize() == std::make_pair(640, 480); }))
        << "the window itself covers the display, not only SDL's idea of it";
    ASSERT_TRUE(Frames(2));
    EXPECT_EQ(last.width, 640);
    EXPECT_FLOAT_EQ(scene.camera->Aspect(), 640.0f / 480);
    EXPECT_LE(DifferentFraction(last, world->GetSystem<engine::Screen>().Image()), 0.01)
        << "the window shows the whole frame drawn for the full screen";

    Key(XK_F11);
    ASSERT_TRUE(FramesUntil(60, [&] { return world->GetSystem<engine::Screen>().Width() == kWidth; }));
    EXPECT_FALSE(host->Window().Fullscreen());
    ASSERT_TRUE(FramesUntil(60, [&] { return XSize() == std::make_pair(kWidth, kHeight); }));
    ASSERT_TRUE(Frames(2));
    EXPECT_LE(DifferentFraction(last, before), 0.01) << "back from full screen the picture is as it was";
    EXPECT_TRUE(log->Contains(engine::LogLevel::Info, "Window: the screen is now 640x480 (full screen)"));
}

TEST_F(WindowHostTest, TheWindowHasTheScreenSizeAskedAndIsShrunkOnlyWhenItDoesNotFit) {
    // The server's display is 640x480.
    OpenHost(1.0 / 30, false, 300, 400);
    ASSERT_TRUE(Frames(2));
    EXPECT_EQ(XSize(), std::make_pair(300, 400));
    EXPECT_EQ(world->GetSettings().screenWidth, 300);
    EXPECT_EQ(world->GetSettings().screenHeight, 400);
    EXPECT_TRUE(host->Window().FitNote().empty());
    host.reset();

    world = std::make_unique<engine::World>();
    OpenHost(1.0 / 30, false, 540, 1170);
    ASSERT_TRUE(Frames(2));
    EXPECT_EQ(XSize(), std::make_pair(221, 480));
    EXPECT_EQ(world->GetSettings().screenWidth, 221);
    EXPECT_TRUE(log->Contains(engine::LogLevel::Info,
                              "Window: the screen 540x1170 does not fit the display (640x480 usable): the window opens "
                              "at 221x480, the same shape"))
        << ::testing::PrintToString(log->Texts());
}

TEST_F(WindowHostTest, AnIdleWindowIsNotDrawnAgainUntilSomethingChanges) {
    OpenHost(std::nullopt);  // the real-time clock of a window without a visit
    StopSpinning();
    ASSERT_TRUE(Frames(3));
    const long long presented = host->FramesPresented();
    const long long shown = host->FramesShown();
    const double gameBefore = world->GetTime().time;
    const auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(Frames(10));
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    EXPECT_TRUE(host->Idle());
    EXPECT_LE(host->FramesPresented() - presented, 1) << "nothing changed: nothing to draw";
    EXPECT_GE(wall, 0.6) << "ten idle frames take most of a second, not a sixth of one";
    // (A sixtieth of a second a frame would have made 0.17 s of game time.)
    EXPECT_NEAR(world->GetTime().time - gameBefore, wall, 0.3) << "the game keeps real time while idle";

    // Moving again: every frame is drawn.
    scene.pad->GetComponent<Spinner>()->SetEnabled(true);
    const long long presentedMoving = host->FramesPresented();
    ASSERT_TRUE(Frames(12));
    EXPECT_FALSE(host->Idle());
    EXPECT_GE(host->FramesPresented() - presentedMoving, 11);

    // Still again, then the mouse moves: that frame is drawn.
    StopSpinning();
    ASSERT_TRUE(Frames(4));
    ASSERT_TRUE(host->Idle());
    EXPECT_GT(host->FramesShown(), shown);
    const long long presentedStill = host->FramesPresented();
    const SDL_Point inside = RootPoint({kWidth / 3.0f, kHeight / 3.0f});
    XTestFakeMotionEvent(X(), -1, inside.x, inside.y, 0);
    XSync(X(), False);
    EXPECT_TRUE(FramesUntil(5, [&] { return host->FramesPresented() > presentedStill; })) << "input is drawn";
}

TEST_F(WindowHostTest, TheWindowOpensOnTheStartScreenUntilACardIsFound) {
    OpenHost(1.0 / 30, true, 480, 320);
    StopSpinning();
    engine::RgbaImage last;
    host->onPresented = [&](const engine::RgbaImage& image) { last = image; };
    ASSERT_TRUE(Frames(2));
    EXPECT_TRUE(host->StartScreenShown());
    EXPECT_GT(DifferentFraction(last, world->GetSystem<engine::Screen>().Image()), 0.03) << "the start screen is over the frame";

    const SDL_Point centre = RootPoint({240, 160});
    XTestFakeMotionEvent(X(), -1, centre.x, centre.y, 0);
    Key(XK_h);
    ASSERT_TRUE(FramesUntil(60, [&] { return host->HelpShown(); }));
    EXPECT_FALSE(host->StartScreenShown()) << "the help takes its place";
    Key(XK_h);
    ASSERT_TRUE(FramesUntil(60, [&] { return !host->HelpShown() && host->StartScreenShown(); }));

    Key(XK_1);  // the card is found
    ASSERT_TRUE(FramesUntil(60, [&] { return !host->StartScreenShown(); }));
    ASSERT_TRUE(Frames(1));
    EXPECT_LE(DifferentFraction(last, world->GetSystem<engine::Screen>().Image()), 0.01) << "only the frame is shown";
    Key(XK_1);  // and lost again
    ASSERT_TRUE(FramesUntil(60, [&] { return host->StartScreenShown(); }));
}

TEST_F(WindowHostTest, AResizedWindowLaysTheInterfaceOutInTheFirstFrameAtTheNewSize) {
    OpenHost();
    // A canvas over the screen and a 40x20 element held 4 pixels in from its top
    // right corner.
    engine::GameObject* canvas = world->CreateGameObject("Canvas");
    canvas->AddComponent<engine::RectTransform>();
    canvas->AddComponent<engine::Canvas>();
    engine::GameObject* stats = world->CreateGameObject("Stats");
    stats->GetTransform().SetParent(&canvas->GetTransform(), false);
    auto* corner = stats->AddComponent<engine::RectTransform>();
    corner->anchorMin = corner->anchorMax = corner->pivot = {1, 1};
    corner->sizeDelta = {40, 20};
    corner->SetAnchoredPosition({-4, -4});
    // "x,y wxh" of the element on the screen (pixels from the bottom left).
    auto place = [&] {
        const std::optional<engine::Rect> r = corner->ScreenRect();
        if (!r) return std::string("nowhere");
        return std::to_string(int(std::lround(r->x))) + "," + std::to_string(int(std::lround(r->y))) + " " +
               std::to_string(int(std::lround(r->width))) + "x" + std::to_string(int(std::lround(r->height)));
    };
    ASSERT_TRUE(Frames(2));
    EXPECT_EQ(place(), "116,96 40x20");

    struct Size {
        int width, height;
    };
    for (const Size size : {Size{200, 300}, Size{300, 100}, Size{kWidth, kHeight}}) {
        SDL_SetWindowSize(host->Window().Handle(), size.width, size.height);
        // Frame by frame until one is drawn at the new size: that frame's layout
        // already had the element in the new corner.
        ASSERT_TRUE(FramesUntil(60, [&] { return world->GetSystem<engine::Screen>().Width() == size.width; }));
        EXPECT_EQ(world->GetSystem<engine::Screen>().Height(), size.height);
        EXPECT_EQ(place(), std::to_string(size.width - 44) + "," + std::to_string(size.height - 24) + " 40x20")
            << size.width << "x" << size.height;
    }
}

TEST_F(WindowHostTest, ClosingTheWindowEndsTheRun) {
    OpenHost();
    ASSERT_TRUE(Frames(2));
    // What a window manager sends for the close button.
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    ASSERT_TRUE(SDL_GetWindowWMInfo(host->Window().Handle(), &info));
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = info.info.x11.window;
    e.xclient.message_type = XInternAtom(X(), "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(X(), "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(X(), info.info.x11.window, False, NoEventMask, &e);
    XFlush(X());
    bool closed = false;
    for (int i = 0; i < 100 && !closed; ++i) {
        XSync(X(), False);
        closed = !Frames(1);
    }
    EXPECT_TRUE(closed);
    EXPECT_TRUE(host->Closed());
    EXPECT_FALSE(host->BeginFrame()) << "stays closed";
}

TEST_F(WindowHostTest, TheSoundRunsInStepWithTheFramesWithinTheLatencyBound) {
    OpenHost();
    SoundDevice* sound = host->Sound();
    ASSERT_NE(sound, nullptr);
    EXPECT_LE(sound->LatencyBound(), 0.050 + 1e-9);
    double worst = 0;
    for (int i = 0; i < 30; ++i) {
        ASSERT_TRUE(Frames(1));
        worst = std::max(worst, sound->QueuedSeconds() + sound->DeviceBufferFrames() / 48000.0);
    }
    EXPECT_LE(worst, sound->LatencyBound() + 1e-9);
    // A second of frames paced in real time: the device played most of a second.
    const double played = static_cast<double>(sound->FramesPlayed()) / 48000;
    EXPECT_GT(played, 0.5);
    EXPECT_LT(played, 1.1);
}

TEST(WindowSystemTest, WithoutADisplayOpeningSaysSoInOneLine) {
    const char* saved = std::getenv("DISPLAY");
    const std::string display = saved ? saved : "";
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("SDL_VIDEODRIVER");
    std::string error;
    auto host = WindowHost::Open(WindowHostOptions{}, &error);
    if (!display.empty()) setenv("DISPLAY", display.c_str(), 1);
    EXPECT_FALSE(host);
    EXPECT_EQ(error, "no window system to open a window on (neither DISPLAY nor WAYLAND_DISPLAY is set)");
}

TEST(WindowSystemTest, AnUnreachableDisplayIsNoWindowSystem) {
    setenv("DISPLAY", ":4711", 1);
    std::string error;
    auto host = WindowHost::Open(WindowHostOptions{}, &error);
    unsetenv("DISPLAY");
    EXPECT_FALSE(host);
    EXPECT_EQ(error.rfind("no window system: the display cannot be reached (DISPLAY=:4711", 0), 0u) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos);
}

}  // namespace
}  // namespace ardeno::window
