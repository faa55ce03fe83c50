// The kinds of asset a scene file can declare ("texture", "audio", "sequence"...):
// each kind names the file endings it reads by default, the extra keys its
// description may carry, and a reader that makes the asset from its file.
// The engine's rooms and the app's folders add their kinds when they register
// their types, so the scene loader needs to know none of them.
//
//   world.GetSystem<AssetKinds>().Add({"texture", {".png"}, {"wrapMode"}, ReadTexture});
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/core/engine_system.h"
#include "platform/engine/core/object.h"
#include "platform/engine/reflect/type_registry.h"

namespace engine {

// What a reader gets: the asset's name, its whole description ({"name", "kind",
// "file", extra keys...}), the file resolved against the assets folder (empty when
// the description names none) and the context for reading values.
struct AssetRequest {
    const std::string& name;
    const Json& description;
    const std::filesystem::path& file;
    const FieldContext& ctx;
};

// Makes the asset; throws FieldError with what is wrong. A reader that returns null
// only checks its file (a sequence is opened by the player itself, by file name).
using AssetReader = std::function<std::shared_ptr<Object>(const AssetRequest&)>;

struct AssetKind {
    std::string name;
    std::vector<std::string> extensions;  // lower case, with the dot
    std::vector<std::string> keys;        // description keys beside name, kind and file
    AssetReader read;
    bool needsFile = true;
};

class AssetKinds : public EngineSystem {
public:
    explicit AssetKinds(World&) {}
    // A kind added again replaces the earlier one.
    void Add(AssetKind kind) { kinds_[kind.name] = std::move(kind); }
    const AssetKind* Find(const std::string& name) const;
    // The kind that reads files with this ending (".png"), or null.
    const AssetKind* ForFile(const std::filesystem::path& file) const;
    std::vector<std::string> Names() const;

private:
    std::map<std::string, AssetKind> kinds_;
};

}  // namespace engine
