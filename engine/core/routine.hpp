#pragma once
// Delayed routines: C++20 coroutines owned by a component.
//
//   engine::Routine Door::swing() {
//       co_await engine::wait_seconds(1.0f);    // scaled time
//       co_await engine::wait_realtime(2.0f);   // real time, unaffected by the time scale
//       co_await engine::next_frame();
//       co_await engine::wait_until([this] { return open; });
//       co_await other_routine();               // runs it to its end
//   }
//   start_routine(swing());
//
// A started routine runs at once up to its first wait; waits are checked once a
// frame, after the per-frame callbacks. A routine stops when its owner's object
// is deactivated or destroyed (its frame is freed, locals destroyed); a merely
// disabled component's routines go on.
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/ref.hpp"

namespace engine {

class Component;
struct Time;

enum class WaitKind : std::uint8_t { None, Frame, Scaled, Real, Until, Child };

struct WaitSeconds {
    float seconds;
};
struct WaitRealtime {
    float seconds;
};
struct NextFrame {};
struct WaitUntil {
    std::function<bool()> condition;
};

inline WaitSeconds wait_seconds(float s) {
    return {s};
}
inline WaitRealtime wait_realtime(float s) {
    return {s};
}
inline NextFrame next_frame() {
    return {};
}
inline WaitUntil wait_until(std::function<bool()> c) {
    return {std::move(c)};
}

class Routine;
class RoutineScheduler;

namespace detail {
struct RoutineState {
    WaitKind wait = WaitKind::None;
    double until = 0.0;
    std::int64_t frame = 0;
    std::function<bool()> condition;
    std::shared_ptr<bool> child_done;
    std::shared_ptr<bool> done = std::make_shared<bool>(false);
    std::exception_ptr error;
    // Set by the scheduler before each resume so awaiters can read the clock.
    const Time* time = nullptr;
    RoutineScheduler* scheduler = nullptr;
    Component* owner = nullptr;
};
}  // namespace detail

class Routine {
public:
    struct promise_type {
        detail::RoutineState state;
        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept {
            *state.done = true;
            return {};
        }
        void return_void() {}
        void unhandled_exception() { state.error = std::current_exception(); }

        struct Awaiter {
            bool await_ready() const noexcept { return false; }
            void await_suspend(std::coroutine_handle<>) const noexcept {}
            void await_resume() const noexcept {}
        };
        Awaiter await_transform(WaitSeconds w);
        Awaiter await_transform(WaitRealtime w);
        Awaiter await_transform(NextFrame);
        Awaiter await_transform(WaitUntil w);
        Awaiter await_transform(Routine&& child);
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (handle_)
                handle_.destroy();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (handle_)
            handle_.destroy();
    }

    Handle release() { return std::exchange(handle_, {}); }
    bool valid() const { return static_cast<bool>(handle_); }

private:
    Handle handle_;
};

// Identifies one started routine; stays valid (and harmless) after it ends.
struct RoutineId {
    std::uint64_t value = 0;
    explicit operator bool() const { return value != 0; }
    bool operator==(const RoutineId&) const = default;
};

// Runs every routine of one engine. Owned by the Engine.
class RoutineScheduler {
public:
    explicit RoutineScheduler(const Time& time) : time_(time) {}
    ~RoutineScheduler();

    // Starts `routine` for `owner` and runs it to its first wait.
    RoutineId start(Component& owner, Routine routine);
    void stop(RoutineId id);
    void stop_owner(const Component& owner);
    // Resumes every routine whose wait is over (once a frame).
    void resume_ready();
    std::size_t live_count() const;
    bool is_running(RoutineId id) const;

    // Delayed calls by name (scaled time), run after the routines of the frame.
    void invoke(Component& owner, std::string name, float delay, std::function<void()> action);
    void cancel_invoke(const Component& owner, std::string_view name);  // empty name: all
    bool is_invoking(const Component& owner, std::string_view name) const;
    void run_due_invokes();
    // Frees every routine frame and delayed call (engine shutdown).
    void clear();

private:
    struct Entry {
        Routine::Handle handle;
        Component* owner;
        std::uint64_t id;
        bool stopped = false;
        bool running = false;
    };
    bool ready(const detail::RoutineState& s) const;
    void run(std::size_t index);
    void compact();
    void destroy_entry(Entry& e);

    struct Invocation {
        const Component* owner;
        std::shared_ptr<const detail::Liveness> life;
        std::string name;
        double due;
        std::function<void()> action;
    };
    const Time& time_;
    std::vector<Invocation> invokes_;
    std::vector<Entry> entries_;
    std::uint64_t next_id_ = 1;
    int depth_ = 0;  // nesting of resume calls (a routine starting another)
    friend struct Routine::promise_type;
};

}  // namespace engine
