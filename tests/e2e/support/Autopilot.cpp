/*
 * Plays a level by itself: it picks one place to go, holds the mouse as a joystick to walk or
 * drive there, and then picks the next. Step is the entry point and expects one call per game
 * frame, since presses, drags and releases are spread over successive calls. ChooseTarget ranks
 * the choices, from a running ride through paying, offers and feeding down to gathering for the
 * next price, working from the shared candidates_ list, which is renewed only now and then.
 * Errands, rewards and iridium pile up until a Take method hands them out and empties its tally.
 */
#include "tests/e2e/support/Autopilot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <utility>
#include <vector>

#include "framework/base/PlatformUtils.h"
#include "framework/ui/ButtonBaseEventTrigger.h"
#include "framework/ui/DialogMgr.h"
#include "gameplay/buildings/Cornfield.h"
#include "gameplay/buildings/ExtraFillBoatTrigger.h"
#include "gameplay/buildings/Factory.h"
#include "gameplay/buildings/FactoryExchangeTrigger.h"
#include "gameplay/buildings/FactoryMiner.h"
#include "gameplay/buildings/IridiumField.h"
#include "gameplay/buildings/IridiumHarvester.h"
#include "gameplay/buildings/IridiumNode.h"
#include "gameplay/buildings/Lab.h"
#include "gameplay/buildings/Unlockable.h"
#include "gameplay/buildings/UnlockableBoat.h"
#include "gameplay/buildings/UnlockableExchangeTrigger.h"
#include "gameplay/camera/CameraFollow.h"
#include "gameplay/game/GMgr.h"
#include "gameplay/harvest/Stone.h"
#include "gameplay/harvest/Tree.h"
#include "gameplay/items/PickableStack.h"
#include "gameplay/items/ResourceMgr.h"
#include "gameplay/player/Character.h"
#include "gameplay/player/PlayerController.h"
#include "gameplay/player/Vehicle.h"
#include "gameplay/rewards/OfferPads.h"
#include "gameplay/rewards/TreasureChest.h"
#include "gameplay/workers/Lumberman.h"
#include "platform/engine/Engine.h"
#include "platform/input/Input.h"
#include "platform/physics/Collider.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

namespace e2e {

using namespace engine;
using namespace Orvane;

namespace {

// Null without a player controller or a character; each caller here checks for that before it
// reads a position.
Character* Avatar() {
    auto pc = PlayerController::Instance();
    return pc ? pc->character.Get() : nullptr;
}

// What the site still needs, and whether the player's totals cover all of it.
bool CanPayAll(const Unlockable& site, const ResourceMgr& totals, int* missing = nullptr) {
    // Shortfalls are added up line by line: with 15 WOOD open and 10 held, and 5 BRICK open and 9
    // held, the result is 5, since spare bricks do not make up for wood. A price with no open line
    // gives 0 and so counts as payable; Open has to rule that case out beforehand.
    int short_ = 0;
    for (auto& line : site.requiredResources) {
        if (line.AllCollected) continue;
        int need = line.requiredAmount - line.collectedAmount;
        int have = totals.GetResourceCount(line.type);
        if (have < need) short_ += need - have;
    }
    if (missing) *missing = short_;
    return short_ == 0;
}

// Units still to pay, whatever their kind, which serves as the cost when sites are ranked: WOOD 20
// with 5 paid and BRICK 5 untouched make 20.
int Remaining(const Unlockable& site) {
    int r = 0;
    for (auto& line : site.requiredResources)
        if (!line.AllCollected) r += line.requiredAmount - line.collectedAmount;
    return r;
}

// A site the player can pay now: its pad stands and a price line is open. The lab's site stays
// unlocked once it sold an experiment and takes the next one's price on the same pad.
bool Open(const Unlockable& site) {
    // A site whose whole price is in is closed even if it does not count as unlocked yet, so the
    // avatar does not go back to a pad that takes nothing more.
    if ((site.Unlocked() && !site.ManualUnlock) || site.AllCollected() || !site.exchangeTrigger) return false;
    if (!site.exchangeTrigger->gameObject()->activeInHierarchy()) return false;
    return std::any_of(site.requiredResources.begin(), site.requiredResources.end(),
                       [](const Unlockable::Resource& line) { return !line.AllCollected; });
}

// A price as "WOOD 20 BRICK 5".
std::string PriceText(const std::vector<Unlockable::Resource>& lines) {
    std::string out;
    for (const Unlockable::Resource& line : lines)
        out += (out.empty() ? "" : " ") + engine::EnumToString(line.type) + " " +
               std::to_string(line.requiredAmount);
    return out;
}

// Distance on the ground only. Heights are ignored, so that pads, plants and vehicles whose
// origins lie higher or lower than the avatar can still be reached within a small radius.
float Flat(const Vector3& a, const Vector3& b) {
    Vector3 d = a - b;
    return std::sqrt(d.x * d.x + d.z * d.z);
}

bool Live(GameObject* g) {
    return g && g->activeInHierarchy();
}

// A factory's pad of one kind, when it stands.
FactoryExchangeTrigger* PadOf(Factory& f, ExchangeType kind) {
    // The back reference has to match as well: a pad that hangs below this factory but serves
    // another one is passed over.
    for (FactoryExchangeTrigger* pad : f.gameObject()->GetComponentsInChildren<FactoryExchangeTrigger>(false))
        if (pad->type == kind && pad->factory.Get() == &f) return pad;
    return nullptr;
}

// A factory without a production stack holds nothing, so callers can compare the count without a
// null check.
int OutputHeld(const Factory& f) {
    const PickableStack* s = f.productionStack.Get();
    return s ? s->PickableCount() : 0;
}

// Below this share of its full energy a worker or truck is fed when the avatar holds corn or oil
// (the feeding zones feed below 0.8), and below the second one it is worth fetching some.
constexpr float kFeedBelow = 0.8f;
// The gap between the two shares saves trips: a worker at 0.75 is fed if corn is already in hand,
// but nobody walks to a plant for him until he drops below 0.7 or is exhausted.
constexpr float kFetchBelow = 0.7f;

} // namespace

// The order of the checks is the priority: the first one that finds something to do returns and
// the later ones are not asked. An empty result means wait; Step then lets go of the stick and
// asks again on its next call.
std::optional<Autopilot::Target> Autopilot::ChooseTarget() {
    Character* avatar = Avatar();
    auto gm = GMgr::Instance();
    auto totals = ResourceMgr::Instance();
    if (!avatar || !gm || !totals || !gm->GameRunning) return std::nullopt;
    const Vector3 me = avatar->transform()->position();

    // The counter runs in calls of this method, not in frames. Between two walks objects can go or
    // be switched off, so each loop over candidates_ has to check the Ref and the active state
    // again. An empty list is renewed at once instead of waiting the count out.
    if (--framesToRegather_ <= 0 || candidates_.empty()) {
        framesToRegather_ = kRegatherFrames;
        candidates_.clear();
        field_ = nullptr;
        boat_ = nullptr;
        for (GameObject* g : Engine::LiveObjects()) {
            // Trucks and boats need no test of their own: Factory_Miner is a kind of Factory and
            // UnlockableBoat a kind of Unlockable, and later code tells them apart with a cast or
            // a narrower GetComponent.
            if (g->GetComponent<Unlockable>() || g->GetComponent<Tree>() || g->GetComponent<Stone>() ||
                g->GetComponent<Factory>() || g->GetComponent<Lumberman>() || g->GetComponent<Corn>() ||
                g->GetComponent<HayGroundPlayerEntryTrigger>() || g->GetComponent<Orvane::TreasureChest>() ||
                g->GetComponent<Orvane::OfferPad>() || g->GetComponent<Orvane::Lab>())
                candidates_.emplace_back(g);
            if (auto* field = g->GetComponent<IridiumFieldActivator>()) field_ = field;
            if (auto* boat = g->GetComponent<UnlockableBoat>()) boat_ = boat;
        }
    }

    // Purchases are found by looking, not by being told, so this runs ahead of the returns below
    // and notes them whatever the avatar does next.
    NoteLabPurchases(gm->CurrentLevelNumber());

    // Riding the field's vehicle comes before everything else: leaving the field ends the ride.
    if (const Vehicle* car = avatar->vehicle.Get(); car && car->IsInCar() && Field()) return ChooseRide();
    const bool wantIridium = IridiumShort() > 0;

    // Pay the cheapest site (the boat last) whose whole price we hold.
    Unlockable* best = nullptr;
    int bestCost = std::numeric_limits<int>::max();
    Unlockable* boat = nullptr;
    for (const Ref<GameObject>& ref : candidates_) {
        GameObject* g = ref.Get();
        if (!g || !g->activeInHierarchy()) continue;
        auto* site = g->GetComponent<Unlockable>();
        if (!site || !Open(*site)) continue;
        // The boat is only remembered here, so that it cannot win on price: it is paid when no
        // other open site can be.
        if (dynamic_cast<UnlockableBoat*>(site)) {
            boat = site;
            continue;
        }
        // Of the iridium field's sites only the rental is paid, and only while the boat still
        // lacks iridium; otherwise the autopilot would spend goods on rides it has no use for.
        if (IsFieldSite(*site) && !(wantIridium && Field() && Field()->unlockable.Get() == site)) continue;
        // Only a price that is covered in full counts, so goods are not scattered over several
        // half-paid sites. On equal cost the site found first stays.
        if (CanPayAll(*site, *totals) && Remaining(*site) < bestCost) {
            best = site;
            bestCost = Remaining(*site);
        }
    }
    if (!best && boat && CanPayAll(*boat, *totals)) best = boat;
    if (best)
        return Target{best->exchangeTrigger->transform()->position(), 0.6f, Aim::Pay,
                      best->gameObject()->name};

    if (auto offer = ChooseOffer()) return offer;
    if (auto feed = ChooseFeeding()) return feed;
    // Once a level, a drive across the hay ground when it stands.
    const int level = gm->CurrentLevelNumber();
    // The ground is ticked off only on the choice after the arrival. The target's radius of 0.8
    // lies inside the 1.0 tested here, so a finished drive passes the test; with a radius above
    // 1.0 the avatar could stop short of it and be sent to the same spot again and again.
    if (droveHayOnLevel_ != level)
        for (const Ref<GameObject>& ref : candidates_) {
            GameObject* g = ref.Get();
            if (!Live(g) || !g->GetComponent<HayGroundPlayerEntryTrigger>()) continue;
            const Vector3 centre = g->transform()->position();
            if (Flat(centre, me) < 1.0f) {
                droveHayOnLevel_ = level;
                break;
            }
            return Target{centre, 0.8f, Aim::Drive, g->name};
        }
    if (auto work = ChooseProduction()) return work;
    // With no price to work towards, the avatar still cuts the nearest tree or stone, so it keeps
    // moving and gathers stock.
    return NearestHarvest();
}

// Takes the first offer in list order, not the nearest. A pad stays the target while the avatar
// stands on it, which holds him there for as long as the pad is live.
std::optional<Autopilot::Target> Autopilot::ChooseOffer() {
    // A phone shows videos a person may not wait for; the desktop pays every offer at its ring.
    if (!takesOffers_ || !Orvane::PlatformUtils::isDesktopPlatform()) return std::nullopt;
    Character* avatar = Avatar();
    if (!avatar) return std::nullopt;
    const Vector3 me = avatar->transform()->position();
    for (const Ref<GameObject>& ref : candidates_) {
        GameObject* g = ref.Get();
        if (!Live(g)) continue;
        if (auto* chest = g->GetComponent<Orvane::TreasureChest>()) {
            engine::Collider* zone = chest->playerTrigger.Get();
            // These tests are also what ends the business with a chest: as long as it is neither
            // paying out nor has its zone switched off, each choice made beside it notes it and
            // taps it again.
            if (chest->PayingOut() || !zone || !zone->enabled()) continue;
            const Vector3 at = g->transform()->position();
            if (Flat(at, me) < 1.2f) {
                // Beside the chest its panel is open: a tap on its button.
                std::string paid = "chest";
                // The reward is noted before the tap, with each kind looked up by its enum value,
                // as in "chest WOOD 50 BRICK 10". A value without a name in the enum adds nothing.
                for (const auto& r : chest->rewards)
                    for (const auto& [name, value] : engine::EnumNames<Orvane::PickableType>::Members())
                        if (value == static_cast<int>(r.pickableType))
                            paid += " " + name + " " + std::to_string(r.amount);
                rewards_ += (rewards_.empty() ? "" : ", ") + paid;
                chest->OnOpenClicked();
                continue;
            }
            return Target{at, 1.0f, Aim::Offer, g->name};
        }
        auto* pad = g->GetComponent<Orvane::OfferPad>();
        if (!pad) continue;
        // The golden axe can be live while its trigger is off, and then there is nothing to take;
        // the other pads count as on offer whenever they are live.
        if (auto* pickup = dynamic_cast<Orvane::GoldenAxeTrigger*>(pad))
            if (!pickup->playerTrigger || !pickup->playerTrigger->enabled()) continue;
        const Vector3 at = g->transform()->position();
        // The target's radius of 0.3 lies inside this 0.5, so an avatar that has arrived is sure
        // to be noted as standing on the pad.
        if (Flat(at, me) < 0.5f) {
            // Standing on it: the ring fills and the reward comes; note it once per stay.
            const std::string what = dynamic_cast<Orvane::ExtraTreeTrigger*>(pad)          ? "extra tree"
                                     : dynamic_cast<Orvane::GoldenAxeTrigger*>(pad)        ? "golden axe"
                                     : dynamic_cast<Orvane::ExtraLumbermanAdTrigger*>(pad) ? "extra worker"
                                                                                           : "boat fill";
            // Holds the pad noted last. Without it every new choice during the wait on the ring
            // would add the same reward again; another pad's id or TakeRewards replaces it.
            if (offerStay_ != g->GetInstanceID()) {
                offerStay_ = g->GetInstanceID();
                rewards_ += (rewards_.empty() ? "" : ", ") + what;
            }
        }
        return Target{at, 0.3f, Aim::Offer, g->name};
    }
    return std::nullopt;
}

// Works by comparing states: an experiment counts as bought once its object is switched on, and
// labBought_ keeps it from being noted twice within a level. A new level number empties that list,
// since the same names may come up again.
void Autopilot::NoteLabPurchases(int level) {
    if (labLevel_ != level) {
        labLevel_ = level;
        labBought_.clear();
    }
    for (const Ref<GameObject>& ref : candidates_) {
        GameObject* g = ref.Get();
        auto* lab = Live(g) ? g->GetComponent<Orvane::Lab>() : nullptr;
        if (!lab) continue;
        // An experiment of this level whose object stands was bought here.
        for (const Orvane::Lab::LabResource& experiment : lab->labResources) {
            // The object's own switch is read, not whether its parents are active, so a purchase
            // shows even if the object sits below something that is still hidden.
            const GameObject* object = experiment.gobToUnlock.Get();
            if (experiment.unlockAtLevel != level || !object || !object->activeSelf()) continue;
            if (std::find(labBought_.begin(), labBought_.end(), object->name) != labBought_.end()) continue;
            labBought_.push_back(object->name);
            rewards_ += (rewards_.empty() ? "" : ", ") +
                        ("lab " + object->name + " for " + PriceText(experiment.requiredResources));
        }
    }
}

// Forgetting the pad as well lets a stay that spans two calls be noted in both tallies.
std::string Autopilot::TakeRewards() {
    std::string out = rewards_.empty() ? "none" : rewards_;
    rewards_.clear();
    offerStay_ = 0;
    return out;
}

// Nearest standing tree or stone on the ground plane, or nothing if none is left. Also used by
// PlanFor when wood or stone is short.
std::optional<Autopilot::Target> Autopilot::NearestHarvest() const {
    Character* avatar = Avatar();
    if (!avatar) return std::nullopt;
    const Vector3 me = avatar->transform()->position();
    Vector3 nearest{0};
    float bestDist = std::numeric_limits<float>::max();
    std::string name;
    for (const Ref<GameObject>& ref : candidates_) {
        GameObject* g = ref.Get();
        if (!Live(g)) continue;
        bool standing = false;
        // A tree that already has a lumberman assigned is left to him, so the two do not work on
        // the same trunk.
        if (auto* t = g->GetComponent<Tree>())
            standing = !t->IsDead() && !t->lumberman;
        else if (auto* st = g->GetComponent<Stone>())
            standing = !st->IsDead();
        if (!standing) continue;
        float d = Flat(g->transform()->position(), me);
        if (d < bestDist) {
            bestDist = d;
            nearest = g->transform()->position();
            name = g->name;
        }
    }
    if (bestDist == std::numeric_limits<float>::max()) return std::nullopt;
    return Target{nearest, 1.2f, Aim::Harvest, name};
}

// One pass looks for the nearest hungry worker or truck that can be fed from what the player
// holds, and notes which food is lacking for the others. Only when nobody can be fed now does it
// turn to fetching, corn before oil.
std::optional<Autopilot::Target> Autopilot::ChooseFeeding() {
    Character* avatar = Avatar();
    auto totals = ResourceMgr::Instance();
    if (!avatar || !totals) return std::nullopt;
    const Vector3 me = avatar->transform()->position();
    std::optional<Target> meal, source;
    float mealDist = std::numeric_limits<float>::max();
    bool needCorn = false, needOil = false;
    for (const Ref<GameObject>& ref : candidates_) {
        GameObject* g = ref.Get();
        if (!Live(g)) continue;
        if (auto* w = g->GetComponent<Lumberman>()) {
            if (!w->MeetsExhaustRequirements()) continue;
            // The casts matter: whole-number energies would otherwise divide to 0 for anyone not
            // at full energy, and 90 of 100 would look starved instead of giving 0.9.
            const float share = static_cast<float>(w->Energy()) / static_cast<float>(w->MaxEnergy());
            if (share >= kFeedBelow && !w->IsExhausted()) continue;
            if (totals->GetResourceCount(PickableType::CORN) < 1) {
                needCorn = needCorn || share < kFetchBelow || w->IsExhausted();
                continue;
            }
            // The player's corn zone reaches 3 units: stand beside him.
            const float d = Flat(g->transform()->position(), me);
            if (d < mealDist) {
                mealDist = d;
                meal = Target{g->transform()->position(), 1.6f, Aim::Feed, g->name};
            }
        } else if (auto* truck = g->GetComponent<Factory_Miner>()) {
            if (!truck->MeetsExhaustRequirements()) continue;
            const float share = static_cast<float>(truck->Energy()) / static_cast<float>(truck->MaxEnergy());
            if (share >= kFeedBelow && !truck->IsExhausted()) continue;
            if (totals->GetResourceCount(PickableType::OIL) < 1) {
                // Once set the flag stays set, so one truck in real need is enough to send the
                // avatar for oil even if later trucks in the list are only a little low.
                needOil = needOil || share < kFetchBelow || truck->IsExhausted();
                continue;
            }
            // The oil zone reaches 2 units: stand at the truck's side, clear of its body.
            const Vector3 side = g->transform()->position() + Vector3(-2.0f, 0, 0);
            const float d = Flat(side, me);
            if (d < mealDist) {
                mealDist = d;
                meal = Target{side, 0.5f, Aim::Feed, g->name};
            }
        }
    }
    if (meal) return meal;
    if (needCorn) {
        float best = std::numeric_limits<float>::max();
        for (const Ref<GameObject>& ref : candidates_) {
            GameObject* g = ref.Get();
            auto* corn = Live(g) ? g->GetComponent<Corn>() : nullptr;
            if (!corn || corn->PickedUp) continue;
            const float d = Flat(g->transform()->position(), me);
            if (d < best) {
                best = d;
                source = Target{g->transform()->position(), 0.9f, Aim::Pick, g->name};
            }
        }
    }
    // Oil is looked for only when no corn plant was found. Without a break, the last factory in
    // the list with oil and a standing pad wins, not the nearest.
    if (!source && needOil)
        for (const Ref<GameObject>& ref : candidates_) {
            GameObject* g = ref.Get();
            auto* f = Live(g) ? g->GetComponent<Factory>() : nullptr;
            if (!f || f->ProductionType != PickableType::OIL || OutputHeld(*f) < 1) continue;
            if (FactoryExchangeTrigger* pad = PadOf(*f, ExchangeType::PICKUP))
                source = Target{pad->transform()->position(), 0.6f, Aim::Collect, g->name};
        }
    return source;
}

// Walks the open prices until PlanFor finds a step for one of them, so a site that is stuck, say
// on goods no factory here makes, does not hold up the ones after it.
std::optional<Autopilot::Target> Autopilot::ChooseProduction() {
    // The open prices, cheapest first and the boat last; the first one there is a way to work
    // towards is the goal.
    std::vector<std::pair<int, Unlockable*>> open;
    Unlockable* boat = nullptr;
    std::vector<Factory*> factories;
    for (const Ref<GameObject>& ref : candidates_) {
        GameObject* g = ref.Get();
        if (!Live(g)) continue;
        if (auto* f = g->GetComponent<Factory>()) factories.push_back(f);
        auto* site = g->GetComponent<Unlockable>();
        if (!site || !Open(*site)) continue;
        if (dynamic_cast<UnlockableBoat*>(site))
            boat = site;
        else if (!IsFieldSite(*site))
            open.emplace_back(Remaining(*site), site);
    }
    // A stable sort keeps sites of equal cost in list order, so the goal does not flip between
    // them from one choice to the next while the list stands.
    std::stable_sort(open.begin(), open.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    // Added after the sort, so the boat stays last; its 0 is a filler that nothing reads any more.
    if (boat) open.emplace_back(0, boat);
    for (const auto& entry : open)
        if (auto plan = PlanFor(*entry.second, factories)) return plan;
    return std::nullopt;
}

// Finds the next single step towards a price. The first pass follows missing goods back through
// the factories that make them and returns as soon as something can be collected or delivered; the
// second looks for a way to get what is on the list; the last one waits at a pad. With BRICK 5
// missing, 2 STONE to a brick and 4 STONE already delivered, 2 bricks are pending and the list
// gains STONE (5 - 2) * 2 = 6.
std::optional<Autopilot::Target> Autopilot::PlanFor(Unlockable& goal,
                                                    const std::vector<Factory*>& factories) {
    auto totals = ResourceMgr::Instance();
    Character* avatar = Avatar();
    if (!totals || !avatar) return std::nullopt;
    const Vector3 me = avatar->transform()->position();

    // What is missing, made goods first: their input has to be fetched before they can be made.
    std::vector<std::pair<PickableType, int>> missing;
    // Counts what the player already carries as paid: 20 required, 5 collected and 10 held leave
    // 5. A line that is fully covered drops out, so no trip is made for it.
    for (auto& line : goal.requiredResources) {
        if (line.AllCollected) continue;
        const int short_ = line.requiredAmount - line.collectedAmount - totals->GetResourceCount(line.type);
        if (short_ > 0) missing.emplace_back(line.type, short_);
    }
    // The inputs of what is missing come after it, with what they must make.
    for (size_t i = 0; i < missing.size(); ++i) {
        // The loop goes by index and copies the entry because missing grows inside it: an
        // emplace_back can move the vector's storage, which would leave an iterator or a reference
        // dangling.
        const auto [type, amount] = missing[i];
        for (Factory* f : factories) {
            if (f->ProductionType != type) continue;
            PickableType input = f->DeliveryType;
            // A factory that takes no input has nothing to be supplied with; its output is looked
            // at in the second pass.
            if (!f->DeliveryEnabled || input == PickableType::NONE) continue;
            // Collect what is there first.
            if (OutputHeld(*f) > 0)
                if (FactoryExchangeTrigger* pad = PadOf(*f, ExchangeType::PICKUP))
                    return Target{pad->transform()->position(), 0.6f, Aim::Collect, f->gameObject()->name};
            // Kept at 1 or more because it is a divisor on the next line.
            const int per = std::max(1, f->DeliveryConsumeAmountOnProduction);
            // Rounded down, since a partial load makes nothing: 7 units at 3 apiece give 2
            // pending.
            const int pending = f->CurrentDeliveryAmount / per;
            // Enough input is in already, so neither a delivery nor a search for more is needed;
            // what is left is to wait for the goods.
            if (pending >= amount) continue;
            // One unit in hand is enough to go, even if more is short; the rest is fetched on
            // later choices.
            if (totals->GetResourceCount(input) >= 1 && f->HasDeliveryCapacity())
                if (FactoryExchangeTrigger* pad = PadOf(*f, ExchangeType::DELIVER))
                    return Target{pad->transform()->position(), 0.6f, Aim::Deliver, f->gameObject()->name};
            bool listed = false;
            for (auto& m : missing)
                if (m.first == input) listed = true;
            // Each kind enters the list once and keeps its first amount. That is what ends the
            // loop, also where two factories feed each other.
            if (!listed) missing.emplace_back(input, (amount - pending) * per);
        }
    }
    // Runs in the order the list was built, so the goods themselves are tried before their inputs.
    // For iridium the method calls itself with the rental as goal; the test that the goal is not
    // the rental already stops a rental priced in iridium from calling itself without end.
    for (const auto& [type, amount] : missing) {
        // Output waiting on a factory's pickup pad.
        for (Factory* f : factories) {
            if (f->ProductionType != type || OutputHeld(*f) < 1) continue;
            // The harvest is as good as a small heap; made goods are fetched as they come.
            const bool harvestable = type == PickableType::WOOD || type == PickableType::STONE;
            // A pile of 3 logs is left lying and a tree is cut instead; from 4 on the walk to the
            // pad is preferred.
            if (harvestable && OutputHeld(*f) < 4) continue;
            if (FactoryExchangeTrigger* pad = PadOf(*f, ExchangeType::PICKUP))
                return Target{pad->transform()->position(), 0.6f, Aim::Collect, f->gameObject()->name};
        }
        if (type == PickableType::CORN) {
            std::optional<Target> plant;
            float best = std::numeric_limits<float>::max();
            for (const Ref<GameObject>& ref : candidates_) {
                GameObject* g = ref.Get();
                auto* corn = Live(g) ? g->GetComponent<Corn>() : nullptr;
                if (!corn || corn->PickedUp) continue;
                const float d = Flat(g->transform()->position(), me);
                if (d < best) {
                    best = d;
                    plant = Target{g->transform()->position(), 0.9f, Aim::Pick, g->name};
                }
            }
            if (plant) return plant;
        }
        if (type == PickableType::WOOD || type == PickableType::STONE)
            if (auto node = NearestHarvest()) {
                // The addition shows up in Goal and in the trace. It is also part of the text by
                // which Step tells errands apart, so the same tree cut for another site is a new
                // errand.
                node->name += " for " + goal.gameObject()->name;
                return node;
            }
        // Iridium comes from a ride on the field: work towards the rental's price. While the
        // field refills there is nothing to do for it.
        if (type == PickableType::IRIDIUM)
            if (IridiumFieldActivator* field = Field())
                if (Unlockable* rental = field->unlockable.Get();
                    rental && !rental->Unlocked() && &goal != rental)
                    if (auto plan = PlanFor(*rental, factories)) return plan;
    }
    // Made goods on their way: wait on the pickup pad of the first one still short.
    for (const auto& [type, amount] : missing)
        for (Factory* f : factories)
            if (f->ProductionType == type && type != PickableType::WOOD && type != PickableType::STONE)
                if (FactoryExchangeTrigger* pad = PadOf(*f, ExchangeType::PICKUP))
                    return Target{pad->transform()->position(), 0.6f, Aim::Collect, f->gameObject()->name};
    // No step exists for this price right now; the caller goes on to the next one.
    return std::nullopt;
}

// field_ can outlast the activator's active time until the next walk over the objects, so it is
// checked on every use.
IridiumFieldActivator* Autopilot::Field() const {
    IridiumFieldActivator* field = field_.Get();
    return field && field->gameObject()->activeInHierarchy() ? field : nullptr;
}

// True for the rental and for the field's left and right sites. Without an active field nothing
// counts as one of its sites.
bool Autopilot::IsFieldSite(const Unlockable& site) const {
    const IridiumFieldActivator* activator = Field();
    if (!activator) return false;
    const IridiumField* field = activator->iridiumField.Get();
    return activator->unlockable.Get() == &site ||
           (field && (field->leftUnlockable.Get() == &site || field->rightUnlockable.Get() == &site));
}

// Only the boat's price asks for iridium here: 30 required, 10 collected and 5 held leave 15. It
// is 0 when the boat is gone, inactive or unlocked, and also when the player holds more than
// enough, and that 0 is what ends a ride.
int Autopilot::IridiumShort() const {
    auto totals = ResourceMgr::Instance();
    const UnlockableBoat* boat = boat_.Get();
    if (!totals || !boat || !boat->gameObject()->activeInHierarchy() || boat->Unlocked()) return 0;
    for (auto& line : boat->requiredResources)
        if (line.type == PickableType::IRIDIUM && !line.AllCollected)
            return std::max(0, line.requiredAmount - line.collectedAmount -
                                   totals->GetResourceCount(PickableType::IRIDIUM));
    return 0;
}

// While iridium is short, puts the grinder on the nearest crystal; otherwise, or with no live
// crystal or no grinder, drives off the field. Distances are measured from the avatar, so the
// grinder's lead has to be worked in.
std::optional<Autopilot::Target> Autopilot::ChooseRide() {
    IridiumFieldActivator* activator = Field();
    Character* avatar = Avatar();
    if (!activator || !avatar) return std::nullopt;
    const Vector3 me = avatar->transform()->position();
    // The items of the last hits are still in the air: a few more crystals make up for them.
    if (IridiumShort() > 0)
        if (const IridiumField* field = activator->iridiumField.Get()) {
            const IridiumNode* best = nullptr;
            float bestDist = std::numeric_limits<float>::max();
            for (const auto& ref : field->CurrentNodes) {
                const IridiumNode* node = ref.Get();
                if (!node || node->IsDead) continue;
                const float d = Flat(node->transform()->position(), me);
                if (d < bestDist) {
                    bestDist = d;
                    best = node;
                }
            }
            // The grinder is ahead of the cab: it is what has to stand on the crystal.
            if (!grinder_) grinder_ = avatar->gameObject()->GetComponentInChildren<IridiumHarvester>(true);
            const IridiumHarvester* grinder = grinder_.Get();
            if (best && grinder) {
                const Vector3 at = best->transform()->position();
                const std::string& name = best->gameObject()->name;
                const float reach = Flat(grinder->transform()->position(), me);
                // The avatar's own position as target counts as reached at once, so Step lets go
                // of the stick and the vehicle stands still while the grinder sits on the crystal.
                if (Flat(grinder->transform()->position(), at) < 0.6f)
                    return Target{me, 1.0f, Aim::Drive, name};
                // With the grinder 2 units ahead and a crystal 5 away, the drive stops 2 units
                // short of it, which leaves the grinder on top. At 2.3 or closer without touching
                // it, the vehicle points the wrong way, and the code below takes over.
                if (bestDist > reach + 0.3f) return Target{at, reach, Aim::Drive, name};
                // Beside it but not facing it: drive on through it.
                Vector3 through = at - me;
                through.y = 0;
                // The lower limit avoids a division by zero when the cab stands right on the
                // crystal. Otherwise the aim lies as far behind the crystal as the grinder leads:
                // crystal 1 away, lead 2, so the target is 3 away in the same direction.
                const float len = std::max(Flat(at, me), 0.01f);
                return Target{at + through * (reach / len), 0.3f, Aim::Drive, name};
            }
        }
    // Out past the rental site, the way the ride came in.
    const Unlockable* rental = activator->unlockable.Get();
    const Vector3 out = rental && rental->exchangeTrigger ? rental->exchangeTrigger->transform()->position()
                                                          : me + Vector3(0, 0, -8);
    // Aims 2.5 units beyond the rental pad along negative z, so that the vehicle passes the pad
    // instead of stopping on it.
    return Target{out + Vector3(0, 0, -2.5f), 0.5f, Aim::Drive, "out of the iridium field"};
}

// Only the tally is emptied; iridiumStock_ stays, or the whole stock in hand would count as newly
// gathered on the next Step.
int Autopilot::TakeIridium() {
    const int out = iridiumGathered_;
    iridiumGathered_ = 0;
    return out;
}

std::string Autopilot::TakeErrands() {
    static const char* const kNames[] = {"deliver", "collect", "feed", "pick", "drive", "offer"};
    std::string out;
    for (int i = 0; i < 6; ++i) {
        // kNames follows the order of Aim from Deliver on, so a new aim in that range needs its
        // name here and its verb in Step. Harvests and payments are tallied too but not printed.
        const int aim = static_cast<int>(Aim::Deliver) + i;
        if (!out.empty()) out += ", ";
        out += std::string(kNames[i]) + " " + std::to_string(errands_[aim]);
    }
    for (int& n : errands_)
        n = 0;
    // Lets an errand that is still going on count again in the next tally.
    lastArrival_.clear();
    return out;
}

// A single line for the trace: goal, position, stock, then sites and factories. It changes no
// state, so it can be called at any time.
std::string Autopilot::Describe() const {
    std::string out = goal_;
    char buf[160];
    if (Character* avatar = Avatar()) {
        const Vector3 p = avatar->transform()->position();
        std::snprintf(buf, sizeof buf, " at (%.1f, %.1f)", p.x, p.z);
        out += buf;
    }
    if (target_) {
        std::snprintf(buf, sizeof buf, " heading to (%.1f, %.1f)", target_->position.x, target_->position.z);
        out += buf;
    }
    if (auto totals = ResourceMgr::Instance()) {
        out += "; holds";
        // Assumes the kinds run without gaps from 1 to IRIDIUM; a kind placed after it in the enum
        // would not be listed.
        for (int t = 1; t <= static_cast<int>(PickableType::IRIDIUM); ++t)
            if (int n = totals->GetResourceCount(static_cast<PickableType>(t)); n > 0)
                out += " " + engine::EnumToString(static_cast<PickableType>(t)) + " " + std::to_string(n);
    }
    for (const Ref<GameObject>& ref : candidates_) {
        GameObject* g = ref.Get();
        auto* site = Live(g) ? g->GetComponent<Unlockable>() : nullptr;
        // A site that is done is dropped, but a lab that is unlocked and still selling stays in
        // the list.
        if (!site || (site->Unlocked() && !Open(*site))) continue;
        out +=
            "; " + g->name + (site->AllCollected() ? " paid" : "") +
            (site->exchangeTrigger && site->exchangeTrigger->gameObject()->activeInHierarchy() ? ""
                                                                                               : " closed") +
            " needs";
        // Paid lines are printed as well, so each number keeps its place in the price and can be
        // matched to its kind.
        for (auto& line : site->requiredResources)
            out += " " + std::to_string(line.requiredAmount - line.collectedAmount);
    }
    for (const Ref<GameObject>& ref : candidates_) {
        GameObject* g = ref.Get();
        auto* f = Live(g) ? g->GetComponent<Factory>() : nullptr;
        if (!f) continue;
        // snprintf cuts the text to fit buf, so a very long object name shortens the line but does
        // not overrun it.
        std::snprintf(buf, sizeof buf, "; %s in %d/%d out %d/%d%s", g->name.c_str(), f->CurrentDeliveryAmount,
                      f->DeliveryCap, OutputHeld(*f), f->ProductionCap,
                      f->ProductionRunning() ? " running" : "");
        out += buf;
        if (auto* truck = dynamic_cast<Factory_Miner*>(f))
            out += " energy " + std::to_string(truck->Energy());
    }
    return out;
}

// Does nothing when the stick is not held, so callers need not check and no stray release is sent.
void Autopilot::ReleaseStick() {
    if (!pressed_) return;
    InputSource::PushMouseButton(0, false);
    pressed_ = false;
}

void Autopilot::SteerTowards(const Vector3& from, const Vector3& to) {
    // World x and z go straight to screen x and y with no turn for the camera, so this relies on a
    // view in which up on the screen is +z.
    Vector2 dir(to.x - from.x, to.z - from.z);
    float len = std::sqrt(dir.x * dir.x + dir.y * dir.y);
    // Too short to give a direction, and dividing by it would blow up; the stick stays as it was.
    if (len < 1e-4f) return;
    dir /= len;
    if (detourFrames_ > 0) {
        // Walk round an obstacle: turn the wish by 70 degrees for a moment.
        float a = 1.22f * detourSign_;
        // An ordinary rotation that keeps the length at 1: straight up (0, 1) turned by +1.22
        // becomes about (-0.94, 0.34), so the avatar slips sideways but still gains a little
        // ground.
        dir = Vector2(dir.x * std::cos(a) - dir.y * std::sin(a), dir.x * std::sin(a) + dir.y * std::cos(a));
        --detourFrames_;
    }
    if (!pressed_) {
        // A press sets the joystick's centre; steering starts on the next frames.
        InputSource::PushMouseMove(pressPoint_);
        InputSource::PushMouseButton(0, true);
        pressed_ = true;
        return;
    }
    // The pointer sits 80 from the press point however near the target is, so the avatar does not
    // slow down on approach; Step ends the walk by letting go.
    InputSource::PushMouseMove(pressPoint_ + dir * 80.0f);
}

// Handles an open dialog one action per frame: let go of the stick, wait until the dialog takes
// input, press, release. True tells Step to do nothing else this frame.
bool Autopilot::CloseDialog() {
    DialogMgr* mgr = DialogMgr::Instance().Get();
    if (!mgr || !mgr->AreThereActiveDialogs) return false;
    goal_ = "closing a dialog";
    // The release comes a frame after the press, so that the game sees the button go down and up
    // in separate frames.
    if (tapping_) {
        InputSource::PushMouseButton(0, false);
        tapping_ = false;
        return true;
    }
    // Stick and tap share the same mouse button; without this release first, the tap would not be
    // a new press.
    if (pressed_) {
        ReleaseStick();
        return true;
    }
    BaseDialog* dialog = mgr->currentDialog.Get();
    const CanvasGroup* group = dialog ? dialog->canvasGroup() : nullptr;
    if (!group || !group->interactable) return true; // still entering
    // A person reads the dialog and taps its way out: Continue, or the close button.
    std::vector<ButtonBaseEventTrigger*> buttons;
    for (ButtonBaseEventTrigger* b : dialog->GetComponentsInChildren<ButtonBaseEventTrigger>())
        if (b->gameObject()->name == "Continue" || b->gameObject()->name == "Close") buttons.push_back(b);
    if (buttons.empty()) return true;
    // If the dialog has both buttons, the first one in child order is tapped.
    const Rect r = buttons.front()->GetComponent<RectTransform>()->GetRectInCanvas();
    InputSource::PushMouseMove(r.center());
    InputSource::PushMouseButton(0, true);
    tapping_ = true;
    return true;
}

// The order matters: dialogs come first because they take over the mouse, then the choice of
// target, then the tallies, and steering last, since reaching the target returns before it.
void Autopilot::Step() {
    if (CloseDialog()) return;
    Character* avatar = Avatar();
    // Without a target a new choice is made on every call, so the avatar starts off as soon as
    // there is something to do.
    if (--framesToRethink_ <= 0 || !target_) {
        target_ = ChooseTarget();
        framesToRethink_ = kRethinkFrames;
    }
    const auto& target = target_;
    auto cam = CameraFollow::Instance();
    // Letting go here keeps the avatar from walking on blindly while there is no goal or the
    // camera is away from him.
    if (!avatar || !target || (cam && cam->MovingToUnlocked())) {
        ReleaseStick();
        goal_ = target ? "waiting for the camera" : "waiting";
        return;
    }
    // Indexed by Aim, so the entries must stay in the order of that enum.
    static const char* const kVerbs[] = {"harvest ", "pay ",  "deliver to ", "collect from ",
                                         "feed ",    "pick ", "drive on ",   "take "};
    goal_ = kVerbs[static_cast<int>(target->aim)] + target->name;
    // A new errand: its arrival counts again.
    if (goal_ != lastArrival_) lastArrival_.clear();
    const Vector3 me = avatar->transform()->position();
    // A plant is picked a little before the avatar stands on its point, and a feed counts when the
    // avatar's corn or oil goes to a worker or truck, wherever the zone found it.
    int stock = 0;
    if (auto totals = ResourceMgr::Instance())
        stock = totals->GetResourceCount(PickableType::CORN) + totals->GetResourceCount(PickableType::OIL);
    // Compares corn plus oil with the previous pass through here: 5 then and 4 now means one was
    // handed over. The aim is checked because a delivery lowers the stock too.
    const bool fed = target->aim == Aim::Feed && stock < feedStock_;
    feedStock_ = stock;
    if (auto totals = ResourceMgr::Instance()) {
        const int iridium = totals->GetResourceCount(PickableType::IRIDIUM);
        // Only rises are added, so spending does not eat into the tally: a stock going 10, 14, 9,
        // 11 counts 4 + 2 = 6. The stock is updated either way, which sets the base for the next
        // comparison.
        if (iridium > iridiumStock_) iridiumGathered_ += iridium - iridiumStock_;
        iridiumStock_ = iridium;
    }
    // For a plant with radius 0.9 the visit counts from 2.4 units on; at 0.9 the plant may already
    // be picked and the target changed. Stopping below still goes by the plain radius.
    const float reach = target->arriveRadius + (target->aim == Aim::Pick ? 1.5f : 0.0f);
    // lastArrival_ makes an errand count once, however many frames the avatar spends at the spot.
    if (lastArrival_ != goal_ && (fed || (target->aim != Aim::Feed && Flat(me, target->position) <= reach))) {
        lastArrival_ = goal_;
        ++errands_[static_cast<int>(target->aim)];
    }
    if (Flat(me, target->position) <= target->arriveRadius) {
        ReleaseStick();
        framesToRethink_ = 0; // arrived: look for what comes next
        stuckFrames_ = 0;
        lastPosition_ = me;
        return;
    }
    // Only a held stick can mean being stuck. After 31 frames in a row with less than 0.01 of
    // movement, a detour of 45 frames starts, and each one takes the other side from the last, so
    // a dead end on one side is not tried twice running.
    if (pressed_ && Flat(me, lastPosition_) < 0.01f) {
        if (++stuckFrames_ > 30) {
            detourFrames_ = 45;
            detourSign_ = -detourSign_;
            stuckFrames_ = 0;
        }
    } else {
        stuckFrames_ = 0;
    }
    lastPosition_ = me;
    SteerTowards(me, target->position);
}

} // namespace e2e
