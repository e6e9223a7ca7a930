/*
 * Covers the player controller from input to save file. The steering tests push mouse events, let
 * frames pass and read the agent's destination and the avatar's movement on a baked mesh. The save
 * tests set resource totals and read the stored JSON record back, or write a record and load it.
 * The rest check the look-ahead distance by platform, the collect sound's pitch and the load error
 * for a missing launch point. Since a running controller saves by itself as frames pass, the order
 * of frames, saves and loads matters throughout.
 */
#include "gameplay/player/PlayerController.h"

#include <nlohmann/json.hpp>

#include "platform/anim/Animator.h"
#include "tests/gameplay/player/PlayerTestSupport.h"

namespace {

using namespace playertest;

// The middle of the 1280 by 720 screen that SetUp chooses; change both together.
constexpr Vector2 kCentre{640, 360};

// Distance on the ground plane. Height is left out, so a small vertical offset between the avatar
// and a point on the mesh does not count as travel.
float Flat(Vector3 a, Vector3 b) {
    return glm::length(glm::vec2(a.x - b.x, a.z - b.z));
}

// The avatar on a 20 m square of ground, steered by a joystick over the whole screen.
class PlayerSteeringTest : public PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        Screen::SetSize(1280, 720);
        StartGame();
        field_ = LoadFixture("Field");
        ASSERT_TRUE(field_->GetComponent<NavMeshSurface>()->BuildNavMesh());
        player_ = PlayerController::Instance().Get();
        ASSERT_NE(player_, nullptr);
        avatar_ = player_->character.Get();
        ASSERT_NE(avatar_, nullptr);
        agent_ = avatar_->agent.Get();
        field_->transform()->Find("Totals")->gameObject()->GetComponent<ResourceMgr>()->ClearAll();
        // Lets the scene settle before a test records its start position, since later checks
        // compare against it with tolerances down to 1e-4.
        Frames(2);
    }
    Vector3 Position() const { return avatar_->transform()->position(); }

public:
    // Public because the case table below reaches these fields through a PlayerSteeringTest
    // reference. A test body is a class derived from the fixture, and C++ refuses protected access
    // through a reference to the base.
    GameObject* field_ = nullptr;
    PlayerController* player_ = nullptr;
    Character* avatar_ = nullptr;
    NavMeshAgent* agent_ = nullptr;
};

TEST_F(PlayerSteeringTest, JoystickSteeringWalksTheAvatarFacingItsTravelAndReleaseStopsIt) {
    const Vector3 start = Position();
    Press(kCentre);
    EXPECT_FALSE(player_->FingerMoving());
    DragTo(kCentre + Vector2(100, 0)); // full deflection to the right: +x
    EXPECT_TRUE(player_->FingerMoving());
    // The destination is a look-ahead point, speed metres from the avatar in the stick's
    // direction. It is checked one frame after the drag, while the avatar is still close to its
    // start.
    EXPECT_NEAR(agent_->destination().x, start.x + player_->speed, 0.05f);
    Frames(40);
    EXPECT_GT(Position().x, start.x + 1.5f);
    EXPECT_NEAR(Position().z, start.z, 0.05f);
    EXPECT_GT(glm::dot(avatar_->transform()->forward(), Vec3::right), 0.99f) << "faces its travel";
    EXPECT_TRUE(avatar_->animator->GetBool("isRunning"));
    EXPECT_FALSE(avatar_->animator->GetBool("isIdle"));

    Release();
    EXPECT_FALSE(player_->FingerMoving());
    const Vector3 stop = Position();
    // Letting go moves the destination back to the avatar. Without that it would walk on to the
    // last look-ahead point, up to speed metres further.
    EXPECT_LT(Flat(agent_->destination(), stop), 0.05f) << "the destination is where it stands";
    Frames(20);
    EXPECT_LT(Flat(Position(), stop), 0.05f);
    EXPECT_FALSE(avatar_->animator->GetBool("isRunning"));
    EXPECT_TRUE(avatar_->animator->GetBool("isIdle"));

    Press(kCentre);
    DragTo(kCentre + Vector2(0, 60)); // up the screen: +z
    Frames(40);
    EXPECT_GT(Position().z, stop.z + 1.5f);
    EXPECT_GT(glm::dot(avatar_->transform()->forward(), Vec3::forward), 0.99f);
    Release();
}

TEST_F(PlayerSteeringTest, APressThatNeverLeavesItsTouchDownDirectionSetsNoDestination) {
    const Vector3 start = Position();
    Press(kCentre);
    // Holding still for 30 frames shows that a touch alone, without a direction, gives the agent
    // no path however long it lasts.
    Frames(30);
    EXPECT_FALSE(player_->FingerMoving());
    EXPECT_FALSE(agent_->hasPath());
    Release();
    Frames(10);
    EXPECT_LT(Flat(Position(), start), 1e-4f);
}

TEST_F(PlayerSteeringTest, ALookAheadPointOffTheMeshKeepsThePreviousDestination) {
    ASSERT_TRUE(agent_->Warp({9, 0, 0})); // the mesh ends at about 9.6
    Press(kCentre);
    DragTo(kCentre + Vector2(-100, 0));
    // Steering left from 9 with a look-ahead of 2 aims at about 7, well on the mesh. This valid
    // destination is the one that must survive the next drag.
    const Vector3 inward = agent_->destination();
    EXPECT_LT(inward.x, 7.5f);
    // The point at 11 lies about 1.4 m past the mesh edge, beyond the 1 m within which a mesh
    // point is still accepted.
    DragTo(kCentre + Vector2(100, 0)); // 9 + 2 lies more than 1 m off the mesh
    EXPECT_NEAR(agent_->destination().x, inward.x, 1e-4f);
    EXPECT_NEAR(agent_->destination().z, inward.z, 1e-4f);
    Release();
}

TEST_F(PlayerSteeringTest, NothingSteersWhileTheGameRestsOrTheAvatarCannotWalk) {
    struct Case {
        const char* name;
        void (*apply)(PlayerSteeringTest&);
    };
    // Each entry breaks one condition for steering and leaves the others intact, so a failure
    // points to the condition by name.
    const Case cases[] = {
        {"game not running", [](PlayerSteeringTest&) { StopGame(); }},
        {"agent switched off", [](PlayerSteeringTest& t) { t.agent_->SetEnabled(false); }},
        {"avatar inactive", [](PlayerSteeringTest& t) { t.avatar_->gameObject()->SetActive(false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        const Vector3 start = Position();
        // Applied after the start position is read and before the press, so the whole gesture
        // takes place with steering barred.
        c.apply(*this);
        Press(kCentre);
        DragTo(kCentre + Vector2(100, 0));
        Frames(20);
        EXPECT_FALSE(player_->FingerMoving());
        EXPECT_LT(Flat(Position(), start), 1e-4f);
        // Lifts the button within the same case, so the next one starts its press from a released
        // state.
        Release();
    }
}

TEST_F(PlayerTest, TheEditorTriplesTheLookAheadDistance) {
    struct Case {
        const char* platform;
        float speed;
    };
    for (const Case& c :
         {Case{"LinuxPlayer", 2}, Case{"Android", 2}, Case{"WindowsEditor", 6}, Case{"OSXEditor", 6}}) {
        SCOPED_TRACE(c.platform);
        // The platform has to be set before the object is built: no frame runs before the checks,
        // so the factor is applied during the build. For an editor, 2 * 3 = 6.
        Application::platform = c.platform;
        GameObject* g = Build({{"name", "Player"},
                               {"components", json::array({{{"type", "PlayerController"}, {"speed", 2}}})}});
        PlayerController* p = g->GetComponent<PlayerController>();
        EXPECT_FLOAT_EQ(p->speed, c.speed);
        // The default speed carries the factor too, so going back to it does not lose the
        // tripling.
        EXPECT_FLOAT_EQ(p->DefaultSpeed(), c.speed);
        // Drops this platform's player, so the next case builds its own in an empty scene.
        UnloadScenes();
        Engine::CreateScene("Test");
    }
}

TEST_F(PlayerTest, TheCollectPitchClimbsWhileCollectingAndFallsBackAfterAPause) {
    PlayerController* p =
        Build({{"name", "Player"}, {"components", json::array({{{"type", "PlayerController"}}})}})
            ->GetComponent<PlayerController>();
    // The pitch is 0 until the first frame sets it to the resting value 1.
    EXPECT_FLOAT_EQ(p->soundPitch, 0);
    Frames();
    EXPECT_FLOAT_EQ(p->soundPitch, 1);
    // Each call raises the pitch by 0.01 and returns the raised value.
    EXPECT_NEAR(p->GetPitch(), 1.01f, 1e-5f);
    // Uncapped, these 40 calls after the first would reach 1 + 41 * 0.01 = 1.41, well past the
    // limit of 1.3.
    for (int i = 0; i < 40; ++i)
        p->GetPitch();
    EXPECT_FLOAT_EQ(p->GetPitch(), 1.3f) << "capped";
    Seconds(0.15);
    EXPECT_FLOAT_EQ(p->soundPitch, 1.3f) << "held for 0.2 s";
    // Now 0.25 s have passed since the last call, more than the 0.2 s hold, and the pitch drops
    // straight to 1 instead of sinking step by step.
    Seconds(0.1);
    EXPECT_FLOAT_EQ(p->soundPitch, 1);
}

// The player's record in the save file, around a running game with its totals.
class PlayerSaveTest : public PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        BuildScene();
    }
    // Kept apart from SetUp so that Relaunch can rebuild the scene without starting a new world,
    // which would bring a new save file with it.
    void BuildScene() {
        StartGame();
        totals_ = Build({{"name", "Totals"}, {"components", json::array({{{"type", "ResourceMgr"}}})}})
                      ->GetComponent<ResourceMgr>();
        totals_->ClearAll(); // as every level load does
        player_ = Build({{"name", "Player"}, {"components", json::array({{{"type", "PlayerController"}}})}})
                      ->GetComponent<PlayerController>();
    }
    // Quits and launches again over the same save file: a new scene with cleared totals.
    void Relaunch() {
        // From here until BuildScene assigns them again, totals_ and player_ point to destroyed
        // components. A test must not keep its own copies of them across a relaunch.
        UnloadScenes();
        Engine::CreateScene("Test");
        BuildScene();
    }
    // Gives a null JSON value when nothing is stored, so a lookup of a field then compares unequal
    // and fails the check. Stored text that is not JSON makes the parse throw.
    static nlohmann::json Record() {
        auto text = storage::SaveFile::Instance().Load("player_data");
        return text ? nlohmann::json::parse(*text) : nlohmann::json();
    }

    ResourceMgr* totals_ = nullptr;
    PlayerController* player_ = nullptr;
};

TEST_F(PlayerSaveTest, TheTotalsAreSavedOnTheFirstRunningFrameAndThenEveryThreeSecondsOfGameTime) {
    totals_->SetResource(PickableType::WOOD, 5);
    totals_->SetResource(PickableType::BREAD, 4);
    Frames();
    const nlohmann::json first = Record();
    ASSERT_TRUE(first.is_object());
    // Whole objects are compared, so an additional key such as one for bread fails just as a
    // missing one does.
    EXPECT_EQ(first, nlohmann::json::parse(R"({"resourceWood": 5, "resourceBrick": 0, "resourceCorn": 0,
        "resourceTitanium": 0, "resourceStone": 0, "resourceOil": 0, "resourceIridium": 0})"))
        << "seven totals and no bread";

    totals_->SetResource(PickableType::WOOD, 9);
    // 2.9 s is just short of the interval and the further 0.2 s crosses it, which pins the period
    // near 3 s from both sides.
    Seconds(2.9);
    EXPECT_EQ(Record()["resourceWood"], 5);
    Seconds(0.2);
    EXPECT_EQ(Record()["resourceWood"], 9);

    Time::SetTimeScale(0); // a video plays: game time stands
    totals_->SetResource(PickableType::WOOD, 11);
    Seconds(5);
    EXPECT_EQ(Record()["resourceWood"], 9);
    Time::SetTimeScale(1);
    // Only about 0.1 s of the interval had run when time stopped, so a full 3 s and a little more
    // is needed after it resumes.
    Seconds(3.1);
    EXPECT_EQ(Record()["resourceWood"], 11);

    StopGame(); // between the boat and the next level
    totals_->SetResource(PickableType::WOOD, 13);
    // Longer than the interval, so a save not tied to the running game would have stored 13 by
    // now.
    Seconds(4);
    EXPECT_EQ(Record()["resourceWood"], 11);
}

TEST_F(PlayerSaveTest, TheTotalsComeBackOnRelaunchExceptBread) {
    // The amounts all differ, so two fields swapped in saving or loading would show up.
    const std::pair<PickableType, int> stored[] = {
        {PickableType::WOOD, 12},   {PickableType::BRICK, 3},    {PickableType::CORN, 4},
        {PickableType::STONE, 5},   {PickableType::TITANIUM, 6}, {PickableType::OIL, 7},
        {PickableType::IRIDIUM, 8}, {PickableType::BREAD, 9},
    };
    for (auto [type, amount] : stored)
        totals_->SetResource(type, amount);
    // One running frame is enough to write the record, as the first save does not wait for the
    // interval.
    Frames();

    Relaunch();
    EXPECT_EQ(totals_->GetResourceCount(PickableType::WOOD), 0) << "the level load cleared the totals";
    // No frame may run between the relaunch and this call: the first running frame saves, and the
    // cleared totals would replace the stored ones.
    player_->Load();
    for (auto [type, amount] : stored)
        EXPECT_EQ(totals_->GetResourceCount(type), type == PickableType::BREAD ? 0 : amount)
            << engine::EnumToString(type);
    EXPECT_EQ(player_->saveData.resourceIridium, 8);
}

TEST_F(PlayerSaveTest, AMissingOrUnreadableRecordLeavesTheTotalsAsTheLevelLoadLeftThem) {
    struct Case {
        const char* name;
        const char* record; // null: no record
        int wood, brick;    // totals after Load, from wood 1 and brick 1
    };
    // The first three records are rejected whole and leave both totals at 1. The others are read
    // field by field: a bad field becomes 0 while its neighbour is still taken. 5000000000 does
    // not fit 32 bits and cut down to them would give 705032704, so 0 shows that the range is
    // checked. -2 fits but is below zero, so it becomes 0 as well.
    const Case cases[] = {
        {"no record", nullptr, 1, 1},
        {"not JSON", "{resourceWood: 3", 1, 1},
        {"not a record", "[3, 4]", 1, 1},
        {"a bad field reads as 0", R"({"resourceWood": "many", "resourceBrick": 4})", 0, 4},
        {"a total beyond 32 bits reads as 0", R"({"resourceWood": 5000000000, "resourceBrick": 4})", 0, 4},
        {"a total below zero reads as 0", R"({"resourceWood": -5000000000, "resourceBrick": -2})", 0, 0},
        {"the largest total stands", R"({"resourceWood": 2147483647, "resourceBrick": 4})", 2147483647, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the record of the case before, without which the "no record" case would load an
        // old one.
        player_->ClearSave();
        if (c.record) storage::SaveFile::Instance().Save("player_data", c.record);
        // Starting from 1 tells an untouched total (still 1) from one that was read as 0. No frame
        // runs in the loop, so no timed save replaces the record under test.
        totals_->SetResource(PickableType::WOOD, 1);
        totals_->SetResource(PickableType::BRICK, 1);
        player_->Load();
        EXPECT_EQ(totals_->GetResourceCount(PickableType::WOOD), c.wood);
        EXPECT_EQ(totals_->GetResourceCount(PickableType::BRICK), c.brick);
    }
    player_->ClearSave();
    EXPECT_FALSE(storage::SaveFile::Instance().KeyExists("player_data"));
}

TEST_F(PlayerSaveTest, WithoutTheTotalsManagerNoSaveOverwritesTheStoredRecord) {
    Engine::Destroy(totals_->gameObject());
    // Lets the destruction finish before the record is written, so that the saves below find no
    // totals manager.
    Frames(2);
    storage::SaveFile::Instance().Save("player_data", R"({"resourceWood": 40})");
    player_->Save();
    // Save was called directly above; four more seconds let the timed save come due as well, so
    // both ways are covered.
    Seconds(4);
    EXPECT_EQ(Record()["resourceWood"], 40);
}

} // namespace

namespace {

// The game scene does not load without the launch point of paid items; the message names the
// scene file, the object and the field. Other scenes (test yards) may leave it out.
TEST_F(PlayerTest, TheGameSceneWithoutALaunchPointFailsToLoad) {
    struct Case {
        const char* scene;
        bool withTarget;
        bool fails;
    };
    // The field is required only under the main scene's name: the same player without it loads in
    // the scene called Test.
    for (const Case& c : {Case{"Orvane_MainScene", false, true}, Case{"Orvane_MainScene", true, false},
                          Case{"Test", false, false}}) {
        SCOPED_TRACE(std::string(c.scene) + (c.withTarget ? " with" : " without") + " a launch point");
        UnloadScenes();
        // The scene has to carry its name before the player is built, since the outcome depends on
        // it.
        Engine::CreateScene(c.scene);
        json controller = {{"type", "PlayerController"}};
        if (c.withTarget) controller["pickupTarget"] = "@PickupTarget";
        // The PickupTarget child is there in every case, so the cases differ in the reference to
        // it and not in the object tree.
        const json player = {{"name", "Player"},
                             {"components", json::array({controller})},
                             {"children", json::array({{{"name", "PickupTarget"}}})}};
        // Stays empty when the build succeeds, so emptiness stands for "loaded" in the check
        // below.
        std::string error;
        try {
            Build(player);
        } catch (const engine::LoadError& e) {
            error = e.what();
        }
        EXPECT_EQ(!error.empty(), c.fails) << error;
        if (c.fails) {
            EXPECT_NE(error.find("scenes/Orvane_MainScene.json"), std::string::npos) << error;
            EXPECT_NE(error.find("object \"Player\""), std::string::npos) << error;
            EXPECT_NE(error.find("field \"pickupTarget\""), std::string::npos) << error;
        }
    }
    // Leaves a scene with the usual name behind instead of one called after the main scene.
    UnloadScenes();
    Engine::CreateScene("Test");
}

} // namespace
