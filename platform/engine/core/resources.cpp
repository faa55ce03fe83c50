// Named resources and their asynchronous loads, advanced once per frame.
#include "platform/engine/core/resources.h"

#include <algorithm>

namespace engine {

Resources::Resources(World& world) : world_(world) {}

void Resources::Register(const std::string& name, Factory factory, int loadFrames) {
    catalogue_[name] = Entry{std::move(factory), nullptr, std::max(0, loadFrames)};
    loaded_.erase(name);
}

void Resources::Register(const std::string& name, std::shared_ptr<Object> asset, int loadFrames) {
    catalogue_[name] = Entry{nullptr, std::move(asset), std::max(0, loadFrames)};
    loaded_.erase(name);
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
