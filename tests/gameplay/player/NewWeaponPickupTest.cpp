/*
 * Drops a weapon pickup into the world and checks which model it shows and what touching it does
 * to the stored tier, the recorded level and the avatar's weapon. The level and tier are written
 * to storage before the avatar and pickup are built, since both choose their models from them. A
 * few frames then let the colliders meet.
 */
#include "gameplay/player/NewWeaponPickup.h"

#include "tests/gameplay/player/PlayerTestSupport.h"

namespace {

using namespace playertest;
using Orvane::NewWeaponPickup;

// A pickup with two axe and two pick models, dropped onto the standing avatar.
class NewWeaponPickupTest : public PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        StartGame();
    }
    GameObject* MakeAvatar() {
        return avatar_ = Build({{"template", "templates/Player"}, {"name", "Player"}});
    }
    // The default position lies on the avatar at the origin. The entries of axes and picks point
    // at children of the pickup itself, and their index is the weapon tier, so axes[1] is A1.
    GameObject* DropPickup(Vector3 at = {0, 1, 0}) {
        json pickup = json::parse(R"({"name": "Pickup",
            "components": [{"type": "SphereCollider", "radius": 0.5, "isTrigger": true},
                           {"type": "NewWeaponPickup", "axeWrapper": "@Axes", "pickWrapper": "@Picks",
                            "axes": ["@Axes/A0", "@Axes/A1"], "picks": ["@Picks/P0", "@Picks/P1"]}],
            "children": [{"name": "Axes", "children": [{"name": "A0"}, {"name": "A1"}]},
                         {"name": "Picks", "children": [{"name": "P0"}, {"name": "P1"}]}]})");
        pickup["transform"] = {{"position", {at.x, at.y, at.z}}};
        return pickup_ = Build(pickup);
    }

    GameObject* avatar_ = nullptr;
    GameObject* pickup_ = nullptr;
};

TEST_F(NewWeaponPickupTest, ThePickupShowsTheWorldsWeaponOfTheStoredTier) {
    struct Case {
        int level, tier;
        const char* shown;
    };
    // Levels 3 and 5 fall in the axe world and 11 and 13 in the pick world, with both tiers tried
    // in each.
    for (const Case& c :
         {Case{3, 0, "Axes/A0"}, Case{5, 1, "Axes/A1"}, Case{11, 1, "Picks/P1"}, Case{13, 0, "Picks/P0"}}) {
        SCOPED_TRACE(c.shown);
        Storage::LevelTotal.SetValue(c.level);
        Storage::PlayerWeaponLevel.SetValue(c.tier);
        GameObject* p = DropPickup({10, 0, 10});
        EXPECT_EQ(Find(p, "Axes")->activeSelf(), c.level < 8);
        EXPECT_EQ(Find(p, "Picks")->activeSelf(), c.level >= 8);
        for (const char* entry : {"Axes/A0", "Axes/A1", "Picks/P0", "Picks/P1"}) {
            // Models under the hidden wrapper are not seen, so their own state is left open. For
            // level 5 at tier 1, A1 must be on and A0 off, while P0 and P1 are skipped.
            if (Find(p, entry)->transform()->parent()->gameObject()->activeSelf()) {
                EXPECT_EQ(Find(p, entry)->activeSelf(), std::string(entry) == c.shown) << entry;
            }
        }
        Engine::Destroy(p);
        Frames();
    }
}

TEST_F(NewWeaponPickupTest, TouchingItRaisesTheTierRecordsTheLevelAndSwitchesTheWeapon) {
    struct Case {
        int level, tierBefore, tierAfter;
        const char* weapon; // the avatar's model afterwards
    };
    // The last case starts at tier 2 and stays there, yet the level is still recorded and the
    // pickup is still used up.
    const Case cases[] = {{3, 0, 1, "Axes/Axe1"}, {5, 1, 2, "Axes/Axe2"}, {13, 2, 2, "Picks/Pick2"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level);
        TearDown();
        SetUp();
        Storage::LevelTotal.SetValue(c.level);
        Storage::PlayerWeaponLevel.SetValue(c.tierBefore);
        // No case uses this level, so finding the case's level afterwards proves that the touch
        // wrote it.
        Storage::PreviousWeaponUnlockedLevel.SetValue(-1);
        MakeAvatar();
        // A Ref reads null once its object is destroyed, which a raw pointer could not show.
        Ref<GameObject> pickup = DropPickup();
        Frames(3);
        EXPECT_EQ(Storage::PlayerWeaponLevel.Value(), c.tierAfter);
        EXPECT_EQ(Storage::PreviousWeaponUnlockedLevel.Value(), c.level);
        EXPECT_EQ(WeaponMgr::Instance()->currentWeapon.Get(),
                  Find(avatar_, std::string("Body/Hand/WeaponsNormal/") + c.weapon));
        EXPECT_EQ(pickup.Get(), nullptr) << "taken once";
    }
}

TEST_F(NewWeaponPickupTest, TwoCollidersOfTheAvatarRaiseTheTierOnce) {
    Storage::LevelTotal.SetValue(3);
    Storage::PlayerWeaponLevel.SetValue(0);
    MakeAvatar();
    // A second, larger collider on the same avatar also overlaps the pickup. Counting both touches
    // would give tier 2 instead of 1.
    auto* extra = avatar_->AddComponent<SphereCollider>();
    extra->SetIsTrigger(true);
    extra->SetRadius(1);
    DropPickup();
    Frames(3);
    EXPECT_EQ(Storage::PlayerWeaponLevel.Value(), 1);
}

TEST_F(NewWeaponPickupTest, AnythingButTheAvatarIsIgnored) {
    Storage::LevelTotal.SetValue(3);
    Storage::PlayerWeaponLevel.SetValue(0);
    // The crate sits exactly where the pickup is dropped and has a body and a collider of its own,
    // so the two overlap; what it lacks is the avatar.
    Build(json::parse(R"({"name": "Crate", "transform": {"position": [0, 1, 0]},
        "components": [{"type": "Rigidbody", "isKinematic": true}, {"type": "BoxCollider"}]})"));
    Ref<GameObject> pickup = DropPickup();
    Frames(3);
    EXPECT_EQ(Storage::PlayerWeaponLevel.Value(), 0);
    EXPECT_NE(pickup.Get(), nullptr);
}

} // namespace
