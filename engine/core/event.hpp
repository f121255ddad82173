#pragma once
// Events with subscribe and unsubscribe. A subscriber may name an owner: once
// that owner is destroyed its handler is never called again.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/ref.hpp"

namespace engine {

struct Subscription {
    std::uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
};

template <class... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;

    Subscription subscribe(Handler h) { return add(std::move(h), nullptr); }
    Subscription subscribe(const Object& owner, Handler h) {
        return add(std::move(h), owner.liveness());
    }
    void unsubscribe(Subscription s) {
        for (auto& e : entries_) {
            if (e.id == s.id)
                e.handler = nullptr;
        }
        prune();
    }
    void clear() {
        for (auto& e : entries_)
            e.handler = nullptr;
        prune();
    }
    std::size_t size() const {
        return static_cast<std::size_t>(
            std::count_if(entries_.begin(), entries_.end(),
                          [](auto& e) { return e.handler && (!e.owner || e.owner->alive); }));
    }

    // Calls every live handler in subscription order. Handlers may subscribe or
    // unsubscribe while it runs; new ones are called from the next raise on.
    void raise(Args... args) {
        ++raising_;
        const std::size_t n = entries_.size();
        for (std::size_t i = 0; i < n; ++i) {
            if (!entries_[i].handler)
                continue;
            if (entries_[i].owner && !entries_[i].owner->alive) {
                entries_[i].handler = nullptr;
                continue;
            }
            Handler h = entries_[i].handler;  // a handler may unsubscribe itself
            h(args...);
        }
        --raising_;
        prune();
    }

private:
    struct Entry {
        std::uint64_t id;
        Handler handler;
        std::shared_ptr<const detail::Liveness> owner;
    };
    Subscription add(Handler h, std::shared_ptr<const detail::Liveness> owner) {
        entries_.push_back({next_id_, std::move(h), std::move(owner)});
        return {next_id_++};
    }
    void prune() {
        if (raising_ > 0)
            return;
        entries_.erase(
            std::remove_if(entries_.begin(), entries_.end(),
                           [](auto& e) { return !e.handler || (e.owner && !e.owner->alive); }),
            entries_.end());
    }
    std::vector<Entry> entries_;
    std::uint64_t next_id_ = 1;
    int raising_ = 0;
};

}  // namespace engine
