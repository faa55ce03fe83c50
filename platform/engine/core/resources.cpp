// Named resources and their asynchronous loads, advanced once per frame.
#include "platform/engine/core/resources.h"

#include <algorithm>

namespace engine {

Resources::Resources(World& world) : world_(world) {}

void Resources::Note(const std::string& name) {
    if (journals_.empty()) return;
    Changes& changes = *journals_.back();
    if (changes.count(name) != 0) return;
    Before before;
    if (auto it = catalogue_.find(name); it != catalogue_.end()) before.entry = it->second;
    if (auto it = loaded_.find(name); it != loaded_.end()) before.loaded = it->second;
    changes.emplace(name, std::move(before));
}

void Resources::Register(const std::string& name, Factory factory, int loadFrames) {
    Note(name);
    catalogue_[name] = Entry{std::move(factory), nullptr, std::max(0, loadFrames)};
    loaded_.erase(name);
}

void Resources::Register(const std::string& name, std::shared_ptr<Object> asset, int loadFrames) {
    Note(name);
    catalogue_[name] = Entry{nullptr, std::move(asset), std::max(0, loadFrames)};
    loaded_.erase(name);
}

void Resources::Unregister(const std::string& name) {
    Note(name);
    catalogue_.erase(name);
    loaded_.erase(name);
}

Resources::Journal::Journal(Resources& resources) : resources_(resources) {
    resources_.journals_.push_back(std::make_unique<Changes>());
    changes_ = resources_.journals_.back().get();
}

Resources::Journal::~Journal() {
    auto& journals = resources_.journals_;
    if (journals.empty() || journals.back().get() != changes_) return;  // not scoped: nothing to hand on
    std::unique_ptr<Changes> mine = std::move(journals.back());
    journals.pop_back();
    // The outer journal keeps its own earlier record of a name (map::insert does not
    // overwrite), so it takes the name back to where it was when the outer began.
    if (!journals.empty()) journals.back()->insert(mine->begin(), mine->end());
}

void Resources::Journal::TakeBack() {
    Changes changes = std::move(*changes_);
    changes_->clear();
    for (auto& [name, before] : changes) {
        if (before.entry) resources_.catalogue_[name] = std::move(*before.entry);
        else resources_.catalogue_.erase(name);
        if (before.loaded) resources_.loaded_[name] = std::move(before.loaded);
        else resources_.loaded_.erase(name);
    }
}

std::shared_ptr<Object> Resources::Load(const std::string& name) {
    auto it = catalogue_.find(name);
    if (it == catalogue_.end()) return nullptr;
    if (it->second.fixed) return it->second.fixed;
    auto l = loaded_.find(name);
    if (l != loaded_.end() && l->second->IsAlive()) return l->second;
    std::shared_ptr<Object> asset = it->second.factory ? it->second.factory() : nullptr;
    if (asset) loaded_[name] = asset;
    return asset;
}

std::shared_ptr<ResourceRequest> Resources::LoadAsync(const std::string& name) {
    auto req = std::make_shared<ResourceRequest>();
    req->name_ = name;
    auto it = catalogue_.find(name);
    const bool cached = loaded_.count(name) != 0;
    if (it == catalogue_.end() || it->second.loadFrames == 0 || cached) {
        req->asset_ = Load(name);
        req->done_ = true;
        req->progress_ = 1;
        return req;
    }
    req->framesTotal_ = it->second.loadFrames;
    inFlight_.push_back(req);
    return req;
}

void Resources::OnFrameBegin(World&) {
    for (auto& req : inFlight_) {
        req->framesDone_++;
        if (req->framesDone_ >= req->framesTotal_) {
            req->asset_ = Load(req->name_);
            req->progress_ = 1;
            req->done_ = true;
        } else {
            req->progress_ = static_cast<float>(req->framesDone_) / static_cast<float>(req->framesTotal_);
        }
    }
    inFlight_.erase(std::remove_if(inFlight_.begin(), inFlight_.end(),
                                   [](const std::shared_ptr<ResourceRequest>& r) { return r->done_; }),
                    inFlight_.end());
}

std::vector<std::string> Resources::UnloadUnusedAssets() {
    ++unloadRequests_;
    std::vector<std::string> released;
    for (auto it = loaded_.begin(); it != loaded_.end();) {
        if (it->second.use_count() == 1) {
            released.push_back(it->first);
            it = loaded_.erase(it);
        } else {
            ++it;
        }
    }
    return released;
}

std::vector<std::string> Resources::LoadedNames() const {
    std::vector<std::string> out;
    for (const auto& [name, asset] : loaded_) out.push_back(name);
    return out;
}

}  // namespace engine
