// Hooks, activation, destruction and identity of objects and components.
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Resources.h"
#include "tests/platform/engine/EngineTestSupport.h"

namespace enginetest {
namespace {

using Strings = std::vector<std::string>;

// Small object trees are built from scene files, templates or inline JSON, then moved on by hand
// with Frames and the object calls under test. Probe hooks write to one shared journal, and the
// tests compare its lines, or counts of them, with the expected hook order. Because the journal
// keeps growing, a test clears it between phases so that a comparison covers only the latest step.
// Refs are taken before a destroy request, since they can still be asked about an object that has
// gone.
class LifecycleTest : public EngineTest {};

TEST_F(LifecycleTest, HooksRunInCreationOrderFromLoadToDestroy) {
    SceneManager::LoadScene("Order");
    // Awake and OnEnable run as a pair for one object before the next object wakes. Start differs:
    // all three Starts come before the first Update.
    EXPECT_EQ(Lines(), (Strings{"A.Awake", "A.OnEnable", "B.Awake", "B.OnEnable", "C.Awake", "C.OnEnable"}));

    Journal().clear();
    Frames(1);
    EXPECT_EQ(Lines(), (Strings{"A.Start", "B.Start", "C.Start", "A.Update", "B.Update", "C.Update",
                                "A.LateUpdate", "B.LateUpdate", "C.LateUpdate"}));

    Journal().clear();
    // Only two roots are destroyed although three names are journalled: B goes along with A's
    // tree, and root 1 is C.
    GameObject* a = SceneManager::GetActiveScene()->roots()[0];
    GameObject* c = SceneManager::GetActiveScene()->roots()[1];
    Destroy(a);
    Destroy(c);
    Frames(1);
    // Destroy only marks the objects, so this frame still brings a full round of updates. Removal
    // then goes tree by tree: A and B are both disabled before either gets OnDestroy, and C's pair
    // follows once A's tree is done.
    EXPECT_EQ(Lines(), (Strings{"A.Update", "B.Update", "C.Update", "A.LateUpdate", "B.LateUpdate",
                                "C.LateUpdate", "A.OnDisable", "B.OnDisable", "A.OnDestroy", "B.OnDestroy",
                                "C.OnDisable", "C.OnDestroy"}));
    Journal().clear();
    Frames(1);
    EXPECT_TRUE(Journal().empty());
}

TEST_F(LifecycleTest, CopyOfInactiveTemplateWakesWhenFirstSwitchedOn) {
    GameObject* copy = Instantiate(*Resources::LoadTemplate("templates/Dormant"));
    Probe* root = copy->GetComponent<Probe>();
    Probe* lamp = Find<Probe>(copy, "Lamp");
    // The copy takes over the template's inactive state. Lamp is switched on itself but has an
    // inactive parent, so it may not wake either.
    EXPECT_FALSE(copy->activeSelf());
    EXPECT_TRUE(lamp->gameObject()->activeSelf());
    EXPECT_FALSE(lamp->gameObject()->activeInHierarchy());
    EXPECT_FALSE(root->awoken());
    EXPECT_FALSE(lamp->awoken());
    Frames(2);
    EXPECT_TRUE(Journal().empty());

    copy->SetActive(true);
    // SetActive runs the hooks before it returns, parent first, so no frame is needed here.
    EXPECT_EQ(Lines(), (Strings{"Dormant.Awake", "Dormant.OnEnable", "Lamp.Awake", "Lamp.OnEnable"}));
    Journal().clear();
    copy->SetActive(false);
    copy->SetActive(true);
    EXPECT_EQ(Lines(), (Strings{"Dormant.OnDisable", "Lamp.OnDisable", "Dormant.OnEnable", "Lamp.OnEnable"}));
    // The first Awake was cleared from the journal above, so zero means that switching off and on
    // again does not wake the object a second time.
    EXPECT_EQ(CountOf("Dormant", "Awake"), 0u);
}

TEST_F(LifecycleTest, InactiveChildOfLiveParentWakesAtItsOwnActivation) {
    GameObject* root = Build(R"({"name": "Root", "components": [{"type": "Probe"}],
        "children": [{"name": "Kid", "active": false, "components": [{"type": "Probe"}]}]})");
    EXPECT_EQ(Lines(), (Strings{"Root.Awake", "Root.OnEnable"}));
    Frames(1);
    EXPECT_EQ(CountOf("Kid", "Start"), 0u);
    Journal().clear();
    // Find on the transform must also return inactive children, or the kid could not be reached to
    // switch it on.
    root->transform()->Find("Kid")->gameObject()->SetActive(true);
    EXPECT_EQ(Lines(), (Strings{"Kid.Awake", "Kid.OnEnable"}));
    Frames(1);
    // Woken between two frames, the kid gets Start and its first Update together in the next one.
    EXPECT_EQ(LinesOf("Kid"), (Strings{"Awake", "OnEnable", "Start", "Update", "LateUpdate"}));
}

TEST_F(LifecycleTest, InstantiateWakesTheCopyAtOnceAndStartsItInTheNextFrame) {
    GameObject* spawner = GameObject::Create("Spawner");
    Probe* copy = nullptr;
    spawner->AddComponent<Probe>()->onUpdate = [&](Probe&) {
        // The hook runs again in the second frame. Without this guard it would make another copy,
        // and the journal would hold two sets of "Copy" lines.
        if (copy) return;
        // Passing a component copies its whole object and returns the matching component of the
        // copy.
        copy = Engine::Instantiate(*Resources::LoadTemplate("templates/Lamp")->GetComponent<Probe>());
        EXPECT_TRUE(copy->awoken());
        EXPECT_EQ(Lines().back(), "Copy.OnEnable");
    };
    Frames(1);
    ASSERT_NE(copy, nullptr);
    // The copy is made in the middle of the update pass, yet gets neither Start nor Update in that
    // frame.
    EXPECT_EQ(LinesOf("Copy"), (Strings{"Awake", "OnEnable"}));
    Journal().clear();
    Frames(1);
    EXPECT_EQ(LinesOf("Copy"), (Strings{"Start", "Update", "LateUpdate"}));
    // Frames count from 0, so the second Frames(1) is frame 1. The journal was cleared before it,
    // so an entry with another number would be misdated.
    for (auto& call : Journal())
        EXPECT_EQ(call.frame, 1) << call.who << "." << call.hook;
}

TEST_F(LifecycleTest, DisabledBehaviourWakesButGetsNoEnableStartOrUpdate) {
    GameObject* copy = Instantiate(*Resources::LoadTemplate("templates/Mixed"));
    Frames(2);
    // A disabled behaviour on an active object still gets Awake; only the hooks after it are held
    // back.
    EXPECT_EQ(LinesOf("Off"), (Strings{"Awake"}));
    EXPECT_EQ(CountOf("On", "Update"), 2u);

    std::vector<Probe*> probes;
    copy->GetComponents(probes);
    // Components come back in the order of the template, where the disabled probe is the second.
    Probe* off = probes[1];
    EXPECT_FALSE(off->enabled());
    EXPECT_FALSE(off->isActiveAndEnabled());
    Journal().clear();
    off->SetEnabled(true);
    EXPECT_EQ(LinesOf("Off"), (Strings{"OnEnable"}));
    Frames(1);
    EXPECT_EQ(LinesOf("Off"), (Strings{"OnEnable", "Start", "Update", "LateUpdate"}));
    Journal().clear();
    off->SetEnabled(false);
    Frames(1);
    off->SetEnabled(true);
    // The frame between the two switches leaves no line, so a disabled behaviour gets no updates
    // even after it has started once.
    EXPECT_EQ(LinesOf("Off"), (Strings{"OnDisable", "OnEnable"}));
}

TEST_F(LifecycleTest, ActiveInHierarchyNeedsEveryAncestorActive) {
    GameObject* a = Build(R"({"name": "A", "children": [
        {"name": "B", "children": [{"name": "C", "components": [{"type": "Probe"}]}]}]})");
    GameObject* b = a->transform()->Find("B")->gameObject();
    Probe* c = Find<Probe>(a, "B/C");
    EXPECT_TRUE(c->isActiveAndEnabled());

    a->SetActive(false);
    EXPECT_FALSE(a->activeSelf());
    EXPECT_TRUE(b->activeSelf());
    EXPECT_FALSE(b->activeInHierarchy());
    EXPECT_FALSE(c->isActiveAndEnabled());
    // The search skips inactive objects unless the argument is true, and here the root itself is
    // inactive.
    EXPECT_EQ(a->GetComponentInChildren<Probe>(), nullptr);
    EXPECT_EQ(a->GetComponentInChildren<Probe>(true), c);
    Journal().clear();
    Frames(1);
    EXPECT_TRUE(Journal().empty());

    // B is switched off while A already keeps it inactive, so nothing changes for C and no hook
    // may run. Switching A back on then leaves C asleep, because B's own flag still holds it.
    b->SetActive(false);
    a->SetActive(true);
    EXPECT_FALSE(c->gameObject()->activeInHierarchy());
    b->SetActive(true);
    EXPECT_TRUE(c->isActiveAndEnabled());
    // One OnEnable for three more switches: C hears only about a real change of its state in the
    // hierarchy, not about each SetActive above it.
    EXPECT_EQ(LinesOf("C"), (Strings{"OnEnable"}));

    // A template stays asleep even when switched on: it is no part of a live scene.
    GameObject* tmpl = Resources::LoadTemplate("templates/Lamp");
    // Switching off first makes the next call a real change from inactive to active, not a repeat
    // of the state it had.
    tmpl->SetActive(false);
    tmpl->SetActive(true);
    EXPECT_FALSE(tmpl->activeInHierarchy());
    EXPECT_FALSE(tmpl->GetComponent<Probe>()->awoken());
}

TEST_F(LifecycleTest, DestroyedObjectStaysAliveUntilTheEndOfTheFrame) {
    GameObject* victim = Build(R"({"name": "Victim", "components": [{"type": "Probe"}],
        "children": [{"name": "Kid", "components": [{"type": "Probe"}]}]})");
    // These are Refs and not plain pointers because they are read after the objects have gone,
    // when a plain pointer would dangle.
    Ref<GameObject> victimRef(victim);
    Ref<Probe> kidProbe(Find<Probe>(victim, "Kid"));
    Ref<Transform> kidTransform(victim->transform()->GetChild(0));
    GameObject* killer = GameObject::Create("Killer");
    bool killed = false;
    killer->AddComponent<Probe>()->onUpdate = [&](Probe&) {
        if (killed) return;
        killed = true;
        Destroy(victimRef.Get());
        EXPECT_TRUE(victimRef);
        EXPECT_TRUE(victimRef->IsAlive());
        // Pending and alive hold at the same time: code that runs later in the frame can still use
        // the object, and can ask whether it is about to go.
        EXPECT_TRUE(victimRef->IsDestroyPending());
        EXPECT_TRUE(IsLive(victimRef.Get()));
    };
    Frames(1); // Start frame: the victim updates after the killer, so it still gets its hooks
    EXPECT_FALSE(victimRef);
    EXPECT_FALSE(kidProbe);
    EXPECT_FALSE(kidTransform);
    EXPECT_EQ(LinesOf("Victim"),
              (Strings{"Awake", "OnEnable", "Start", "Update", "LateUpdate", "OnDisable", "OnDestroy"}));
    EXPECT_EQ(LinesOf("Kid"),
              (Strings{"Awake", "OnEnable", "Start", "Update", "LateUpdate", "OnDisable", "OnDestroy"}));
}

TEST_F(LifecycleTest, DestroyedComponentLeavesItsObjectAlive) {
    GameObject* g = Build(R"({"name": "Holder", "components": [{"type": "Probe"}, {"type": "Marker"}]})");
    Ref<Probe> probe(g->GetComponent<Probe>());
    Marker* marker = g->GetComponent<Marker>();
    // One enable before the request gives the baseline: the marker was live next to the probe.
    EXPECT_EQ(marker->enables, 1);
    Destroy(probe.Get());
    EXPECT_TRUE(probe);
    Frames(1);
    EXPECT_FALSE(probe);
    EXPECT_EQ(g->GetComponent<Probe>(), nullptr);
    // The same pointer as before shows that the sibling component was neither moved nor rebuilt
    // when the probe left.
    EXPECT_EQ(g->GetComponent<Marker>(), marker);
    EXPECT_TRUE(g->IsAlive());
    EXPECT_EQ(LinesOf("Holder").back(), "OnDestroy");
    EXPECT_EQ(CountOf("Holder", "OnDisable"), 1u);
}

// Each case asks for the same objects in a different order or more than once. Whatever the
// overlap, both must be gone after one frame with exactly one OnDestroy each.
TEST_F(LifecycleTest, DestroyRequestsThatOverlapInOneFrameAreSafe) {
    struct Case {
        const char* name;
        std::function<void(GameObject* parent, GameObject* child)> request;
    };
    const Case cases[] = {
        {"parent then child", [](GameObject* p, GameObject* c) { Destroy(p), Destroy(c); }},
        {"child then parent", [](GameObject* p, GameObject* c) { Destroy(c), Destroy(p); }},
        {"parent then child's component",
         [](GameObject* p, GameObject* c) { Destroy(p), Destroy(c->GetComponent<Probe>()); }},
        {"child's component then parent",
         [](GameObject* p, GameObject* c) { Destroy(c->GetComponent<Probe>()), Destroy(p); }},
        {"parent twice", [](GameObject* p, GameObject*) { Destroy(p), Destroy(p); }},
        {"parent, whose OnDestroy destroys the child",
         [](GameObject* p, GameObject* c) {
             // This request comes while the parent is already being destroyed and the child is
             // going with it. The captured plain pointer must therefore stay valid until the
             // parent's hook has run.
             p->GetComponent<Probe>()->onDestroy = [c](Probe&) { Destroy(c); };
             Destroy(p);
         }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Starting each case from an empty engine lets the last check demand exactly zero live
        // objects, with nothing carried over from the case before.
        Engine::Reset();
        Journal().clear();
        GameObject* parent = Build(R"({"name": "Parent", "components": [{"type": "Probe"}],
            "children": [{"name": "Child", "components": [{"type": "Probe"}]}]})");
        GameObject* child = parent->transform()->GetChild(0)->gameObject();
        Ref<GameObject> p(parent), c(child);
        k.request(parent, child);
        Frames(1);
        EXPECT_FALSE(p);
        EXPECT_FALSE(c);
        EXPECT_EQ(CountOf("Parent", "OnDestroy"), 1u);
        EXPECT_EQ(CountOf("Child", "OnDestroy"), 1u);
        EXPECT_EQ(Engine::LiveObjects().size(), 0u);
    }
}

TEST_F(LifecycleTest, DestroyRequestedByOnDestroyGoesInTheSameFrame) {
    GameObject* first = Build(R"({"name": "First", "components": [{"type": "Probe"}]})");
    GameObject* second = Build(R"({"name": "Second", "components": [{"type": "Probe"}]})");
    Ref<GameObject> secondRef(second);
    // The request arrives while the removals at the end of the frame are running. They must go on
    // until no request is left, or Second would survive the single frame below.
    first->GetComponent<Probe>()->onDestroy = [secondRef](Probe&) { Destroy(secondRef.Get()); };
    Destroy(first);
    Frames(1);
    EXPECT_FALSE(secondRef);
    EXPECT_EQ(CountOf("Second", "OnDestroy"), 1u);
}

TEST_F(LifecycleTest, NeverWokenObjectGoesWithoutHooks) {
    GameObject* copy = Instantiate(*Resources::LoadTemplate("templates/Dormant"));
    Destroy(copy);
    Frames(1);
    // No OnDisable or OnDestroy either: an object that never had its Awake gets no closing hooks.
    EXPECT_TRUE(Journal().empty());
}

TEST_F(LifecycleTest, InstanceIdsAreUniqueAcrossObjectsComponentsAndCopies) {
    std::set<int> ids;
    size_t count = 0;
    auto add = [&](const Object& o) {
        ids.insert(o.GetInstanceID());
        ++count;
    };
    GameObject* tmpl = Resources::LoadTemplate("templates/Dormant");
    for (int i = 0; i < 20; ++i) {
        // Odd rounds create plain objects and even rounds copy the template, so both ways of
        // making an object draw ids side by side.
        GameObject* g = i % 2 ? GameObject::Create("Plain") : Instantiate(*tmpl);
        std::vector<GameObject*> tree{g};
        if (g->transform()->childCount()) tree.push_back(g->transform()->GetChild(0)->gameObject());
        for (GameObject* o : tree) {
            add(*o);
            for (auto& c : o->components())
                add(*c);
        }
        // Destroying in rounds 0, 3, 6 and so on frees objects while later ones are still being
        // made, which would expose ids that are handed out again.
        if (i % 3 == 0) Destroy(g);
        Frames(1);
    }
    // The set drops duplicates, so one repeated id would make it smaller than the count.
    EXPECT_EQ(ids.size(), count);
    EXPECT_EQ(ids.count(tmpl->GetInstanceID()), 0u);
}

TEST_F(LifecycleTest, RefStaysNullWhenTheSlotIsReused) {
    GameObject* old = GameObject::Create("Old");
    Ref<GameObject> ref(old);
    Ref<Probe> probeRef(old->AddComponent<Probe>());
    // The index is noted while the object lives, to recognise its slot when a newcomer takes it.
    const uint32_t slot = ref.RawIndex();
    Destroy(old);
    Frames(1);
    EXPECT_FALSE(ref);
    EXPECT_EQ(ref.Get(), nullptr);
    EXPECT_TRUE(ref == nullptr);
    // IsSet tells a handle whose target has gone from one that was never assigned, although both
    // read as null.
    EXPECT_TRUE(ref.IsSet());

    // New objects take the freed slots; the old handles must not see them.
    std::vector<GameObject*> fresh;
    bool reused = false;
    for (int i = 0; i < 8; ++i) {
        fresh.push_back(GameObject::Create("New"));
        fresh.back()->AddComponent<Probe>();
        reused =
            reused || fresh.back()->SlotIndex() == slot || fresh.back()->transform()->SlotIndex() == slot;
    }
    // If no newcomer had taken the old slot, the checks below would pass without testing anything,
    // so the test stops here.
    ASSERT_TRUE(reused);
    EXPECT_FALSE(ref);
    EXPECT_FALSE(probeRef);
}

TEST_F(LifecycleTest, DestroyingATemplateOrAPlainAssetIsRefused) {
    GameObject* tmpl = Resources::LoadTemplate("templates/Lamp");
    struct Asset : Object {};
    // It lives on the stack, so the engine must not try to free it.
    Asset asset;
    {
        LogCapture log;
        Destroy(tmpl);
        Destroy(tmpl->GetComponent<Probe>());
        Destroy(&asset);
        Frames(1);
        // One line for each refused request, and none added by the frame that follows.
        EXPECT_EQ(log.lines.size(), 3u);
    }
    // The same pointer comes back, so the refusal left the loaded template in place.
    EXPECT_EQ(Resources::LoadTemplate("templates/Lamp"), tmpl);
    EXPECT_TRUE(tmpl->IsAlive());
    GameObject* copy = Instantiate(*tmpl);
    EXPECT_NE(copy->GetComponent<Probe>(), nullptr);
}

TEST_F(LifecycleTest, EngineNotificationsOfAComponentAlternate) {
    // The root's creation hook switches its child off before the child has woken.
    GameObject* root = Build(R"({"name": "Root", "components": [{"type": "Switcher", "deactivate": "@Kid"}],
        "children": [{"name": "Kid", "components": [{"type": "Marker"}]}]})");
    Marker* marker = Find<Marker>(root, "Kid");
    EXPECT_EQ(marker->balanceErrors, 0);
    EXPECT_FALSE(marker->live);
    marker->gameObject()->SetActive(true);
    root->SetActive(false);
    root->SetActive(true);
    EXPECT_EQ(marker->balanceErrors, 0) << "enables " << marker->enables << ", disables " << marker->disables;
    // Once for the switch-on above and once when the root comes back. A third would mean that the
    // kid was enabled during the build, before the root's hook switched it off.
    EXPECT_EQ(marker->enables, 2);
    EXPECT_TRUE(marker->live);
}

TEST_F(LifecycleTest, BehaviourSwitchedOnByAnEarlierCreationHookWakesFirst) {
    Build(R"({"name": "Root", "components": [{"type": "Switcher", "enable": "@Kid:Probe"}],
        "children": [{"name": "Kid", "components": [{"type": "Probe", "enabled": false}]}]})");
    // The root's hook enables the probe before the kid's own turn to wake. Awake must still come
    // before OnEnable, and the kid's later turn must not repeat either of them.
    EXPECT_EQ(LinesOf("Kid"), (Strings{"Awake", "OnEnable"}));
    Frames(1);
    EXPECT_EQ(CountOf("Kid", "Start"), 1u);
}

} // namespace
} // namespace enginetest
