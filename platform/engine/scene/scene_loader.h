// The scene loader: builds a scene file's assets, object templates and objects into a
// world. The file format is documented in docs/scene-format.md (with a JSON Schema
// beside it); in short:
//
//   {"assetsFolder": "assets",
//    "assets":    [{"name": "lake-card", "file": "cards/lake.png"}, ...],
//    "templates": [{"name": "OneShotAudio", "components": [...]}, ...],
//    "objects":   [{"name": "Rig", "tag": "MainCamera", "layer": 0, "active": true,
//                   "position": [0, 0, 0], "rotation": [0, 90, 0], "scale": [1, 1, 1],
//                   "components": [{"type": "Camera", "fieldOfView": 60}],
//                   "children": [...]}]}
//
// Components are created by their registered type name and take their designer
// values by registered field name; state machines are the registered "StateMachine"
// type with their description. {"$include": "file.json"} may stand for any value.
//
// Loading follows the engine's rule: every object and component of the file is made
// inside one load scope, so every creation hook runs before any first-frame hook.
// Every problem of the file is collected (unknown types, keys and fields, values of
// the wrong kind, references to no object, missing asset files...), each named by
// its file and JSON path. A scene with any problem is taken out again before its
// load scope ends, so no hook of it ever runs, and every name it registered (assets,
// templates) is taken back: a name it replaced stands for what it stood for before.
// A check takes its names back the same way. Input may be untrusted: asset files
// and includes are confined to the scene's folders.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/scene/json_document.h"

namespace engine {

class GameObject;
class World;

struct SceneOptions {
    // The folder asset files are read from; empty: the scene's "assetsFolder",
    // relative to the scene file ("assets" when it names none).
    std::filesystem::path assetsFolder;
    // Builds everything and takes it away again (objects and registered names)
    // before any hook runs: a check of every type, field, reference and asset
    // without running the scene.
    bool checkOnly = false;
    // Called with the assets folder once it is known, before any object is made (so
    // that a runner can make it the streaming-assets folder before creation hooks).
    std::function<void(const std::filesystem::path&)> beforeObjects;
};

struct SceneResult {
    std::vector<FileProblem> problems;
    // The scene's root objects (none after a check or when there were problems).
    std::vector<GameObject*> roots;
    // The scene's object templates, kept outside it (none after a check or problems).
    std::vector<GameObject*> templates;
    std::filesystem::path assetsFolder;
    int objectCount = 0;
    int componentCount = 0;
    bool Ok() const { return problems.empty(); }
};

// The keys the loader takes where it checks a scene's keys: at the top level, in an
// object (or template), and in an asset beside the keys of its kind (AssetKind::keys).
// docs/scene.schema.json lists the same keys; a test holds the two together.
struct SceneKeys {
    std::vector<std::string> scene;
    std::vector<std::string> object;
    std::vector<std::string> asset;
};
const SceneKeys& SceneFileKeys();

class SceneLoader {
public:
    explicit SceneLoader(World& world) : world_(world) {}

    // Loads the file; displayName names it in problems (default: the path as given).
    SceneResult Load(const std::filesystem::path& file, const SceneOptions& options = {},
                     const std::string& displayName = {});
    // The same from text, as the file displayName inside folder.
    SceneResult LoadText(std::string_view text, const std::string& displayName, const std::filesystem::path& folder,
                         const SceneOptions& options = {});

private:
    SceneResult Build(const JsonDocument& doc, const std::filesystem::path& sceneFolder, const SceneOptions& options,
                      std::vector<FileProblem> problems);
    World& world_;
};

}  // namespace engine
