/*
 * Runs coroutines and delayed calls for components. A co_await stores its wait in the routine's
 * promise and suspends; resume_ready later tests that wait and resumes the routine through run().
 * Routine code may start or stop routines while the scheduler is walking its list, so entries are
 * only marked and emptied during the walk and erased at its end. Delayed calls follow the same
 * pattern in a list of their own.
 */
#include "engine/core/routine.hpp"

#include <algorithm>

#include "engine/core/component.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"

namespace engine {

using Awaiter = Routine::promise_type::Awaiter;

Awaiter Routine::promise_type::await_transform(WaitSeconds w) {
    state.wait = WaitKind::Scaled;
    // Stored as an absolute time: a wait of 1.5 s begun at time 10.0 is over once the clock reads
    // 11.5 or more.
    state.until = state.time->time + static_cast<double>(w.seconds);
    return {};
}

Awaiter Routine::promise_type::await_transform(WaitRealtime w) {
    state.wait = WaitKind::Real;
    state.until = state.time->unscaled_time + static_cast<double>(w.seconds);
    return {};
}

Awaiter Routine::promise_type::await_transform(NextFrame) {
    state.wait = WaitKind::Frame;
    // ready() asks for a later frame than this one, so the routine cannot go on in the pass that
    // suspended it.
    state.frame = state.time->frame;
    return {};
}

Awaiter Routine::promise_type::await_transform(WaitUntil w) {
    state.wait = WaitKind::Until;
    state.condition = std::move(w.condition);
    return {};
}

Awaiter Routine::promise_type::await_transform(Routine&& child) {
    state.wait = WaitKind::Child;
    Handle h = child.handle_;
    // The flag is shared and fetched before the start, because a child that ends in its first run
    // has its frame freed there. An empty Routine counts as done.
    state.child_done = h ? h.promise().state.done : std::make_shared<bool>(true);
    if (h && state.owner && state.scheduler) {
        state.scheduler->start(*state.owner, std::move(child));
    }
    return {};
}

RoutineScheduler::~RoutineScheduler() {
    clear();
}

void RoutineScheduler::clear() {
    for (auto& e : entries_) {
        if (e.handle)
            e.handle.destroy();
    }
    entries_.clear();
    invokes_.clear();
}

RoutineId RoutineScheduler::start(Component& owner, Routine routine) {
    // Ownership passes from the Routine to the entry; otherwise the parameter's destructor would
    // free the frame.
    Routine::Handle h = routine.release();
    if (!h)
        return {};
    auto& st = h.promise().state;
    // These must be set before the first resume, since the await_transform functions read the
    // clock and the scheduler through them.
    st.time = &time_;
    st.scheduler = this;
    st.owner = &owner;
    const std::uint64_t id = next_id_++;
    entries_.push_back({h, &owner, id});
    ++owner.routine_count_;
    run(entries_.size() - 1);
    return {id};
}

// Tells whether a suspended routine may go on. Time waits end at or after their moment, while a
// frame wait needs a strictly later frame. An Until wait calls its condition on each check.
bool RoutineScheduler::ready(const detail::RoutineState& s) const {
    switch (s.wait) {
        case WaitKind::None:
            return true;
        case WaitKind::Frame:
            return time_.frame > s.frame;
        case WaitKind::Scaled:
            return time_.time >= s.until;
        case WaitKind::Real:
            return time_.unscaled_time >= s.until;
        case WaitKind::Until:
            return s.condition && s.condition();
        case WaitKind::Child:
            return !s.child_done || *s.child_done;
    }
    return true;
}

void RoutineScheduler::run(std::size_t index) {
    // Entries may be appended while the routine runs: never hold a reference.
    Routine::Handle h = entries_[index].handle;
    const std::uint64_t id = entries_[index].id;
    // While this is set, destroy_entry leaves the frame alone: a coroutine that stops itself must
    // first suspend. The stop is then carried out at the end of this function.
    entries_[index].running = true;
    ++depth_;
    h.promise().state.wait = WaitKind::None;
    h.resume();
    --depth_;
    // Find the entry again by id (the vector may have moved).
    auto it =
        std::find_if(entries_.begin(), entries_.end(), [id](const Entry& e) { return e.id == id; });
    if (it == entries_.end())
        return;
    it->running = false;
    auto& st = h.promise().state;
    // An exception that left the routine was stored by its promise; it is logged here and ends
    // that routine only.
    if (st.error) {
        try {
            std::rethrow_exception(st.error);
        } catch (const std::exception& ex) {
            log_line(std::string("routine stopped by an error: ") + ex.what());
        } catch (...) {
            log_line("routine stopped by an unknown error");
        }
        it->stopped = true;
    }
    // The final suspend keeps a finished coroutine's frame allocated, so it has to be destroyed
    // here.
    if (h.done())
        it->stopped = true;
    if (it->stopped)
        destroy_entry(*it);
}

// Frees the frame but leaves the entry in the list for compact(), so indices stay good. Setting
// the done flag lets a parent go on when its child was stopped early, and the owner's count undoes
// the increment made in start().
void RoutineScheduler::destroy_entry(Entry& e) {
    if (!e.handle)
        return;
    if (e.running)
        return;  // destroyed once it suspends
    *e.handle.promise().state.done = true;
    e.handle.destroy();
    e.handle = {};
    e.stopped = true;
    if (e.owner)
        --e.owner->routine_count_;
}

void RoutineScheduler::stop(RoutineId id) {
    for (auto& e : entries_) {
        if (e.id == id.value && !e.stopped) {
            e.stopped = true;
            destroy_entry(e);
        }
    }
}

void RoutineScheduler::stop_owner(const Component& owner) {
    if (owner.routine_count_ == 0)
        return;
    for (auto& e : entries_) {
        if (e.owner == &owner && !e.stopped) {
            e.stopped = true;
            destroy_entry(e);
        }
    }
}

// Entries added during the pass have already run to their first wait and are not looked at until
// the next one. A parent stands before its child in the list, so when the child runs to its end in
// this pass, the parent goes on in the next.
void RoutineScheduler::resume_ready() {
    const std::size_t n = entries_.size();
    for (std::size_t i = 0; i < n; ++i) {
        Entry& e = entries_[i];
        if (e.stopped || !e.handle || e.running)
            continue;
        // Neither call may be followed by a use of e: a condition or a routine can start another
        // and move the vector. The state itself lives in the coroutine frame and does not move.
        if (ready(e.handle.promise().state))
            run(i);
    }
    // Inside a running routine an outer loop may still hold indices, so nothing is erased then.
    if (depth_ == 0)
        compact();
}

void RoutineScheduler::compact() {
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                  [](const Entry& e) { return e.stopped && !e.handle; }),
                   entries_.end());
}

std::size_t RoutineScheduler::live_count() const {
    return static_cast<std::size_t>(
        std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.stopped; }));
}

bool RoutineScheduler::is_running(RoutineId id) const {
    return std::any_of(entries_.begin(), entries_.end(),
                       [id](const Entry& e) { return e.id == id.value && !e.stopped; });
}

}  // namespace engine

namespace engine {

void RoutineScheduler::invoke(Component& owner, std::string name, float delay,
                              std::function<void()> action) {
    // The shared liveness record lets later checks see that the owner is gone without touching the
    // owner pointer.
    invokes_.push_back(
        {&owner, owner.liveness(), std::move(name), time_.time + delay, std::move(action)});
}

void RoutineScheduler::cancel_invoke(const Component& owner, std::string_view name) {
    for (auto& i : invokes_) {
        // Cleared rather than erased, because an action may cancel others while run_due_invokes is
        // walking the list by index.
        if (i.owner == &owner && (name.empty() || i.name == name))
            i.action = nullptr;
    }
}

bool RoutineScheduler::is_invoking(const Component& owner, std::string_view name) const {
    return std::any_of(invokes_.begin(), invokes_.end(), [&](const Invocation& i) {
        return i.owner == &owner && i.action && i.life->alive && (name.empty() || i.name == name);
    });
}

void RoutineScheduler::run_due_invokes() {
    // Only those due now and present at the start; one may schedule another.
    const std::size_t n = invokes_.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (!invokes_[i].action || !invokes_[i].life->alive)
            continue;
        if (time_.time < invokes_[i].due)
            continue;
        // Moved out before the call, since the action may call invoke() and reallocate the list. A
        // moved-from std::function has no specified content, so the slot is then cleared
        // explicitly; an action that schedules its own name again gets a new entry.
        auto action = std::move(invokes_[i].action);
        invokes_[i].action = nullptr;
        action();
    }
    invokes_.erase(std::remove_if(invokes_.begin(), invokes_.end(),
                                  [](const Invocation& i) { return !i.action || !i.life->alive; }),
                   invokes_.end());
}

}  // namespace engine
