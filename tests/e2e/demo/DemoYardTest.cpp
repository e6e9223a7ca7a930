// The demo yard in the headless host: a person's timed joystick input (press, drag, release)
// steers the avatar round a wall to items lying behind it; the avatar's pickup zone counts them
// into the totals and flies them into the backpack; the player's record "player_data" is written
// every 3 s of game time and read back when the game is launched again on the same data folder.
#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/Registration.h"
#include "gameplay/game/GMgr.h"
#include "gameplay/items/Pickable.h"
#include "gameplay/items/PickableStack.h"
#include "gameplay/items/ResourceMgr.h"
#include "gameplay/items/ResourcePanelEntry.h"
#include "gameplay/player/Character.h"
#include "gameplay/player/PlayerController.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Time.h"
#include "platform/host/HeadlessHost.h"
#include "platform/input/Input.h"
#include "platform/input/InputScript.h"
#include "platform/storage/SaveFile.h"
#include "platform/ui/Graphic.h"

namespace {

namespace fs = std::filesystem;
using namespace engine;
using namespace Orvane;

constexpr double kFrame = HeadlessHost::kFrameSeconds;
const char* const kRecord = "player_data";

// The yard as its scene lays it out: the wall spans x -4..4 and z -1..1; the avatar starts
// at (0, 0, -5); the items lie behind the wall around (0, 0, 3.5).
constexpr float kWallHalfX = 4.0f, kWallHalfZ = 1.0f;
const Vector3 kStart{0, 0, -5};
const char* const kItems[] = {"Wood1", "Wood2", "Wood3", "Brick1", "Stone1"};

float Flat(Vector3 a, Vector3 b) {
    return std::hypot(a.x - b.x, a.z - b.z);
}

// What one collected item did while it flew into the backpack.
struct Flight {
    int pickedFrame = -1;       // first frame in which it hung under the backpack
    double pickedReal = 0;      // real time of that frame, s
    float nearestToSlot0 = 1e9; // closest approach to the backpack's slot 0, m (local)
    float startToSlot0 = 0;     // its distance from slot 0 when it was taken, m (local)
    float smallestScale = 1e9;  // smallest uniform scale seen, as a share of its scale when taken
    float takenScale = 1;
    Vector3 localEuler{0};    // its local rotation under the backpack, degrees
    double detachedReal = -1; // real time at which it left the backpack again, s
};

class DemoYardTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("wc-demo-yard-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        HostSession::onStart = woodcutter::RegisterGame;
    }
    void TearDown() override {
        if (open_) Close();
        Time::SetTimeScale(1);
        fs::remove_all(dir_);
    }

    // Starts the game on the yard, as `woodcutter --headless --scene DemoYard` does, optionally
    // playing the walk script; then the launch steps of a level load that the yard, which has no
    // level flow, leaves to whoever starts it: the level-loaded handlers, then the player's record.
    void Launch(bool walk) {
        options_ = HostOptions{};
        options_.headless = true;
        options_.scene = "DemoYard";
        options_.seed = 7;
        options_.dataDir = dir_.string();
        if (walk)
            options_.scriptFile = std::string(WC_SOURCE_DIR) + "/tests/e2e/demo/data/AroundTheWall.script";
        InputSource::Reset();
        Screen::SetSize(1280, 720);
        const std::string error = HostSession::Begin(options_);
        ASSERT_EQ(error, "");
        open_ = true;
        GMgr::OnLevelLoaded.Raise();
        ASSERT_TRUE(PlayerController::Instance());
        PlayerController::Instance()->Load();
    }
    void Close() {
        InputScript::Stop();
        HostSession::End(options_);
        open_ = false;
    }
    void Relaunch() {
        Close();
        Launch(false);
    }

    static void Frame() { Engine::Tick(kFrame); }
    static Character& Avatar() { return *PlayerController::Instance()->character.Get(); }
    static ResourceMgr& Totals() { return *ResourceMgr::Instance().Get(); }
    static PickableStack& Backpack() { return *Avatar().bagpack.Get(); }
    static GameObject* Root(const std::string& name) {
        for (GameObject* g : Engine::ActiveScene()->roots())
            if (g->name == name) return g;
        return nullptr;
    }
    // A scattered item by name, wherever it hangs now (the yard, the backpack, or on its own).
    static Pickable* Item(const std::string& name) {
        for (GameObject* g : Engine::LiveObjects())
            if (g->name == name)
                if (auto* p = g->GetComponent<Pickable>()) return p;
        return nullptr;
    }
    static std::string CounterText(const char* counter) {
        return Root("HUD")->transform()->Find(counter)->gameObject()->GetComponent<Text>()->text;
    }
    static nlohmann::json StoredRecord() {
        auto text = storage::SaveFile::Instance().Load(kRecord);
        return text ? nlohmann::json::parse(*text) : nlohmann::json();
    }

    // Plays the walk for `seconds`, watching the avatar's path and each item's flight.
    void Walk(double seconds) {
        std::map<std::string, Pickable*> items;
        for (const char* name : kItems)
            items[name] = Item(name);
        Transform* pack = Backpack().transform();
        const Vector3 slot0 = Backpack().CalculatePosition(0);
        const int frames = static_cast<int>(std::lround(seconds / kFrame));
        for (int f = 0; f < frames; ++f) {
            Frame();
            path_.push_back(Avatar().transform()->position());
            for (auto& [name, item] : items) {
                Flight& fl = flights_[name];
                Transform* t = item->transform();
                const bool underPack = t->parent() == pack;
                if (underPack && fl.pickedFrame < 0) {
                    fl.pickedFrame = f;
                    fl.pickedReal = Time::realtimeSinceStartupAsDouble();
                    fl.startToSlot0 = glm::distance(t->localPosition(), slot0);
                    fl.takenScale = t->localScale().x;
                    fl.localEuler = t->localEulerAngles();
                }
                if (underPack) {
                    fl.nearestToSlot0 = std::min(fl.nearestToSlot0, glm::distance(t->localPosition(), slot0));
                    fl.smallestScale = std::min(fl.smallestScale, t->localScale().x / fl.takenScale);
                    packCounts_.push_back(Backpack().PickableCount());
                }
                if (!underPack && fl.pickedFrame >= 0 && fl.detachedReal < 0)
                    fl.detachedReal = Time::realtimeSinceStartupAsDouble();
            }
        }
    }

    fs::path dir_;
    HostOptions options_;
    bool open_ = false;
    std::vector<Vector3> path_;
    std::map<std::string, Flight> flights_;
    std::vector<int> packCounts_;
};

TEST_F(DemoYardTest, TheJoystickSteersTheAvatarRoundTheWallNeverThroughIt) {
    ASSERT_NO_FATAL_FAILURE(Launch(true));
    Walk(6.5);
    ASSERT_FALSE(path_.empty());

    // The first stretch pushes straight at the wall: the avatar walks up to it and stops there.
    const int pushFrames = static_cast<int>(1.9 / kFrame);
    float nearestWall = 1e9f;
    for (int f = 0; f < pushFrames; ++f) {
        EXPECT_LT(path_[f].z, -kWallHalfZ) << "frame " << f;
        nearestWall = std::min(nearestWall, -kWallHalfZ - path_[f].z);
    }
    EXPECT_LT(nearestWall, 0.8f) << "the push brings the avatar right up to the wall";
    EXPECT_GT(path_[pushFrames].z, kStart.z + 3) << "it walked up to the wall";

    // Nowhere does it stand inside the wall's footprint (its own radius is 0.4).
    bool roundTheEnd = false;
    for (size_t f = 0; f < path_.size(); ++f) {
        const Vector3 p = path_[f];
        EXPECT_FALSE(std::abs(p.x) < kWallHalfX + 0.3f && std::abs(p.z) < kWallHalfZ + 0.3f)
            << "inside the wall at frame " << f << ": " << p.x << ", " << p.z;
        if (std::abs(p.z) < kWallHalfZ + 0.3f && p.x > kWallHalfX) roundTheEnd = true;
    }
    EXPECT_TRUE(roundTheEnd) << "it passed the wall beyond its east end";
    EXPECT_GT(path_.back().z, 1.0f) << "and ended behind the wall";
    EXPECT_LT(Flat(path_.back(), {0, 0, 3.5f}), 2.0f) << "among the items";

    // The release stops it where it stands.
    const Vector3 stopped = Avatar().transform()->position();
    for (int i = 0; i < 30; ++i)
        Frame();
    EXPECT_LT(Flat(Avatar().transform()->position(), stopped), 0.05f);
}

TEST_F(DemoYardTest, ThePickupZoneCountsEveryItemIntoTheTotalsAndTheHud) {
    ASSERT_NO_FATAL_FAILURE(Launch(true));
    EXPECT_EQ(Totals().GetResourceCount(PickableType::WOOD), 0);
    Walk(6.5);

    EXPECT_EQ(Totals().GetResourceCount(PickableType::WOOD), 3);
    EXPECT_EQ(Totals().GetResourceCount(PickableType::BRICK), 1);
    EXPECT_EQ(Totals().GetResourceCount(PickableType::STONE), 1);
    EXPECT_EQ(Totals().GetResourceCount(PickableType::CORN), 0);
    EXPECT_EQ(CounterText("Wood"), "3");
    EXPECT_EQ(CounterText("Brick"), "1");
    EXPECT_EQ(CounterText("Stone"), "1");
    for (const char* name : kItems) {
        SCOPED_TRACE(name);
        const Pickable* item = Item(name);
        ASSERT_NE(item, nullptr);
        EXPECT_FALSE(item->pickupTrigger->enabled()) << "no zone finds it again";
        EXPECT_FALSE(item->collisionCollider->enabled());
        EXPECT_TRUE(item->rb->isKinematic());
    }

    // Nothing is left to take: more frames change no total.
    for (int i = 0; i < 60; ++i)
        Frame();
    EXPECT_EQ(Totals().GetResourceCount(PickableType::WOOD), 3);
}

TEST_F(DemoYardTest, CollectedItemsFlyToTheBackpacksFirstSlotShrinkAndGoWithoutEnteringIt) {
    ASSERT_NO_FATAL_FAILURE(Launch(true));
    Walk(7.5);

    const Vector3 slot0 = Backpack().CalculatePosition(0);
    EXPECT_NEAR(slot0.x, Backpack().X_OFFSET, 1e-6f);
    EXPECT_NEAR(slot0.y, Backpack().Y_OFFSET, 1e-6f);
    EXPECT_NEAR(slot0.z, Backpack().Z_OFFSET, 1e-6f);
    for (const char* name : kItems) {
        SCOPED_TRACE(name);
        const Flight& fl = flights_[name];
        ASSERT_GE(fl.pickedFrame, 0) << "it was taken into the backpack";
        const Pickable* item = Item(name);
        ASSERT_NE(item, nullptr);
        EXPECT_NEAR(fl.localEuler.x, item->bagpackRotation.x, 0.01f);
        EXPECT_NEAR(fl.localEuler.y, item->bagpackRotation.y, 0.01f);
        EXPECT_NEAR(fl.localEuler.z, item->bagpackRotation.z, 0.01f);
        // Each item aims at slot 0, since none ever enters the stack.
        EXPECT_GT(fl.startToSlot0, 1.0f);
        EXPECT_LT(fl.nearestToSlot0, 0.3f) << "it reached the backpack's first slot";
        // It shrinks towards a fifth of its size from 0.3 s on; the shrink would end at 0.7 s.
        EXPECT_LT(fl.smallestScale, 0.35f) << "it shrank on the way";
        EXPECT_GT(fl.smallestScale, 0.2f);
        // It leaves the backpack 0.6 s of real time after it was taken.
        ASSERT_GT(fl.detachedReal, 0);
        EXPECT_NEAR(fl.detachedReal - fl.pickedReal, 0.6, kFrame + 1e-6);
    }
    for (int n : packCounts_)
        EXPECT_EQ(n, 0) << "the player's items never enter the backpack's list";
    EXPECT_TRUE(Backpack().transform()->children().empty()) << "every item has left it";
}

TEST_F(DemoYardTest, ThePlayerRecordIsWrittenEveryThreeSecondsOfGameTimeWithTheTotalsOfThatMoment) {
    ASSERT_NO_FATAL_FAILURE(Launch(true));
    // Each write is caught by taking the record away again at once, so the next one shows.
    struct Write {
        double time;
        int wood;
    };
    std::vector<Write> writes;
    std::vector<int> woodTotals; // per frame
    for (int f = 0; f < static_cast<int>(10.5 / kFrame); ++f) {
        Frame();
        woodTotals.push_back(Totals().GetResourceCount(PickableType::WOOD));
        if (storage::SaveFile::Instance().KeyExists(kRecord)) {
            writes.push_back({Time::timeAsDouble(), StoredRecord().value("resourceWood", -1)});
            storage::SaveFile::Instance().DeleteKey(kRecord);
            EXPECT_EQ(writes.back().wood, woodTotals.back()) << "written with the totals of the moment";
        }
    }
    ASSERT_GE(writes.size(), 4u);
    EXPECT_NEAR(writes[0].time, kFrame, 1e-6) << "the first running frame writes";
    for (size_t i = 1; i < writes.size(); ++i) {
        const double gap = writes[i].time - writes[i - 1].time;
        EXPECT_GE(gap, 3.0 - 1e-4) << "write " << i;
        EXPECT_LE(gap, 3.0 + kFrame + 1e-4) << "write " << i;
    }
    EXPECT_EQ(writes[0].wood, 0);
    EXPECT_EQ(writes.back().wood, 3);

    // With game time standing still nothing more is written.
    Time::SetTimeScale(0);
    for (int f = 0; f < static_cast<int>(4 / kFrame); ++f)
        Frame();
    EXPECT_FALSE(storage::SaveFile::Instance().KeyExists(kRecord));
    Time::SetTimeScale(1);
}

TEST_F(DemoYardTest, ARelaunchRestoresTheTotalsOfTheLastWriteButNotWhereTheAvatarStood) {
    ASSERT_NO_FATAL_FAILURE(Launch(true));
    Walk(6.5);
    // The walk ends before the write at 6 s, which takes the five items in.
    ASSERT_EQ(Totals().GetResourceCount(PickableType::WOOD), 3);
    for (int f = 0; f < 200 && StoredRecord().value("resourceWood", 0) != 3; ++f)
        Frame();
    ASSERT_EQ(StoredRecord().value("resourceWood", 0), 3);
    const Vector3 stoodAt = Avatar().transform()->position();
    ASSERT_GT(Flat(stoodAt, kStart), 5.0f);

    ASSERT_NO_FATAL_FAILURE(Relaunch());
    EXPECT_EQ(Totals().GetResourceCount(PickableType::WOOD), 3);
    EXPECT_EQ(Totals().GetResourceCount(PickableType::BRICK), 1);
    EXPECT_EQ(Totals().GetResourceCount(PickableType::STONE), 1);
    EXPECT_EQ(Totals().GetResourceCount(PickableType::CORN), 0);
    EXPECT_EQ(CounterText("Wood"), "3");
    // The record keeps the totals only: the avatar starts again where the yard puts it.
    EXPECT_LT(Flat(Avatar().transform()->position(), kStart), 0.05f);

    // The first frame's write keeps the restored totals instead of zeros.
    Frame();
    EXPECT_EQ(StoredRecord().value("resourceWood", -1), 3);
    EXPECT_EQ(StoredRecord().value("resourceStone", -1), 1);

    // A total that rose after the last write is lost at the next launch.
    Totals().AddResource(PickableType::WOOD, 4);
    for (int f = 0; f < static_cast<int>(1.0 / kFrame); ++f)
        Frame();
    ASSERT_NO_FATAL_FAILURE(Relaunch());
    EXPECT_EQ(Totals().GetResourceCount(PickableType::WOOD), 3);
}

} // namespace
