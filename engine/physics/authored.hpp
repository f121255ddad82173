#pragma once
// An authored physics setting (a collider's size, a body's mass, ...): reads
// like the plain value, and every assignment counts as a write. The physics
// world compares the settings it applied with the components' only in a step
// after some write anywhere (authored_writes() moved), instead of reading every
// collider and body each step.
//
//   rb.mass = 2.0f;                  // a write: seen at the next physics step
//   float m = rb.mass;               // a read
//   box.size = Vec3(1, 2, 1);        // a vector is written whole ...
//   float w = box.size->x;           // ... and its parts are read through ->
//
// There is no mutable access to the value (`box.size->x = 1` does not
// compile), so no write can slip past the count.
#include <atomic>
#include <cstdint>
#include <string_view>

#include "engine/core/fields.hpp"

namespace engine {

namespace detail {
inline std::atomic<std::uint64_t> authored_write_count{0};
}  // namespace detail

// How many authored physics settings were assigned so far, in the whole
// process (so a world needs no link to the components that changed).
inline std::uint64_t authored_writes() {
    return detail::authored_write_count.load(std::memory_order_relaxed);
}

template <class T>
class Authored;
template <class T>
inline constexpr bool kIsAuthored = false;
template <class T>
inline constexpr bool kIsAuthored<Authored<T>> = true;

template <class T>
class Authored {
    T value_{};

public:
    Authored() = default;
    // The initial value: not a write (the component is not in a world yet).
    Authored(const T& v) : value_(v) {}  // NOLINT: reads like the plain value
    Authored(const Authored&) = default;

    Authored& operator=(const T& v) {
        value_ = v;
        detail::authored_write_count.fetch_add(1, std::memory_order_relaxed);
        return *this;
    }
    Authored& operator=(const Authored& other) { return *this = other.value_; }

    operator const T&() const { return value_; }  // NOLINT: reads like the plain value
    const T& get() const { return value_; }
    const T* operator->() const { return &value_; }

    friend bool operator==(const Authored& a, const T& b) { return a.value_ == b; }
    friend bool operator==(const Authored& a, const Authored& b) { return a.value_ == b.value_; }

    // Arithmetic reads as on the value (glm's operators are templates, which
    // never see through the conversion above).
    template <class U>
    requires(!kIsAuthored<U>) friend auto operator*(const Authored& a, const U& b)
        -> decltype(a.value_ * b) {
        return a.value_ * b;
    }
    template <class U>
    requires(!kIsAuthored<U>) friend auto operator*(const U& a, const Authored& b)
        -> decltype(a * b.value_) {
        return a * b.value_;
    }
    template <class U>
    requires(!kIsAuthored<U>) friend auto operator/(const Authored& a, const U& b)
        -> decltype(a.value_ / b) {
        return a.value_ / b;
    }
    template <class U>
    requires(!kIsAuthored<U>) friend auto operator+(const Authored& a, const U& b)
        -> decltype(a.value_ + b) {
        return a.value_ + b;
    }
    template <class U>
    requires(!kIsAuthored<U>) friend auto operator+(const U& a, const Authored& b)
        -> decltype(a + b.value_) {
        return a + b.value_;
    }
    template <class U>
    requires(!kIsAuthored<U>) friend auto operator-(const Authored& a, const U& b)
        -> decltype(a.value_ - b) {
        return a.value_ - b;
    }
    template <class U>
    requires(!kIsAuthored<U>) friend auto operator-(const U& a, const Authored& b)
        -> decltype(a - b.value_) {
        return a - b.value_;
    }
};

// Field reflection of an authored setting (scene files, templates, the
// console): the value goes through a plain copy, and a changed one is
// assigned, so a write by the loader counts like any other.
template <class T>
void reflect(Fields& f, std::string_view name, Authored<T>& v) {
    T value = v.get();
    f(name, value);
    if (!(value == v.get())) v = value;
}

}  // namespace engine
