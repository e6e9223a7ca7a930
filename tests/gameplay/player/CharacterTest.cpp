/*
 * Drives the avatar through its harvesting swing and its rides in the car, and checks what comes
 * of them through stub nodes that count hits, the animator's state and the active flags of weapon,
 * trail and truck. The fixture starts the game, loads a grove, bakes its mesh and then raises the
 * level-loaded event, so each test begins with a weapon in hand. Searches, swings and hits happen
 * as frames pass, so the tests place their checks before and after known points of a 0.67 s swing.
 */
#include "gameplay/player/Character.h"

#include "gameplay/core/RunState.h"
#include "gameplay/player/Vehicle.h"
#include "platform/anim/Animator.h"
#include "tests/gameplay/player/PlayerTestSupport.h"

namespace {

using namespace playertest;

// The avatar among nodes: two trees and a rock in reach, a tree out of reach, and a bush in
// reach on a layer the avatar does not search.
class CharacterTest : public PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        StartGame();
        grove_ = LoadFixture("Grove");
        ASSERT_TRUE(grove_->GetComponent<NavMeshSurface>()->BuildNavMesh());
        avatar_ = Find(grove_, "Player")->GetComponent<Character>();
        GMgr::OnLevelLoaded.Raise(); // the weapon is chosen, the avatar placed
    }
    // The counter is read from the named node itself, even where the collider that the search
    // meets sits on a child of that node.
    int Hits(const char* node) const { return Find(grove_, node)->GetComponent<StubHarvestTarget>()->hits; }
    Animator& Anim() const { return *avatar_->animator; }

    GameObject* grove_ = nullptr;
    Character* avatar_ = nullptr;
};

TEST_F(CharacterTest, OneSwingHitsEveryTreeAndStoneInReachOnceAndNothingElse) {
    Frames(5); // the first search, and the short blend into the swing
    EXPECT_EQ(Anim().GetCurrentAnimatorStateInfo().name, "Attack") << "a tree in reach starts a swing";
    EXPECT_EQ(Hits("NearTree"), 0) << "the hit comes at the middle of the swing";
    // The middle of a 0.67 s swing lies about 0.335 s in. Five frames plus 0.35 s is past that
    // point but too early for a second swing to land, hence exactly one hit.
    Seconds(0.35);
    EXPECT_EQ(Hits("NearTree"), 1) << "found through its trunk's collider";
    EXPECT_EQ(Hits("SecondTree"), 1);
    EXPECT_EQ(Hits("Rock"), 1);
    EXPECT_EQ(Hits("FarTree"), 0);
    EXPECT_EQ(Hits("Bush"), 0);

    Seconds(2);
    EXPECT_GE(Hits("NearTree"), 2) << "the swings go on while trees stand in reach";
    // The number of swings in two seconds is left open. Equal counts show that every swing reached
    // all three nodes together.
    EXPECT_EQ(Hits("SecondTree"), Hits("NearTree"));
    EXPECT_EQ(Hits("Rock"), Hits("NearTree"));
    EXPECT_EQ(Hits("FarTree"), 0);
    EXPECT_EQ(Hits("Bush"), 0);
}

TEST_F(CharacterTest, NoNodeInReachNoSwing) {
    // FarTree and Bush stay active, so the test also shows that neither of them can start a swing.
    for (const char* node : {"NearTree", "SecondTree", "Rock"})
        Find(grove_, node)->SetActive(false);
    Seconds(1);
    EXPECT_EQ(Anim().GetCurrentAnimatorStateInfo().name, "Idle");
    EXPECT_FALSE(Anim().IsTriggerSet("attack"));
}

TEST_F(CharacterTest, TheSwingSpeedFollowsTheWeaponTierAndTheGoldenAxe) {
    struct Case {
        int tier;
        bool golden;
        float animationSpeed; // the template's attackSpeed is 1.2, plus 0.4 a tier
        float searchInterval; // the template's attackCheckInterval is 0.4
    };
    // Tier 2 gives 1.2 + 2 * 0.4 = 2.0. With the golden axe the swing is 2.5 times as fast (5.0)
    // and the search interval 2.5 times as short (0.4 / 2.5 = 0.16).
    const Case cases[] = {
        {0, false, 1.2f, 0.4f}, {1, false, 1.6f, 0.4f}, {2, false, 2.0f, 0.4f}, {2, true, 5.0f, 0.16f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "tier " << c.tier << (c.golden ? " with the golden axe" : ""));
        // A new world for each case makes the single frame below hold the first search; a search
        // time left from the case before would spoil the interval check.
        TearDown();
        SetUp();
        // Set after SetUp, because the level load raised there fills the cached tier from the
        // stored one.
        Orvane::Run::SetWeaponLevelCached(c.tier);
        GMgr::Instance()->GoldenAxeActive = c.golden;
        Frames();
        EXPECT_NEAR(Anim().GetFloat("attackSpeed"), c.animationSpeed, 1e-5f);
        // nextTreeSearch is a point in game time, so the current time is taken off to get the
        // interval.
        EXPECT_NEAR(avatar_->nextTreeSearch - Time::time(), c.searchInterval, 1e-4f);
    }
}

TEST_F(CharacterTest, TheSwingShowsTheWeaponTrailAndItsEndHidesItAndClearsTheTrigger) {
    TrailRenderer* trail = WeaponMgr::Instance()->currentTrail.Get();
    ASSERT_NE(trail, nullptr);
    EXPECT_FALSE(trail->gameObject()->activeSelf());
    Frames();
    Seconds(0.2); // past the swing's start (0.1 of 0.67 s)
    EXPECT_TRUE(trail->gameObject()->activeSelf());
    Seconds(0.5); // past its end (0.9)
    EXPECT_FALSE(trail->gameObject()->activeSelf());
    EXPECT_FALSE(Anim().IsTriggerSet("attack")) << "a search during the swing does not chain another at once";
}

TEST_F(CharacterTest, AMidSwingWhileTheGameRestsHitsNothing) {
    Frames();
    // Takes the game manager away after the swing was triggered but before its middle; the second
    // that follows would otherwise bring the hit.
    StopGame();
    Seconds(1);
    EXPECT_EQ(Hits("NearTree"), 0);
    EXPECT_EQ(Hits("Rock"), 0);
}

TEST_F(CharacterTest, ResetRotationTurnsTheStandingAvatarToFacePlusZ) {
    for (const char* node : {"NearTree", "SecondTree", "Rock"})
        Find(grove_, node)->SetActive(false);
    avatar_->transform()->SetRotation(Quat::Euler(0, -90, 0));
    // Transform and target get the same yaw, so no turn is pending and any change of facing in the
    // next frames would come from elsewhere.
    avatar_->targetRotation = Quat::Euler(0, -90, 0);
    Frames(5);
    EXPECT_GT(glm::dot(avatar_->transform()->forward(), Vec3::left), 0.99f)
        << "standing still keeps the facing, though the agent set it down onto the mesh";
    avatar_->ResetRotation();
    Frames(20);
    EXPECT_GT(glm::dot(avatar_->transform()->forward(), Vec3::forward), 0.999f);
}

TEST_F(CharacterTest, ALevelLoadTakesTheAvatarOutOfTheVehicleWithItsAgentReset) {
    avatar_->GetInCar(true);
    EXPECT_FALSE(WeaponMgr::Instance()->currentWeapon->activeSelf());
    // Switched on by hand so that the check after the level load proves a reset and not just an
    // untouched default.
    avatar_->agent->updateRotation = true;
    GMgr::OnLevelLoaded.Raise();
    EXPECT_FALSE(avatar_->vehicle->IsInCar());
    EXPECT_FALSE(Find(grove_, "Player/Truck")->activeSelf());
    EXPECT_FALSE(avatar_->agent->updateRotation);
    EXPECT_TRUE(avatar_->agent->isActiveAndEnabled());
    EXPECT_TRUE(WeaponMgr::Instance()->currentWeapon->activeSelf()) << "the weapon manager showed it first";
    EXPECT_FALSE(WeaponMgr::Instance()->currentTrail->gameObject()->activeSelf());
}

TEST_F(CharacterTest, GettingInAndOutOfTheCarHidesAndShowsTheWeapon) {
    GameObject* weapon = WeaponMgr::Instance()->currentWeapon.Get();
    ASSERT_NE(weapon, nullptr);
    avatar_->GetInCar(false);
    EXPECT_FALSE(weapon->activeSelf());
    EXPECT_TRUE(avatar_->vehicle->IsInCar());
    avatar_->GetOutCar();
    EXPECT_TRUE(weapon->activeSelf());
    EXPECT_FALSE(avatar_->vehicle->IsInCar());
}

} // namespace
