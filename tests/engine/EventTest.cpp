/*
 * Checks the order in which an event calls its listeners, what happens when listeners change
 * during a raise, and how a scoped connection and its event may end in either order. Listeners
 * write to a local list or counter, which is compared after the raises.
 */
#include "engine/base/Event.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using engine::Event;

TEST(Event, RaisesInOrderAndIgnoresNoListeners) {
    Event<int> event;
    event.Raise(1); // nothing listens: nothing happens
    std::vector<std::string> calls;
    event.Add([&](int v) { calls.push_back("a" + std::to_string(v)); });
    event.Add([&](int v) { calls.push_back("b" + std::to_string(v)); });
    event.Raise(7);
    EXPECT_EQ(calls, (std::vector<std::string>{"a7", "b7"}));
}

TEST(Event, ChangesDuringARaiseApplyToTheNextRaise) {
    Event<> event;
    std::vector<std::string> calls;
    // Captured by reference, because the first listener is added before the second one's id
    // exists.
    Event<>::ListenerId second = 0;
    event.Add([&] {
        calls.push_back("first");
        event.Remove(second);
        event.Add([&] { calls.push_back("added"); });
    });
    second = event.Add([&] { calls.push_back("second"); });

    event.Raise();
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second"}));
    calls.clear();
    // The first listener runs again, so it removes an id that is already gone, which must do no
    // harm, and adds another listener that waits in turn.
    event.Raise();
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "added"}))
        << "the listener added by this raise waits";
}

TEST(Event, ScopedConnectionEndsWithItsOwnerAndOutlivesTheEvent) {
    int calls = 0;
    engine::ScopedConnection outlives;
    {
        Event<> event;
        {
            auto connection = event.AddScoped([&] { ++calls; });
            event.Raise();
        }
        event.Raise();
        EXPECT_EQ(calls, 1);
        // Assigned to the outer variable so that the event is destroyed first.
        outlives = event.AddScoped([&] { ++calls; });
    }
    outlives.Disconnect(); // the event is gone: must be harmless
    EXPECT_EQ(calls, 1);
}
