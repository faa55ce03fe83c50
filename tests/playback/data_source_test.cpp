// Locating and opening sequences: direct paths, addresses, packed assets, codec answers.
#include <gtest/gtest.h>
#include <zip.h>

#include <fstream>

#include "playback/codec_bridge/bridge_zyd.h"
#include "playback/data_source_zyd.h"
#include "playback/testing/codec_fixture.h"

namespace ardeno::playback {
namespace {

using engine::LogLevel;
using engine::TextureFormat;
namespace fs = std::filesystem;

class DataSourceTest : public testing::CodecFixture {
protected:
    testing::FakeCodec* fake = nullptr;
    void SetUp() override { fake = &UseFake(); }
    std::unique_ptr<DataSourceZyd> Open(const std::string& name, bool streaming, const std::string& mainPath) {
        return DataSourceZyd::CreateDataSource(0, name, streaming, mainPath, 0, -1, OUT_RANGE_MODE::Loop);
    }
    void WriteApk(const fs::path& apk, const std::string& entry, const std::string& content) {
        int err = 0;
        zip_t* z = zip_open(apk.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
        ASSERT_NE(z, nullptr);
        zip_source_t* src = zip_source_buffer(z, content.data(), content.size(), 0);
        ASSERT_GE(zip_file_add(z, entry.c_str(), src, ZIP_FL_OVERWRITE), 0);
        ASSERT_EQ(zip_close(z), 0);
    }
};

TEST_F(DataSourceTest, DirectLocations) {
    struct Case {
        std::string name;
        bool streaming;
        std::string mainPath;
        std::string opened;
    } cases[] = {
        {"a.zyd", false, "seq/", "seq/a.zyd"},
        {"a.zyd", false, "seq", "seqa.zyd"},  // no separator is added
        {"http://host/a.zyd", true, "seq/", "http://host/a.zyd"},  // addresses are opened as they are
        {"https://host/b.zyd", false, "ignored/", "https://host/b.zyd"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name + " " + c.mainPath);
        log->Clear();
        auto source = Open(c.name, c.streaming, c.mainPath);
        ASSERT_TRUE(source);
        EXPECT_EQ(std::string(fake->lastPath()), c.opened);
        EXPECT_TRUE(LogTexts().empty()) << "a direct opening logs nothing";
    }
}

TEST_F(DataSourceTest, PlainStreamingAssetsFolderIsOpenedInPlace) {
    auto source = Open("a.zyd", true, "seq/");
    ASSERT_TRUE(source);
    EXPECT_EQ(std::string(fake->lastPath()), (dir / "StreamingAssets").string() + "/seq/a.zyd");
    EXPECT_EQ(LogTexts(LogLevel::Debug), (std::vector<std::string>{"Create Instance", "Instance Created "}));
    EXPECT_FALSE(fs::exists(dir / "persistent" / "a.zyd"));
}

TEST_F(DataSourceTest, PackedAssetIsCopiedOnceIntoThePersistentFolderAndReused) {
    const fs::path apk = dir / "app.apk";
    WriteApk(apk, "assets/seq/a.zyd", "sequence bytes");
    world->GetSettings().streamingAssetsPath = "jar:file://" + apk.string() + "!/assets";
    const std::string dest = (dir / "persistent").string() + "/a.zyd";

    ASSERT_TRUE(Open("a.zyd", true, "seq/"));
    EXPECT_EQ(std::string(fake->lastPath()), dest) << "the copy lies in the persistent folder itself, not under seq/";
    EXPECT_EQ(LogTexts(LogLevel::Info), (std::vector<std::string>{"QUORRA: NEW Roopath: " + dest, "QUORRA: data copied"}));
    EXPECT_EQ(LogTexts(LogLevel::Debug), (std::vector<std::string>{"Create Instance", "Instance Created "}));
    std::ifstream in(dest, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "sequence bytes");

    // A second opening finds the copy and writes nothing.
    WriteApk(apk, "assets/seq/a.zyd", "newer bytes");
    log->Clear();
    ASSERT_TRUE(Open("a.zyd", true, "seq/"));
    EXPECT_EQ(std::string(fake->lastPath()), dest);
    EXPECT_EQ(LogTexts(LogLevel::Debug), (std::vector<std::string>{"Create Instance", "Instance Created "}));
    std::ifstream again(dest, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(again), {}), "sequence bytes");
}

TEST_F(DataSourceTest, FailedPackedReadFallsBackToThePackedPath) {
    const std::string packed = "jar:file://" + (dir / "missing.apk").string() + "!/assets/a.zyd";
    world->GetSettings().streamingAssetsPath = "jar:file://" + (dir / "missing.apk").string() + "!/assets";
    fake->config->openKey = 0;
    std::snprintf(fake->config->openError, sizeof fake->config->openError, "no such file");
    EXPECT_FALSE(Open("a.zyd", true, ""));
    const auto errors = LogTexts(LogLevel::Error);
    ASSERT_EQ(errors.size(), 4u);
    EXPECT_EQ(errors[0], "PATH : " + packed);
    EXPECT_EQ(errors[1].rfind("Can't read data in streaming assets: ", 0), 0u) << errors[1];
    EXPECT_EQ(errors[2], "Quorra Error: cannot open zyd file at location " + packed);
    EXPECT_EQ(errors[3], "no such file");
    EXPECT_EQ(std::string(fake->lastPath()), packed);
}

TEST_F(DataSourceTest, FailedDirectOpeningLogsPathAndCodecMessage) {
    fake->config->openKey = 0;
    EXPECT_FALSE(Open("a.zyd", false, "seq/"));
    EXPECT_EQ(LogTexts(LogLevel::Error),
              (std::vector<std::string>{"Quorra Error: cannot open file at location seq/a.zyd", " "}))
        << "an untouched error buffer reads as one space";
}

TEST_F(DataSourceTest, DescriptionDefaultsAndEncodingMapping) {
    fake->config->textureSize = 0;
    fake->config->maxVertices = 0;
    fake->config->maxTriangles = 0;
    fake->config->frameRate = 24;
    auto source = Open("a.zyd", false, "");
    ASSERT_TRUE(source);
    EXPECT_EQ(source->QuorraUUID, 7);
    EXPECT_EQ(source->TextureSize, 1024);
    EXPECT_EQ(source->MaxVertices, 65535);
    EXPECT_EQ(source->MaxTriangles, 65535);
    EXPECT_EQ(source->FrameRate, 24.0f);

    const std::pair<int, TextureFormat> mapping[] = {
        {0, TextureFormat::ETC_RGB4},      {1, TextureFormat::DXT1},          {2, TextureFormat::ETC_RGB4},
        {3, TextureFormat::ETC_RGB4},      {4, TextureFormat::PVRTC_RGB2},    {5, TextureFormat::ETC_RGB4},
        {6, TextureFormat::PVRTC_RGB4},    {7, TextureFormat::ETC_RGB4},      {8, TextureFormat::ASTC_RGBA_8x8},
        {100, TextureFormat::DXT1},        {130, TextureFormat::PVRTC_RGB4},  {131, TextureFormat::PVRTC_RGB2},
        {164, TextureFormat::ASTC_RGBA_8x8}, {200, TextureFormat::ETC_RGB4},
        {12, TextureFormat::YUV420},       {11, TextureFormat::ETC_RGB4},     {13, TextureFormat::ETC_RGB4},
        {32, TextureFormat::ETC_RGB4},     {-12, TextureFormat::ETC_RGB4},
    };
    for (const auto& [number, format] : mapping) EXPECT_EQ(DataSourceZyd::MapEncoding(number), format) << number;
}

// Without the scripted codec loaded: a library already in the process would be
// found by its name.
class MissingCodecTest : public testing::CodecFixture {};

TEST_F(MissingCodecTest, MissingLibraryFailsTheCallNamingTheEntryPoint) {
    BridgeZyd::SetLibraryFolder((dir / "nowhere").string());
    BridgeZyd::Reset();
    try {
        BridgeZyd::GetSequenceNbFrames(1);
        FAIL() << "no library: the call must fail";
    } catch (const NotSupportedError& e) {
        EXPECT_EQ(std::string(e.what()).rfind("GetSequenceNbFrames: entry point not supported", 0), 0u) << e.what();
    }
}

}  // namespace
}  // namespace ardeno::playback
