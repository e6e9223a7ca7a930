// A test player: it steers the avatar through the on-screen joystick as a person would (press,
// drag towards where it wants to go, release), chops trees or breaks stones until it can pay
// something, stands on build-site pads to pay them, and pays the boat. When a price asks for what
// a factory makes it stands on the factory's pads: delivering the input, collecting the output.
// It feeds tired workers and trucks, picks corn, and drives once across the hay ground. When the
// boat asks for iridium it rents the iridium field's vehicle, drives over the crystals until it
// has enough or none stands, and drives out of the field.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/engine/Math.h"
#include "platform/engine/Time.h"
#include "tests/e2e/support/GameSession.h"

namespace Orvane {
class Factory;
class IridiumFieldActivator;
class IridiumHarvester;
class Unlockable;
class UnlockableBoat;
} // namespace Orvane

namespace e2e {

class Autopilot {
public:
    // Decides and pushes this frame's pointer input; call before each frame.
    void Step();
    // Lets go of the joystick (a person putting the phone down).
    void Release() { ReleaseStick(); }
    // Whether it takes chests and offer pads (on a desktop build); on by default.
    void SetTakesOffers(bool takes) { takesOffers_ = takes; }
    // What it is doing, for logs and failures.
    const std::string& Goal() const { return goal_; }
    // How often, since the last call, it reached a pad, a worker, a plant or the hay ground for
    // each kind of errand: "deliver 4, collect 9, feed 2, pick 6, drive 1".
    std::string TakeErrands();
    // What each reward taken since the last call paid, and each lab experiment bought with its
    // price: "chest WOOD 21 BRICK 6, golden axe, lab Beehives for WOOD 20"; "none" when there was none.
    std::string TakeRewards();
    // The iridium the player gathered since the last call.
    int TakeIridium();
    // The goal with where the avatar stands, where it heads and what it holds, for traces.
    std::string Describe() const;

private:
    enum class Aim { Harvest, Pay, Deliver, Collect, Feed, Pick, Drive, Offer };
    struct Target {
        engine::Vector3 position;
        float arriveRadius;
        Aim aim;
        std::string name;
    };
    std::optional<Target> ChooseTarget();
    // What the next price asks for and where to get it: a factory's pads, corn, the harvest.
    std::optional<Target> ChooseProduction();
    // The way towards one price: a factory's pads, corn, the harvest; none when nothing the level
    // has can make what it lacks.
    std::optional<Target> PlanFor(Orvane::Unlockable& goal, const std::vector<Orvane::Factory*>& factories);
    // Notes the lab experiments of this level whose objects now stand.
    void NoteLabPurchases(int level);
    // A tired worker or truck and the corn or oil to feed it.
    std::optional<Target> ChooseFeeding();
    std::optional<Target> NearestHarvest() const;
    // While the avatar rides the iridium field's vehicle: the nearest standing crystal, or the way
    // out of the field once it has enough or none stands.
    std::optional<Target> ChooseRide();
    // The level's iridium field, when it has one.
    Orvane::IridiumFieldActivator* Field() const;
    // Iridium the open boat still needs beyond what the player holds.
    int IridiumShort() const;
    // The field's rental and side sites, which the autopilot pays only for iridium.
    bool IsFieldSite(const Orvane::Unlockable& site) const;
    // On a desktop build: a landed treasure chest to open, or an offer pad to stand on.
    std::optional<Target> ChooseOffer();
    // While a dialog is up: taps its Continue or close button once it takes taps. True while a
    // dialog holds the player.
    bool CloseDialog();
    void SteerTowards(const engine::Vector3& from, const engine::Vector3& to);
    void ReleaseStick();

    // A person looks again a few times a second, not every frame: the target is chosen anew
    // every kRethinkFrames frames and kept in between.
    static constexpr int kRethinkFrames = 6;
    std::optional<Target> target_;
    // The sites, trees and stones of the level, gathered again once a second (sites appear as
    // others are paid, trees come back on other slots).
    static constexpr int kRegatherFrames = 60;
    std::vector<engine::Ref<engine::GameObject>> candidates_;
    int framesToRegather_ = 0;
    // The level's iridium field and boat, gathered with the candidates.
    engine::Ref<Orvane::IridiumFieldActivator> field_;
    engine::Ref<Orvane::UnlockableBoat> boat_;
    // The harvester on the avatar's vehicle, found once.
    engine::Ref<Orvane::IridiumHarvester> grinder_;
    int framesToRethink_ = 0;

    bool pressed_ = false;
    bool tapping_ = false; // a tap on a dialog's button is down
    engine::Vector2 pressPoint_{640, 260};
    std::string goal_ = "starting";
    engine::Vector3 lastPosition_{0};
    int stuckFrames_ = 0;
    int detourFrames_ = 0;
    float detourSign_ = 1;
    // The level whose hay ground the avatar has driven on.
    int droveHayOnLevel_ = -1;
    // Arrivals per kind of errand, and the last target reached (one stay counts once).
    int errands_[8] = {};
    // What the rewards paid since the last TakeRewards, one entry per reward taken.
    std::string rewards_;
    // The level whose lab purchases are noted, and the objects noted on it.
    int labLevel_ = -1;
    std::vector<std::string> labBought_;
    // The offer pad the avatar stands on, noted once per stay.
    int offerStay_ = 0;
    bool takesOffers_ = true;
    std::string lastArrival_;
    // The avatar's corn and oil at the last step.
    int feedStock_ = 0;
    // The player's iridium at the last step, and what was gathered since the last report.
    int iridiumStock_ = 0;
    int iridiumGathered_ = 0;
};

// Plays with the autopilot until `done` holds or `gameSeconds` of game time pass; whether it holds.
template <typename Done>
bool PlayUntil(GameSession& s, Autopilot& pilot, double gameSeconds, Done done) {
    const double end = engine::Time::timeAsDouble() + gameSeconds;
    while (engine::Time::timeAsDouble() < end) {
        if (done()) return true;
        pilot.Step();
        s.Frame();
    }
    return done();
}

} // namespace e2e
