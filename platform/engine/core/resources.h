// Resources by name: object templates and other assets registered under names,
// loaded blocking or asynchronously, and released again when nothing holds them.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/core/engine_system.h"
#include "platform/engine/core/object.h"

namespace engine {

class World;

// An asynchronous load. Progress runs from 0 to 1 over the resource's load frames;
// IsDone() turns true on the frame the asset becomes available (or at once for an
// unknown name, with no asset).
class ResourceRequest {
public:
    bool IsDone() const { return done_; }
    float Progress() const { return progress_; }
    const std::string& ResourceName() const { return name_; }
    std::shared_ptr<Object> Asset() const { return asset_; }
    template <class T> std::shared_ptr<T> AssetAs() const { return std::dynamic_pointer_cast<T>(asset_); }

private:
    friend class Resources;
    std::string name_;
    int framesTotal_ = 0;
    int framesDone_ = 0;
    float progress_ = 0;
    bool done_ = false;
    std::shared_ptr<Object> asset_;
};

class Resources : public EngineSystem {
public:
    SystemOrder Order() const override { return SystemOrder::Resources; }
    explicit Resources(World& world);

    using Factory = std::function<std::shared_ptr<Object>()>;
    // A resource made by factory when first loaded; an asynchronous load of it takes
    // loadFrames frames (0: done when first asked). Replaces an earlier registration.
    void Register(const std::string& name, Factory factory, int loadFrames = 1);
    // A resource that is always there (the catalogue holds it; never released).
    void Register(const std::string& name, std::shared_ptr<Object> asset, int loadFrames = 1);
    bool Has(const std::string& name) const { return catalogue_.count(name) != 0; }
    // Forgets the name: a later load of it finds nothing (an asynchronous load still
    // in flight ends without an asset). Copies already handed out live on.
    void Unregister(const std::string& name);

    // Blocking load; null for an unknown name (or, typed, a resource of another type).
    std::shared_ptr<Object> Load(const std::string& name);
    template <class T> std::shared_ptr<T> Load(const std::string& name) {
        return std::dynamic_pointer_cast<T>(Load(name));
    }
    std::shared_ptr<ResourceRequest> LoadAsync(const std::string& name);

    // Releases every loaded resource that nothing but this cache holds any more and
    // returns their names. Counts the requests, so callers can be checked for asking.
    std::vector<std::string> UnloadUnusedAssets();
    int UnloadRequestCount() const { return unloadRequests_; }
    std::vector<std::string> LoadedNames() const;

    void OnFrameBegin(World&) override;

private:
    struct Entry {
        Factory factory;
        std::shared_ptr<Object> fixed;
        int loadFrames = 1;
    };
    // What a name stood for before a journal's first change to it: its entry and
    // its cached asset, or nothing when it was not registered.
    struct Before {
        std::optional<Entry> entry;
        std::shared_ptr<Object> loaded;
    };
    using Changes = std::map<std::string, Before>;

public:
    // Records every registration made while it lives (by anyone: the scene loader,
    // an asset kind's reader) so that they can be taken back together, as a scene
    // that fails to load takes back its assets and templates. TakeBack puts each
    // name changed since the journal began back as it was: registered as before
    // (with its cached asset), or not at all. A journal that ends without TakeBack
    // keeps the changes; inside another journal it hands them to the outer one, so
    // the outer one can still take them back. Journals end in the reverse order of
    // their making (they are scoped).
    class Journal {
    public:
        explicit Journal(Resources& resources);
        ~Journal();
        Journal(const Journal&) = delete;
        Journal& operator=(const Journal&) = delete;
        void TakeBack();

    private:
        Resources& resources_;
        Changes* changes_;
    };

private:
    // Notes name's state in the innermost journal before its first change there.
    void Note(const std::string& name);

    [[maybe_unused]] World& world_;
    std::map<std::string, Entry> catalogue_;
    std::map<std::string, std::shared_ptr<Object>> loaded_;
    std::vector<std::shared_ptr<ResourceRequest>> inFlight_;
    std::vector<std::unique_ptr<Changes>> journals_;  // innermost last
    int unloadRequests_ = 0;
};

}  // namespace engine
