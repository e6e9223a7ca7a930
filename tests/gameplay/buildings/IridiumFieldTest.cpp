// The iridium field: a node ground down by the vehicle's harvester (its hits, its items every
// sixth hit across regrowths, its shrinking), the shared hit sound and haptic throttles, the
// rental ride with its hop, slow driving, hand-back and refill, leaving the field on foot, the
// side sites that open their parts, and the load errors of a field authored without its parts.
#include <cmath>
#include <fstream>
#include <set>

#include "BuildingsTestSupport.h"
#include "gameplay/buildings/IridiumField.h"
#include "gameplay/buildings/IridiumHarvester.h"
#include "gameplay/buildings/IridiumNode.h"
#include "gameplay/items/Pickable.h"
#include "gameplay/player/Vehicle.h"
#include "platform/anim/ParticleSystem.h"
#include "platform/ui/Graphic.h"

namespace buildingstest {
namespace {

using Orvane::IridiumField;
using Orvane::IridiumFieldActivator;
using Orvane::IridiumHarvester;
using Orvane::IridiumNode;

// Each axis is compared on its own, so a failure says which one is off; the tolerance holds per
// axis and is not a distance.
void ExpectNear(const Vector3& actual, const Vector3& expected, float tol = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, tol);
    EXPECT_NEAR(actual.y, expected.y, tol);
    EXPECT_NEAR(actual.z, expected.z, tol);
}

// A node of its own: its collider on the iridium layer, two models and its particle systems.
json NodeJson(const std::string& name, Vector3 at) {
    // The text after "@" is a path below the node, and a part after ":" picks a component there,
    // so "@:SphereCollider" with its empty path means the node's own collider. The sphere has its
    // centre 0.45 up and a radius of 0.45, so it rests on the node's origin and reaches 0.9 high;
    // the harvester positions in the tests are chosen against that.
    return {
        {"name", name},
        {"layer", "Iridium"},
        {"transform", {{"position", {at.x, at.y, at.z}}}},
        {"components",
         json::array(
             {{{"type", "SphereCollider"}, {"isTrigger", true}, {"center", {0, 0.45, 0}}, {"radius", 0.45}},
              {{"type", "IridiumNode"},
               {"models", {"@Crystal/A", "@Crystal/B"}},
               {"scaleWrapper", "@Crystal"},
               {"col", "@:SphereCollider"},
               {"hitPS", "@Chips:ParticleSystem"},
               {"shinePS", "@Shine:ParticleSystem"}}})},
        {"children",
         json::array(
             {{{"name", "Crystal"}, {"children", json::array({{{"name", "A"}}, {{"name", "B"}}})}},
              {{"name", "Chips"},
               {"components", json::array({{{"type", "ParticleSystem"},
                                            {"playOnAwake", false},
                                            {"looping", false},
                                            {"maxParticles", 60}}})}},
              {{"name", "Shine"},
               {"components",
                json::array({{{"type", "ParticleSystem"}, {"playOnAwake", false}, {"looping", true}}})}}})}};
}

// Builds nodes, a harvester and a driver in code for the tests that need no level, and records
// when sounds and haptics are asked for. The tests with a whole field load the iridium_field
// fixture on top of this.
class IridiumFieldTest : public BuildingsTest {
protected:
    void SetUp() override {
        BuildingsTest::SetUp();
        // Both throttle times are static and shared by all nodes, so they outlive a test. Left
        // over from an earlier one, they could hold back this test's first sounds and haptics.
        IridiumNode::nextSound = 0;
        IridiumNode::nextVibration = 0;
        MakePool();
        // Each request with the game time it was made at.
        Orvane::Requests::observer = [this](const std::string& line) {
            // The search from position 0 with rfind is a test for how the line starts, so the four
            // break sounds are timed whatever number, volume and pitch follow. The haptic line has
            // to match as a whole.
            requests.push_back(line);
            if (line.rfind("sound IRIDIUM_BREAK_", 0) == 0) soundTimes.push_back(Time::time());
            if (line == "haptic LightImpact") hapticTimes.push_back(Time::time());
        };
    }

    static IridiumNode* MakeNode(Vector3 at, const std::string& name = "Node") {
        return Build(NodeJson(name, at))->GetComponent<IridiumNode>();
    }
    // Regrows the node until it has the health asked for (its draws are random).
    static void RegrowWithHealth(IridiumNode& node, int health) {
        // The 500 tries are a bound: a health that is never drawn ends in the assertion below and
        // not in an endless loop. A node that already has the health asked for is not regrown at
        // all, so bringing a dead node back takes a different value, such as 10 after 9.
        for (int i = 0; i < 500 && node.MaxHealth != health; ++i)
            node.Respawn();
        // A failed ASSERT leaves this helper alone; the calling test runs on with the node as it
        // is.
        ASSERT_EQ(node.MaxHealth, health);
    }
    static IridiumHarvester* MakeHarvester(Vector3 at) {
        // The mask 1 << 11 selects layer 11 alone, so that has to be the layer NodeJson calls
        // "Iridium" for a search to find the nodes.
        GameObject* g =
            Build({{"name", "Harvester"},
                   {"transform", {{"position", {at.x, at.y, at.z}}}},
                   {"components", json::array({{{"type", "IridiumHarvester"}, {"mask", 1 << 11}}})}});
        return g->GetComponent<IridiumHarvester>();
    }
    // The iridium items out in the level.
    static int ItemsOut() {
        // An item counts while it is active in the hierarchy, so copies that exist but are
        // switched off, as a pool keeps them, are left out.
        int n = 0;
        for (GameObject* g : Engine::LiveObjects())
            if (auto* p = g->GetComponent<Orvane::Pickable>())
                if (p->Type == PickableType::IRIDIUM && g->activeInHierarchy()) ++n;
        return n;
    }
    // The player with a vehicle on the avatar, standing at `at`.
    static PlayerController* MakeDriver(Vector3 at) {
        // The vehicle hangs on the player's character, so the player has to exist before the car
        // can be assigned. The frame at the end runs with the two already joined.
        PlayerController* player = MakePlayer(at);
        GameObject* car = Build({{"name", "Car"}, {"components", json::array({{{"type", "Vehicle"}}})}});
        player->character->vehicle = car->GetComponent<Orvane::Vehicle>();
        Frames(1);
        return player;
    }
    // Goes through the live player and the vehicle MakeDriver gave him, with no null check, so a
    // test must call MakeDriver first.
    static bool InCar() { return PlayerController::Instance()->character->vehicle->IsInCar(); }

    // Game times in seconds, in the order the requests came. The test framework makes a new
    // fixture object for each test, so both start empty.
    std::vector<float> soundTimes, hapticTimes;
};

// Advances frame by frame and watches HpIndex, which counts the node's hits on through its
// regrowths, while Health is what is left of the present life. Items depend on the first, death on
// the second.
TEST_F(IridiumFieldTest, ANodeOfNineIsGroundDownInNineSearchesAndYieldsAtEverySixthHitAcrossRegrowths) {
    IridiumNode* node = MakeNode(Vector3(0));
    RegrowWithHealth(*node, 9);
    // Read after the regrowth, because each Respawn draws a new size; a scale taken earlier would
    // not fit the shrinking checked below.
    const Vector3 grown = node->defaultScale;
    Transform* crystal = node->scaleWrapper->transform();
    // The harvester stands about 0.3 from the centre of the node's sphere, inside its radius of
    // 0.45, so the node is in reach from the first search.
    MakeHarvester(Vector3(0.3f, 0.4f, 0));

    // Each hit as it lands: the game time, and whether an item came out with it.
    std::vector<float> hitTimes;
    std::vector<int> yieldingHits;
    int items = 0;
    // The 200 frames are a way out for a node that does not die; the assertion after the loop then
    // reports it.
    for (int frame = 0; frame < 200 && !node->IsDead; ++frame) {
        const int before = node->HpIndex;
        Frames(1);
        if (node->HpIndex == before) continue;
        ASSERT_EQ(node->HpIndex, before + 1) << "one hit per search";
        hitTimes.push_back(Time::time());
        // An item is noticed by the count going up during the frame of the hit, so the count is
        // taken again after each hit to serve as the next baseline.
        if (ItemsOut() > items) yieldingHits.push_back(node->HpIndex);
        items = ItemsOut();
        if (!node->IsDead) {
            // With health 9, the third hit leaves 1 - 0.7 * 3 / 9, about 0.77 of the grown size.
            // Dividing the running HpIndex by the health works here because this is the node's
            // first life with hits; after a regrowth the index would be too high.
            ExpectNear(crystal->localScale(),
                       grown * (1.0f - 0.7f * static_cast<float>(node->HpIndex) / 9.0f));
        }
    }
    ASSERT_TRUE(node->IsDead);
    ASSERT_EQ(hitTimes.size(), 9u);
    for (size_t i = 1; i < hitTimes.size(); ++i)
        EXPECT_GE(hitTimes[i] - hitTimes[i - 1], 0.1f - 1e-4f) << "searches are an interval apart";
    // Nine hits have eight gaps of 0.1 s between them, which makes 0.8 s.
    EXPECT_GE(hitTimes.back() - hitTimes.front(), 0.8f - 1e-3f);
    // A search can run only on a frame, so each of the eight gaps is allowed to come up to two
    // frames late.
    EXPECT_LT(hitTimes.back() - hitTimes.front(), 0.8f + 8 * 2 * kFrame);
    // Of the hits 1 to 9 just the sixth is a multiple of six. The three after it are not lost:
    // they count towards the item at hit 12 in the next life.
    EXPECT_EQ(yieldingHits, std::vector<int>({6}));
    // The last hit leaves 30 % of the crystal, which then vanishes with the collider.
    ExpectNear(crystal->localScale(), grown * 0.3f);
    EXPECT_FALSE(node->scaleWrapper->activeSelf());
    EXPECT_FALSE(node->col->enabled());
    EXPECT_FALSE(node->shinePS->isPlaying());
    EXPECT_EQ(node->Health, 0);
    // A dead node takes no hit.
    Seconds(0.5);
    EXPECT_EQ(node->HpIndex, 9);
    EXPECT_FALSE(node->Hit());

    // Grown back with health 10, its hits are its tenth to nineteenth: items at 12 and 18.
    RegrowWithHealth(*node, 10);
    EXPECT_EQ(node->HpIndex, 9);
    EXPECT_TRUE(node->col->enabled());
    EXPECT_TRUE(node->scaleWrapper->activeSelf());
    yieldingHits.clear();
    // The first life's item may still be lying there, so the baseline starts from the present
    // count and not from zero.
    items = ItemsOut();
    for (int frame = 0; frame < 200 && !node->IsDead; ++frame) {
        const int before = node->HpIndex;
        Frames(1);
        if (node->HpIndex == before) continue;
        if (ItemsOut() > items) yieldingHits.push_back(node->HpIndex);
        items = ItemsOut();
    }
    // Nine hits of the first life and ten of the second make 19; the multiples of six from 10 to
    // 19 are 12 and 18.
    EXPECT_EQ(node->HpIndex, 19);
    EXPECT_EQ(yieldingHits, std::vector<int>({12, 18}));
}

TEST_F(IridiumFieldTest, AHitChipsTwoOrThreeParticlesAndTheLastTenToNineteen) {
    std::set<int> chips, burst;
    // The amounts are random, so 60 fresh nodes are sampled. Hit is called directly with no frame
    // in between, so no particle can run out of life between the two counts.
    for (int i = 0; i < 60; ++i) {
        IridiumNode* node = MakeNode(Vector3(static_cast<float>(i) * 3, 0, 20));
        const int before = node->hitPS->particleCount();
        node->Hit();
        chips.insert(node->hitPS->particleCount() - before);
        // Stops at health 1, which makes the next hit the last one. Sixteen hits of three chips,
        // the most a node of 17 takes before its last, come to 48, which leaves room for 12 more
        // under the 60 particles NodeJson allows.
        while (node->Health > 1)
            node->Hit();
        const int beforeLast = node->hitPS->particleCount();
        node->Hit();
        burst.insert(node->hitPS->particleCount() - beforeLast);
    }
    EXPECT_EQ(chips, std::set<int>({2, 3}));
    // The set is sorted, so its two ends are the smallest and the largest burst. Just the limits
    // are checked, since 60 random draws need not meet both 10 and 19.
    EXPECT_GE(*burst.begin(), 10);
    EXPECT_LE(*burst.rbegin(), 19);
}

TEST_F(IridiumFieldTest, ARegrowthDrawsModelTurnSizeAndHealthInTheirRanges) {
    IridiumNode* node = MakeNode(Vector3(0));
    // Collect what 400 regrowths drew, so that the end of the test can check the whole range was
    // met and not just that nothing fell outside it.
    std::set<int> healths, shown;
    for (int i = 0; i < 400; ++i) {
        node->Respawn();
        const float s = node->defaultScale.x;
        ASSERT_GE(s, 0.9f);
        ASSERT_LE(s, 1.4f);
        // Comparing with the same number on all three axes also shows that the size is drawn once
        // and not per axis.
        ExpectNear(node->scaleWrapper->transform()->localScale(), Vector3(s));
        ASSERT_EQ(node->Health, node->MaxHealth);
        // The health's worth of steps together take 70 % off. A node of size 1 and health 10 loses
        // 0.07 a hit and ends at 0.3.
        ExpectNear(node->scaleDecreaseAmount, node->defaultScale * 0.7f / static_cast<float>(node->Health));
        healths.insert(node->Health);
        int visible = 0;
        for (size_t m = 0; m < node->models.size(); ++m)
            if (node->models[m]->activeSelf()) {
                ++visible;
                shown.insert(static_cast<int>(m));
            }
        ASSERT_EQ(visible, 1);
    }
    // From 9 to 17 there are nine whole numbers, so both ends together with a set of nine leave no
    // gap between them.
    EXPECT_EQ(*healths.begin(), 9);
    EXPECT_EQ(*healths.rbegin(), 17);
    EXPECT_EQ(healths.size(), 9u);
    EXPECT_EQ(shown, std::set<int>({0, 1}));
}

TEST_F(IridiumFieldTest, ThreeNodesInReachAreAllHitEachSearchUnderOneSoundAndOneHapticThrottle) {
    // Against the harvester at (0, 0.4, 0), the spheres of A and B contain its position, while C's
    // centre is about 0.5 away and its sphere ends some 0.05 short of it. C is therefore hit
    // through the harvester's own reach.
    IridiumNode* nodes[] = {MakeNode(Vector3(0, 0, 0), "A"), MakeNode(Vector3(0.4f, 0, 0), "B"),
                            MakeNode(Vector3(-0.4f, 0, 0.3f), "C")};
    // A health of 17 is the most a regrowth draws, which keeps the nodes alive for as many
    // searches as possible. HpIndex is still 0 afterwards, so it can be compared with the number
    // of searches.
    for (IridiumNode* n : nodes)
        RegrowWithHealth(*n, 17);
    MakeHarvester(Vector3(0, 0.4f, 0));
    int searches = 0;
    for (int frame = 0; frame < 90; ++frame) {
        // The first node serves as the clock: when its count moves, a search has taken place, and
        // the others must have moved in that same frame.
        const int before = nodes[0]->HpIndex;
        Frames(1);
        if (nodes[0]->HpIndex == before) continue;
        ++searches;
        for (IridiumNode* n : nodes)
            EXPECT_EQ(n->HpIndex, searches) << "every node in reach is hit by every search";
    }
    ASSERT_GE(searches, 10);
    ASSERT_FALSE(soundTimes.empty());
    ASSERT_FALSE(hapticTimes.empty());
    // Each search hits three nodes, so sounds throttled per node could outnumber the searches. At
    // most one per search shows that the nodes share the throttle.
    EXPECT_LE(soundTimes.size(), static_cast<size_t>(searches));
    // Haptics wait 0.2 s and sounds 0.15 s, so over the same hits there have to be fewer haptics.
    EXPECT_LT(hapticTimes.size(), soundTimes.size());
    for (size_t i = 1; i < soundTimes.size(); ++i)
        EXPECT_GE(soundTimes[i] - soundTimes[i - 1], 0.15f);
    for (size_t i = 1; i < hapticTimes.size(); ++i)
        EXPECT_GE(hapticTimes[i] - hapticTimes[i - 1], 0.2f);
    // The break sound is one of the four, at full volume and pitch.
    std::set<std::string> kinds;
    // Takes in all the sound requests and not just the break sounds, so an unexpected sound fails
    // the check below as well.
    for (const std::string& line : requests)
        if (line.rfind("sound ", 0) == 0) kinds.insert(line);
    for (const std::string& line : kinds)
        EXPECT_TRUE(line == "sound IRIDIUM_BREAK_1 1 1" || line == "sound IRIDIUM_BREAK_2 1 1" ||
                    line == "sound IRIDIUM_BREAK_3 1 1" || line == "sound IRIDIUM_BREAK_4 1 1")
            << line;
}

// One continuous story in which the steps build on each other: pay, hop, drive, leave, refill, pay
// again, and lose the level during the second ride. The waits are set against a hop of about one
// second and a refill of ten.
TEST_F(IridiumFieldTest, TheRentedRideHopsDrivesSlowlyHandsBackAndRefillsTheField) {
    MakeGameManager(true, 14);
    MakeTotals(10);
    PlayerController* player = MakeDriver(Vector3(0, 0, -8));
    GameObject* root = LoadFixture("iridium_field");
    auto* field = root->GetComponent<IridiumField>();
    Unlockable* rental = FindComponent<Unlockable>(root, "Rental");
    GameObject* parked = Find(root, "Parked");
    Frames(2);
    // Both sides are still locked, so the field holds the two middle nodes alone.
    ASSERT_EQ(field->CurrentNodes.size(), 2u);
    const float y0 = AvatarTransform()->position().y;

    // Two oil are the whole price, so the ride starts within this call, before another frame runs.
    rental->Deliver(PickableType::OIL, 2);
    EXPECT_TRUE(rental->Unlocked());
    EXPECT_FALSE(parked->activeSelf());
    EXPECT_TRUE(InCar());
    Seconds(0.5);
    // Halfway through the hop the avatar is at its highest, 1 above the ground it left.
    EXPECT_NEAR(AvatarTransform()->position().y, y0 + 1.0f, 0.05f);
    EXPECT_FLOAT_EQ(player->speed, player->DefaultSpeed()) << "full speed during the hop";
    Seconds(0.55);
    // At 1.05 s the hop is over and the avatar stands on the authored landing point, at his old
    // height. The slow driving speed starts with the landing and not with the payment.
    ExpectNear(AvatarTransform()->position(), Vector3(0.5f, y0, -1), 0.02f);
    EXPECT_FLOAT_EQ(player->speed, player->DefaultSpeed() * 0.4f);

    // Ground down nodes and live ones alike regrow at the refill.
    IridiumNode* mid0 = Find(root, "Mid0")->GetComponent<IridiumNode>();
    IridiumNode* mid1 = Find(root, "Mid1")->GetComponent<IridiumNode>();
    // One node is dead and the other left alive, so the refill can be seen to treat both.
    mid0->Die();
    // Copies taken before the refill: the size must change, which shows the live node was drawn
    // anew, while its hit count must not.
    const Vector3 liveSize = mid1->defaultScale;
    const int liveHits = mid1->HpIndex;

    // The avatar is set down outside the zone. The frames after it give the trigger time to report
    // that he left.
    AvatarTransform()->SetPosition(Vector3(0, 0, 10));
    Frames(3);
    EXPECT_FALSE(InCar());
    EXPECT_FLOAT_EQ(player->speed, player->DefaultSpeed());
    GameObject* ring = Find(root, "Refill");
    Image* fill = Find(root, "Refill/Ring")->GetComponent<Image>();
    EXPECT_TRUE(ring->activeSelf());
    Seconds(5);
    // Five of the ten seconds have passed, so the ring is half full.
    EXPECT_NEAR(fill->fillAmount, 0.5f, 0.02f);
    EXPECT_TRUE(rental->Unlocked()) << "the site stays paid during the refill";
    EXPECT_TRUE(mid0->IsDead);
    // Brings the refill to just past ten seconds, when everything changes together: the ring goes,
    // the site locks with nothing paid and its pad on, the parked vehicle returns and the nodes
    // regrow.
    Seconds(5.1);
    EXPECT_FALSE(ring->activeSelf());
    EXPECT_FALSE(rental->Unlocked());
    EXPECT_EQ(rental->requiredResources[0].collectedAmount, 0);
    EXPECT_TRUE(rental->exchangeTrigger->gameObject()->activeSelf());
    EXPECT_TRUE(parked->activeSelf());
    // The parked vehicle has just started to pop in and is still below its full scale of 1.5,
    // which it reaches within the next 1.1 s.
    EXPECT_LT(parked->transform()->localScale().x, 1.5f);
    EXPECT_FALSE(mid0->IsDead);
    EXPECT_TRUE(mid0->col->enabled());
    EXPECT_NE(mid1->defaultScale.x, liveSize.x);
    // A regrowth keeps the hit count, so a live node does not lose its progress towards the next
    // sixth hit.
    EXPECT_EQ(mid1->HpIndex, liveHits);
    Seconds(1.1);
    ExpectNear(parked->transform()->localScale(), Vector3(1.5f));

    // Paid again: another ride.
    rental->Deliver(PickableType::OIL, 2);
    EXPECT_TRUE(InCar());
    Seconds(1.1);
    EXPECT_FLOAT_EQ(player->speed, player->DefaultSpeed() * 0.4f);
    // The level goes during the ride: the player keeps his own speed for the next one.
    Engine::Destroy(root);
    Frames(1);
    EXPECT_FLOAT_EQ(player->speed, player->DefaultSpeed());
}

// The zone reacts to the player leaving in the vehicle. Both halves break one part of that
// condition: first the player without a ride, then a ride with somebody else leaving.
TEST_F(IridiumFieldTest, LeavingTheFieldOnFootChangesNothing) {
    MakeGameManager(true, 14);
    MakeTotals(10);
    PlayerController* player = MakeDriver(Vector3(0, 0, 0));
    GameObject* root = LoadFixture("iridium_field");
    Unlockable* rental = FindComponent<Unlockable>(root, "Rental");
    // The player starts at the origin, within the zone, and these frames let his entry register
    // before he is moved out.
    Frames(3);
    AvatarTransform()->SetPosition(Vector3(0, 0, 10));
    Frames(3);
    // No refill starts, now or later.
    EXPECT_FALSE(Find(root, "Refill")->activeSelf());
    Seconds(5);
    EXPECT_FALSE(Find(root, "Refill")->activeSelf());
    // Together with the 5 s before, this makes 11 s, longer than a whole refill, so one that
    // started late or without its ring would show by now.
    Seconds(6);
    EXPECT_FALSE(rental->Unlocked());
    EXPECT_TRUE(Find(root, "Parked")->activeSelf());
    EXPECT_FLOAT_EQ(player->speed, player->DefaultSpeed());
    // A stranger leaving the zone does not end a ride either.
    rental->Deliver(PickableType::OIL, 2);
    Seconds(1.1);
    // Built with no position, so it starts at the origin inside the zone. The kinematic body and
    // the capsule are what let the trigger notice it.
    GameObject* stranger = Build(
        {{"name", "Stranger"},
         {"components", json::array({{{"type", "Rigidbody"}, {"isKinematic", true}, {"useGravity", false}},
                                     {{"type", "CapsuleCollider"}, {"radius", 0.4}, {"height", 1.8}}})}});
    Frames(3);
    stranger->transform()->SetPosition(Vector3(0, 0, 10));
    Frames(3);
    EXPECT_TRUE(InCar());
    EXPECT_FALSE(Find(root, "Refill")->activeSelf());
}

TEST_F(IridiumFieldTest, AnOpenedSideJoinsTheFieldAndLosesItsRocksWhileALockedSideNeverRegrows) {
    MakeGameManager(true, 14);
    MakeTotals(10);
    MakeDriver(Vector3(0, 0, -8));
    GameObject* root = LoadFixture("iridium_field");
    auto* field = root->GetComponent<IridiumField>();
    IridiumNode* left = Find(root, "Left0")->GetComponent<IridiumNode>();
    IridiumNode* right = Find(root, "Right0")->GetComponent<IridiumNode>();
    Frames(2);
    EXPECT_TRUE(Find(root, "LeftRock")->activeSelf());

    FindComponent<Unlockable>(root, "LeftSite")->Deliver(PickableType::STONE, 5);
    // The left side's node is added behind the two middle ones, so it is found at index 2.
    ASSERT_EQ(field->CurrentNodes.size(), 3u);
    EXPECT_EQ(field->CurrentNodes[2].Get(), left);
    EXPECT_FALSE(Find(root, "LeftRock")->activeSelf());
    EXPECT_TRUE(Find(root, "RightRock")->activeSelf());

    // A ride and its refill: the open left side regrows, the locked right side does not.
    left->Die();
    // The right node is killed by hand although its side is locked. It is not in CurrentNodes, so
    // the refill passes it by and it stays dead.
    right->Die();
    FindComponent<Unlockable>(root, "Rental")->Deliver(PickableType::OIL, 2);
    Seconds(1.1);
    AvatarTransform()->SetPosition(Vector3(0, 0, 10));
    Frames(3);
    Seconds(10.1);
    EXPECT_FALSE(left->IsDead);
    EXPECT_TRUE(right->IsDead);
}

// One field to take out: `object` names the direct child that holds the component, and an empty
// string stands for the root itself.
struct MissingPart {
    const char* object;
    const char* component;
    const char* field;
};

TEST_F(IridiumFieldTest, AFieldAuthoredWithoutAPartFailsItsLoadNamingTheField) {
    const MissingPart cases[] = {
        {"", "IridiumField", "leftUnlockable"},
        {"", "IridiumField", "midNodes"},
        {"", "IridiumFieldActivator", "unlockable"},
        {"", "IridiumFieldActivator", "refillImage"},
        {"", "IridiumFieldActivator", "targetPlayerJumpPosition"},
        {"Zone", "IridiumFieldEntryTrigger", "fieldActivator"},
        {"Mid0", "IridiumNode", "col"},
        {"Mid0", "IridiumNode", "scaleWrapper"},
        {"Mid0", "IridiumNode", "models"},
    };
    std::ifstream in(SourceDir() / "tests/gameplay/buildings/data/iridium_field.json");
    const json fixture = json::parse(in);
    for (const MissingPart& c : cases) {
        SCOPED_TRACE(std::string(c.component) + "." + c.field);
        // Each case edits its own copy, so exactly one field is missing at a time and the error
        // can be tied to it.
        json broken = fixture;
        // Points into the copy, at the root unless a child is named. The search covers direct
        // children and does not go deeper.
        json* holder = &broken;
        if (*c.object)
            for (json& child : broken["children"])
                if (child.value("name", "") == c.object) holder = &child;
        // A case whose object or component is not in the fixture erases nothing; the load then
        // goes through and is reported as a failure, so a misspelt case cannot pass unnoticed.
        for (json& comp : (*holder)["components"])
            if (comp["type"] == c.component) comp.erase(c.field);
        LogCapture quiet;
        try {
            Build(broken, "iridium_field.json");
            ADD_FAILURE() << "the load went through";
        } catch (const LoadError& e) {
            const std::string what = e.what();
            EXPECT_NE(what.find(std::string(c.component) + "." + c.field), std::string::npos) << what;
            // A piece built outside a level names its root as its file.
            const std::string object = std::string("Field") + (*c.object ? "/" : "") + c.object;
            // For the case of Zone the message has to begin with: Field: object "Field/Zone". For
            // the root it is "Field" alone, without the slash.
            EXPECT_EQ(what.rfind("Field: object \"" + object + "\"", 0), 0u) << what;
        }
        // Clears what a case built before its load stopped, so that the next one starts from an
        // empty world.
        ClearWorld();
    }
}

TEST_F(IridiumFieldTest, ADecorativeCrystalTakesARandomTurnSizeAndModel) {
    std::set<int> shown;
    // No frame is run after Build, so the turn, the size and the model have to be settled while
    // the object is being made.
    for (int i = 0; i < 40; ++i) {
        GameObject* g = Build(
            {{"name", "Decor"},
             {"components",
              json::array({{{"type", "IridiumPlaceholderRandomizer"}, {"models", {"@A", "@B", "@C"}}}})},
             {"children", json::array({{{"name", "A"}}, {{"name", "B"}}, {{"name", "C"}}})}});
        const float s = g->transform()->localScale().x;
        EXPECT_GE(s, 0.9f);
        EXPECT_LE(s, 1.4f);
        int visible = 0;
        for (int m = 0; m < 3; ++m)
            if (Find(g, std::string(1, static_cast<char>('A' + m)))->activeSelf()) {
                ++visible;
                shown.insert(m);
            }
        EXPECT_EQ(visible, 1);
    }
    // Forty draws are taken so that each of the three models is seen at least once.
    EXPECT_EQ(shown, std::set<int>({0, 1, 2}));
}

} // namespace
} // namespace buildingstest
