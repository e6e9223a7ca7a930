/*
 * Builds small scenes, advances them by fixed steps or by plain ticks, and compares the exact text
 * of the trigger callbacks that came out. The recorders attached through the fixture append to one
 * shared log, so a comparison checks the order between objects as well as the calls themselves.
 * Taking the log also empties it, so a check sees only what happened since the last take. The
 * table-driven tests reset the engine, make a new scene and clear the log for each case. The pile
 * tests at the end also watch the number of contacts the physics world holds.
 */
#include <algorithm>
#include <array>
#include <stdexcept>
#include <string>
#include <vector>

#include "PhysicsTestSupport.h"
#include "platform/engine/Log.h"
#include "platform/engine/Types.h"

namespace physics_test {
namespace {

using Log = std::vector<std::string>;

class TriggerTest : public PhysicsTest {
protected:
    // One sequence for all recorders of a test. They hold its address, so it has to stay in place
    // while they can still be called.
    Log log;

    // An object without a recorder can still be in contact, but leaves no line in the log. Tests
    // use this to hear one side of a contact only.
    TriggerRecorder* Record(GameObject* g) {
        auto* r = g->AddComponent<TriggerRecorder>();
        r->log = &log;
        return r;
    }
    // A pad: a static trigger volume on the ground, 2 x 1 x 2 m.
    GameObject* Pad(const std::string& name, const Vector3& at) {
        // Its half extents are 1, 0.5 and 1 m, so a pad at the origin covers x from -1 to 1. The
        // positions in the tests below are chosen against these edges.
        GameObject* g = Make(name, at);
        Box(g, {2, 1, 2}, /*trigger=*/true);
        Record(g);
        return g;
    }
    // The player: a kinematic body with a capsule, moved by its transform.
    GameObject* Player(const Vector3& at) {
        GameObject* g = Make("Player", at);
        // A contact needs a rigid body on one of its colliders and the pad has none, so without
        // this line the tests with a pad and a player would hear nothing. Being kinematic, the
        // body does not fall and stays where the test puts it.
        g->AddComponent<Rigidbody>()->SetIsKinematic(true);
        auto* c = g->AddComponent<CapsuleCollider>();
        c->SetRadius(0.3f);
        c->SetHeight(1.8f);
        Record(g);
        return g;
    }
    // Swapping empties the member without moving it, so the pointers held by the recorders stay
    // good. Call it between phases of a test, or the lines of the earlier phase show up in the
    // next comparison.
    Log Take() {
        Log out;
        out.swap(log);
        return out;
    }
};

TEST_F(TriggerTest, EnterThenStayEveryFixedStepThenExitToBothObjects) {
    GameObject* pad = Pad("Pad", {0, 0, 0});
    GameObject* player = Player({5, 0, 0});
    // At x = 5 the player is well outside the pad's edge at x = 1, so the first step must report
    // nothing.
    Step();
    EXPECT_TRUE(Take().empty());

    player->transform()->SetPosition({0.5f, 0, 0});
    Step();
    // The pad's line comes before the player's within one contact. The comparison is exact, so a
    // change of this order fails the test.
    EXPECT_EQ(Take(), (Log{"Pad.Enter(Player)", "Player.Enter(Pad)"}));
    Step();
    EXPECT_EQ(Take(), (Log{"Pad.Stay(Player)", "Player.Stay(Pad)"}));
    // A frame that covers two fixed steps stays twice; a frame with none stays not at all.
    Engine::Tick(0.04);
    // A fixed step is 0.02 s, so 0.04 s runs two of them, and two stays to two recorders make four
    // lines.
    EXPECT_EQ(Take().size(), 4u);
    Engine::Tick(0.001);
    EXPECT_TRUE(Take().empty());

    player->transform()->SetPosition({5, 0, 0});
    // The 0.001 s left over from the tick before adds up with 0.019 s to one full fixed step, so
    // the exit is seen in this frame. Time too short for a step is carried over, not dropped.
    Engine::Tick(0.019);
    EXPECT_EQ(Take(), (Log{"Pad.Exit(Player)", "Player.Exit(Pad)"}));
    Step();
    EXPECT_TRUE(Take().empty());
    // An ended contact has to leave the world's store too; silence alone would not show that.
    EXPECT_EQ(PhysicsWorld::Instance().TriggerContactCount(), 0u);
    (void)pad;
}

struct BodyRuleCase {
    const char* name;
    // The third flag puts a body on the parent object above the entering one; the fourth makes the
    // pad itself that parent, so both colliders hang under the pad.
    bool bodyOnTrigger, bodyOnOther, bodyOnOthersParent, otherIsPartOfTriggersBody;
    bool reports;
};

// A body counts for a collider when it sits on the same object or on a parent. Two colliders of
// the same body do not report each other.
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
        // Objects of the case before would otherwise still stand at the origin and add callbacks
        // of their own. The log belongs to the fixture, not to the scene, so it is cleared
        // separately.
        Engine::Reset();
        Engine::CreateScene("Test");
        log.clear();
        GameObject* pad = Pad("Pad", {0, 0, 0});
        if (c.bodyOnTrigger) pad->AddComponent<Rigidbody>()->SetIsKinematic(true);
        // In the last case the pad carries the body and is also the parent of the other object, so
        // both colliders resolve to one body and must stay silent although they overlap.
        GameObject* root = c.otherIsPartOfTriggersBody ? pad : Make("Root", {0, 0, 0});
        if (c.bodyOnOthersParent) root->AddComponent<Rigidbody>()->SetIsKinematic(true);
        GameObject* other = Make("Other", {0.5f, 0, 0}, 0, root);
        Sphere(other, 0.3f);
        if (c.bodyOnOther) other->AddComponent<Rigidbody>()->SetIsKinematic(true);
        Record(other);
        Step();
        // Both objects record, so a callback to either side counts as a report. This test leaves
        // the exact lines to the others.
        EXPECT_EQ(!Take().empty(), c.reports);
    }
}

// A behaviour whose trigger hook throws: a fault of the game's code.
class ThrowingPad : public Behaviour {
public:
    // Holds "Enter", "Stay" or "Exit"; the hooks that do not match return normally, so one object
    // fails in a single phase of the contact.
    std::string throwIn;

protected:
    void OnTriggerEnter(Collider&) override { Throw("Enter"); }
    void OnTriggerStay(Collider&) override { Throw("Stay"); }
    void OnTriggerExit(Collider&) override { Throw("Exit"); }

private:
    void Throw(const std::string& hook) {
        if (hook == throwIn) throw std::runtime_error("broken " + hook);
    }
};

// An exception from one behaviour must stop neither the later behaviours on the same object, nor
// the other side of the contact, nor the contacts after it. The expected log is therefore the same
// whichever hook throws.
TEST_F(TriggerTest, AThrowingTriggerHookIsReportedAndTheOthersStillGetTheirCallbacks) {
    const char* const hooks[] = {"Enter", "Stay", "Exit"};
    for (const char* hook : hooks) {
        SCOPED_TRACE(hook);
        Engine::Reset();
        Engine::CreateScene("Test");
        log.clear();
        // A fresh capture in each round, so the count of faults below covers this hook alone.
        LogCapture faults;
        // The throwing behaviour comes first on its pad; a recorder after it, a second pad and the
        // player must hear everything all the same.
        GameObject* broken = Make("Broken", {0, 0, 0});
        Box(broken, {2, 1, 2}, /*trigger=*/true);
        broken->AddComponent<ThrowingPad>()->throwIn = hook;
        Record(broken);
        Pad("Pad", {0, 0, 0});
        GameObject* player = Player({5, 0, 0});
        Step();
        player->transform()->SetPosition({0.5f, 0, 0});
        // The first of the two steps gives the enter and the second gives one stay. With the exit
        // after it, each of the three hooks runs exactly once per contact.
        Step(2);
        player->transform()->SetPosition({5, 0, 0});
        Step();
        EXPECT_EQ(Take(), (Log{"Broken.Enter(Player)", "Player.Enter(Broken)", "Pad.Enter(Player)",
                               "Player.Enter(Pad)", "Broken.Stay(Player)", "Player.Stay(Broken)",
                               "Pad.Stay(Player)", "Player.Stay(Pad)", "Broken.Exit(Player)",
                               "Player.Exit(Broken)", "Pad.Exit(Player)", "Player.Exit(Pad)"}));
        // The broken pad has one contact and each hook runs once in it, so exactly one fault is
        // expected. A second one would mean that another hook threw or that the report was
        // repeated.
        EXPECT_EQ(faults.Count("Exception in "), 1u);
        EXPECT_TRUE(faults.Contains(std::string("Exception in Broken (")));
        // The report names the object, the class, the hook and the exception's own text; for
        // "Stay" it must contain "ThrowingPad.OnTriggerStay): broken Stay".
        EXPECT_TRUE(faults.Contains(std::string("ThrowingPad.OnTrigger") + hook + "): broken " + hook));
    }
}

TEST_F(TriggerTest, DisabledBehavioursStillReceiveTriggerCallbacks) {
    GameObject* pad = Pad("Pad", {0, 0, 0});
    // Only the recorder is disabled and the pad's collider stays on. Disabling the collider ends
    // the contact instead, as the next test shows.
    pad->GetComponent<TriggerRecorder>()->SetEnabled(false);
    Player({0, 0, 0});
    Step();
    EXPECT_EQ(Take(), (Log{"Pad.Enter(Player)", "Player.Enter(Pad)"}));
}

// Whether the collider itself, its object or a parent object is switched off, the contact is
// dropped without a word to either side. After switching on it counts as new, so the step reports
// an enter and not a stay.
TEST_F(TriggerTest, SwitchingOffEndsContactWithoutExitAndSwitchingOnEntersAnew) {
    struct Way {
        const char* name;
        // Plain function pointers: the lambdas in the table capture nothing and get both objects
        // passed in, because each round builds new ones.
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
        // Exists so that the last way can switch the pad off through its parent. It stands at the
        // origin, so the pad's place is the same with and without it.
        GameObject* site = Make("Site", {0, 0, 0});
        GameObject* pad = Pad("Pad", {0, 0, 0});
        pad->transform()->SetParent(site->transform());
        GameObject* player = Player({0, 0, 0});
        Step(2);
        EXPECT_EQ(Take(),
                  (Log{"Pad.Enter(Player)", "Player.Enter(Pad)", "Pad.Stay(Player)", "Player.Stay(Pad)"}));

        way.off(pad, player);
        // Two steps, so that an exit arriving one step late would be caught as well.
        Step(2);
        EXPECT_TRUE(Take().empty());
        way.on(pad, player);
        Step();
        EXPECT_EQ(Take(), (Log{"Pad.Enter(Player)", "Player.Enter(Pad)"}));
    }
}

// Destruction takes effect at the end of the frame, so the contact lives through one more step and
// then ends as silently as one that was switched off.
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
    // The store must not keep an entry that refers to a collider which is gone.
    EXPECT_EQ(PhysicsWorld::Instance().TriggerContactCount(), 0u);
}

// The pads cover x from -1 to 1 and from 2 to 4, so the move leaves one and reaches the other
// within a single step. All exits of the step come before its enters, even though both belong to
// the same player.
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

// With triggers on both sides the pair is still one contact, and each side hears of it once. Two
// contacts with two recorders each make the four lines expected.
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

    // The solid box now spans y from 0.25 to 0.55 and the pad's top is at 0.5, so it overlaps; the
    // pickup sphere moves along as a child and reaches lower still.
    item->transform()->SetPosition({0, 0.4f, 0});
    Step();
    Log got = Take();
    // The order between the two contacts is not what this test is about, so the lines are compared
    // sorted.
    std::sort(got.begin(), got.end());
    // The pad meets the item's solid box and its pickup trigger; the item's own two colliders never meet.
    EXPECT_EQ(got, (Log{"Item.Enter(Pad)", "Pad.Enter(Item)", "Pad.Enter(Pickup)", "Pickup.Enter(Pad)"}));
}

TEST_F(TriggerTest, ACallbackThatSwitchesAColliderOffCutsTheRestOfItsContact) {
    GameObject* pad = Pad("Pad", {0, 0, 0});
    GameObject* player = Player({0, 0, 0});
    // Stays -1 if the callback never runs, which a count of zero found colliders could not tell
    // apart.
    int foundInside = -1;
    // Takes the test's locals by reference, so it must not be called after the test has returned.
    pad->GetComponent<TriggerRecorder>()->onEnter = [&](Collider& other) {
        std::array<Collider*, 8> buffer{};
        // A query made from inside a callback has to work and see the present state: the pad and
        // the player, both still on at this point.
        foundInside = Physics::OverlapSphereNonAlloc({0, 0, 0}, 0.1f, buffer);
        other.SetEnabled(false);
    };
    Step();
    // The player's own line is missing because its collider was off before its turn came. The
    // check for a live contact is thus made for each side, not once for the pair.
    EXPECT_EQ(Take(), (Log{"Pad.Enter(Player)"}));
    EXPECT_EQ(foundInside, 2);
    Step();
    EXPECT_TRUE(Take().empty());
    // Otherwise the enter expected below would switch the collider off again and cut the player's
    // line a second time.
    pad->GetComponent<TriggerRecorder>()->onEnter = nullptr;
    player->GetComponent<Collider>()->SetEnabled(true);
    Step();
    EXPECT_EQ(Take(), (Log{"Pad.Enter(Player)", "Player.Enter(Pad)"}));
}

// The item is a body that falls freely, not one moved by hand. The zone covers y from 1.75 to
// 2.25, so the item enters from above and leaves below.
TEST_F(TriggerTest, AFallingBodyPassesThroughATriggerWithEnterAndExit) {
    GameObject* zone = Make("Zone", {0, 2, 0});
    Box(zone, {4, 0.5f, 4}, /*trigger=*/true);
    Record(zone);
    GameObject* item = Make("Item", {0, 4, 0});
    item->AddComponent<Rigidbody>();
    Sphere(item, 0.2f);
    Log seen;
    // 60 steps of 0.02 s give the item 1.2 s to fall from y = 4.
    for (int i = 0; i < 60; ++i) {
        Step();
        // Repeated lines are folded into one, so the result does not depend on how many steps the
        // item spends inside the zone.
        for (auto& line : Take())
            if (seen.empty() || seen.back() != line) seen.push_back(line);
    }
    EXPECT_EQ(seen, (Log{"Zone.Enter(Item)", "Zone.Stay(Item)", "Zone.Exit(Item)"}));
    // A trigger must not hold the item up; it has to come out below and keep falling.
    EXPECT_LT(item->transform()->position().y, 0);
}

// Contacts are kept from step to step and re-tested only where a collider changed: each way a
// still collider can come to touch a still pad, or stop touching it, must still be seen.
struct StillChangeCase {
    const char* name;
    Vector3 crateAt;
    // Whether the crate has its own kinematic body before the change. Where it is false the crate
    // starts inside the pad without a contact, and the change supplies the body.
    bool crateBody;
    void (*change)(GameObject* pad, GameObject* crate);
    const char* expected; // the pad's callback after the change
};

TEST_F(TriggerTest, ChangesOfStillCollidersBeginAndEndContacts) {
    const StillChangeCase cases[] = {
        {"crate moved into the pad",
         {3, 0, 0},
         true,
         [](GameObject*, GameObject* c) {
             c->transform()->SetPosition({0.5f, 0, 0});
         },
         "Pad.Enter(Crate)"},
        {"crate moved out of the pad",
         {0.5f, 0, 0},
         true,
         [](GameObject*, GameObject* c) {
             c->transform()->SetPosition({3, 0, 0});
         },
         "Pad.Exit(Crate)"},
        {"pad moved onto the crate",
         {3, 0, 0},
         true,
         [](GameObject* p, GameObject*) {
             p->transform()->SetPosition({3, 0, 0});
         },
         "Pad.Enter(Crate)"},
        {"crate grown into the pad",
         {1.5f, 0, 0},
         true,
         [](GameObject*, GameObject* c) {
             // The crate's near side moves from 1.5 - 0.1 = 1.4 to 1.5 - 0.75 = 0.75, past the
             // pad's edge at 1, while its position stays the same. A test that watched transforms
             // alone would miss this.
             c->GetComponent<BoxCollider>()->SetSize({1.5f, 1.5f, 1.5f});
         },
         "Pad.Enter(Crate)"},
        {"crate given a body inside the pad",
         {0.5f, 0, 0},
         false,
         [](GameObject*, GameObject* c) { c->AddComponent<Rigidbody>()->SetIsKinematic(true); },
         "Pad.Enter(Crate)"},
        {"crate's body destroyed inside the pad",
         {0.5f, 0, 0},
         true,
         [](GameObject*, GameObject* c) {
             // The colliders neither move nor change size here; the contact ends only because no
             // body is left on either side.
             Destroy(c->GetComponent<Rigidbody>());
             Engine::Tick(0); // a frame without a fixed step, at whose end it goes
         },
         "Pad.Exit(Crate)"},
        {"crate put under a body inside the pad",
         {0.5f, 0, 0},
         false,
         [](GameObject*, GameObject* c) {
             // The crate's own components do not change. It gains a body through its new parent,
             // so a change of parent has to trigger the test as well.
             GameObject* cart = Make("Cart", {0.5f, 0, 0});
             cart->AddComponent<Rigidbody>()->SetIsKinematic(true);
             c->transform()->SetParent(cart->transform(), true);
         },
         "Pad.Enter(Crate)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::Reset();
        Engine::CreateScene("Test");
        log.clear();
        GameObject* pad = Pad("Pad", {0, 0, 0});
        GameObject* crate = Make("Crate", c.crateAt);
        Box(crate, {0.2f, 0.2f, 0.2f});
        if (c.crateBody) crate->AddComponent<Rigidbody>()->SetIsKinematic(true);
        // Lets the scene settle first, so the change is noticed against contacts kept from earlier
        // steps and not against a fresh scene.
        Step(3);
        Take();
        c.change(pad, crate);
        Step();
        const Log got = Take();
        // Only the pad records, so exactly one line is expected and a doubled enter or exit fails
        // too.
        EXPECT_EQ(got, (Log{c.expected}));
        // Then it stays, or stays apart, from step to step.
        Step();
        const bool inside = std::string(c.expected) == "Pad.Enter(Crate)";
        EXPECT_EQ(Take(), inside ? Log{"Pad.Stay(Crate)"} : Log{});
        EXPECT_EQ(PhysicsWorld::Instance().TriggerContactCount(), inside ? 1u : 0u);
    }
}

// The level's starting pile: kinematic items stacked tighter than their pickup triggers, so that
// every trigger touches its neighbours' boxes and triggers.
class TriggerPileTest : public TriggerTest {
protected:
    // Filled in the order of building, so items[4] is the object named Item4 and carries Pickup4.
    std::vector<GameObject*> items;

    // Lays items in layers of three by three, 0.165 m apart. Item 13 has 13 % 3 = 1, 13 / 9 = 1
    // and (13 / 3) % 3 = 1, so it sits at 0.165 on all three axes; 18 items fill two layers.
    void BuildPile(int count) {
        GameObject* stack = Make("Pile", {0, 0, 0});
        for (int i = 0; i < count; ++i) {
            GameObject* item = Make("Item" + std::to_string(i), {0, 0, 0}, 0, stack);
            Box(item, {0.7f, 0.28f, 0.28f});
            item->AddComponent<Rigidbody>()->SetIsKinematic(true);
            GameObject* pickup = Make("Pickup" + std::to_string(i), {0, 0, 0}, kItemsLayer, item);
            Sphere(pickup, 0.4f, /*trigger=*/true);
            item->transform()->SetLocalPosition({0.165f * static_cast<float>(i % 3),
                                                 0.165f * static_cast<float>(i / 9),
                                                 0.165f * static_cast<float>((i / 3) % 3)});
            items.push_back(item);
        }
    }
    // Relies on the pickup being the item's first child, which holds because BuildPile gives an
    // item no other.
    static Collider* PickupOf(GameObject* item) {
        return item->transform()->GetChild(0)->gameObject()->GetComponent<Collider>();
    }
    static size_t Contacts() { return PhysicsWorld::Instance().TriggerContactCount(); }
};

TEST_F(TriggerPileTest, AStillPileKeepsItsContactsAndStaysReachOnlyBehavioursThatListen) {
    BuildPile(18);
    Step();
    // Trigger against solid box gives 18 * 17 = 306 contacts, and trigger against trigger, each
    // pair once, gives 153: 459 in all. Box against box is no contact, nor is an item's box
    // against its own pickup.
    const size_t contacts = Contacts();
    // Each of the 18 triggers meets the 17 other boxes and triggers.
    EXPECT_EQ(contacts, 18u * 17u + 18u * 17u / 2u);
    // The recorder sits with the solid box, which touches the 17 pickups of the other items.
    // Contacts of the item's own pickup go to the child object and are not passed up to it.
    Record(items[4]);
    Step();
    Log got = Take();
    EXPECT_EQ(got.size(), 17u);
    EXPECT_TRUE(std::all_of(got.begin(), got.end(),
                            [](const std::string& l) { return l.starts_with("Item4.Stay(Pickup"); }));
    Step(5);
    EXPECT_EQ(Take().size(), 5u * 17u);
    EXPECT_EQ(Contacts(), contacts);
}

// Switching one item must affect its own contacts only: the others keep staying, without an exit
// or a second enter.
TEST_F(TriggerPileTest, AnItemSwitchedOffInsideThePileEndsSilentlyAndEntersAnewWhenOn) {
    BuildPile(18);
    GameObject* player = Player({0.2f, 0, 0.2f});
    Step();
    Take();
    const size_t contacts = Contacts();
    struct Way {
        const char* name;
        void (*off)(GameObject* item);
        void (*on)(GameObject* item);
    };
    const Way ways[] = {
        {"pickup trigger disabled", [](GameObject* i) { PickupOf(i)->SetEnabled(false); },
         [](GameObject* i) { PickupOf(i)->SetEnabled(true); }},
        {"item deactivated", [](GameObject* i) { i->SetActive(false); },
         [](GameObject* i) { i->SetActive(true); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        way.off(items[0]);
        Step(2);
        // Only the player listens: it stays with everything else it touches, and no exit comes.
        for (const std::string& line : Take()) {
            EXPECT_TRUE(line.starts_with("Player.Stay(")) << line;
            EXPECT_NE(line, "Player.Stay(Pickup0)");
        }
        // Without the pickup of item 0 the pile loses 17 boxes, 17 triggers and the player, 35
        // contacts; with the whole item off, its box loses another 17.
        EXPECT_LT(Contacts(), contacts);
        way.on(items[0]);
        Step();
        Log got = Take();
        // Counted and not compared as a whole log, because the player's other contacts add their
        // stays in the same step.
        EXPECT_EQ(std::count(got.begin(), got.end(), "Player.Enter(Pickup0)"), 1);
        EXPECT_EQ(Contacts(), contacts);
    }
    (void)player;
}

// A contact goes on whether or not somebody listens, so a recorder that comes late hears a stay
// and not an enter.
TEST_F(TriggerPileTest, ABehaviourAddedToAnItemAlreadyInsideStaysAndLaterExits) {
    BuildPile(9);
    GameObject* pad = Make("Pad", {0.165f, 0, 0.165f});
    Box(pad, {0.1f, 0.1f, 0.1f}, /*trigger=*/true);
    Step(2);
    EXPECT_TRUE(Take().empty());
    Record(pad);
    Step();
    Log got = Take();
    // all_of is true for an empty range, so without this check a silent step would pass.
    EXPECT_FALSE(got.empty());
    EXPECT_TRUE(
        std::all_of(got.begin(), got.end(), [](const std::string& l) { return l.starts_with("Pad.Stay("); }));
    pad->transform()->SetPosition({20, 0, 20});
    Step();
    got = Take();
    EXPECT_FALSE(got.empty());
    EXPECT_TRUE(
        std::all_of(got.begin(), got.end(), [](const std::string& l) { return l.starts_with("Pad.Exit("); }));
}

// Who is called is looked up when a callback is due, not at the start of the step, so a recorder
// added halfway through gets the calls still to come.
TEST_F(TriggerTest, ABehaviourAddedByACallbackTakesTheRestOfThatStepsCallbacks) {
    // Pad B and the player have nobody to call until pad A's enter gives the player a recorder.
    GameObject* padA = Pad("PadA", {0, 0, 0});
    GameObject* padB = Make("PadB", {0.5f, 0, 0});
    Box(padB, {2, 1, 2}, /*trigger=*/true);
    GameObject* player = Make("Player", {5, 0, 0});
    player->AddComponent<Rigidbody>()->SetIsKinematic(true);
    Sphere(player, 0.3f);
    Step();
    padA->GetComponent<TriggerRecorder>()->onEnter = [&](Collider& other) { Record(other.gameObject()); };
    // The first pad covers x from -1 to 1 and the second from -0.5 to 1.5, so the player enters
    // both in the same step.
    player->transform()->SetPosition({0.25f, 0, 0});
    Step();
    EXPECT_EQ(Take(), (Log{"PadA.Enter(Player)", "Player.Enter(PadA)", "Player.Enter(PadB)"}));
    padA->GetComponent<TriggerRecorder>()->onEnter = nullptr;
    Step();
    EXPECT_EQ(Take(), (Log{"PadA.Stay(Player)", "Player.Stay(PadA)", "Player.Stay(PadB)"}));
}

// Behaviours take trigger callbacks by what their class overrides; a class the type registry
// knows is looked at once, one it does not know always gets them.
class RegisteredRecorder : public TriggerRecorder {};
// Overrides nothing itself; its hooks come from the base class, and inherited overrides have to
// count as well.
class RecorderWithoutOwnHooks : public RegisteredRecorder {};
// Shares the pad with the recorders and has no trigger hooks, so it must neither write a line nor
// keep the others from being called.
class NoHooks : public Behaviour {};

TEST_F(TriggerTest, BehavioursOfRegisteredAndUnregisteredClassesTakeTheirCallbacks) {
    // Done before the components are added. TriggerRecorder itself is left out on purpose of the
    // case: it stands for the class the registry does not know.
    RegisterType<RegisteredRecorder, Behaviour>("RegisteredRecorder");
    RegisterType<RecorderWithoutOwnHooks, RegisteredRecorder>("RecorderWithoutOwnHooks");
    RegisterType<NoHooks, Behaviour>("NoHooks");
    GameObject* pad = Make("Pad", {0, 0, 0});
    Box(pad, {2, 1, 2}, /*trigger=*/true);
    pad->AddComponent<NoHooks>();
    // The log is set by hand because Record would add a plain TriggerRecorder and not the class
    // under test.
    pad->AddComponent<RegisteredRecorder>()->log = &log;
    pad->AddComponent<RecorderWithoutOwnHooks>()->log = &log;
    pad->AddComponent<TriggerRecorder>()->log = &log;
    Player({0, 0, 0});
    // A line names the object and not the class, so the pad's three recorders write three equal
    // lines.
    Step();
    EXPECT_EQ(Take(),
              (Log{"Pad.Enter(Player)", "Pad.Enter(Player)", "Pad.Enter(Player)", "Player.Enter(Pad)"}));
}

} // namespace
} // namespace physics_test
