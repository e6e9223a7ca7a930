/*
 * Checks the truck that the avatar rides: getting in and out switches the animator flags, the
 * body's position, the truck object and the hay effects within the call, while the engine sound
 * fades over about a second. The fixture builds the avatar from the game's own template, so the
 * paths to body, truck and hay are those of that template. No game manager is started, as the
 * vehicle is driven here by direct calls.
 */
#include "gameplay/player/Vehicle.h"

#include "platform/anim/Animator.h"
#include "tests/gameplay/player/PlayerTestSupport.h"

namespace {

using namespace playertest;
using Orvane::Vehicle;

class VehicleTest : public PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        avatar_ = Build({{"template", "templates/Player"}, {"name", "Player"}});
        vehicle_ = avatar_->GetComponent<Vehicle>();
    }
    ParticleSystem* Hay(const char* path) const {
        return Find(avatar_, path)->GetComponent<ParticleSystem>();
    }
    AudioSource& EngineSound() const { return *vehicle_->truckAS; }
    Animator& Anim() const { return *vehicle_->animator; }

    GameObject* avatar_ = nullptr;
    Vehicle* vehicle_ = nullptr;
};

TEST_F(VehicleTest, GettingInShowsTheTruckSitsTheAvatarUpAndDrives) {
    // Both passes use one vehicle, so the GetOutCar at the end of the loop must bring back the
    // starting state before the next ride.
    for (bool playPS : {false, true}) {
        SCOPED_TRACE(playPS ? "with hay" : "without hay");
        vehicle_->GetInCar(playPS);
        EXPECT_TRUE(vehicle_->IsInCar());
        EXPECT_TRUE(Anim().GetBool("isDriving"));
        EXPECT_FALSE(Anim().GetBool("isRunning"));
        EXPECT_FALSE(Anim().GetBool("isIdle"));
        // Compared exactly and without a frame in between: the body is placed at once, not moved
        // there over time.
        EXPECT_EQ(Find(avatar_, "Body")->transform()->localPosition(), vehicle_->localPositionDriving);
        EXPECT_TRUE(Find(avatar_, "Truck")->activeSelf());
        EXPECT_EQ(Hay("Truck/Hay1")->isPlaying(), playPS);
        EXPECT_EQ(Hay("Truck/Hay1/Dust")->isPlaying(), playPS)
            << "the first hay effect plays with its children";
        EXPECT_EQ(Hay("Truck/Hay2")->isPlaying(), playPS);
        vehicle_->GetOutCar();
    }
}

TEST_F(VehicleTest, TheEngineFadesInWhileDrivingAndOutAfterwards) {
    vehicle_->GetInCar(false);
    EXPECT_TRUE(EngineSound().isPlaying());
    EXPECT_FLOAT_EQ(EngineSound().volume, 0);
    // Half a second lies inside the fade, hence the open range; 0.5 + 0.6 = 1.1 s is past its end,
    // where the volume rests at 0.15.
    Seconds(0.5);
    EXPECT_GT(EngineSound().volume, 0.01f);
    EXPECT_LT(EngineSound().volume, 0.15f);
    Seconds(0.6);
    EXPECT_FLOAT_EQ(EngineSound().volume, 0.15f);

    vehicle_->GetOutCar();
    Seconds(0.5);
    EXPECT_TRUE(EngineSound().isPlaying()) << "still fading out";
    Seconds(0.6);
    EXPECT_FLOAT_EQ(EngineSound().volume, 0);
    // The source is stopped once silent, so playback has to be started again on the next ride.
    EXPECT_FALSE(EngineSound().isPlaying());

    vehicle_->GetInCar(false);
    Seconds(0.5);
    vehicle_->GetOutCar(); // the fade-in stops where it stands and fades out from there
    // Enough for a complete fade-out. A fade-in still at work would lift the volume again and keep
    // the sound playing.
    Seconds(1.1);
    EXPECT_FALSE(EngineSound().isPlaying());
}

TEST_F(VehicleTest, GettingOutHidesTheTruckStopsTheHayAndRunsOnTheNextFrame) {
    vehicle_->GetInCar(true);
    vehicle_->GetOutCar();
    EXPECT_FALSE(vehicle_->IsInCar());
    EXPECT_FALSE(Anim().GetBool("isDriving"));
    // Leaving the truck puts the avatar in its running state, not in idle. No frame passes before
    // these checks.
    EXPECT_TRUE(Anim().GetBool("isRunning"));
    EXPECT_EQ(Find(avatar_, "Body")->transform()->localPosition(), vehicle_->localPositionNormal);
    EXPECT_FALSE(Find(avatar_, "Truck")->activeSelf());
    EXPECT_FALSE(Hay("Truck/Hay1")->isPlaying());
    EXPECT_FALSE(Hay("Truck/Hay1/Dust")->isPlaying());
    EXPECT_FALSE(Hay("Truck/Hay2")->isPlaying());
}

} // namespace
