// Object identity, destruction flag and the reference remapping used while copying.
#include "platform/engine/core/object.h"

#include <atomic>

namespace engine {

namespace {
std::atomic<std::uint64_t> nextInstanceId{1};
thread_local detail::CloneContext* currentCloneContext = nullptr;
}  // namespace

Object::Object() : instanceId_(nextInstanceId++) {}
Object::Object(std::string name) : name_(std::move(name)), instanceId_(nextInstanceId++) {}
Object::Object(const Object& other)
    : std::enable_shared_from_this<Object>(), name_(other.name_), instanceId_(nextInstanceId++) {}

void Object::MarkDestroyed() {
    if (!alive_) return;
    alive_ = false;
    OnDestroyed();
}

namespace detail {

CloneContext::CloneContext() : previous_(currentCloneContext) { currentCloneContext = this; }
CloneContext::~CloneContext() { currentCloneContext = previous_; }
CloneContext* CloneContext::Current() { return currentCloneContext; }

void CloneContext::Map(const Object* original, std::shared_ptr<Object> copy) {
    map_[original] = std::move(copy);
}

void CloneContext::Track(std::weak_ptr<Object>* slot, const Object* oldTarget) {
    slots_.push_back({slot, oldTarget});
}

void CloneContext::Resolve() {
    for (const RefSlot& s : slots_) {
        auto it = map_.find(s.oldTarget);
        if (it != map_.end()) *s.slot = it->second;
    }
    slots_.clear();
}

}  // namespace detail
}  // namespace engine
