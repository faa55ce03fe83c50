// Scene files: a good scene builds objects, components, references, assets,
// templates and includes with every creation hook before any first-frame hook; a
// broken one reports every problem by file and JSON path and leaves nothing running.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "platform/engine/core/resources.h"
#include "platform/engine/reflect/type_builder.h"
#include "platform/engine/scene/scene_loader.h"
#include "platform/engine/media/png_file.h"
#include "platform/engine/media/texture_2d.h"
#include "platform/engine/physics/rigidbody_2d.h"
#include "platform/engine/register_types.h"
#include "platform/engine/testing/world_fixture.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Writes its hooks into one list, and holds a value of each kind a scene sets.
class Probe : public Component {
public:
    // One list serves every Probe in the process, because the loader makes the components and the
    // tests hold no pointer to them beforehand. It outlives a test, so the fixture has to clear
    // it.
    static std::vector<std::string>& Calls() {
        static std::vector<std::string> calls;
        return calls;
    }
    // Each recorded call starts with this id. The loader must set it before the creation hooks
    // run, or the list would show ".Awake" instead of "a.Awake".
    std::string id;
    int count = 0;
    // A scene file gives this as an object path such as "A/Child", and the loader turns the path
    // into the object.
    Ref<GameObject> other;
    // Also written as an object path, but it resolves to the Probe on that object. An object
    // without one is a reported problem.
    Ref<Probe> peer;
    // Given by the name of an asset, or by the asset's file name.
    std::shared_ptr<Texture2D> picture;
    void Awake() override { Calls().push_back(id + ".Awake"); }
    void Start() override { Calls().push_back(id + ".Start"); }
    // Recorded as well, so a test that expects an empty list also proves that objects taken back
    // got no destroy hook.
    void OnDestroy() override { Calls().push_back(id + ".OnDestroy"); }
};

// Gives each test a world that knows Probe and a folder of its own holding one picture. Tests
// write scene files with Write, load them with Load and compare the problems through Texts.
class SceneLoaderTest : public testing::WorldFixture {
protected:
    SceneLoaderTest() {
        RegisterTypes(*world);
        // The strings registered here are the "type" value and the keys that the scene texts below
        // use. A key not listed is reported as an unknown field.
        world->Types()
            .Register<Probe>("Probe")
            .Field("id", &Probe::id)
            .Field("count", &Probe::count)
            .Field("other", &Probe::other)
            .Field("peer", &Probe::peer)
            .Field("picture", &Probe::picture);
        // Calls left by an earlier test in the same process would otherwise appear in this one's
        // list.
        Probe::Calls().clear();
        // The process id and the test name keep test programs that run at the same time out of
        // each other's files. A parameterised test has a '/' in its name, so its folder lies one
        // level deeper.
        dir = fs::temp_directory_path() / ("scene_loader_test_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Files left by an earlier run that had the same process id must not be found by this one.
        fs::remove_all(dir);
        // A scene that names no assets folder finds its files in "assets" beside it, which is why
        // most tests pass no options.
        fs::create_directories(dir / "assets");
        // 2 x 2 texels of 4 bytes make the 16 bytes. The width of 2 later tells this picture from
        // a 4 x 4 one with the same file name.
        RgbaImage image{2, 2, std::vector<std::uint8_t>(16, 200)};
        WritePng((dir / "assets" / "card.png").string(), image);
    }
    ~SceneLoaderTest() override { fs::remove_all(dir); }

    void Write(const std::string& name, const std::string& text) {
        // Lets a test write "parts/peer.json" without making the folder first.
        fs::create_directories((dir / name).parent_path());
        // The stream is a temporary, so it is closed and flushed at the end of this statement,
        // before a loader opens the file.
        std::ofstream(dir / name) << text;
    }
    // Writes the text as scene.json and loads it from disk. The last argument to the loader is the
    // name that problems show, so expected texts can say "scenes/scene.json" whatever the
    // temporary folder is called. Included files are then named beside it, as "scenes/bad.json".
    SceneResult Load(const std::string& text, SceneOptions options = {}) {
        Write("scene.json", text);
        return SceneLoader(*world).Load(dir / "scene.json", options, "scenes/scene.json");
    }
    // Turns problems into "file: JSON path: message" lines. Comparing the whole list makes a
    // surplus problem fail a test as much as a lacking one.
    static std::vector<std::string> Texts(const SceneResult& r) {
        std::vector<std::string> out;
        for (const auto& p : r.problems) out.push_back(p.Text());
        return out;
    }
    fs::path dir;
};

TEST_F(SceneLoaderTest, BuildsObjectsComponentsReferencesAndAssets) {
    // An included file holds a single object, not a whole scene, and takes the place of the
    // "$include" entry in the list.
    Write("parts/peer.json", R"({"name": "B", "components": [{"type": "Probe", "id": "b"}]})");
    // Object A refers to B, which comes later and from another file, so references can be resolved
    // only once all objects exist. The two bodies give the same enum field once by name and once
    // by number.
    const SceneResult r = Load(R"({
      "format": 1,
      "assets": [{"name": "card", "file": "card.png"}],
      "objects": [
        {"name": "A", "tag": "MainCamera", "layer": 5, "position": [1, 2, 3], "rotation": [0, 90, 0],
         "scale": [2, 2, 2],
         "components": [{"type": "Probe", "id": "a", "count": 7, "other": "A/Child", "peer": "B",
                         "picture": "card"},
                        {"type": "Rigidbody2D", "bodyType": "Kinematic"},
                        {"type": "Rigidbody2D", "bodyType": 2}],
         "children": [{"name": "Child", "active": false}]},
        {"$include": "parts/peer.json"}
      ]})");
    ASSERT_TRUE(r.Ok()) << ::testing::PrintToString(Texts(r));
    // The roots are A and the included B. Child hangs below A and does not count.
    ASSERT_EQ(r.roots.size(), 2u);
    GameObject* a = world->Find("A");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->tag, "MainCamera");
    EXPECT_EQ(a->layer, 5);
    EXPECT_NEAR(a->GetTransform().LocalPosition().z, 3, 1e-6);
    EXPECT_NEAR(a->GetTransform().LocalEulerAngles().y, 90, 1e-3);
    EXPECT_NEAR(a->GetTransform().LocalScale().x, 2, 1e-6);
    // The child is loaded inactive, so the lookup passes true as its second argument.
    GameObject* child = world->Find("A/Child", true);
    ASSERT_NE(child, nullptr);
    EXPECT_FALSE(child->ActiveSelf());
    auto* probe = a->GetComponent<Probe>();
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->count, 7);
    // The very object is compared, not its name, so the path "A/Child" must have led to this
    // child.
    EXPECT_EQ(probe->other.Get(), child);
    // A reference to a component of an object further on in the file.
    ASSERT_NE(probe->peer.Get(), nullptr);
    EXPECT_EQ(probe->peer->id, "b");
    ASSERT_NE(probe->picture, nullptr);
    EXPECT_EQ(probe->picture->Width(), 2);
    // Two components of one type on an object are both kept, in the order of the file.
    auto bodies = a->GetComponents<Rigidbody2D>();
    ASSERT_EQ(bodies.size(), 2u);
    EXPECT_EQ(bodies[0]->bodyType, RigidbodyType2D::Kinematic);
    // The number 2 in the file stands for Static.
    EXPECT_EQ(bodies[1]->bodyType, RigidbodyType2D::Static);
    // Every creation hook of the file ran at load, the first-frame hooks only in the frame.
    EXPECT_EQ(Probe::Calls(), (std::vector<std::string>{"a.Awake", "b.Awake"}));
    // The first frame adds the Start calls. The list is not cleared in between, so the second
    // comparison also shows that no Awake ran twice.
    Step();
    EXPECT_EQ(Probe::Calls(), (std::vector<std::string>{"a.Awake", "b.Awake", "a.Start", "b.Start"}));
}

// A picture's clear texels take the colour of the nearest one that shows, so that a
// filter mixing them at an edge brings in no black; alpha is kept, and a picture
// with no texel showing keeps its colours. Pictures are sampled from mip levels.
TEST_F(SceneLoaderTest, PicturesLoadTrilinearWithClearTexelsColouredFromTheirNeighbours) {
    // Rows top first: a red texel at column 1 of the top row, a blue one at the
    // bottom right, the rest clear black; and a picture clear everywhere.
    RgbaImage edge{4, 3, std::vector<std::uint8_t>(4 * 3 * 4, 0)};
    // Pixels lie row by row from the top, 4 bytes each. For x 3, y 2 in the 4-wide picture the
    // offset is (2 * 4 + 3) * 4 = 44, the last texel of the 48 bytes.
    auto set = [&](RgbaImage& im, int x, int y, std::array<std::uint8_t, 4> v) {
        std::copy(v.begin(), v.end(), im.pixels.begin() + (static_cast<size_t>(y) * im.width + x) * 4);
    };
    set(edge, 1, 0, {255, 0, 0, 255});
    set(edge, 3, 2, {0, 0, 255, 128});
    WritePng((dir / "assets" / "edge.png").string(), edge);
    // Both texels are clear but carry different colours, so a loader that wiped or mixed them
    // would be noticed.
    RgbaImage clear{2, 1, {10, 20, 30, 0, 40, 50, 60, 0}};
    WritePng((dir / "assets" / "clear.png").string(), clear);
    const SceneResult r = Load(R"({"assets": [{"name": "edge", "file": "edge.png"}, {"name": "clear", "file": "clear.png"}],
                                   "objects": []})");
    ASSERT_TRUE(r.Ok()) << ::testing::PrintToString(Texts(r));
    // A loaded scene leaves its assets registered under their names, even when it has no objects
    // that use them.
    auto texture = world->GetResources().Load<Texture2D>("edge");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->filterMode, FilterMode::Trilinear);
    const std::vector<Color32> px = texture->GetPixels32();  // row 0 is the picture's bottom
    // The picture is 3 rows high, so the top row is row 2 of the texture: at(1, 0) reads px[2 * 4
    // + 1], and at(3, 2) reads px[3].
    auto at = [&](int x, int yFromTop) { return px[static_cast<size_t>(2 - yFromTop) * 4 + x]; };
    struct Case {
        // Counted from the top, as the picture was written. Besides the two coloured texels, the
        // cases are clear ones directly beside red or blue. Texels equally far from both, such as
        // (2, 1), are left out, since either colour would do there.
        int x, y;
        Color32 want;
    } cases[] = {{1, 0, {255, 0, 0, 255}}, {0, 0, {255, 0, 0, 0}}, {2, 0, {255, 0, 0, 0}}, {1, 1, {255, 0, 0, 0}},
                 {3, 2, {0, 0, 255, 128}}, {3, 1, {0, 0, 255, 0}}, {2, 2, {0, 0, 255, 0}}};
    for (const Case& c : cases) {
        const Color32 got = at(c.x, c.y);
        // The casts to int make a failure print the channels as numbers. Eight-bit values would
        // come out as characters.
        EXPECT_TRUE(got.r == c.want.r && got.g == c.want.g && got.b == c.want.b && got.a == c.want.a)
            << c.x << "," << c.y << ": " << int(got.r) << " " << int(got.g) << " " << int(got.b) << " " << int(got.a);
    }
    // No texel shows here, so there is no colour to spread and the written ones must come back
    // unchanged.
    auto none = world->GetResources().Load<Texture2D>("clear");
    ASSERT_NE(none, nullptr);
    const std::vector<Color32> kept = none->GetPixels32();
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].r, 10);
    EXPECT_EQ(kept[1].b, 60);
    EXPECT_EQ(kept[1].a, 0);
}

TEST_F(SceneLoaderTest, TemplatesStayOutsideTheSceneUntilCopied) {
    // A reference inside a template is a path that starts at the template's own name.
    const SceneResult r = Load(R"({
      "templates": [{"name": "OneShotAudio", "components": [{"type": "Probe", "id": "t", "other": "OneShotAudio/Inner"}],
                     "children": [{"name": "Inner"}]}],
      "objects": []})");
    ASSERT_TRUE(r.Ok()) << ::testing::PrintToString(Texts(r));
    // Even the lookup that takes in inactive objects must not find the template, as it is no part
    // of the scene.
    EXPECT_EQ(world->Find("OneShotAudio", true), nullptr);
    auto tmpl = world->GetResources().Load<GameObject>("OneShotAudio");
    ASSERT_NE(tmpl, nullptr);
    // Loading the template ran none of its hooks. The first one comes with the copy.
    EXPECT_TRUE(Probe::Calls().empty());
    GameObject* copy = world->Instantiate(*tmpl);
    auto* probe = copy->GetComponent<Probe>();
    ASSERT_NE(probe, nullptr);
    // The copy's reference points into the copy.
    ASSERT_NE(probe->other.Get(), nullptr);
    // The template and the copy each have a child named "Inner", so the name would prove nothing.
    // The parent shows which of the two the reference reached.
    EXPECT_EQ(probe->other->GetTransform().Parent(), &copy->GetTransform());
    EXPECT_EQ(Probe::Calls(), (std::vector<std::string>{"t.Awake"}));
}

// One faulty scene and the one problem it must give.
struct BrokenCase {
    // Becomes part of the test's name, where GoogleTest accepts only letters, digits and
    // underscores, and it must differ from the other names in the table.
    const char* name;
    const char* scene;
    // The complete text of the problem, file and JSON path included, not just a part of it.
    const char* problem;
};

// Every row runs as a test of its own, with a new world and folder, so one broken scene cannot
// affect the next.
class BrokenSceneTest : public SceneLoaderTest, public ::testing::WithParamInterface<BrokenCase> {};

TEST_P(BrokenSceneTest, NamesFilePathAndFault) {
    // These two are written for every row, though only a few include them. One includes itself,
    // the other has a wrong field value.
    Write("loop.json", R"({"$include": "loop.json"})");
    Write("bad.json", R"({"name": "X", "components": [{"type": "Probe", "count": "many"}]})");
    const SceneResult r = Load(GetParam().scene);
    // Comparing with a list of one means that a fault must not draw further problems after it,
    // such as a complaint about a component that could not be built.
    EXPECT_EQ(Texts(r), std::vector<std::string>{GetParam().problem});
    // After a failure nothing may be left: no roots in the result, no objects in the world and no
    // hook run, not even OnDestroy.
    EXPECT_TRUE(r.roots.empty());
    EXPECT_TRUE(world->Objects().empty());
    EXPECT_TRUE(Probe::Calls().empty());
}

// Paths count from 0 and start at the root of the file they name. The fault in bad.json is
// therefore at "/components/0/count", not below the "/objects/1" that included it, and the loop is
// reported in loop.json, whose own include closes the circle. For a key given twice the path ends
// in that key. A new row needs exactly one fault, as the test expects exactly one problem.
const BrokenCase kBroken[] = {
    // The component named as a scene file names it, not as the compiler does.
    {"ReferenceToAComponentTheObjectLacks",
     R"({"objects": [{"name": "A", "components": [{"type": "Probe", "peer": "B"}]}, {"name": "B"}]})",
     "scenes/scene.json: /objects/0/components/0/peer: object 'B' has no Probe"},
    {"TextGivenANumber", R"({"objects": [{"name": "A", "components": [{"type": "Probe", "id": 3}]}]})",
     "scenes/scene.json: /objects/0/components/0/id: expected text, got number"},
    {"NumberGivenAText", R"({"objects": [{"name": "A", "components": [{"type": "Probe", "count": "3"}]}]})",
     "scenes/scene.json: /objects/0/components/0/count: expected whole number, got text"},
    {"FractionForAWholeNumber", R"({"objects": [{"name": "A", "components": [{"type": "Probe", "count": 1.5}]}]})",
     "scenes/scene.json: /objects/0/components/0/count: expected a whole number, got 1.5"},
    {"UnknownType", R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})",
     "scenes/scene.json: /objects/0/components/0/type: unknown component type 'Nope'"},
    {"UnknownField", R"({"objects": [{"name": "A", "components": [{"type": "Probe", "speed": 1}]}]})",
     "scenes/scene.json: /objects/0/components/0/speed: Probe has no field 'speed'"},
    {"NoType", R"({"objects": [{"name": "A", "components": [{"id": "x"}]}]})",
     "scenes/scene.json: /objects/0/components/0: a component needs a \"type\" (text)"},
    {"UnknownObjectKey", R"({"objects": [{"name": "A", "colour": 1}]})",
     "scenes/scene.json: /objects/0/colour: unknown key 'colour' in an object"},
    {"UnknownTopKey", R"({"object": []})", "scenes/scene.json: /object: unknown key 'object' in a scene"},
    {"NoName", R"({"objects": [{"tag": "x"}]})", "scenes/scene.json: /objects/0: an object needs a name (text)"},
    {"SlashInName", R"({"objects": [{"name": "a/b"}]})",
     "scenes/scene.json: /objects/0/name: an object name cannot hold '/'"},
    {"LayerOutOfRange", R"({"objects": [{"name": "A", "layer": 40}]})",
     "scenes/scene.json: /objects/0/layer: a layer is a number from 0 to 31, got 40"},
    {"ReferenceToNoObject", R"({"objects": [{"name": "A", "components": [{"type": "Probe", "other": "B"}]}]})",
     "scenes/scene.json: /objects/0/components/0/other: no object at path 'B'"},
    {"UnknownEnumName", R"({"objects": [{"name": "A", "components": [{"type": "Rigidbody2D", "bodyType": "Floaty"}]}]})",
     "scenes/scene.json: /objects/0/components/0/bodyType: unknown RigidbodyType2D value 'Floaty' (one of Dynamic, "
     "Kinematic, Static)"},
    {"EnumNumberOutOfRange", R"({"objects": [{"name": "A", "components": [{"type": "Rigidbody2D", "bodyType": 3}]}]})",
     "scenes/scene.json: /objects/0/components/0/bodyType: number 3 is out of range"},
    {"AssetOutsideItsFolder", R"({"assets": [{"name": "x", "file": "../scene.json"}]})",
     "scenes/scene.json: /assets/0/file: '../scene.json' lies outside the assets folder"},
    {"UnknownAssetKind", R"({"assets": [{"name": "x", "kind": "hologram", "file": "card.png"}]})",
     "scenes/scene.json: /assets/0/kind: unknown asset kind 'hologram' (one of audio, material, sprite, texture, timeline)"},
    {"AssetNamedTwice", R"({"assets": [{"name": "x", "file": "card.png"}, {"name": "x", "file": "card.png"}]})",
     "scenes/scene.json: /assets/1/name: a second asset named 'x'"},
    {"NotAnAssetName", R"({"assets": [{"name": "x", "file": "card.png"}],
                           "objects": [{"name": "A", "components": [{"type": "Probe", "picture": "y"}]}]})",
     "scenes/scene.json: /objects/0/components/0/picture: no resource named 'y'"},
    {"IncludesItself", R"({"objects": [{"$include": "loop.json"}]})",
     "scenes/loop.json: /$include: 'loop.json' includes itself"},
    {"IncludeOutsideTheFolder", R"({"objects": [{"$include": "../elsewhere.json"}]})",
     "scenes/scene.json: /objects/0/$include: '../elsewhere.json' lies outside the scene's folder"},
    {"IncludeMissing", R"({"objects": [{"$include": "none.json"}]})",
     "scenes/scene.json: /objects/0/$include: cannot read 'none.json'"},
    {"FaultInsideAnInclude", R"({"objects": [{"name": "A"}, {"$include": "bad.json"}]})",
     "scenes/bad.json: /components/0/count: expected whole number, got text"},
    {"WrongFormat", R"({"format": 2})", "scenes/scene.json: /format: this loader reads scene format 1, got 2"},
    {"KeyTwiceInAnObject", R"({"objects": [{"name": "A", "name": "B"}]})",
     "scenes/scene.json: /objects/0/name: the key 'name' appears twice"},
    {"KeyTwiceDeeper", R"({"objects": [{"name": "A"}, {"name": "B", "components": [{"type": "Probe", "id": "a",
                           "count": 1, "id": "b"}]}]})",
     "scenes/scene.json: /objects/1/components/0/id: the key 'id' appears twice"},
    {"KeyTwiceAtTheTop", R"({"objects": [], "objects": [{"name": "A"}]})",
     "scenes/scene.json: /objects: the key 'objects' appears twice"},
};

// The generator names each test after its row, so a failure shows the kind of fault instead of an
// index.
INSTANTIATE_TEST_SUITE_P(Table, BrokenSceneTest, ::testing::ValuesIn(kBroken),
                         [](const auto& info) { return std::string(info.param.name); });

// Cases whose message carries a reader's or parser's own words: the location is the test.
TEST_F(SceneLoaderTest, ProblemsWithReaderWordsStillNameTheirPlace) {
    struct Case {
        const char* scene;
        // The expected text up to the point where words from elsewhere begin.
        const char* prefix;
    };
    for (const Case& c : {Case{R"({"objects": [{"name": "A", "position": [1]}]})", "scenes/scene.json: /objects/0/position: "},
                          Case{R"({"objects": [{"name": "A", "components": [{"type": "Probe", "peer": "B"}]}, {"name": "B"}]})",
                               "scenes/scene.json: /objects/0/components/0/peer: object 'B' has no "},
                          Case{R"({"assets": [{"name": "x", "file": "gone.png"}]})",
                               "scenes/scene.json: /assets/0/file: no file 'gone.png' in the assets folder "},
                          Case{R"({"objects": [)", "scenes/scene.json: /: not valid JSON: parse error"}}) {
        const SceneResult r = Load(c.scene);
        // An assertion that ends the test, because the next line reads the first problem and must
        // not do so on an empty list.
        ASSERT_EQ(r.problems.size(), 1u) << c.scene;
        // Searching backwards from position 0 can match only at the start, so this asks whether
        // the text begins with the prefix.
        EXPECT_EQ(r.problems[0].Text().rfind(c.prefix, 0), 0u) << r.problems[0].Text();
    }
}

// A scene whose assets folder is not there gets one line for the folder, not one for
// every asset in it; a scene without assets needs no folder.
TEST_F(SceneLoaderTest, AMissingAssetsFolderIsOneProblem) {
    // A fragment without braces, so that each load below can put it into a scene of its own.
    const std::string assets = R"("assets": [{"name": "a", "file": "card.png"}, {"name": "b", "file": "card.png"}])";
    SceneOptions elsewhere;
    // The folder comes from the options here, so the problem is placed at "/assets", the part of
    // the scene that needs it.
    elsewhere.assetsFolder = dir / "nowhere";
    SceneResult r = Load("{" + assets + "}", elsewhere);
    EXPECT_EQ(Texts(r), (std::vector<std::string>{"scenes/scene.json: /assets: assets folder " +
                                                  (dir / "nowhere").string() + " does not exist"}));
    // Now the scene names the folder itself. The problem moves to "/assetsFolder", and the
    // relative name is taken from the scene file's folder.
    r = Load(R"({"assetsFolder": "gone", )" + assets + "}");
    EXPECT_EQ(Texts(r), (std::vector<std::string>{"scenes/scene.json: /assetsFolder: assets folder " +
                                                  (dir / "gone").string() + " does not exist"}));
    // The options still point to the folder that does not exist, but with no assets to read that
    // is no problem.
    EXPECT_TRUE(Load(R"({"objects": [{"name": "A"}]})", elsewhere).Ok());
}

TEST_F(SceneLoaderTest, EveryProblemOfAFileIsReportedTogetherAndNothingRuns) {
    // Four faults of different kinds are spread over three objects. The second object also has a
    // good component type after the unknown one, whose fields must still be checked.
    const SceneResult r = Load(R"({"objects": [
        {"name": "A", "components": [{"type": "Probe", "id": "a", "count": "x"}]},
        {"name": "B", "components": [{"type": "Nope"}, {"type": "Probe", "id": "b", "other": "Z"}]},
        {"name": "C", "layer": -1}]})");
    // The problems come in stages rather than in file order: first the objects' own keys, then the
    // component types, then field values and references. That is why the third object's layer
    // leads the list.
    EXPECT_EQ(Texts(r), (std::vector<std::string>{
                            "scenes/scene.json: /objects/2/layer: a layer is a number from 0 to 31, got -1",
                            "scenes/scene.json: /objects/1/components/0/type: unknown component type 'Nope'",
                            "scenes/scene.json: /objects/0/components/0/count: expected whole number, got text",
                            "scenes/scene.json: /objects/1/components/1/other: no object at path 'Z'"}));
    // Several frames are run so that a first-frame or destroy hook that was merely put off would
    // still show up.
    Step(3);
    EXPECT_TRUE(Probe::Calls().empty());
    EXPECT_TRUE(world->Objects().empty());
}

TEST_F(SceneLoaderTest, ACheckBuildsEverythingAndRunsNothing) {
    SceneOptions check;
    check.checkOnly = true;
    const SceneResult r = Load(R"({"objects": [{"name": "A", "components": [{"type": "Probe", "id": "a"}]}]})", check);
    EXPECT_TRUE(r.Ok());
    // The counts tell what was built, although nothing of it stays in the world.
    EXPECT_EQ(r.objectCount, 1);
    EXPECT_EQ(r.componentCount, 1);
    // A frame must not bring up anything that the check built either.
    Step();
    EXPECT_TRUE(world->Objects().empty());
    EXPECT_TRUE(Probe::Calls().empty());
}

// A scene that fails (or is only checked) takes back every name it registered: a
// later scene from another folder with the same names gets its own assets and
// templates, also where a field names an asset by its file, and a name the failed
// scene replaced stands for what it stood for before.
TEST_F(SceneLoaderTest, AFailedOrCheckedSceneTakesBackTheNamesItRegistered) {
    // A format string for snprintf: the %s takes the fault, and any other percent sign added to
    // the scene would have to be doubled.
    const char* first = R"({
      "assets": [{"name": "card", "file": "card.png"}, {"name": "kept", "file": "card.png"}],
      "templates": [{"name": "Holder", "components": [{"type": "Probe", "id": "stale"}]}],
      "objects": [{"name": "A", "components": [{"type": "Probe", "picture": "card"}%s]}]})";
    struct Case {
        const char* name;
        // Put in directly after the first component, hence the leading comma. An empty text leaves
        // the scene valid.
        const char* fault;
        bool checkOnly;
    } cases[] = {{"broken", R"(, {"type": "Nope"})", false}, {"checked", "", true}};
    // The later scene's own folder, with a 4 x 4 picture of the same file name.
    fs::create_directories(dir / "other" / "assets");
    // 4 x 4 texels of 4 bytes are 64 bytes. A width of 4 instead of 2 shows that this file was
    // read and not the first scene's card.png.
    WritePng((dir / "other" / "assets" / "card.png").string(), RgbaImage{4, 4, std::vector<std::uint8_t>(64, 90)});
    // The picture is asked for by its file name, not by the asset name "card", because both kinds
    // of name have to be taken back.
    std::ofstream(dir / "other" / "scene.json") << R"({
      "assets": [{"name": "card", "file": "card.png"}],
      "templates": [{"name": "Holder", "components": [{"type": "Probe", "id": "fresh"}]}],
      "objects": [{"name": "B", "components": [{"type": "Probe", "picture": "card.png"}]}]})";

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Resources& resources = world->GetResources();
        // The later scene loads without fault, so its names are still registered when the second
        // round begins. They would make the Has checks below fail.
        for (const char* name : {"card", "card.png", "Holder"}) resources.Unregister(name);
        // Stands for something registered before the scene, under a name that the scene uses too.
        auto before = std::make_shared<Texture2D>(1, 1, TextureFormat::RGBA32);
        resources.Register("kept", before, 0);

        char text[1024];
        // snprintf cuts off what does not fit into the 1024 bytes. A scene grown beyond that would
        // arrive as incomplete JSON and fail for the wrong reason.
        std::snprintf(text, sizeof text, first, c.fault);
        SceneOptions options;
        options.checkOnly = c.checkOnly;
        const SceneResult r = Load(text, options);
        // The scene that is only checked has no fault and the other one does, so success and
        // checkOnly must agree.
        EXPECT_EQ(r.Ok(), c.checkOnly) << ::testing::PrintToString(Texts(r));
        for (const char* name : {"card", "card.png", "Holder"}) EXPECT_FALSE(resources.Has(name)) << name;
        // Compares the pointers: the same texture object must be back, not one that merely looks
        // like it.
        EXPECT_EQ(resources.Load("kept"), before) << "the name the scene replaced is as it was";

        const SceneResult later = SceneLoader(*world).Load(dir / "other" / "scene.json");
        ASSERT_TRUE(later.Ok()) << ::testing::PrintToString(Texts(later));
        auto* probe = world->Find("B")->GetComponent<Probe>();
        ASSERT_NE(probe->picture, nullptr);
        // A width of 2 would mean that the name still led to the first scene's picture.
        EXPECT_EQ(probe->picture->Width(), 4) << "the asset named by its file is the later scene's";
        auto holder = resources.Load<GameObject>("Holder");
        ASSERT_NE(holder, nullptr);
        // Both scenes have a template named "Holder", and only the id tells them apart.
        EXPECT_EQ(holder->GetComponent<Probe>()->id, "fresh");
        // Without this the second round would find the first round's B, and its checks would look
        // at the wrong object.
        world->DestroyImmediate(world->Find("B"));
    }
}

// A NUL byte ends the text for the JSON parser, which would then ignore whatever follows
// it; anything but white space after the document is refused as well.
TEST_F(SceneLoaderTest, NothingButWhiteSpaceFollowsTheDocument) {
    // The length is passed because a string made from the pointer alone would end at the NUL. The
    // first document takes 15 bytes, so the NUL is at byte 15, counted from 0. What follows it is
    // a faulty scene that must not go unnoticed.
    const std::string withNul("{\"objects\": []}\0{\"objects\": [{\"name\": 1}]}", 41);
    // Makes sure that the text really goes on past the NUL. Otherwise the load would be given a
    // plain valid scene.
    ASSERT_EQ(withNul.size(), 41u);
    SceneResult r = Load(withNul);
    EXPECT_EQ(Texts(r), std::vector<std::string>{"scenes/scene.json: /: a NUL byte at byte 15 (JSON text holds none)"});
    r = Load("{\"objects\": []}\n\t \n");
    EXPECT_TRUE(r.problems.empty());
    r = Load("{\"objects\": []} x");
    ASSERT_EQ(r.problems.size(), 1u);
    // The rest of the message is the parser's own wording, so only the loader's part is looked
    // for.
    EXPECT_NE(r.problems[0].message.find("not valid JSON"), std::string::npos) << r.problems[0].message;
    // An included file is held to the same.
    Write("part.json", std::string("{\"name\": \"A\"}\0", 14));
    r = Load(R"({"objects": [{"$include": "part.json"}]})");
    // The included document is 13 bytes long, so its NUL is at byte 13. The problem names the
    // included file, not the scene.
    EXPECT_EQ(Texts(r), std::vector<std::string>{"scenes/part.json: /: a NUL byte at byte 13 (JSON text holds none)"});
}

// A symbolic link inside the scene's or the assets' folder to a file elsewhere reads a
// file outside them, as a ".." would; a link that stays inside is fine.
TEST_F(SceneLoaderTest, SymbolicLinksOutOfTheFoldersAreRefused) {
    // A sibling folder whose path begins with the whole path of dir. A check that only compared
    // the beginnings of the path texts would take it for a place inside.
    const fs::path elsewhere = dir.string() + "_elsewhere";
    fs::create_directories(elsewhere);
    std::ofstream(elsewhere / "part.json") << R"({"name": "Outside"})";
    fs::copy_file(dir / "assets" / "card.png", elsewhere / "card.png");
    // Neither link has a ".." in its name, so the loader has to follow it to see where it leads.
    fs::create_symlink(elsewhere / "part.json", dir / "part.json");
    fs::create_symlink(elsewhere / "card.png", dir / "assets" / "linked.png");
    Write("inner.json", R"({"name": "Inner"})");
    // The counterparts: links whose targets stay within the scene's and the assets' folder.
    fs::create_symlink(dir / "inner.json", dir / "inner_link.json");
    fs::create_symlink(dir / "assets" / "card.png", dir / "assets" / "inner.png");
    SceneOptions options;
    options.assetsFolder = dir / "assets";
    SceneResult r = Load(R"({"objects": [{"$include": "part.json"}, {"$include": "inner_link.json"}]})");
    // A single problem for two includes shows that the inner link was accepted in the same load
    // that refused the outer one.
    EXPECT_EQ(Texts(r), std::vector<std::string>{
                            "scenes/scene.json: /objects/0/$include: 'part.json' lies outside the scene's folder"});
    r = Load(R"({"objects": [{"$include": "inner_link.json"}]})");
    // GoogleTest evaluates the streamed text only when the check fails, so front() is not called
    // on an empty list.
    EXPECT_TRUE(r.problems.empty()) << Texts(r).front();
    r = Load(R"({"assets": [{"name": "a", "file": "linked.png"}, {"name": "b", "file": "inner.png"}]})", options);
    EXPECT_EQ(Texts(r), std::vector<std::string>{
                            "scenes/scene.json: /assets/0/file: 'linked.png' lies outside the assets folder"});
    // This folder lies beside dir, so the fixture's destructor does not remove it.
    fs::remove_all(elsewhere);
}

// Checking a scene, and taking back one that failed, take time in proportion to its
// objects: four times the objects may take a little over four times as long, never the
// sixteen times of work that grows with the square (a list searched or compacted once
// an object). The best of three tries, so a busy machine does not decide it.
TEST_F(SceneLoaderTest, CheckingAndTakingBackTakeTimeInProportionToTheObjects) {
    // Every sibling is a root with one child that holds a Probe, so 1,500 siblings make 3,000
    // objects and 1,500 components. Both the list of roots and the parents' child lists are in
    // play.
    auto scene = [](int siblings, bool broken) {
        std::string text = R"({"objects": [)";
        for (int i = 0; i < siblings; ++i)
            text += std::string(i ? "," : "") + R"({"name": "O)" + std::to_string(i) +
                    R"(", "children": [{"name": "C", "components": [{"type": "Probe", "count": 1}]}]})";
        // The one fault comes after all the good objects. Its leading comma needs at least one
        // sibling before it.
        if (broken) text += R"(, {"name": "Broken", "layer": 40})";
        return text + "]}";
    };
    for (const bool broken : {false, true}) {
        auto once = [&](const std::string& text) {
            SceneOptions options;
            // The scene without a fault is only checked and the broken one is loaded in earnest,
            // so either way everything has to be taken back within the measured time.
            options.checkOnly = !broken;
            const auto start = std::chrono::steady_clock::now();
            // Loading from text keeps reading the disk out of the measurement. The text itself was
            // built before the clock started.
            const SceneResult r = SceneLoader(*world).LoadText(text, "big.json", dir, options);
            const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            EXPECT_EQ(r.problems.size(), broken ? 1u : 0u);
            EXPECT_TRUE(world->Objects().empty()) << "the scene is taken back";
            return took;
        };
        // Eight times the objects: linear work takes about eight times as long, quadratic
        // sixty-four. The two sizes take turns, and each keeps its best of five, so that a
        // busy machine slows both alike instead of one of them.
        const std::string smallText = scene(1500, broken), largeText = scene(12000, broken);
        // Larger than any real time, so the first round replaces both.
        double small = 1e9, large = 1e9;
        for (int round = 0; round < 5; ++round) {
            small = std::min(small, once(smallText));
            large = std::min(large, once(largeText));
        }
        // The limit of 24 lies between the 8 of linear work and the 64 of quadratic work. If the
        // small scene takes 0.01 s, the large one must stay under 0.24 s: linear growth needs
        // about 0.08 s, quadratic about 0.64 s.
        EXPECT_LT(large, 24 * small) << (broken ? "a failed load" : "a check") << ": 1,500 objects in " << small
                                    << " s, 12,000 in " << large << " s";
    }
}

TEST_F(SceneLoaderTest, HostileInputIsBoundedNotFatal) {
    // The brackets are balanced, so this is valid JSON and its depth is the only reason to refuse
    // it with the message below.
    std::string deep(5000, '[');
    deep += std::string(5000, ']');
    SceneResult r = SceneLoader(*world).LoadText(deep, "deep.json", dir);
    ASSERT_EQ(r.problems.size(), 1u);
    EXPECT_EQ(r.problems[0].Text(), "deep.json: /: nested more than 128 levels deep");
    std::string many = R"({"objects": [)";
    // Each of the 2,000 objects has a number for a name and so is a problem of its own, far more
    // than the loader will list.
    for (int i = 0; i < 2000; ++i) many += std::string(i ? "," : "") + R"({"name": 1})";
    many += "]}";
    r = SceneLoader(*world).LoadText(many, "many.json", dir);
    // 500 problems are kept, and one closing line says that there are more.
    EXPECT_EQ(r.problems.size(), 501u);
    EXPECT_EQ(r.problems.back().message, "more problems than shown; fix these first");
}

}  // namespace
}  // namespace engine
