// Scene files can create every game component with its designer fields, state
// machines can call its public operations by name, and copies take the saved fields.
#include <gtest/gtest.h>

#include "game/concert_instrument_setup.h"
#include "game/destroy_over_time.h"
#include "game/fairy_spell_flying_curve.h"
#include "game/intrument_one_key_one_note.h"
#include "game/random_pitch.h"
#include "game/set_instrument_answer.h"
#include "platform/engine/core/resources.h"
#include "platform/engine/reflect/field_readers.h"
#include "tests/game/game_fixture.h"

namespace ardeno::game {
namespace {

class GameTypesTest : public testing::GameFixture {};

std::vector<std::string> Names(const std::vector<engine::FieldInfo>& fields) {
    std::vector<std::string> out;
    for (const auto& f : fields) out.push_back(f.name);
    return out;
}
std::vector<std::string> Names(const std::vector<engine::OperationInfo>& ops) {
    std::vector<std::string> out;
    for (const auto& o : ops) out.push_back(o.name);
    return out;
}

TEST_F(GameTypesTest, EveryComponentIsRegisteredWithItsFieldsAndOperationsInOrder) {
    using V = std::vector<std::string>;
    struct Case {
        const char* type;
        V fields;
        V operations;
    };
    const Case cases[] = {
        {"ArdenoSaveDataManager", {},
         {"GetLakeAnswer", "GetForestAnswer", "GetDesertAnswer", "SetLakeAnswer", "SetForestAnswer", "SetDesertAnswer"}},
        {"IntrumentOneKeyOneNote", {"fadeOutWhenUp", "noteAudios", "playOffMouseUp"}, {}},
        {"OneShotAudio", {"_audio", "_clip"}, {"FadeOut", "DelayedFaceOut"}},
        {"RandomPitch", {"randomRange"}, {}},
        {"SetInstrumentAnswer", {"isLake", "isForest", "isDesert"}, {"SetAnswer"}},
        {"SetupOptionInstrumentOnStart", {"optionButtons"}, {}},
        {"FairyCheckAnswer", {"isLake", "isForest", "isDesert"}, {"CheckIsAnswer"}},
        {"FairySetPlayer", {"_quorra"}, {"Play"}},
        {"FairySpellFlyingCurve",
         {"fireMonitor", "fromTransform", "toTransform", "flyYCurve", "flyXZCurve", "flyTime", "flyHeightAddValue"},
         {}},
        {"ConcertManager", {}, {"ConcertReset"}},
        {"ConcertInstrumentSetup", {"instrumentPlayers"}, {}},
        {"OpenUrl", {"toUrl"}, {"DoOpenUrl"}},
        {"ScreenshotsScript", {"imgName"}, {}},
        {"BlendShapeOverrider", {"debugNames", "driverChannel", "valueMultiplier", "overriders"}, {}},
        {"DestroyOverTime", {"lifeTime"}, {"StartCounting"}},
    };
    for (const Case& c : cases) {
        const engine::TypeInfo* info = world->Types().Find(c.type);
        ASSERT_NE(info, nullptr) << c.type;
        EXPECT_EQ(Names(info->fields), c.fields) << c.type;
        EXPECT_EQ(Names(info->operations), c.operations) << c.type;
        EXPECT_TRUE(info->factory) << c.type;
    }
}

TEST_F(GameTypesTest, AScenesValuesAreSetBeforeCreationAndOperationsRunByName) {
    MakeStore();
    engine::GameObject* host = Make("Host");
    const engine::FieldContext ctx{*world, host, {}};
    auto* setter = static_cast<SetInstrumentAnswer*>(
        world->Types().Create("SetInstrumentAnswer", *host, engine::Json::parse(R"({"isDesert": true})"), ctx));
    world->Types().Invoke(*setter, "SetAnswer", engine::Json::array({8}), ctx);
    EXPECT_EQ(ReadFile(AnswerFile()), R"({"lakeAnswer":1,"forestAnswer":4,"desertAnswer":8})");

    world->GetResources().Register("Do", engine::AudioClip::Create("Do", 100, 1, 1000));
    auto* key = static_cast<IntrumentOneKeyOneNote*>(world->Types().Create(
        "IntrumentOneKeyOneNote", *host,
        engine::Json::parse(R"({"noteAudios": ["Do", "Do"], "fadeOutWhenUp": true})"), ctx));
    EXPECT_EQ(key->noteAudios.size(), 2u);
    EXPECT_TRUE(key->fadeOutWhenUp);

    auto* spell = static_cast<FairySpellFlyingCurve*>(world->Types().Create(
        "FairySpellFlyingCurve", *Make("Spell"),
        engine::Json::parse(R"({"fromTransform": "Host", "flyXZCurve": [[0, 0], [1, 1]], "flyTime": 3})"), ctx));
    EXPECT_EQ(spell->flyTime, 3.0f);
    EXPECT_EQ(spell->fromTransform.Get(), &host->GetTransform());
    EXPECT_FLOAT_EQ(spell->flyXZCurve.Evaluate(1), 1.0f);

    auto* timer = static_cast<DestroyOverTime*>(
        world->Types().Create("DestroyOverTime", *Make("Timer"), engine::Json::parse(R"({"lifeTime": 0})"), ctx));
    engine::Ref<engine::GameObject> timerObject(timer->GetGameObject());
    world->Types().Invoke(*timer, "StartCounting", engine::Json::array(), ctx);
    StepSeconds(1.1f);
    EXPECT_FALSE(timerObject);
}

TEST_F(GameTypesTest, ACopyTakesTheSavedFieldsAndItsReferencesIntoTheCopiedTree) {
    std::shared_ptr<engine::GameObject> tmpl = world->CreateTemplate("Concert");
    std::vector<engine::Ref<engine::GameObject>> players;
    for (int i = 0; i < 3; ++i) {
        players.emplace_back(world->CreateGameObject("p" + std::to_string(i), &tmpl->GetTransform()));
    }
    tmpl->AddComponentWith<ConcertInstrumentSetup>([&](ConcertInstrumentSetup& c) { c.instrumentPlayers = players; });
    tmpl->AddComponentWith<RandomPitch>([](RandomPitch& r) { r.randomRange = {0.2f, 0.3f}; });
    engine::GameObject* copy = world->Instantiate(*tmpl);
    auto* setup = copy->GetComponent<ConcertInstrumentSetup>();
    ASSERT_EQ(setup->instrumentPlayers.size(), 3u);
    EXPECT_EQ(setup->instrumentPlayers[1].Get(), copy->GetTransform().GetChild(1)->GetGameObject());
    EXPECT_EQ(copy->GetComponent<RandomPitch>()->randomRange, engine::Vector2(0.2f, 0.3f));
}

}  // namespace
}  // namespace ardeno::game
