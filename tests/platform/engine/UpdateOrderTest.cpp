// Which behaviours the per-frame hooks reach, and in what order: every behaviour that is started,
// enabled and active in the hierarchy, in creation order, however often it was switched off and
// on, and also when an Update switches others on or off while the frame's updates run.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/engine/UpdateList.h"
#include "tests/platform/engine/EngineTestSupport.h"

namespace enginetest {
namespace {

using Strings = std::vector<std::string>;

// Overrides LateUpdate alone: the other per-frame hooks are the engine's empty defaults.
class LateOnly : public Behaviour {
public:
    static void Describe(TypeBuilder<LateOnly>&) {}

protected:
    void LateUpdate() override {
        Journal().push_back({gameObject()->name, "LateUpdate", Time::frameCount()});
    }
};

// Never registered: the engine cannot tell which hooks it overrides.
class Unlisted : public Behaviour {
protected:
    void Update() override { Journal().push_back({gameObject()->name, "Update", Time::frameCount()}); }
};

class UpdateOrderTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        RegisterType<LateOnly, Behaviour>("LateOnly");
    }
    // Five started behaviours on roots P, Q, R, S, T, made in that order.
    std::vector<Probe*> MakeFive() {
        std::vector<Probe*> out;
        for (const char* name : {"P", "Q", "R", "S", "T"})
            out.push_back(
                Build(std::string(R"({"name": ")") + name + R"(", "components": [{"type": "Probe"}]})")
                    ->GetComponent<Probe>());
        Frames(1);
        Journal().clear();
        return out;
    }
};

TEST_F(UpdateOrderTest, SwitchedOffAndOnAgainKeepsItsCreationPlace) {
    auto p = MakeFive();
    p[0]->gameObject()->SetActive(false);
    p[2]->SetEnabled(false);
    Frames(1);
    EXPECT_EQ(Lines("Update"), (Strings{"Q.Update", "S.Update", "T.Update"}));
    Journal().clear();
    p[2]->SetEnabled(true);
    p[0]->gameObject()->SetActive(true);
    p[3]->gameObject()->transform()->SetParent(p[1]->transform()); // a new parent keeps the order too
    Frames(1);
    EXPECT_EQ(Lines("Update"), (Strings{"P.Update", "Q.Update", "R.Update", "S.Update", "T.Update"}));
    EXPECT_EQ(Lines("LateUpdate"),
              (Strings{"P.LateUpdate", "Q.LateUpdate", "R.LateUpdate", "S.LateUpdate", "T.LateUpdate"}));
}

// R's Update changes others while the updates run: what comes after R in creation order sees
// the change in this frame, what comes before it in the next.
TEST_F(UpdateOrderTest, ChangesMadeDuringTheUpdatesFollowCreationOrder) {
    struct Case {
        const char* name;
        std::function<void(std::vector<Probe*>&)> setUp; // before the frame
        std::function<void(std::vector<Probe*>&)> inR;   // inside R's Update
        Strings thisFrame;
        Strings nextFrame;
    };
    const std::vector<Case> cases = {
        {"switch a later one off",
         {},
         [](auto& p) { p[3]->SetEnabled(false); },
         {"P", "Q", "R", "T"},
         {"P", "Q", "R", "T"}},
        {"switch a later one on",
         [](auto& p) { p[4]->SetEnabled(false); },
         [](auto& p) { p[4]->SetEnabled(true); },
         {"P", "Q", "R", "S", "T"},
         {"P", "Q", "R", "S", "T"}},
        {"switch an earlier one on",
         [](auto& p) { p[0]->gameObject()->SetActive(false); },
         [](auto& p) { p[0]->gameObject()->SetActive(true); },
         {"Q", "R", "S", "T"},
         {"P", "Q", "R", "S", "T"}},
        {"switch itself off",
         {},
         [](auto& p) { p[2]->gameObject()->SetActive(false); },
         {"P", "Q", "R", "S", "T"},
         {"P", "Q", "S", "T"}},
        {"off and on again, later",
         {},
         [](auto& p) {
             p[3]->gameObject()->SetActive(false);
             p[3]->gameObject()->SetActive(true);
         },
         {"P", "Q", "R", "S", "T"},
         {"P", "Q", "R", "S", "T"}},
        {"destroy a later one",
         {},
         [](auto& p) { Destroy(p[4]->gameObject()); },
         {"P", "Q", "R", "S", "T"},
         {"P", "Q", "R", "S"}},
        {"a new one waits for its start",
         {},
         [](auto&) { GameObject::Create("U")->AddComponent<Probe>(); },
         {"P", "Q", "R", "S", "T"},
         {"P", "Q", "R", "S", "T", "U"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::Reset();
        RegisterTestTypes();
        auto p = MakeFive();
        if (c.setUp) c.setUp(p);
        bool once = true;
        p[2]->onUpdate = [&](Probe&) {
            if (once) c.inR(p);
            once = false;
        };
        auto updated = [] {
            Strings who;
            for (auto& line : Journal())
                if (line.hook == "Update") who.push_back(line.who);
            Journal().clear();
            return who;
        };
        Journal().clear();
        Frames(1);
        EXPECT_EQ(updated(), c.thisFrame);
        Frames(1);
        EXPECT_EQ(updated(), c.nextFrame);
    }
}

// Behaviours that left the lists long ago (a pool's copies parked for a while) come back in
// their creation place, also when one is switched on by a later behaviour's Update.
TEST_F(UpdateOrderTest, LongParkedCopiesComeBackInTheirCreationPlace) {
    std::vector<GameObject*> parked;
    for (int i = 0; i < 60; ++i)
        parked.push_back(Build(R"({"name": "Copy", "components": [{"type": "Probe"}]})"));
    auto p = MakeFive();
    for (GameObject* g : parked)
        g->SetActive(false);
    Frames(3);
    Journal().clear();
    p[2]->onUpdate = [&](Probe&) {
        if (!parked[0]->activeSelf()) parked[0]->SetActive(true);
        if (!parked[1]->activeSelf()) parked[1]->SetActive(true);
    };
    Frames(1);
    EXPECT_EQ(Lines("Update"), (Strings{"P.Update", "Q.Update", "R.Update", "S.Update", "T.Update"}));
    Journal().clear();
    Frames(1);
    EXPECT_EQ(Lines("Update"), (Strings{"Copy.Update", "Copy.Update", "P.Update", "Q.Update", "R.Update",
                                        "S.Update", "T.Update"}));
}

TEST_F(UpdateOrderTest, HooksReachOnlyTheLiveBehavioursWhoseClassOverridesThem) {
    GameObject* late = Build(R"({"name": "L", "components": [{"type": "LateOnly"}]})");
    GameObject* any = GameObject::Create("U");
    any->AddComponent<Unlisted>();
    // A pool's worth of copies waiting switched off, and disabled ones: none of them is visited.
    for (int i = 0; i < 50; ++i) {
        Build(R"({"name": "Pooled", "active": false, "components": [{"type": "Probe"}]})");
        Build(R"({"name": "Off", "components": [{"type": "Probe", "enabled": false}]})");
    }
    Journal().clear();
    Frames(1);
    EXPECT_EQ(Engine::UpdateListCount(kFixedUpdateHook), 1u); // the class it cannot see into
    EXPECT_EQ(Engine::UpdateListCount(kUpdateHook), 1u);
    EXPECT_EQ(Engine::UpdateListCount(kLateUpdateHook), 2u);
    EXPECT_EQ(Lines(), (Strings{"U.Update", "L.LateUpdate"}));
    late->SetActive(false);
    Destroy(any);
    Frames(1);
    EXPECT_EQ(Engine::UpdateListCount(kUpdateHook), 0u);
    EXPECT_EQ(Engine::UpdateListCount(kLateUpdateHook), 0u);
    late->SetActive(true);
    EXPECT_EQ(Engine::UpdateListCount(kLateUpdateHook), 1u);
}

// The walk that asks ahead for what the hooks read visits exactly what the plain walk visits, and
// hands its step only behaviours still in the list: the entry kAhead places on, read as the list
// stands when the walk gets there, with the hints it was put in with.
TEST_F(UpdateOrderTest, AskingAheadSeesOnlyListedBehavioursAtTheirDistance) {
    std::vector<std::unique_ptr<Probe>> made; // held by the lists only as pointers
    for (int i = 0; i < 30; ++i)
        made.push_back(std::make_unique<Probe>());
    // Each entry's hints point at its own probe's number, so a step can tell them apart.
    std::vector<int> numbers(made.size());
    for (size_t i = 0; i < made.size(); ++i)
        numbers[i] = static_cast<int>(i);
    auto hintsOf = [&](size_t i) { return UpdateList::Hints{&numbers[i], &numbers[i]}; };
    auto fill = [&](UpdateList& list) {
        for (size_t i = 0; i < made.size(); ++i)
            list.Insert(made[i].get(), i + 1, hintsOf(i));
    };
    auto indexOf = [&](const Behaviour& b) {
        for (size_t i = 0; i < made.size(); ++i)
            if (made[i].get() == &b) return static_cast<int>(i);
        return -1;
    };

    // Unchanged, the step sees the entries kAhead places on, in order, each with its own hints.
    {
        UpdateList list;
        fill(list);
        std::vector<int> visited, ahead, objects, transforms;
        list.Walk([&](Behaviour& b) { visited.push_back(indexOf(b)); },
                  [&](Behaviour& b, const UpdateList::Hints& h) {
                      ahead.push_back(indexOf(b));
                      objects.push_back(*static_cast<const int*>(h.object));
                      transforms.push_back(*static_cast<const int*>(h.transform));
                  });
        auto from = [](size_t first) {
            std::vector<int> out;
            for (size_t i = first; i < 30; ++i)
                out.push_back(static_cast<int>(i));
            return out;
        };
        EXPECT_EQ(visited, from(0));
        EXPECT_EQ(ahead, from(UpdateList::kAhead));
        EXPECT_EQ(objects, from(UpdateList::kAhead));
        EXPECT_EQ(transforms, from(UpdateList::kAhead));
    }

    // Hooks take out the entries just ahead, put one back and add others: both walks visit the
    // same, and no step is handed one that is out.
    auto walk = [&](bool askAhead) {
        UpdateList list;
        fill(list);
        std::vector<bool> listed(made.size(), true);
        std::vector<int> visited;
        int handedUnlisted = 0;
        std::vector<std::unique_ptr<Probe>> added;
        auto hook = [&](Behaviour& b) {
            const int i = indexOf(b);
            visited.push_back(i);
            if (i == 5)
                for (int j = 6; j < 20; ++j) {
                    list.Remove(static_cast<uint64_t>(j + 1));
                    listed[static_cast<size_t>(j)] = false;
                }
            if (i == 5) {
                list.Insert(made[9].get(), 10, hintsOf(9));
                listed[9] = true;
            }
            if (i == 25) {
                // One at the end (reached in this walk), one before the walk's place (the next).
                added.push_back(std::make_unique<Probe>());
                list.Insert(added.back().get(), 100);
                list.Insert(made[12].get(), 13, hintsOf(12));
                listed[12] = true;
            }
        };
        int handedWrongHints = 0;
        auto step = [&](Behaviour& b, const UpdateList::Hints& h) {
            const int i = indexOf(b);
            if (i >= 0 && !listed[static_cast<size_t>(i)]) ++handedUnlisted;
            if (i >= 0 && h.object != &numbers[static_cast<size_t>(i)]) ++handedWrongHints;
        };
        if (askAhead)
            list.Walk(hook, step);
        else
            list.Walk(hook);
        EXPECT_EQ(handedUnlisted, 0);
        EXPECT_EQ(handedWrongHints, 0);
        return visited;
    };
    const std::vector<int> plain = walk(false);
    EXPECT_EQ(walk(true), plain);
    EXPECT_EQ(plain, (std::vector<int>{0, 1, 2, 3, 4, 5, 9, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, -1}));
}

} // namespace
} // namespace enginetest
