#pragma once
// Ref<T>: a reference to a game object or component that reads as empty once its
// target has been destroyed (at the end of the frame its destroy was asked in).
// It never keeps the target alive; it shares only a small liveness record.
#include <memory>
#include <type_traits>

namespace engine {

namespace detail {
struct Liveness {
    bool alive = true;
};
}  // namespace detail

// Base of everything a Ref can point at.
class Object {
public:
    Object() : liveness_(std::make_shared<detail::Liveness>()) {}
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() { liveness_->alive = false; }

    // False once destroyed; a destroyed object is freed at once after that.
    bool alive() const { return liveness_->alive; }
    const std::shared_ptr<detail::Liveness>& liveness() const { return liveness_; }

protected:
    void mark_dead() { liveness_->alive = false; }

private:
    std::shared_ptr<detail::Liveness> liveness_;
};

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) { reset(target); }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) {
        reset(other.get());
    }

    void reset(T* target = nullptr) {
        ptr_ = target;
        if (target) {
            life_ = static_cast<const Object*>(target)->liveness();
        } else {
            life_.reset();
        }
    }

    T* get() const { return (life_ && life_->alive) ? ptr_ : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }
    // True when the ref was set but its target has since been destroyed.
    bool dangling() const { return life_ && !life_->alive; }

private:
    std::shared_ptr<const detail::Liveness> life_;
    T* ptr_ = nullptr;
};

}  // namespace engine
