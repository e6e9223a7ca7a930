// The factory variants: the miner truck's energy and its looks, the oil pump's looks, the smithy's
// hammer and the floor button.
#include "BuildingsTestSupport.h"

#include "gameplay/buildings/Blacksmith.h"
#include "gameplay/buildings/FactoryMiner.h"
#include "gameplay/buildings/FactoryOil.h"
#include "gameplay/camera/CameraFollow.h"
#include "gameplay/items/PickableStack.h"
#include "gameplay/workers/EnergyCanvas.h"
#include "platform/anim/ParticleSystem.h"

namespace buildingstest {
namespace {

using Orvane::Factory_Miner;
using Orvane::Factory_Oil;
using Orvane::OilRiddleButton;

// Loads one fixture that holds a truck, a pump with its smithy, and a floor button. NextCase ends
// those objects, so root, truck and pump must not be used until MakeTrucks has set them again.
class FactoryVariantsTest : public BuildingsTest {
protected:
    void SetUp() override {
        BuildingsTest::SetUp();
        MakePool();
    }
    GameObject* MakeTrucks(int levelCounter) {
        // Set before loading, as a truck's energy already fits the level when the fixture is
        // built.
        Storage::LevelTotal.SetValue(levelCounter);
        root = LoadFixture("trucks");
        truck = FindComponent<Factory_Miner>(root, "Truck");
        pump = FindComponent<Factory_Oil>(root, "Pump");
        return root;
    }
    void NextCase() {
        ClearWorld();
        MakePool();
    }
    int Stones() const { return truck->productionStack->PickableCount(); }
    GameObject* root = nullptr;
    Factory_Miner* truck = nullptr;
    Factory_Oil* pump = nullptr;
};

TEST_F(FactoryVariantsTest, ATrucksEnergyAndBarFollowTheLevelCounter) {
    struct Case {
        int LT, energy;
        bool spends;
    };
    // Among these levels 11 alone gives 900, and it is also the first that spends: two items take
    // it to 898, while level 10 stays at 450.
    for (const Case c : {Case{8, 450, false}, Case{10, 450, false}, Case{11, 900, true}, Case{12, 450, true},
                         Case{15, 450, true}}) {
        MakeTrucks(c.LT);
        EXPECT_EQ(truck->Energy(), c.energy) << c.LT;
        EXPECT_EQ(truck->MaxEnergy(), c.energy) << c.LT;
        EXPECT_EQ(truck->energyCanvas->gameObject()->activeSelf(), c.spends) << c.LT;
        truck->Produce();
        truck->Produce();
        EXPECT_EQ(truck->Energy(), c.spends ? c.energy - 2 : c.energy) << "one unit per item from level 11";
        NextCase();
    }
}

TEST_F(FactoryVariantsTest, ATruckStartsProducingOneSecondAfterItIsBuilt) {
    MakeTrucks(8);
    // 0.9 s and then 1.1 s lie on either side of the start delay.
    Seconds(0.9);
    EXPECT_EQ(Stones(), 0);
    Seconds(0.2);
    EXPECT_EQ(Stones(), 1);
    EXPECT_TRUE(truck->ProductionRunning());
}

TEST_F(FactoryVariantsTest, TheLastUnitStopsTheTruckMidTickAndOneFeedingStartsItAgain) {
    MakeTrucks(12);
    truck->ProductionAmountPerTick = 3;
    // Leaves one unit of 450, so the first item of the three-item tick uses it up. The second and
    // third are still made at zero energy, and together with the first they raise the paused list
    // three times.
    truck->AddEnergy(-(truck->MaxEnergy() - 1));
    int paused = 0, resumed = 0;
    truck->OnProductionPaused.AddListener([&] { ++paused; });
    truck->OnProductionResumed.AddListener([&] { ++resumed; });
    Seconds(1.1);
    EXPECT_EQ(Stones(), 3) << "the whole tick is produced";
    EXPECT_EQ(truck->Energy(), 0);
    EXPECT_TRUE(truck->IsExhausted());
    EXPECT_FALSE(truck->ProductionEnabled);
    EXPECT_EQ(paused, 3) << "raised for each item at zero";
    EXPECT_TRUE(truck->hungryCanvas->activeSelf());
    Seconds(3);
    EXPECT_EQ(Stones(), 3);
    // The tick itself counted as running; the stall check then pauses the looks for good.
    EXPECT_FALSE(truck->truckBladeRotator->enabled());
    EXPECT_FALSE(truck->stonesPS->isPlaying());
    // Ticks raise the resumed list as well, so the feeding is judged by the difference from here.
    const int resumedBefore = resumed;
    truck->AddEnergy(65);
    EXPECT_EQ(resumed, resumedBefore + 1) << "feeding an exhausted truck resumes it at once";
    EXPECT_TRUE(truck->ProductionEnabled);
    EXPECT_TRUE(truck->truckBladeRotator->enabled());
    EXPECT_TRUE(truck->stonesPS->isPlaying());
    truck->AddEnergy(65);
    EXPECT_EQ(resumed, resumedBefore + 1) << "feeding a truck that is not exhausted raises nothing";
    EXPECT_EQ(truck->Energy(), 130);
    EXPECT_TRUE(truck->hungryCanvas->activeSelf()) << "130 of 450 is still below 30 %";
    // 30 % of 450 is 135: two feedings of 65 stay below it at 130, and the third reaches 195 and
    // hides the sign.
    truck->AddEnergy(65);
    EXPECT_FALSE(truck->hungryCanvas->activeSelf());
}

TEST_F(FactoryVariantsTest, EnergyStaysBetweenZeroAndFull) {
    MakeTrucks(12);
    // Clamped at both ends: 450 + 1000 stays 450, and 450 - 2000 ends at 0 with an empty bar.
    truck->AddEnergy(1000);
    EXPECT_EQ(truck->Energy(), 450);
    truck->AddEnergy(-2000);
    EXPECT_EQ(truck->Energy(), 0);
    EXPECT_FLOAT_EQ(truck->energyCanvas->fillImage->fillAmount, 0.0f);
}

TEST_F(FactoryVariantsTest, ARestoredOutputSpendsEnergyForEachItemFromLevelEleven) {
    MakeGameManager(/*running=*/true, 12);
    storage::SaveFile::Instance().Save("factory_0", R"({"deliveryAmount":0,"productionAmount":12})");
    MakeTrucks(12);
    // Load comes before any frame, inside the one-second start delay, so the 12 units are spent by
    // the restored items alone.
    truck->Load();
    EXPECT_EQ(Stones(), 12);
    EXPECT_EQ(truck->Energy(), 450 - 12);
}

TEST_F(FactoryVariantsTest, ThePumpMovesAndBubblesOnlyWhileItProduces) {
    MakeTrucks(8);
    EXPECT_FLOAT_EQ(pump->pumpAnimator->speed, 0.0f);
    EXPECT_FALSE(pump->bubblePS->isPlaying());
    // Unlike the truck, the pump does not wait a second: two frames see its first tick and its
    // looks switch on.
    Frames(2);
    EXPECT_FLOAT_EQ(pump->pumpAnimator->speed, 1.0f);
    EXPECT_TRUE(pump->bubblePS->isPlaying());
    Seconds(4); // the output of 3 fills at once at level 8: the pump stalls
    EXPECT_FALSE(pump->ProductionRunning());
    EXPECT_FLOAT_EQ(pump->pumpAnimator->speed, 0.0f);
    EXPECT_FALSE(pump->bubblePS->isPlaying());
}

TEST_F(FactoryVariantsTest, TheSmithySwingsOnceASecondWhileItsFactoryProducesAndHasRoom) {
    MakeTrucks(8);
    auto* smithy = FindComponent<Orvane::Blacksmith>(root, "Pump/Smithy");
    // Switched off before the first frame, so that the pump has not ticked and the smithy has had
    // no cause to swing.
    pump->ProductionEnabled = false;
    Seconds(1);
    EXPECT_FLOAT_EQ(smithy->nextHit, 0.0f) << "no swings while the factory is idle";
    pump->ProductionEnabled = true;
    Frames(2);
    // A swing sets the next one to a second later; 0.05 s allows for the frames since.
    EXPECT_NEAR(smithy->nextHit, Time::time() + 1.0f, 0.05f);
    smithy->OnMidAttack();
    EXPECT_EQ(smithy->ps->particleCount(), 15);
}

TEST_F(FactoryVariantsTest, TheFloorButtonFlipsOnEveryEntryOfThePlayer) {
    MakeTrucks(8);
    MakePlayer(Vector3(-10, 0, -20));
    auto* button = FindComponent<OilRiddleButton>(root, "Button");
    auto* look = FindComponent<MeshRenderer>(root, "Button");
    const auto* materials = Orvane::Constants::Const::Materials();
    for (int entry = 1; entry <= 3; ++entry) {
        AvatarTransform()->SetPosition(Vector3(-10, 0, 0));
        Frames(3);
        // Odd entries switch on, even ones off. If leaving flipped the button too, it would be off
        // again before entry 2, and that entry would turn it on.
        const bool on = entry % 2 == 1;
        EXPECT_EQ(button->Activated(), on) << "entry " << entry;
        EXPECT_EQ(look->sharedMaterial().Get(),
                  on ? materials->oilButtonOn.Get() : materials->oilButtonOff.Get());
        EXPECT_FLOAT_EQ(button->transform()->localScale().y, on ? 0.4f : 0.7f);
        // Moves clear of the button, so that the next move onto it counts as a new entry.
        AvatarTransform()->SetPosition(Vector3(-10, 0, -20));
        Frames(3);
    }
}

} // namespace
} // namespace buildingstest
