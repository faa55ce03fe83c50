// Resources by name, the web request's file and archive reads, and input.
#include <gtest/gtest.h>
#include <zip.h>

#include <filesystem>
#include <fstream>

#include "platform/engine/core/resources.h"
#include "platform/engine/testing/world_fixture.h"
#include "platform/engine/services/web_request.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Gives each test, besides the fixture's world, a scratch directory that exists and is empty when
// the test body starts and is deleted with its contents afterwards.
class ServicesTest : public testing::WorldFixture {
protected:
    fs::path dir;
    void SetUp() override {
        // The process id keeps test processes running at once apart, and the test name keeps the
        // tests of one process apart.
        dir = fs::temp_directory_path() / ("engine-services-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A process id can come round again, so leftovers of an earlier run may sit under this
        // name. Removing a path that does not exist is not an error.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
};

TEST_F(ServicesTest, AsyncLoadProgressesOverFramesThenGivesTheAsset) {
    Resources& res = world->GetResources();
    // The last argument is the number of frames the load takes. With 4, each Step adds a quarter
    // to the progress.
    res.Register("Prop", [this] { return std::static_pointer_cast<Object>(world->CreateTemplate("Prop")); }, 4);
    auto req = res.LoadAsync("Prop");
    EXPECT_FALSE(req->IsDone());
    EXPECT_FLOAT_EQ(req->Progress(), 0.0f);
    std::vector<float> seen;
    // Progress is read after each Step, so the last sample is the 1.0 of the frame that finishes
    // the load. Quarters are exact in binary, which lets the list below be compared with plain
    // equality.
    while (!req->IsDone()) {
        Step();
        seen.push_back(req->Progress());
    }
    EXPECT_EQ(seen, (std::vector<float>{0.25f, 0.5f, 0.75f, 1.0f}));
    auto tmpl = req->AssetAs<GameObject>();
    ASSERT_TRUE(tmpl);
    EXPECT_FALSE(tmpl->IsInScene());
    EXPECT_EQ(res.Load<GameObject>("Prop"), tmpl) << "a loaded resource is shared";

    // Released only once nothing else holds it.
    req.reset();
    // The request is gone but tmpl still holds the asset, so this call releases nothing.
    EXPECT_TRUE(res.UnloadUnusedAssets().empty());
    tmpl.reset();
    EXPECT_EQ(res.UnloadUnusedAssets(), (std::vector<std::string>{"Prop"}));
    // Both calls count, including the one that had nothing to release.
    EXPECT_EQ(res.UnloadRequestCount(), 2);
}

TEST_F(ServicesTest, UnknownAndInstantResources) {
    Resources& res = world->GetResources();
    auto missing = res.LoadAsync("Nope");
    EXPECT_TRUE(missing->IsDone());
    EXPECT_EQ(missing->Asset(), nullptr);
    // Here a ready object is registered in place of a factory, with zero frames to wait.
    res.Register("Now", std::make_shared<Object>("now"), 0);
    auto now = res.LoadAsync("Now");
    EXPECT_TRUE(now->IsDone()) << "a zero-frame load is done when first asked";
    EXPECT_EQ(now->Asset()->Name(), "now");
    // The asset is a plain Object, so asking for it as a GameObject gives null and does not fail.
    EXPECT_EQ(res.Load<GameObject>("Now"), nullptr) << "typed load of another type";
    EXPECT_EQ(res.Load("nope"), nullptr) << "names are exact";
}

// A journal takes back the names changed while it was open, each to what it was
// (a loaded asset of a factory comes back with it); an inner journal that keeps its
// changes hands them to the outer one, which can still take them back.
TEST_F(ServicesTest, AJournalTakesBackTheRegistrationsMadeWhileOpen) {
    Resources& res = world->GetResources();
    // Counts the factory's runs. It must still be 1 at the end, which tells a restored asset from
    // one made afresh.
    int made = 0;
    res.Register("Prop", [&made] { ++made; return std::make_shared<Object>("prop"); }, 0);
    // Loaded before any journal opens, so that there is a finished asset for the journal to bring
    // back.
    auto prop = res.Load("Prop");
    res.Register("Kept", std::make_shared<Object>("kept"), 0);
    {
        Resources::Journal outer(res);
        res.Register("Prop", std::make_shared<Object>("other prop"), 0);
        {
            // This journal closes without TakeBack, so the added New and the removed Kept pass to
            // the outer one.
            Resources::Journal inner(res);
            res.Register("New", std::make_shared<Object>("new"), 0);
            res.Unregister("Kept");
        }
        {
            Resources::Journal inner(res);
            res.Register("Inner", std::make_shared<Object>("inner"), 0);
            inner.TakeBack();
            EXPECT_FALSE(res.Has("Inner"));
            EXPECT_TRUE(res.Has("New")) << "only its own changes";
        }
        EXPECT_EQ(res.Load("Prop")->Name(), "other prop");
        // Undoes the outer journal's own replacement of Prop together with the two changes handed
        // over by the first inner journal.
        outer.TakeBack();
    }
    EXPECT_FALSE(res.Has("New"));
    ASSERT_TRUE(res.Has("Kept"));
    EXPECT_EQ(res.Load("Kept")->Name(), "kept");
    EXPECT_EQ(res.Load("Prop"), prop) << "the factory's asset as it was loaded";
    EXPECT_EQ(made, 1);
    // Outside any journal, changes stay.
    res.Unregister("Prop");
    EXPECT_FALSE(res.Has("Prop"));
    EXPECT_EQ(res.Load("Prop"), nullptr);
}

// Writes an archive holding one entry. It returns void because the ASSERT macros leave the
// function with a plain return; a failure here ends this helper and not the calling test.
void WriteZip(const fs::path& archive, const std::string& entry, const std::string& content) {
    int err = 0;
    zip_t* z = zip_open(archive.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    ASSERT_NE(z, nullptr);
    // The final 0 tells libzip not to free the buffer. It is not copied either, so content must
    // stay alive until zip_close, which does the actual writing.
    zip_source_t* src = zip_source_buffer(z, content.data(), content.size(), 0);
    ASSERT_GE(zip_file_add(z, entry.c_str(), src, ZIP_FL_OVERWRITE), 0);
    ASSERT_EQ(zip_close(z), 0);
}

TEST_F(ServicesTest, WebRequestReadsPathsFileAddressesAndArchiveEntries) {
    const fs::path file = dir / "plain.bin";
    // The length 7 is given because the zero byte would otherwise end the string after abc. The
    // temporary stream closes at the end of the statement, so the bytes are on disk before any
    // request reads them.
    std::ofstream(file, std::ios::binary) << std::string("abc\0def", 7);
    const fs::path apk = dir / "app.apk";
    WriteZip(apk, "assets/seq/a.zyd", "packed bytes");

    struct Case {
        std::string url;
        std::string data;
        bool ok;
    } cases[] = {
        {file.string(), std::string("abc\0def", 7), true},
        {"file://" + file.string(), std::string("abc\0def", 7), true},
        {"jar:file://" + apk.string() + "!/assets/seq/a.zyd", "packed bytes", true},
        {"jar:file://" + apk.string() + "!/assets/missing.zyd", "", false},
        {"jar:file://" + (dir / "none.apk").string() + "!/assets/a", "", false},
        {(dir / "missing.bin").string(), "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        auto req = WebRequest::Get(c.url);
        // Get only prepares the request. SendWebRequest then finishes it at once, with no Step
        // between.
        EXPECT_FALSE(req->IsDone());
        req->SendWebRequest();
        EXPECT_TRUE(req->IsDone());
        // The error is empty exactly for the cases that succeed. Failed ones leave no data and a
        // byte count of 0.
        EXPECT_EQ(req->Error().empty(), c.ok) << req->Error();
        EXPECT_EQ(std::string(req->Data().begin(), req->Data().end()), c.data);
        EXPECT_EQ(req->DownloadedBytes(), c.data.size());
    }
}

TEST_F(ServicesTest, InputKeysMouseAndTouchEmulation) {
    Input& in = world->GetInput();
    in.PressKey(KeyCode::Q);
    Step();
    EXPECT_TRUE(in.GetKeyDown(KeyCode::Q));
    EXPECT_TRUE(in.GetKey(KeyCode::Q));
    Step();
    EXPECT_FALSE(in.GetKeyDown(KeyCode::Q)) << "went down only on the first frame";
    EXPECT_TRUE(in.GetKey(KeyCode::Q));
    in.ReleaseKey(KeyCode::Q);
    Step();
    EXPECT_TRUE(in.GetKeyUp(KeyCode::Q));
    EXPECT_FALSE(in.GetKey(KeyCode::Q));
    EXPECT_EQ(KeyFromName("Q"), KeyCode::Q);
    EXPECT_EQ(KeyFromName("q"), KeyCode::None);

    // Touches are looked up by position in the list, not by finger: finger 3 is touch 0. It also
    // drives mouse button 0 and the mouse position.
    in.FeedTouch(3, TouchPhase::Began, {100, 200});
    Step();
    EXPECT_EQ(in.TouchCount(), 1);
    EXPECT_EQ(in.GetTouch(0).fingerId, 3);
    EXPECT_TRUE(in.GetMouseButtonDown(0));
    EXPECT_EQ(in.MousePosition(), Vector2(100, 200));
    in.FeedTouch(3, TouchPhase::Moved, {110, 220});
    Step();
    EXPECT_FALSE(in.GetMouseButtonDown(0));
    EXPECT_TRUE(in.GetMouseButton(0));
    // The movement since the last frame: 110 - 100 and 220 - 200.
    EXPECT_EQ(in.GetTouch(0).deltaPosition, Vector2(10, 20));
    in.FeedTouch(3, TouchPhase::Ended, {110, 220});
    // An ended touch gives its button release on this frame and leaves the list on the next.
    Step();
    EXPECT_TRUE(in.GetMouseButtonUp(0));
    Step();
    EXPECT_EQ(in.TouchCount(), 0);
    EXPECT_EQ(in.GetTouch(5).fingerId, 0) << "out of range reads a default touch";
    EXPECT_FALSE(in.GetMouseButton(0));
}

}  // namespace
}  // namespace engine
