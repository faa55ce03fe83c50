// Building a scene file into a world: assets, templates, objects, components, values.
#include "platform/engine/scene/scene_loader.h"

#include <algorithm>
#include <deque>
#include <map>
#include <memory>

#include "platform/engine/reflect/field_readers.h"
#include "platform/engine/scene/asset_kinds.h"
#include "platform/engine/core/resources.h"
#include "platform/engine/core/world.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

// Builds a scene document into the world, and takes its objects out again when the document has a
// problem or is only checked. Load and LoadText obtain the expanded document and pass it, with the
// problems so far, to Build, which drives one Builder: assets first, then templates and objects,
// whose components are merely queued, then AddComponents and SetFields over that queue. The order
// matters, because a field value may name an asset or a component that stands further on. Most
// faults go into one shared list without ending the build, so a single load can report many.
bool Inside(const fs::path& path, const fs::path& folder) {
    const fs::path rel = path.lexically_relative(folder);
    return !rel.empty() && *rel.begin() != "..";
}

// "field speed: expected number, got text" at .../speed reads better without the
// repeated field name.
std::string WithoutFieldPrefix(std::string message, const std::string& field) {
    // The prefix may be there more than once, hence the loop: for the field speed, "field speed:
    // field speed: expected number" becomes "expected number".
    const std::string prefix = "field " + field + ": ";
    while (message.compare(0, prefix.size(), prefix) == 0) message.erase(0, prefix.size());
    return message;
}

// An include that could not be expanded stays in the document as it was; its
// problem is reported already, so nothing else is said about it.
bool FailedInclude(const Json& node) { return node.is_object() && node.contains(JsonDocument::kIncludeKey); }

// Objects by path inside one scene or one template ("Root/Child").
struct Scope {
    // The pointers own nothing, so a scope must not be asked once its objects are destroyed.
    std::map<std::string, GameObject*> paths;
    GameObject* Find(const std::string& path) const {
        auto it = paths.find(path);
        return it == paths.end() ? nullptr : it->second;
    }
};

// A component entry that BuildObject met and the later passes handle. spec points into the
// document and scope into Build's deque, so both must stay in place until SetFields is done. made
// stays null when the entry failed, which tells SetFields to pass over it.
struct PendingComponent {
    GameObject* go;
    const Json* spec;
    std::string pointer;
    const Scope* scope;
    const TypeInfo* info = nullptr;
    Component* made = nullptr;
};

// Carries the state between the passes. AddComponents and SetFields are to run once each, after
// the last BuildObject: both walk the whole of pending_, which is not emptied, so a second
// AddComponents would add the components again.
class Builder {
public:
    Builder(World& world, const JsonDocument& doc, std::vector<FileProblem>& problems)
        : world_(world), doc_(doc), problems_(problems) {}

    // The list is Build's own and already holds the problems of failed includes, which count
    // towards the limit. Past 500 a message is dropped and only truncated_ remembers it.
    void Fail(const std::string& pointer, std::string message) {
        // A hostile file can hold very many faults; a bounded list says enough.
        if (problems_.size() < kMaxProblems) problems_.push_back(doc_.Problem(pointer, std::move(message)));
        else truncated_ = true;
    }
    bool Truncated() const { return truncated_; }

    // Reports every key of node outside allowed; false when node is no object.
    bool CheckKeys(const Json& node, const std::string& pointer, const std::vector<std::string>& allowed,
                   const char* what) {
        if (!node.is_object()) {
            Fail(pointer, std::string("expected ") + what + " (an object), got " + JsonKindName(node));
            return false;
        }
        for (auto it = node.begin(); it != node.end(); ++it)
            if (std::find(allowed.begin(), allowed.end(), it.key()) == allowed.end())
                Fail(pointer + "/" + PointerSegment(it.key()), std::string("unknown key '") + it.key() + "' in " + what);
        // True even after unknown keys, so the caller goes on and reports what else is wrong with
        // the node.
        return true;
    }

    // A faulty entry is reported and skipped, so the entries after it are still looked at.
    void ReadAssets(const Json& assets, const std::string& pointer, const fs::path& folder) {
        if (!assets.is_array()) return Fail(pointer, std::string("expected an array, got ") + JsonKindName(assets));
        AssetKinds& kinds = world_.GetSystem<AssetKinds>();
        std::map<std::string, bool> seen;
        for (size_t i = 0; i < assets.size(); ++i) {
            const Json& a = assets[i];
            const std::string at = pointer + "/" + std::to_string(i);
            if (FailedInclude(a)) continue;
            if (!a.is_object()) {
                Fail(at, std::string("expected an asset (an object), got ") + JsonKindName(a));
                continue;
            }
            if (!a.contains("name") || !a.at("name").is_string() || a.at("name").get<std::string>().empty()) {
                Fail(at + "/name", "an asset needs a name (text)");
                continue;
            }
            const std::string name = a.at("name").get<std::string>();
            if (seen[name]) {
                Fail(at + "/name", "a second asset named '" + name + "'");
                continue;
            }
            // Noted before the file and kind are examined, so a second asset of this name is
            // reported even when the first one fails further down.
            seen[name] = true;
            fs::path file;
            if (a.contains("file")) {
                if (!a.at("file").is_string() || a.at("file").get<std::string>().empty()) {
                    Fail(at + "/file", std::string("expected a file path (text), got ") + JsonKindName(a.at("file")));
                    continue;
                }
                const fs::path rel(a.at("file").get<std::string>());
                file = (folder / rel).lexically_normal();
                // Joining a folder with an absolute path drops the folder, so absolute paths are
                // refused by a test of their own, even one that points into the assets folder.
                if (rel.is_absolute() || !LiesInside(file, folder)) {
                    Fail(at + "/file", "'" + rel.string() + "' lies outside the assets folder");
                    continue;
                }
            }
            // A "kind" that is given wins over the file ending, so a kind can read a file whose
            // ending it does not list. The ending decides only when there is no "kind".
            const AssetKind* kind = nullptr;
            if (a.contains("kind")) {
                if (!a.at("kind").is_string()) {
                    Fail(at + "/kind", std::string("expected text, got ") + JsonKindName(a.at("kind")));
                    continue;
                }
                kind = kinds.Find(a.at("kind").get<std::string>());
                if (!kind) {
                    std::string known;
                    for (const auto& n : kinds.Names()) known += (known.empty() ? "" : ", ") + n;
                    Fail(at + "/kind", "unknown asset kind '" + a.at("kind").get<std::string>() + "' (one of " + known + ")");
                    continue;
                }
            } else if (!file.empty()) {
                kind = kinds.ForFile(file);
                if (!kind) {
                    Fail(at + "/file", "no asset kind reads '" + file.extension().string() + "' files; give a \"kind\"");
                    continue;
                }
            } else {
                Fail(at, "an asset needs a \"file\" or a \"kind\"");
                continue;
            }
            // A copy, since the shared list must not grow: the keys common to assets, then those
            // this kind adds.
            std::vector<std::string> allowed = SceneFileKeys().asset;
            allowed.insert(allowed.end(), kind->keys.begin(), kind->keys.end());
            const size_t before = problems_.size();
            CheckKeys(a, at, allowed, "an asset");
            if (problems_.size() != before) continue;
            std::error_code ec;
            // A kind may do without a file, but a file that is named has to exist, whatever
            // needsFile says.
            if (kind->needsFile && file.empty()) {
                Fail(at, "a " + kind->name + " asset needs a \"file\"");
                continue;
            }
            if (!file.empty() && !fs::is_regular_file(file, ec)) {
                Fail(at + "/file", "no file '" + a.at("file").get<std::string>() + "' in the assets folder " +
                                       folder.string());
                continue;
            }
            // There is no object and no path lookup here, as assets are read before the scene's
            // objects exist.
            const FieldContext ctx{world_, nullptr, {}};
            try {
                // What the reader or the registering throws becomes a problem of this entry, and
                // the loop goes on.
                std::shared_ptr<Object> asset = kind->read(AssetRequest{name, a, file, ctx});
                if (!asset) continue;
                asset->SetName(name);
                Resources& resources = world_.GetResources();
                // The asset is registered by name and then, if that name is still free, by its
                // file as written. When two assets read one file, the file leads to the first and
                // the second is reached by its name.
                resources.Register(name, asset, 0);
                // Fields may name an asset by its file as well.
                if (a.contains("file") && !resources.Has(a.at("file").get<std::string>()))
                    resources.Register(a.at("file").get<std::string>(), asset, 0);
            } catch (const std::exception& e) {
                Fail(at, e.what());
            }
        }
    }

    // Builds one object with its children; components wait in pending_. For a
    // template, templateRoot receives the new root.
    GameObject* BuildObject(const Json& spec, const std::string& pointer, Transform* parent,
                            const std::string& parentPath, Scope& scope, std::shared_ptr<GameObject>* templateRoot) {
        if (FailedInclude(spec)) return nullptr;
        if (!CheckKeys(spec, pointer, SceneFileKeys().object, "an object")) return nullptr;
        std::string name = "(unnamed)";
        if (!spec.contains("name") || !spec.at("name").is_string() || spec.at("name").get<std::string>().empty()) {
            Fail(pointer + (spec.contains("name") ? "/name" : ""), "an object needs a name (text)");
        } else {
            name = spec.at("name").get<std::string>();
            // The slash separates the levels of a path, so an object "A/B" could not be told from
            // the child B of A.
            if (name.find('/') != std::string::npos) Fail(pointer + "/name", "an object name cannot hold '/'");
        }
        GameObject* go = nullptr;
        // Only a template's root comes through here. Its children are built with a null
        // templateRoot and the root's Transform as parent, like those of a scene object.
        if (templateRoot) {
            *templateRoot = world_.CreateTemplate(name);
            go = templateRoot->get();
        } else {
            go = world_.CreateGameObject(name, parent);
        }
        ++objectCount_;
        // A template's root has no parent either and lands here too; Build clears the list before
        // it builds the scene's own objects.
        if (!parent) roots_.push_back(go);
        // A child "Lamp" of the root "Room" gets the path "Room/Lamp".
        const std::string path = parentPath.empty() ? name : parentPath + "/" + name;
        scope.paths.emplace(path, go);  // the first of equal paths is the one found
        const FieldContext ctx{world_, go, {}};
        // A key that is absent leaves the object's own default. A value that cannot be read is
        // reported at its key, and the remaining keys are still applied.
        auto value = [&](const char* key, auto&& apply) {
            if (!spec.contains(key)) return;
            try {
                apply(spec.at(key));
            } catch (const std::exception& e) {
                Fail(pointer + "/" + key, e.what());
            }
        };
        value("tag", [&](const Json& v) { go->tag = FieldReader<std::string>::Read(v, ctx); });
        value("layer", [&](const Json& v) {
            const int layer = FieldReader<int>::Read(v, ctx);
            // Caught by value just above and reported at the layer key; the object keeps the layer
            // it had.
            if (layer < 0 || layer > 31) throw FieldError("a layer is a number from 0 to 31, got " + v.dump());
            go->layer = layer;
        });
        Transform& t = go->GetTransform();
        value("position", [&](const Json& v) { t.SetLocalPosition(FieldReader<Vector3>::Read(v, ctx)); });
        value("rotation", [&](const Json& v) { t.SetLocalEulerAngles(FieldReader<Vector3>::Read(v, ctx)); });
        value("scale", [&](const Json& v) { t.SetLocalScale(FieldReader<Vector3>::Read(v, ctx)); });
        // Only queued here: the components are made once the whole tree stands. An object's
        // entries come before those of its children.
        if (spec.contains("components")) {
            const Json& list = spec.at("components");
            if (!list.is_array()) {
                Fail(pointer + "/components", std::string("expected an array, got ") + JsonKindName(list));
            } else {
                for (size_t i = 0; i < list.size(); ++i)
                    pending_.push_back({go, &list[i], pointer + "/components/" + std::to_string(i), &scope});
            }
        }
        // Children share the scope and extend the path. The result is not needed, as a child that
        // cannot be built has been reported already.
        if (spec.contains("children")) {
            const Json& list = spec.at("children");
            if (!list.is_array()) {
                Fail(pointer + "/children", std::string("expected an array, got ") + JsonKindName(list));
            } else {
                for (size_t i = 0; i < list.size(); ++i)
                    BuildObject(list[i], pointer + "/children/" + std::to_string(i), &t, path, scope, nullptr);
            }
        }
        // Applied after the children are built and before AddComponents runs, so components join
        // an object whose active state is already set.
        value("active", [&](const Json& v) { go->SetActive(FieldReader<bool>::Read(v, ctx)); });
        return go;
    }

    // Every component first, so values may refer to components of objects further on.
    void AddComponents() {
        // By reference, because info and made are stored in the queue for SetFields.
        for (auto& p : pending_) {
            const Json& spec = *p.spec;
            if (FailedInclude(spec)) continue;
            if (!spec.is_object()) {
                Fail(p.pointer, std::string("expected a component (an object), got ") + JsonKindName(spec));
                continue;
            }
            // The problem points at the type key when it is there with a wrong value, and at the
            // component itself when it is absent.
            if (!spec.contains("type") || !spec.at("type").is_string()) {
                Fail(p.pointer + (spec.contains("type") ? "/type" : ""), "a component needs a \"type\" (text)");
                continue;
            }
            const std::string type = spec.at("type").get<std::string>();
            p.info = world_.Types().Find(type);
            if (!p.info) {
                Fail(p.pointer + "/type", "unknown component type '" + type + "'");
                continue;
            }
            // An object already has its Transform, so this entry adds nothing and is not counted;
            // SetFields then writes its values into the existing one.
            if (p.info->type == std::type_index(typeid(Transform))) {
                p.made = &p.go->GetTransform();
                continue;
            }
            // A type can be registered without a factory; it is known by name, but there is
            // nothing here to make it with.
            if (!p.info->factory) {
                Fail(p.pointer + "/type", "'" + type + "' cannot be added by a scene");
                continue;
            }
            try {
                // If this throws, made stays null, so the entry's fields are skipped and only this
                // one problem is reported.
                p.made = p.go->AddComponentInstance(p.info->factory());
                ++componentCount_;
            } catch (const std::exception& e) {
                Fail(p.pointer + "/type", e.what());
            }
        }
    }

    // Needs AddComponents to have gone through the whole queue, since a value may refer to a
    // component that is queued later.
    void SetFields() {
        for (auto& p : pending_) {
            if (!p.made) continue;
            const Json& spec = *p.spec;
            // The library keeps an object's keys sorted by name, not as written, so the fields are
            // gathered first and put in order afterwards.
            std::vector<std::pair<const FieldInfo*, std::string>> todo;
            for (auto it = spec.begin(); it != spec.end(); ++it) {
                if (it.key() == "type" || FailedInclude(it.value())) continue;
                const FieldInfo* f = p.info->FindField(it.key());
                if (!f) {
                    Fail(p.pointer + "/" + PointerSegment(it.key()), p.info->name + " has no field '" + it.key() + "'");
                    continue;
                }
                todo.push_back({f, it.key()});
            }
            // In the order the type registered its fields (a value may depend on another).
            std::stable_sort(todo.begin(), todo.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
            // The scope the entry was queued with: a path in a template is looked up among that
            // template's objects, and one in the scene among the scene's.
            const Scope* scope = p.scope;
            const FieldContext ctx{world_, p.go, [scope](const std::string& path) { return scope->Find(path); }};
            // Each value is set under its own try, so one that is wrong does not keep the others
            // from being set or reported.
            for (const auto& [f, key] : todo) {
                try {
                    f->set(*p.made, spec.at(key), ctx);
                } catch (const nlohmann::json::exception& e) {
                    Fail(p.pointer + "/" + PointerSegment(key), WithoutFieldPrefix(e.what(), key));
                } catch (const std::exception& e) {
                    Fail(p.pointer + "/" + PointerSegment(key), WithoutFieldPrefix(e.what(), key));
                }
            }
        }
    }

    std::vector<GameObject*> roots_;
    int objectCount_ = 0;
    int componentCount_ = 0;

private:
    static constexpr size_t kMaxProblems = 500;
    World& world_;
    const JsonDocument& doc_;
    std::vector<FileProblem>& problems_;
    std::vector<PendingComponent> pending_;
    bool truncated_ = false;
};

}  // namespace

// The lists are for a scene, an object and an asset, in that order, and a key outside them is
// reported as unknown. "$schema" and "description" are accepted although Build does not read them.
const SceneKeys& SceneFileKeys() {
    static const SceneKeys keys{
        {"$schema", "format", "description", "assetsFolder", "assets", "templates", "objects"},
        {"name", "tag", "layer", "active", "position", "rotation", "scale", "components", "children"},
        {"name", "kind", "file"}};
    return keys;
}

SceneResult SceneLoader::Load(const fs::path& file, const SceneOptions& options, const std::string& displayName) {
    const std::string display = displayName.empty() ? file.string() : displayName;
    std::vector<FileProblem> problems;
    auto doc = JsonDocument::Read(file, display, problems);
    // Without a document there is nothing to build, and the result carries only the problems. A
    // document whose includes partly failed goes on to Build, which finds further problems but
    // keeps nothing, as the list is no longer empty.
    if (!doc) {
        SceneResult result;
        result.problems = std::move(problems);
        return result;
    }
    return Build(*doc, fs::absolute(file).lexically_normal().parent_path(), options, std::move(problems));
}

SceneResult SceneLoader::LoadText(std::string_view text, const std::string& displayName, const fs::path& folder,
                                  const SceneOptions& options) {
    std::vector<FileProblem> problems;
    auto doc = JsonDocument::Parse(text, displayName, folder, problems);
    if (!doc) {
        SceneResult result;
        result.problems = std::move(problems);
        return result;
    }
    // Here folder is the scene's folder itself, whereas Load takes the parent of its file.
    return Build(*doc, fs::absolute(folder).lexically_normal(), options, std::move(problems));
}

SceneResult SceneLoader::Build(const JsonDocument& doc, const fs::path& sceneFolder, const SceneOptions& options,
                               std::vector<FileProblem> problems) {
    SceneResult result;
    // The Builder refers to this function's own list, so the list may be moved into the result
    // only once the Builder has nothing more to report.
    Builder b(world_, doc, problems);
    const Json& root = doc.Root();
    if (FailedInclude(root) || !b.CheckKeys(root, "", SceneFileKeys().scene, "a scene")) {
        result.problems = std::move(problems);
        return result;
    }
    // A file without "format" is taken as format 1. The text "1" is not equal to the number and is
    // reported; the build goes on either way.
    if (root.contains("format") && root.at("format") != Json(1))
        b.Fail("/format", "this loader reads scene format 1, got " + root.at("format").dump());

    // A folder given in the options wins, and the file's own key is then not used to choose one.
    fs::path assets = options.assetsFolder;
    if (assets.empty()) {
        std::string rel = "assets";
        if (root.contains("assetsFolder")) {
            const Json& v = root.at("assetsFolder");
            if (v.is_string() && !v.get<std::string>().empty()) rel = v.get<std::string>();
            else b.Fail("/assetsFolder", std::string("expected a folder path (text), got ") + JsonKindName(v));
        }
        assets = (sceneFolder / rel).lexically_normal();
        if (fs::path(rel).is_absolute() || !Inside(assets, sceneFolder) )
            b.Fail("/assetsFolder", "'" + rel + "' lies outside the scene's folder");
    }
    result.assetsFolder = fs::absolute(assets).lexically_normal();
    // Without its folder every asset would fail on its own; one line says why.
    if (root.contains("assets") && !fs::is_directory(result.assetsFolder)) {
        b.Fail(root.contains("assetsFolder") ? "/assetsFolder" : "/assets",
               "assets folder " + result.assetsFolder.string() + " does not exist");
        result.problems = std::move(problems);
        return result;
    }
    // Called once the assets folder is known to be usable and before anything is read or built;
    // the early returns above skip it. It runs before the journal below is opened.
    if (options.beforeObjects) options.beforeObjects(result.assetsFolder);
    // Whatever the file registers by name (its assets, under their names and files,
    // and anything their readers add; its templates) is taken back with a scene that
    // fails or is only checked, so a later load meets none of its names.
    Resources::Journal registered(world_.GetResources());
    if (root.contains("assets")) b.ReadAssets(root.at("assets"), "/assets", result.assetsFolder);

    // Templates live outside the scene; each one resolves paths inside itself.
    std::deque<Scope> scopes;
    // Holds the templates until it is known whether the scene stands; they are registered only
    // then.
    std::vector<std::shared_ptr<GameObject>> templates;
    if (root.contains("templates")) {
        const Json& list = root.at("templates");
        if (!list.is_array()) {
            b.Fail("/templates", std::string("expected an array, got ") + JsonKindName(list));
        } else {
            for (size_t i = 0; i < list.size(); ++i) {
                std::shared_ptr<GameObject> made;
                // made stays null when the entry is a failed include or no object, so only
                // templates that were built are kept.
                b.BuildObject(list[i], "/templates/" + std::to_string(i), nullptr, "", scopes.emplace_back(), &made);
                if (made) templates.push_back(made);
            }
        }
    }
    b.roots_.clear();  // template roots are not the scene's

    {
        World::LoadScope scope(world_);
        // Growing a deque at its end leaves its elements where they are, so the queued template
        // components still point at their own scopes. A vector could move them.
        Scope& sceneScope = scopes.emplace_back();
        if (root.contains("objects")) {
            const Json& list = root.at("objects");
            if (!list.is_array()) {
                b.Fail("/objects", std::string("expected an array, got ") + JsonKindName(list));
            } else {
                for (size_t i = 0; i < list.size(); ++i)
                    b.BuildObject(list[i], "/objects/" + std::to_string(i), nullptr, "", sceneScope, nullptr);
            }
        }
        // One run serves templates and scene objects alike, as both queued their components in the
        // same Builder.
        b.AddComponents();
        b.SetFields();
        // Added past the Builder's limit, so a truncated list ends with this line as its 501st.
        if (b.Truncated()) problems.push_back(doc.Problem("", "more problems than shown; fix these first"));
        // A check without problems is taken back as well: its result has the counts but no roots
        // and no templates.
        if (!problems.empty() || options.checkOnly) {
            // Taken out before the scope ends: none of its hooks ever runs.
            world_.DestroyImmediate(b.roots_);
            registered.TakeBack();
        } else {
            // Registered last, after the fields are set and no problem was found, so a scene that
            // fails never offers its templates by name.
            for (const auto& t : templates) {
                world_.GetResources().Register(t->Name(), t, 1);
                result.templates.push_back(t.get());
            }
            result.roots = b.roots_;
        }
    }
    // Template objects and their components are counted too. After a failure these are the numbers
    // that were made before being taken out.
    result.objectCount = b.objectCount_;
    result.componentCount = b.componentCount_;
    result.problems = std::move(problems);
    return result;
}

}  // namespace engine
