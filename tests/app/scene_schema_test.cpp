// The scene file's JSON Schema and the loader say the same: every key the loader
// takes where it checks keys is in docs/scene.schema.json and the schema lists no
// key the loader refuses, for scenes, objects, assets (with the keys and names of
// every asset kind the runner registers), includes and timeline files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/register_all.h"
#include "platform/engine/anim/timeline_file.h"
#include "platform/engine/core/world.h"
#include "platform/engine/scene/asset_kinds.h"
#include "platform/engine/scene/json_document.h"
#include "platform/engine/scene/scene_loader.h"

namespace ardeno::app {
namespace {

using Keys = std::set<std::string>;

nlohmann::json ReadSchema() {
    std::ifstream in(std::filesystem::path(SOURCE_ROOT) / "docs/scene.schema.json");
    EXPECT_TRUE(in) << "docs/scene.schema.json is missing";
    nlohmann::json schema = nlohmann::json::parse(in, nullptr, /*allow_exceptions=*/false);
    EXPECT_FALSE(schema.is_discarded()) << "docs/scene.schema.json is not valid JSON";
    return schema;
}

// The property names of the schema object at pointer ("/$defs/asset").
Keys SchemaKeys(const nlohmann::json& schema, const std::string& pointer) {
    Keys out;
    const nlohmann::json::json_pointer at(pointer + "/properties");
    if (!schema.contains(at) || !schema.at(at).is_object()) {
        ADD_FAILURE() << "the schema has no properties at " << pointer;
        return out;
    }
    for (auto it = schema.at(at).begin(); it != schema.at(at).end(); ++it) out.insert(it.key());
    return out;
}

std::string Listed(const Keys& keys) {
    std::string out;
    for (const auto& k : keys) out += (out.empty() ? "" : ", ") + k;
    return out.empty() ? "(none)" : out;
}

// Both sides at once, so a failure names every key that is on one side only.
void ExpectSameKeys(const Keys& loader, const Keys& schema, const std::string& what) {
    Keys onlyLoader, onlySchema;
    for (const auto& k : loader)
        if (!schema.count(k)) onlyLoader.insert(k);
    for (const auto& k : schema)
        if (!loader.count(k)) onlySchema.insert(k);
    EXPECT_TRUE(onlyLoader.empty() && onlySchema.empty())
        << what << ": the loader takes keys the schema does not list: " << Listed(onlyLoader)
        << "; the schema lists keys the loader refuses: " << Listed(onlySchema);
}

Keys KeysOf(const std::vector<std::string>& list) { return Keys(list.begin(), list.end()); }

class SceneSchemaTest : public ::testing::Test {
protected:
    SceneSchemaTest() {
        world.GetLog().ClearSinks();
        RegisterAll(world);
    }
    engine::World world;
    nlohmann::json schema = ReadSchema();
};

// Keys checked against one fixed list of the loader's.
TEST_F(SceneSchemaTest, FixedListsMatchTheSchema) {
    ASSERT_FALSE(schema.is_discarded());
    const engine::SceneKeys& scene = engine::SceneFileKeys();
    const engine::TimelineKeys& timeline = engine::TimelineFileKeys();
    const struct {
        const char* what;
        std::string pointer;
        Keys loader;
    } cases[] = {
        {"a scene", "", KeysOf(scene.scene)},
        {"an object", "/$defs/object", KeysOf(scene.object)},
        {"an include", "/$defs/include", {engine::JsonDocument::kIncludeKey}},
        {"a timeline file", "/$defs/timelineFile", KeysOf(timeline.file)},
        {"a timeline track", "/$defs/timelineTrack", KeysOf(timeline.track)},
    };
    for (const auto& c : cases) ExpectSameKeys(c.loader, SchemaKeys(schema, c.pointer), c.what);
}

// An asset takes name, kind and file and the keys of its kind; the schema lists the
// keys of every kind together, and the kinds by name.
TEST_F(SceneSchemaTest, AssetKeysAndKindsMatchTheRegisteredKinds) {
    ASSERT_FALSE(schema.is_discarded());
    const auto& kinds = world.GetSystem<engine::AssetKinds>();
    Keys keys = KeysOf(engine::SceneFileKeys().asset);
    const Keys names = KeysOf(kinds.Names());
    ASSERT_FALSE(names.empty());
    for (const auto& name : names)
        for (const auto& k : kinds.Find(name)->keys) keys.insert(k);
    ExpectSameKeys(keys, SchemaKeys(schema, "/$defs/asset"), "an asset");

    const nlohmann::json::json_pointer kindEnum("/$defs/asset/properties/kind/enum");
    ASSERT_TRUE(schema.contains(kindEnum) && schema.at(kindEnum).is_array());
    Keys schemaKinds;
    for (const auto& k : schema.at(kindEnum)) schemaKinds.insert(k.get<std::string>());
    ExpectSameKeys(names, schemaKinds, "the asset kinds");
}

// A clip takes name, start, duration and type and the keys of its clip type.
TEST_F(SceneSchemaTest, ClipKeysMatchTheRegisteredClipTypes) {
    ASSERT_FALSE(schema.is_discarded());
    const auto& types = world.GetSystem<engine::TimelineTypes>();
    Keys keys = KeysOf(engine::TimelineFileKeys().clip);
    const std::vector<std::string> clipTypes = types.ClipNames();
    ASSERT_FALSE(clipTypes.empty());
    for (const auto& name : clipTypes)
        for (const auto& k : types.FindClip(name)->keys) keys.insert(k);
    ExpectSameKeys(keys, SchemaKeys(schema, "/$defs/timelineClip"), "a timeline clip");
}

}  // namespace
}  // namespace ardeno::app
