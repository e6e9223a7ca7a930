// The iridium field in the whole game: on a mine level whose boat asks for iridium the autopilot
// pays the rental site, the avatar hops into the vehicle and drives over the crystals at the slow
// speed, the harvester grinds them and the iridium reaches the player's totals; driving out hands
// the vehicle back, and after the refill the site asks for its price again and every open node
// stands again.
#include <filesystem>

#include <gtest/gtest.h>

#include "gameplay/buildings/IridiumField.h"
#include "gameplay/buildings/IridiumNode.h"
#include "gameplay/buildings/Unlockable.h"
#include "gameplay/items/ResourceMgr.h"
#include "gameplay/player/Character.h"
#include "gameplay/player/PlayerController.h"
#include "gameplay/player/Vehicle.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Time.h"
#include "tests/e2e/support/Autopilot.h"
#include "tests/e2e/support/GameSession.h"
#include "tests/e2e/support/Install.h"

namespace {

using namespace Orvane;

IridiumFieldActivator* Field() {
    for (engine::GameObject* g : engine::Engine::LiveObjects())
        if (auto* field = g->GetComponent<IridiumFieldActivator>()) return field;
    return nullptr;
}

bool Driving() {
    auto player = PlayerController::Instance();
    Character* avatar = player ? player->character.Get() : nullptr;
    return avatar && avatar->vehicle && avatar->vehicle->IsInCar();
}

int Iridium() {
    auto totals = ResourceMgr::Instance();
    return totals ? totals->GetResourceCount(PickableType::IRIDIUM) : 0;
}

TEST(IridiumRideTest, TheRentedVehicleHarvestsTheFieldWhichRefillsAndLocksAgain) {
    const std::filesystem::path dir = e2e::FreshInstall("iridium_ride", 14);
    e2e::WriteBuiltSites(dir, 14);
    e2e::GameSession s(dir);
    e2e::Autopilot pilot;
    pilot.SetTakesOffers(false);
    ASSERT_TRUE(e2e::PlayUntil(s, pilot, 30, [] { return e2e::LevelPlaying(14); }))
        << "level 14 did not load";
    IridiumFieldActivator* activator = Field();
    ASSERT_NE(activator, nullptr);
    Unlockable* rental = activator->unlockable.Get();
    IridiumField* field = activator->iridiumField.Get();
    ASSERT_TRUE(rental && field);
    ASSERT_FALSE(rental->Unlocked());
    ResourceMgr::Instance()->AddResource(PickableType::TITANIUM, 4);
    ResourceMgr::Instance()->AddResource(PickableType::OIL, 2);
    const int before = Iridium();

    ASSERT_TRUE(e2e::PlayUntil(s, pilot, 120, [rental] { return rental->Unlocked(); }))
        << "the rental was not paid; autopilot: " << pilot.Describe();
    EXPECT_FALSE(activator->placeholderVehicle->activeSelf());
    ASSERT_TRUE(e2e::PlayUntil(s, pilot, 2, [] {
        auto player = PlayerController::Instance();
        return Driving() && player->speed == player->DefaultSpeed() * 0.4f;
    })) << "no slow ride after the hop";

    ASSERT_TRUE(e2e::PlayUntil(s, pilot, 300, [] { return !Driving(); }))
        << "the ride did not end; autopilot: " << pilot.Describe();
    EXPECT_EQ(PlayerController::Instance()->speed, PlayerController::Instance()->DefaultSpeed());
    int ground = 0;
    for (const auto& ref : field->CurrentNodes)
        if (ref && ref->HpIndex > 0) ++ground;
    EXPECT_GT(ground, 0) << "no crystal was hit";
    // The last items are still in the air when the ride ends.
    s.Run(2);
    EXPECT_GT(Iridium(), before);
    EXPECT_TRUE(rental->Unlocked()) << "the site stays paid during the refill";
    EXPECT_TRUE(activator->refillImageWrapper->activeSelf());

    ASSERT_TRUE(e2e::PlayUntil(s, pilot, 10, [rental] { return !rental->Unlocked(); }))
        << "the field did not lock again";
    EXPECT_FALSE(activator->refillImageWrapper->activeSelf());
    EXPECT_TRUE(activator->placeholderVehicle->activeSelf());
    for (const auto& line : rental->requiredResources)
        EXPECT_EQ(line.collectedAmount, 0);
    for (const auto& ref : field->CurrentNodes) {
        ASSERT_TRUE(ref);
        EXPECT_FALSE(ref->IsDead) << ref->gameObject()->name;
        EXPECT_EQ(ref->Health, ref->MaxHealth) << ref->gameObject()->name;
    }
}

} // namespace
