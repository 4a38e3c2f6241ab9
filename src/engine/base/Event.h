#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

// Ends a subscription when it goes out of scope; safe if the event died first.
class ScopedConnection {
public:
    ScopedConnection() = default;
    explicit ScopedConnection(std::function<void()> disconnect) : disconnect(std::move(disconnect)) {}
    ScopedConnection(ScopedConnection&& other) noexcept : disconnect(std::exchange(other.disconnect, {})) {}
    ScopedConnection& operator=(ScopedConnection&& other) noexcept {
        if (this != &other) {
            Disconnect();
            disconnect = std::exchange(other.disconnect, {});
        }
        return *this;
    }
    ScopedConnection(const ScopedConnection&) = delete;
    ScopedConnection& operator=(const ScopedConnection&) = delete;
    ~ScopedConnection() { Disconnect(); }

    void Disconnect() {
        if (disconnect) {
            std::exchange(disconnect, {})();
        }
    }

private:
    std::function<void()> disconnect;
};

// A multicast callback. Listeners run synchronously in the order they were added.
// Adding or removing during a raise is safe: that raise uses the list as it was when it began.
template <class... Args> class Event {
public:
    using Listener = std::function<void(Args...)>;
    using ListenerId = std::uint64_t;

    Event() = default;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    ListenerId Add(Listener listener) {
        const ListenerId id = state->nextId++;
        auto next = std::make_shared<List>(*state->listeners);
        next->push_back({id, std::make_shared<Listener>(std::move(listener))});
        state->listeners = std::move(next);
        return id;
    }

    // Adds a listener that is removed when the returned connection is destroyed.
    [[nodiscard]] ScopedConnection AddScoped(Listener listener) {
        const ListenerId id = Add(std::move(listener));
        std::weak_ptr<State> weak = state;
        return ScopedConnection([weak, id] {
            if (auto s = weak.lock()) {
                RemoveFrom(*s, id);
            }
        });
    }

    void Remove(ListenerId id) { RemoveFrom(*state, id); }
    void Clear() { state->listeners = std::make_shared<List>(); }

    bool HasListeners() const { return !state->listeners->empty(); }
    std::size_t ListenerCount() const { return state->listeners->size(); }

    // The list is copy-on-write, so holding the current one keeps it stable for the whole raise.
    void Raise(Args... args) const {
        std::shared_ptr<const List> snapshot = state->listeners;
        for (const auto& entry : *snapshot) {
            (*entry.listener)(args...);
        }
    }

private:
    struct Entry {
        ListenerId id;
        std::shared_ptr<Listener> listener;
    };
    using List = std::vector<Entry>;
    struct State {
        std::shared_ptr<const List> listeners = std::make_shared<List>();
        ListenerId nextId = 1;
    };

    static void RemoveFrom(State& s, ListenerId id) {
        auto next = std::make_shared<List>(*s.listeners);
        std::erase_if(*next, [id](const Entry& e) { return e.id == id; });
        s.listeners = std::move(next);
    }

    std::shared_ptr<State> state = std::make_shared<State>();
};

} // namespace engine
