// Static game events: handlers held once after "remove, then add", and raises that tolerate
// handlers leaving while they run.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/engine/Event.h"

namespace {

using engine::Event;

struct Listener {
    std::vector<std::string>* log;
    std::string name;
    Event<int>* event = nullptr;
    void OnLevel(int level) { log->push_back(name + ":" + std::to_string(level)); }
    void Other(int) { log->push_back(name + ":other"); }
    void LeaveDuringRaise(int level) {
        log->push_back(name + ":leaving " + std::to_string(level));
        event->Remove(this, &Listener::LeaveDuringRaise);
    }
};

TEST(EventTest, RemoveThenAddHoldsAHandlerOnce) {
    std::vector<std::string> log;
    Listener a{&log, "a"};
    Event<int> e;
    for (int i = 0; i < 3; ++i) {
        e.Remove(&a, &Listener::OnLevel);
        e.Add(&a, &Listener::OnLevel);
    }
    EXPECT_EQ(e.Count(), 1u);
    e.Raise(4);
    EXPECT_EQ(log, (std::vector<std::string>{"a:4"}));
}

TEST(EventTest, HandlersAreKeyedByObjectAndFunction) {
    std::vector<std::string> log;
    Listener a{&log, "a"}, b{&log, "b"};
    Event<int> e;
    e.Add(&a, &Listener::OnLevel);
    e.Add(&a, &Listener::Other);
    e.Add(&b, &Listener::OnLevel);
    e.Add(&a, &Listener::OnLevel);  // twice, as a delegate would hold it
    e.Remove(&b, &Listener::Other); // not held: no change
    e.Remove(&a, &Listener::OnLevel);
    e.Raise(1);
    EXPECT_EQ(log, (std::vector<std::string>{"a:1", "a:other", "b:1"}));
    int tagged = 0;
    e.Add(&tagged, [&](int v) { tagged += v; });
    e.Raise(2);
    e.Remove(&tagged);
    e.Raise(3);
    EXPECT_EQ(tagged, 2);
}

TEST(EventTest, RaiseToleratesHandlersThatLeaveOrJoinWhileItRuns) {
    std::vector<std::string> log;
    Event<int> e;
    Listener leaver{&log, "leaver", &e}, later{&log, "later", &e}, joiner{&log, "joiner", &e};
    e.Add(&leaver, &Listener::LeaveDuringRaise);
    // A handler that removes another one which has not run yet in this raise, and adds a third.
    e.Add(&later, [&](int) {
        log.push_back("remover");
        e.Remove(&later, &Listener::OnLevel);
        e.Add(&joiner, &Listener::OnLevel);
    });
    e.Add(&later, &Listener::OnLevel);
    e.Raise(1);
    EXPECT_EQ(log, (std::vector<std::string>{"leaver:leaving 1", "remover"}));
    log.clear();
    e.Remove(&later);
    e.Raise(2);
    EXPECT_EQ(log, (std::vector<std::string>{"joiner:2"}));
}

} // namespace
