/*
 * Checks how the weapon manager turns two stored numbers, the level counter and the weapon tier,
 * into one visible model with its trail. Some tests write the stored values and call RefreshWeapon
 * themselves; others raise the level-loaded event, which adds the tier reset on entering the mine.
 * The last one checks that the handlers of that event go away with the avatar.
 */
#include "gameplay/player/WeaponMgr.h"

#include <string>

#include "gameplay/core/RunState.h"
#include "tests/gameplay/player/PlayerTestSupport.h"

namespace {

using namespace playertest;

// The avatar template's weapons: three axes and three picks, each with a trail.
class WeaponMgrTest : public PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        StartGame();
        avatar_ = Build({{"template", "templates/Player"}, {"name", "Player"}});
        weapons_ = WeaponMgr::Instance().Get();
        ASSERT_NE(weapons_, nullptr);
    }
    // Paths are relative to the template's weapon root: a group, Axes or Picks, then the model,
    // then its Trail child.
    GameObject* Weapon(const std::string& path) const {
        return Find(avatar_, "Body/Hand/WeaponsNormal/" + path);
    }

    GameObject* avatar_ = nullptr;
    WeaponMgr* weapons_ = nullptr;
};

TEST_F(WeaponMgrTest, TheLevelCounterPicksTheWorldAndTheStoredTierPicksTheModel) {
    struct Case {
        int level, tier;
        const char* shown;
    };
    // Levels 7 and 8 stand on either side of the change from forest to mine, and each world is
    // shown with all three tiers.
    const Case cases[] = {{0, 0, "Axes/Axe0"},   {3, 1, "Axes/Axe1"},    {7, 2, "Axes/Axe2"},
                          {8, 0, "Picks/Pick0"}, {11, 1, "Picks/Pick1"}, {15, 2, "Picks/Pick2"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        Storage::LevelTotal.SetValue(c.level);
        Storage::PlayerWeaponLevel.SetValue(c.tier);
        weapons_->RefreshWeapon();
        const bool forest = c.level < 8;
        EXPECT_EQ(Weapon("Axes")->activeSelf(), forest);
        EXPECT_EQ(Weapon("Picks")->activeSelf(), !forest);
        for (const char* path :
             {"Axes/Axe0", "Axes/Axe1", "Axes/Axe2", "Picks/Pick0", "Picks/Pick1", "Picks/Pick2"}) {
            // A prefix test: only models of the visible group are checked, since the other group
            // is hidden as a whole and the flags of its models are left open.
            if (std::string(path).rfind(forest ? "Axes" : "Picks", 0) == 0) {
                EXPECT_EQ(Weapon(path)->activeSelf(), std::string(path) == c.shown) << path;
            }
        }
        EXPECT_EQ(weapons_->currentWeapon.Get(), Weapon(c.shown));
        EXPECT_EQ(weapons_->currentTrail.Get(),
                  Weapon(std::string(c.shown) + "/Trail")->GetComponent<TrailRenderer>());
        EXPECT_FALSE(weapons_->currentTrail->gameObject()->activeSelf()) << "the trail shows only in a swing";
        // The refresh also copies the stored tier into the run's cached one, which sets the
        // avatar's swing speed.
        EXPECT_EQ(Orvane::Run::WeaponLevelCached(), c.tier);
    }
}

TEST_F(WeaponMgrTest, ATierWithoutAModelShowsNoWeaponAndKeepsThePreviousTrail) {
    Storage::PlayerWeaponLevel.SetValue(1);
    weapons_->RefreshWeapon();
    TrailRenderer* before = weapons_->currentTrail.Get();
    // Each group holds models for tiers 0 to 2, so 3 is the first tier past the end.
    Storage::PlayerWeaponLevel.SetValue(3);
    weapons_->RefreshWeapon();
    for (const char* path : {"Axes/Axe0", "Axes/Axe1", "Axes/Axe2"})
        EXPECT_FALSE(Weapon(path)->activeSelf()) << path;
    EXPECT_EQ(weapons_->currentTrail.Get(), before);
    EXPECT_EQ(Orvane::Run::WeaponLevelCached(), 3);
}

TEST_F(WeaponMgrTest, ReachingTheMineStartsThePickAtTierZero) {
    struct Case {
        int level;
        int tierAfter; // from a stored tier of 2
    };
    // The reset belongs to level 8 alone: at 9 a stored tier of 2 stays, so picks upgraded in the
    // mine outlast later level loads.
    for (const Case& c : {Case{7, 2}, Case{8, 0}, Case{9, 2}}) {
        SCOPED_TRACE(testing::Message() << "level " << c.level);
        Storage::LevelTotal.SetValue(c.level);
        Storage::PlayerWeaponLevel.SetValue(2);
        GMgr::OnLevelLoaded.Raise();
        EXPECT_EQ(Storage::PlayerWeaponLevel.Value(), c.tierAfter);
        EXPECT_EQ(Orvane::Run::WeaponLevelCached(), c.tierAfter);
    }
}

TEST_F(WeaponMgrTest, TheManagerFollowsEachLevelLoadOnceAndLeavesWithItsScene) {
    // Counted while the avatar lives, so the number includes its two handlers and makes no
    // assumption about others.
    const size_t handlers = GMgr::OnLevelLoaded.Count();
    Engine::Destroy(avatar_);
    Frames();
    EXPECT_EQ(GMgr::OnLevelLoaded.Count(), handlers - 2) << "the weapon manager and the avatar left";
    // There is nothing to compare after this: a handler left behind would run on a destroyed
    // component, and the test passes by getting through the call.
    GMgr::OnLevelLoaded.Raise(); // nothing of the gone avatar is called
}

} // namespace
