#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "PhysicsTestSupport.h"

namespace physics_test {
namespace {

using Log = std::vector<std::string>;

class TriggerTest : public PhysicsTest {
protected:
    Log log;

    TriggerRecorder* Record(GameObject* g) {
        auto* r = g->AddComponent<TriggerRecorder>();
        r->log = &log;
        return r;
    }
    // A pad: a static trigger volume on the ground, 2 x 1 x 2 m.
    GameObject* Pad(const std::string& name, const Vector3& at) {
        GameObject* g = Make(name, at);
        Box(g, {2, 1, 2}, /*trigger=*/true);
        Record(g);
        return g;
    }
    // The player: a kinematic body with a capsule, moved by its transform.
    GameObject* Player(const Vector3& at) {
        GameObject* g = Make("Player", at);
        g->AddComponent<Rigidbody>()->SetIsKinematic(true);
        auto* c = g->AddComponent<CapsuleCollider>();
        c->SetRadius(0.3f);
        c->SetHeight(1.8f);
        Record(g);
        return g;
    }
    Log Take() {
        Log out;
        out.swap(log);
        return out;
    }
};

TEST_F(TriggerTest, EnterThenStayEveryFixedStepThenExitToBothObjects) {
    GameObject* pad = Pad("Pad", {0, 0, 0});
    GameObject* player = Player({5, 0, 0});
    Step();
    EXPECT_TRUE(Take().empty());

    player->transform()->SetPosition({0.5f, 0, 0});
    Step();
    EXPECT_EQ(Take(), (Log{"Pad.Enter(Player)", "Player.Enter(Pad)"}));
    Step();
    EXPECT_EQ(Take(), (Log{"Pad.Stay(Player)", "Player.Stay(Pad)"}));
    // A frame that covers two fixed steps stays twice; a frame with none stays not at all.
    Engine::Tick(0.04);
    EXPECT_EQ(Take().size(), 4u);
    Engine::Tick(0.001);
    EXPECT_TRUE(Take().empty());

    player->transform()->SetPosition({5, 0, 0});
    Engine::Tick(0.019);
    EXPECT_EQ(Take(), (Log{"Pad.Exit(Player)", "Player.Exit(Pad)"}));
    Step();
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(PhysicsWorld::Instance().TriggerContactCount(), 0u);
    (void)pad;
}

struct BodyRuleCase {
    const char* name;
    bool bodyOnTrigger, bodyOnOther, bodyOnOthersParent, otherIsPartOfTriggersBody;
    bool reports;
};

TEST_F(TriggerTest, ContactsNeedARigidBodyOnOneOfTheTwoColliders) {
    const BodyRuleCase cases[] = {
        {"no body", false, false, false, false, false},
        {"body on the entering object", false, true, false, false, true},
        {"body on the trigger", true, false, false, false, true},
        {"body on the entering object's parent", false, false, true, false, true},
        {"both parts of one body", true, false, false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::Reset();
        Engine::CreateScene("Test");
        log.clear();
        GameObject* pad = Pad("Pad", {0, 0, 0});
        if (c.bodyOnTrigger) pad->AddComponent<Rigidbody>()->SetIsKinematic(true);
        GameObject* root = c.otherIsPartOfTriggersBody ? pad : Make("Root", {0, 0, 0});
        if (c.bodyOnOthersParent) root->AddComponent<Rigidbody>()->SetIsKinematic(true);
        GameObject* other = Make("Other", {0.5f, 0, 0}, 0, root);
        Sphere(other, 0.3f);
        if (c.bodyOnOther) other->AddComponent<Rigidbody>()->SetIsKinematic(true);
        Record(other);
        Step();
        EXPECT_EQ(!Take().empty(), c.reports);
    }
}

TEST_F(TriggerTest, DisabledBehavioursStillReceiveTriggerCallbacks) {
    GameObject* pad = Pad("Pad", {0, 0, 0});
    pad->GetComponent<TriggerRecorder>()->SetEnabled(false);
    Player({0, 0, 0});
    Step();
    EXPECT_EQ(Take(), (Log{"Pad.Enter(Player)", "Player.Enter(Pad)"}));
}

TEST_F(TriggerTest, SwitchingOffEndsContactWithoutExitAndSwitchingOnEntersAnew) {
    struct Way {
        const char* name;
        void (*off)(GameObject* pad, GameObject* player);
        void (*on)(GameObject* pad, GameObject* player);
    };
    const Way ways[] = {
        {"player object deactivated", [](GameObject*, GameObject* p) { p->SetActive(false); },
         [](GameObject*, GameObject* p) { p->SetActive(true); }},
        {"player collider disabled",
         [](GameObject*, GameObject* p) { p->GetComponent<Collider>()->SetEnabled(false); },
         [](GameObject*, GameObject* p) { p->GetComponent<Collider>()->SetEnabled(true); }},
        {"pad collider disabled",
         [](GameObject* pad, GameObject*) { pad->GetComponent<Collider>()->SetEnabled(false); },
         [](GameObject* pad, GameObject*) { pad->GetComponent<Collider>()->SetEnabled(true); }},
        {"pad's parent deactivated",
         [](GameObject* pad, GameObject*) { pad->transform()->parent()->gameObject()->SetActive(false); },
         [](GameObject* pad, GameObject*) { pad->transform()->parent()->gameObject()->SetActive(true); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        Engine::Reset();
        Engine::CreateScene("Test");
        log.clear();
        GameObject* site = Make("Site", {0, 0, 0});
        GameObject* pad = Pad("Pad", {0, 0, 0});
        pad->transform()->SetParent(site->transform());
        GameObject* player = Player({0, 0, 0});
        Step(2);
        EXPECT_EQ(Take(),
                  (Log{"Pad.Enter(Player)", "Player.Enter(Pad)", "Pad.Stay(Player)", "Player.Stay(Pad)"}));

        way.off(pad, player);
        Step(2);
        EXPECT_TRUE(Take().empty());
        way.on(pad, player);
        Step();
        EXPECT_EQ(Take(), (Log{"Pad.Enter(Player)", "Player.Enter(Pad)"}));
    }
}

TEST_F(TriggerTest, ADestroyedColliderVanishesWithoutExit) {
    Pad("Pad", {0, 0, 0});
    GameObject* player = Player({0, 0, 0});
    Step();
    Take();
    Destroy(player);
    Step(); // still alive until this frame ends
    EXPECT_EQ(Take(), (Log{"Pad.Stay(Player)", "Player.Stay(Pad)"}));
    Step(2);
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(PhysicsWorld::Instance().TriggerContactCount(), 0u);
}

TEST_F(TriggerTest, SteppingFromOnePadOntoTheNextExitsBeforeEntering) {
    Pad("PadA", {0, 0, 0});
    Pad("PadB", {3, 0, 0});
    GameObject* player = Player({0, 0, 0});
    Step();
    Take();
    player->transform()->SetPosition({3, 0, 0});
    Step();
    EXPECT_EQ(Take(),
              (Log{"PadA.Exit(Player)", "Player.Exit(PadA)", "PadB.Enter(Player)", "Player.Enter(PadB)"}));
}

TEST_F(TriggerTest, TwoTriggersMeetOnceWhenOneCarriesABody) {
    // A thrown item: a body with a solid collider and its pickup trigger on a child.
    GameObject* item = Make("Item", {0, 5, 0});
    item->AddComponent<Rigidbody>()->SetIsKinematic(true);
    Box(item, {0.3f, 0.3f, 0.3f});
    GameObject* pickup = Make("Pickup", {0, 5, 0}, kItemsLayer, item);
    Sphere(pickup, 0.4f, /*trigger=*/true);
    Record(pickup);
    Record(item);
    Pad("Pad", {0, 0, 0});

    item->transform()->SetPosition({0, 0.4f, 0});
    Step();
    Log got = Take();
    std::sort(got.begin(), got.end());
    // The pad meets the item's solid box and its pickup trigger; the item's own two colliders never meet.
    EXPECT_EQ(got, (Log{"Item.Enter(Pad)", "Pad.Enter(Item)", "Pad.Enter(Pickup)", "Pickup.Enter(Pad)"}));
}

TEST_F(TriggerTest, ACallbackThatSwitchesAColliderOffCutsTheRestOfItsContact) {
    GameObject* pad = Pad("Pad", {0, 0, 0});
    GameObject* player = Player({0, 0, 0});
    int foundInside = -1;
    pad->GetComponent<TriggerRecorder>()->onEnter = [&](Collider& other) {
        std::array<Collider*, 8> buffer{};
        foundInside = Physics::OverlapSphereNonAlloc({0, 0, 0}, 0.1f, buffer);
        other.SetEnabled(false);
    };
    Step();
    EXPECT_EQ(Take(), (Log{"Pad.Enter(Player)"}));
    EXPECT_EQ(foundInside, 2);
    Step();
    EXPECT_TRUE(Take().empty());
    pad->GetComponent<TriggerRecorder>()->onEnter = nullptr;
    player->GetComponent<Collider>()->SetEnabled(true);
    Step();
    EXPECT_EQ(Take(), (Log{"Pad.Enter(Player)", "Player.Enter(Pad)"}));
}

TEST_F(TriggerTest, AFallingBodyPassesThroughATriggerWithEnterAndExit) {
    GameObject* zone = Make("Zone", {0, 2, 0});
    Box(zone, {4, 0.5f, 4}, /*trigger=*/true);
    Record(zone);
    GameObject* item = Make("Item", {0, 4, 0});
    item->AddComponent<Rigidbody>();
    Sphere(item, 0.2f);
    Log seen;
    for (int i = 0; i < 60; ++i) {
        Step();
        for (auto& line : Take())
            if (seen.empty() || seen.back() != line) seen.push_back(line);
    }
    EXPECT_EQ(seen, (Log{"Zone.Enter(Item)", "Zone.Stay(Item)", "Zone.Exit(Item)"}));
    EXPECT_LT(item->transform()->position().y, 0);
}

} // namespace
} // namespace physics_test
