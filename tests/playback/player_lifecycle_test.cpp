// The player's initialisation, buffers, settings and closing, over the scripted codec.
#include <gtest/gtest.h>

#include "platform/engine/reflect/field_readers.h"
#include "playback/codec_bridge/bridge_zyd.h"
#include "playback/register_types.h"
#include "playback/testing/player_fixture.h"

namespace ardeno::playback {
namespace {

using engine::LogLevel;

class PlayerLifecycleTest : public testing::PlayerFixture {
protected:
    testing::FakeCodec* fake = nullptr;
    void SetUp() override { fake = &UseFake(); }
    PluginZyd* Player(const std::function<void(PluginZyd&)>& more = {}) {
        return MakePlayer([&](PluginZyd& p) {
            p._sequenceName = "a.zyd";
            p._autoPlay = false;
            if (more) more(p);
        });
    }
};

TEST_F(PlayerLifecycleTest, InitialisationAtCreationBuildsPinnedBuffersMeshesAndTextures) {
    PluginZyd* p = Player([](PluginZyd& z) {
        z._activeRangeMin = 2.9f;
        z._activeRangeMax = 10.7f;
    });
    ASSERT_TRUE(p->IsInitialized());
    EXPECT_EQ(fake->Calls(),
              "CreateSequence(0,a.zyd,2,10,0)\nSetSpeed(7,1.000000)\nSetChunkBufferMaxSize(7,180)\n"
              "SetMeshBufferMaxSize(7,10)\n")
        << "a local source sends no HTTP settings";
    EXPECT_EQ(p->FirstActiveFrame(), 2);
    EXPECT_EQ(p->LastActiveFrame(), 10);
    EXPECT_EQ(p->ActiveNbOfFrames(), 9);
    EXPECT_EQ(p->_newVertices.size(), 8u);
    EXPECT_EQ(p->_newUVs.size(), 8u);
    EXPECT_EQ(p->_newNormals.size(), 8u);
    EXPECT_EQ(p->_newTriangles.size(), 12u);
    EXPECT_EQ(p->_newTextureData.size(), 64u * 64u / 2u);
    EXPECT_EQ(p->_newVerticesHandle.address, p->_newVertices.data());
    ASSERT_EQ(p->_meshes.size(), 2u);
    ASSERT_EQ(p->_textures.size(), 2u);
    const engine::Mesh& m = *p->_meshes[0];
    EXPECT_TRUE(m.IsDynamic());
    EXPECT_EQ(m.GetBounds(), engine::Bounds({0, 0, 0}, {8, 8, 8}));
    EXPECT_EQ(m.VertexCount(), 8u);
    EXPECT_EQ(p->_textures[1]->Format(), engine::TextureFormat::ETC_RGB4);
    EXPECT_EQ(p->_textures[1]->wrapMode, engine::TextureWrapMode::Clamp);
    EXPECT_EQ(p->SequenceNbOfFrames(), 100);
    EXPECT_EQ(ShownMesh()->VertexCount(), 0u) << "nothing is drawn until the first model";

    // Initialising again does nothing, even with a range reset.
    fake->clearCalls();
    p->Initialize(true);
    EXPECT_EQ(fake->Calls(), "");
    EXPECT_EQ(p->FirstActiveFrame(), 2);
    // Close, then a reset initialisation opens the whole sequence.
    p->Close();
    EXPECT_FALSE(p->IsInitialized());
    EXPECT_TRUE(p->_newVertices.empty());
    p->Initialize(true);
    EXPECT_EQ(fake->Calls().substr(0, 50), "DestroySequence(7)\nCreateSequence(0,a.zyd,0,-1,0)\n");
    EXPECT_EQ(p->ActiveNbOfFrames(), 0);
    EXPECT_EQ(p->LastActiveFrame(), 99);
}

TEST_F(PlayerLifecycleTest, IndexFormatAndTextureBytesFollowTheSequence) {
    struct Case {
        int maxVertices;
        int encoding;
        int size;
        engine::IndexFormat index;
        std::size_t textureBytes;
    } cases[] = {
        {65535, 1, 1024, engine::IndexFormat::UInt16, 1024 * 1024 / 2},
        {0, 2, 1024, engine::IndexFormat::UInt16, 1024 * 1024 / 2},  // 0 reads as 65535
        {65536, 6, 1024, engine::IndexFormat::UInt32, 1024 * 1024 / 2},
        {100, 4, 1024, engine::IndexFormat::UInt16, 1024 * 1024 / 4},
        {100, 8, 1024, engine::IndexFormat::UInt16, 128 * 128 * 16},
        {100, 164, 1000, engine::IndexFormat::UInt16, 125 * 125 * 16},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.maxVertices) + " / " + std::to_string(c.encoding));
        fake->config->maxVertices = c.maxVertices;
        fake->config->encoding = c.encoding;
        fake->config->textureSize = c.size;
        PluginZyd* p = Player();
        ASSERT_TRUE(p->IsInitialized());
        EXPECT_EQ(p->_meshes[0]->GetIndexFormat(), c.index);
        EXPECT_EQ(p->_newTextureData.size(), c.textureBytes);
        world->DestroyImmediate(playerObject);
    }
}

TEST_F(PlayerLifecycleTest, NetworkSourceSendsHttpSettingsAndRejectsOtherNamesEveryFrame) {
    PluginZyd* p = Player([](PluginZyd& z) {
        z._sourceType = SOURCE_TYPE::Network;
        z._sequenceName = "http://host/a.zyd";
        z._HTTPKeepInCache = true;
    });
    EXPECT_NE(fake->Calls().find("SetHTTPDownloadSize(7,10000000)\nSetHTTPKeepInCache(7,1)\n"), std::string::npos);
    world->DestroyImmediate(playerObject);

    log->Clear();
    p = Player([](PluginZyd& z) {
        z._sourceType = SOURCE_TYPE::Network;
        z._sequenceName = "htt";
    });
    Step(3);
    const std::string rejected = "Plugin Zyd: Source Type is Network but URL does not start with http://";
    auto errors = LogTexts(LogLevel::Error);
    EXPECT_EQ(std::count(errors.begin(), errors.end(), rejected), 5) << "at creation, before the first frame, each frame";
    EXPECT_EQ(std::count(errors.begin(), errors.end(), "No data source"), 3);
    EXPECT_EQ(notFound, 0) << "no event for a rejected name";
    EXPECT_FALSE(p->IsInitialized());
}

TEST_F(PlayerLifecycleTest, UnopenableSequenceRaisesModelNotFoundAndRetries) {
    fake->config->openKey = 0;
    PluginZyd* p = Player();
    EXPECT_EQ(notFound, 1);
    EXPECT_EQ(p->Framerate(), 0.0f);
    EXPECT_FALSE(p->TextureEncoding().has_value());
    p->Play(true);
    EXPECT_FALSE(p->IsPlaying()) << "nothing to play without an open sequence";
    p->SetIsPlaying(true);
    p->Play(false);
    EXPECT_FALSE(p->IsPlaying());
    Step(2);
    EXPECT_EQ(notFound, 4) << "before the first frame and in every frame";
    fake->config->openKey = 7;
    Step();
    EXPECT_TRUE(p->IsInitialized()) << "the retry succeeds once the sequence opens";
}

TEST_F(PlayerLifecycleTest, SavedFlagsAndPropertiesWithoutASequence) {
    PluginZyd* p = MakePlayer([](PluginZyd& z) {
        z._isInitialized = true;  // saved with the scene; nothing was built
        z._nbFrames = 42;
    });
    EXPECT_FALSE(p->IsInitialized());
    EXPECT_EQ(p->SequenceNbOfFrames(), 42);
    EXPECT_EQ(p->LastActiveFrame(), 41);
    EXPECT_EQ(p->TextureSize(), 0);
    EXPECT_EQ(p->MeshBufferSize(), 0);
    p->SetSequenceName("a.zyd");
    p->Initialize(false);
    EXPECT_TRUE(p->IsInitialized());
    EXPECT_EQ(p->MeshBufferSize(), 2);
    EXPECT_EQ(p->ChunkBufferSize(), 3);

    // Writing the speed reaches an open codec at once.
    fake->clearCalls();
    p->SetSpeedRatio(2);
    EXPECT_EQ(fake->Calls(), "SetSpeed(7,2.000000)\n");
}

TEST_F(PlayerLifecycleTest, DestructionStopsAndFreesEverything) {
    PluginZyd* p = Player();
    p->Play(true);
    fake->clearCalls();
    world->Destroy(playerObject);
    Step();
    EXPECT_EQ(fake->Calls(), "Stop(7)\nDestroySequence(7)\n");
}

}  // namespace
}  // namespace ardeno::playback


namespace ardeno::playback {
namespace {

TEST_F(PlayerLifecycleTest, RegisteredForSceneFilesAndStateMachines) {
    RegisterTypes(*world);
    engine::GameObject* go = Make("FromScene");
    go->AddComponent<engine::MeshFilter>();
    go->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(std::make_shared<engine::Material>());
    const engine::FieldContext ctx{*world, go, {}};
    auto* p = static_cast<PluginZyd*>(world->Types().Create(
        "PluginZyd", *go,
        engine::Json::parse(R"({"_sequenceName": "a.zyd", "_autoPlay": false, "_loop": false, "_outRangeMode": 2,
                                "_activeRangeMax": 20.5})"),
        ctx));
    EXPECT_TRUE(p->IsInitialized());
    EXPECT_NE(fake->Calls().find("CreateSequence(0,a.zyd,0,20,2)"), std::string::npos);
    world->Types().Invoke(*p, "Play", engine::Json::array({true}), ctx);
    EXPECT_TRUE(p->IsPlaying());
    world->Types().Invoke(*p, "GotoFrame", engine::Json::array({3}), ctx);
    EXPECT_NE(fake->Calls().find("GotoFrame(7,3)"), std::string::npos);
}

TEST_F(PlayerLifecycleTest, CopiesTakeTheSavedSettingsAndOpenTheirOwnSequence) {
    PluginZyd* p = Player([](PluginZyd& z) { z._speedRatio = 1.5f; });
    p->Play(true);
    engine::GameObject* copy = world->Instantiate(*playerObject);
    auto* q = copy->GetComponent<PluginZyd>();
    ASSERT_NE(q, nullptr);
    EXPECT_NE(q, p);
    EXPECT_EQ(q->_speedRatio, 1.5f);
    EXPECT_TRUE(q->IsInitialized());
    EXPECT_NE(q->_dataSource.get(), p->_dataSource.get()) << "nothing of the open sequence is shared";
    EXPECT_NE(q->_newVertices.data(), p->_newVertices.data());
    EXPECT_FALSE(q->_isSequenceTriggerON);
}

}  // namespace
}  // namespace ardeno::playback

namespace ardeno::playback {
namespace {

// No codec library anywhere the bridge looks (and none loaded in this process).
class PlayerWithoutCodecTest : public testing::PlayerFixture {};

TEST_F(PlayerWithoutCodecTest, MissingLibraryIsReportedByEntryPointWithoutACrash) {
    BridgeZyd::SetLibraryFolder((dir / "nowhere").string());
    BridgeZyd::Reset();
    PluginZyd* p = MakePlayer([](PluginZyd& z) { z._sequenceName = "a.zyd"; });
    Step(2);
    EXPECT_FALSE(p->IsInitialized());
    const auto errors = LogTexts(engine::LogLevel::Error);
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors[0].rfind("Exception in PluginZyd.Awake on 'Player': CreateSequence: entry point not supported", 0), 0u)
        << errors[0];
    EXPECT_NE(std::find_if(errors.begin(), errors.end(),
                           [](const std::string& e) { return e.rfind("Exception in PluginZyd.Update", 0) == 0; }),
              errors.end())
        << "each frame's retry is reported too";
}

}  // namespace
}  // namespace ardeno::playback
