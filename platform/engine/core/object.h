// Engine objects and the weak references through which everything refers to them.
// A destroyed object reads as empty through every Ref, so a component can ask
// whether something it made or was given has gone.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace engine {

class Object : public std::enable_shared_from_this<Object> {
public:
    Object();
    explicit Object(std::string name);
    Object(const Object& other);             // copies the name only; a copy is a new object
    Object& operator=(const Object&) = delete;
    virtual ~Object() = default;

    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    std::uint64_t InstanceId() const { return instanceId_; }

    // False once the object was destroyed; every Ref to it then reads empty.
    bool IsAlive() const { return alive_; }

protected:
    // Runs once, when the world destroys the object; assets free their data here.
    virtual void OnDestroyed() {}

private:
    // Only the world destroys objects (World::Destroy, World::DestroyImmediate).
    friend class World;
    void MarkDestroyed();

    std::string name_;
    std::uint64_t instanceId_;
    bool alive_ = true;
};

// True when p points to a live object ("the engine's object test").
inline bool IsAlive(const Object* p) { return p != nullptr && p->IsAlive(); }
template <class T>
bool IsAlive(const std::shared_ptr<T>& p) { return p && p->IsAlive(); }

namespace detail {
// While an object tree is being copied, references into the copied tree are
// redirected to the copies once every copy exists (see CloneContext).
struct RefSlot {
    std::weak_ptr<Object>* slot;
    const Object* oldTarget;
};
class CloneContext {
public:
    CloneContext();
    ~CloneContext();
    CloneContext(const CloneContext&) = delete;
    CloneContext& operator=(const CloneContext&) = delete;

    static CloneContext* Current();
    void Map(const Object* original, std::shared_ptr<Object> copy);
    void Track(std::weak_ptr<Object>* slot, const Object* oldTarget);
    // Rewrites every tracked reference whose target was copied.
    void Resolve();

private:
    CloneContext* previous_;
    std::unordered_map<const Object*, std::weak_ptr<Object>> map_;
    std::vector<RefSlot> slots_;
};
}  // namespace detail

// A weak reference to an engine object. Empty when never set, when the object was
// destroyed, or when its memory went away. Copying a Ref while an object tree is
// being copied makes the copy point into the new tree when its target was copied.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(const std::shared_ptr<T>& p) : ptr_(std::static_pointer_cast<Object>(p)) {}
    Ref(T* p) { if (p) ptr_ = std::static_pointer_cast<Object>(p->shared_from_this()); }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : ptr_(other.Weak()) {}

    Ref(const Ref& other) : ptr_(other.ptr_) { Track(); }
    Ref& operator=(const Ref& other) {
        ptr_ = other.ptr_;
        Track();
        return *this;
    }
    Ref(Ref&&) noexcept = default;
    Ref& operator=(Ref&&) noexcept = default;

    T* Get() const {
        auto locked = ptr_.lock();
        if (!locked || !locked->IsAlive()) return nullptr;
        return static_cast<T*>(locked.get());
    }
    std::shared_ptr<T> Lock() const {
        auto locked = ptr_.lock();
        if (!locked || !locked->IsAlive()) return nullptr;
        return std::static_pointer_cast<T>(locked);
    }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    void Reset() { ptr_.reset(); }
    const std::weak_ptr<Object>& Weak() const { return ptr_; }

    // Identity comparison; two empty references are equal.
    friend bool operator==(const Ref& a, const Ref& b) { return a.Get() == b.Get(); }
    friend bool operator==(const Ref& a, const T* b) { return a.Get() == b; }

private:
    void Track() {
        if (auto* ctx = detail::CloneContext::Current()) {
            if (auto locked = ptr_.lock()) ctx->Track(&ptr_, locked.get());
        }
    }
    std::weak_ptr<Object> ptr_;
};

}  // namespace engine
