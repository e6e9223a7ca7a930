/*
 * Carries a build site from locked to unlocked and keeps its state in the save file. Deliver
 * credits price lines; once none is open, it unlocks the site, unless that is left to others, and
 * runs the completion steps: the event, the sound and the tutorial cards. Unlock plays the change
 * as a timed sequence, while UnlockFromSave applies the same result at once for a restored site.
 * Both fire or lead up to the same completion event, so what is bound to it has to cope with a
 * restore too. Update writes the state periodically, and Load reads it back over the site's own
 * price.
 */
#include "gameplay/buildings/Unlockable.h"

#include <algorithm>
#include <exception>

#include <nlohmann/json.hpp>

#include "gameplay/buildings/UnlockableCanvas.h"
#include "gameplay/buildings/UnlockableExchangeTrigger.h"
#include "gameplay/core/Requests.h"
#include "gameplay/core/RunState.h"
#include "gameplay/player/Character.h"
#include "gameplay/player/PlayerController.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/engine/Types.h"
#include "platform/storage/SaveFile.h"
#include "platform/tween/DO.h"

namespace Orvane {

using engine::Time;

namespace {

// Seconds of game time after the creation hook before the pad may work.
constexpr float kExchangeReadyDelay = 0.5f;
// Seconds of game time between periodic saves.
constexpr float kSaveInterval = 6.0f;
// The unlock show, in seconds into its sequence.
constexpr float kWrapperSwapAt = 0.3f;
constexpr float kWrapperPopDuration = 0.6f;
// Has to stay after the pop, which ends at 0.3 + 0.6 = 0.9, so that the rebuild meets the building
// at full size.
constexpr float kNavmeshRebuildAt = 1.0f;
// A revealed site pops up after this delay, over this long.
constexpr float kRevealDelay = 0.3f;
constexpr float kRevealDuration = 1.0f;
// A tutorial card pops from scale 0 to 1 over this long.
constexpr float kCardPopDuration = 0.6f;

// False as well when there is no current run state, which makes Save do nothing then.
bool GameRunning() {
    const RunState* game = RunState::Current();
    return game && game->GameRunning;
}

bool IsShowing(const engine::Ref<engine::GameObject>& card) {
    const engine::GameObject* g = card.Get();
    return g && g->activeSelf();
}

void Hide(const engine::Ref<engine::GameObject>& card) {
    if (engine::GameObject* g = card.Get()) g->SetActive(false);
}

void PopIn(const engine::Ref<engine::GameObject>& card) {
    engine::GameObject* g = card.Get();
    if (!g) return;
    g->SetActive(true);
    // Set to 0 after activation so that the card grows from nothing however it was scaled when it
    // was last shown.
    g->transform()->SetLocalScale(engine::Vector3(0));
    engine::DO::Scale(g->transform(), 1.0f, kCardPopDuration);
}

} // namespace

// ---- Resource ----

void Unlockable::Resource::RefreshUI() const {
    if (UnlockableCanvasEntry* row = uiEntry.Get()) row->Refresh(*this);
}

void Unlockable::Resource::Describe(engine::TypeBuilder<Resource>& t) {
    t.Field("type", &Resource::type)
        .Field("requiredAmount", &Resource::requiredAmount)
        .Field("collectedAmount", &Resource::collectedAmount)
        .Field("uiEntry", &Resource::uiEntry)
        .Field("AllCollected", &Resource::AllCollected);
}

// ---- SaveData ----

std::string Unlockable::SaveData::ToJson() const {
    // The ordered variant keeps the keys in the order they are added; the plain json type would
    // sort them by name.
    nlohmann::ordered_json lines = nlohmann::ordered_json::array();
    for (const Resource& line : requiredResources) {
        const UnlockableCanvasEntry* row = line.uiEntry.Get();
        // The row is a link into the scene, written as its instance id and never read back.
        lines.push_back({{"type", static_cast<int>(line.type)},
                         {"requiredAmount", line.requiredAmount},
                         {"collectedAmount", line.collectedAmount},
                         {"uiEntry", {{"instanceID", row ? row->GetInstanceID() : 0}}},
                         {"AllCollected", line.AllCollected}});
    }
    nlohmann::ordered_json record;
    record["IsUnlocked"] = IsUnlocked;
    record["requiredResources"] = std::move(lines);
    record["AllCollected"] = AllCollected;
    record["GameobjectActive"] = GameobjectActive;
    // A negative index means the site has none, and the key is then left out; SavedLabIndex reads
    // a missing key as no answer.
    if (LabIndex >= 0) record["LabIndex"] = LabIndex;
    return record.dump();
}

// ---- the site ----

void Unlockable::Awake() {
    // The pad's start is a point in game time, so a paused clock delays it as well.
    ExchangeReadyIn = Time::time() + kExchangeReadyDelay;
    Initialize();
}

void Unlockable::Initialize() {
    // Resets the look and the canvas alone. The unlocked flag and the collected amounts stay as
    // they are, so a caller that restores an unlocked site has to do so after this.
    if (engine::GameObject* g = unlockedWrapper.Get()) g->SetActive(false);
    if (engine::GameObject* g = lockedWrapper.Get()) g->SetActive(true);
    if (UnlockableCanvas* c = canvas.Get()) c->Initialize(this);
}

void Unlockable::Update() {
    const float now = Time::time();
    // A one-way latch: once the delay has passed, later frames leave it set.
    if (!exchangeReady_ && now > ExchangeReadyIn) exchangeReady_ = true;
    if (now > nextSave) {
        // The timer moves on even if Save declines to write, so the next try comes 6 seconds later
        // and not on the next frame.
        nextSave = now + kSaveInterval;
        Save();
    }
}

int Unlockable::GetRemainingCapacity(PickableType type) const {
    // The first line of the kind decides; a kind the site doesn't ask for gives 0, the same as a
    // full line.
    for (const Resource& line : requiredResources)
        if (line.type == type) return line.requiredAmount - line.collectedAmount;
    return 0;
}

int Unlockable::GetMaxCap(PickableType type) const {
    for (const Resource& line : requiredResources)
        if (line.type == type) return line.requiredAmount;
    return 0;
}

bool Unlockable::HasCapacity(PickableType type, int amount) const {
    // The whole amount has to fit into one open line. With 8 of 10 collected, 2 more fit and 3
    // don't, even if a second line of the kind has room.
    return std::any_of(requiredResources.begin(), requiredResources.end(), [&](const Resource& line) {
        return line.type == type && !line.AllCollected &&
               line.collectedAmount + amount <= line.requiredAmount;
    });
}

void Unlockable::Deliver(PickableType type, int amount) {
    // Only the first open line of the kind is credited.
    auto open = std::find_if(requiredResources.begin(), requiredResources.end(),
                             [&](const Resource& line) { return line.type == type && !line.AllCollected; });
    if (open != requiredResources.end()) {
        // Capped at the price: 8 of 10 plus 5 gives 10, and the 3 left over are not passed on to
        // another line. Callers that ask HasCapacity with the same amount first stay clear of the
        // cap.
        open->collectedAmount = std::min(open->requiredAmount, open->collectedAmount + amount);
        open->RefreshUI();
        if (open->collectedAmount >= open->requiredAmount) open->AllCollected = true;
    }
    // Lines still open: the site waits for more.
    if (std::any_of(requiredResources.begin(), requiredResources.end(),
                    [](const Resource& line) { return !line.AllCollected; }))
        return;

    // Complete.
    if (!ManualUnlock) Unlock(false);
    CompletionSteps();
}

void Unlockable::CompletionSteps() {
    RunState* game = RunState::Current();
    // The lab card goes first, the second card last, so that one completion moves each chain of
    // cards on by one card only.
    if (game && IsShowing(game->tutorialCanvasLab2)) {
        Hide(game->tutorialCanvasLab2);
        PopIn(game->tutorialCanvasLab3);
        Requests::SendTutorialStep("build_boat_2");
    }
    // Fires without a run state too; just the tutorial cards need one. The louder unlock sound
    // wins if both sound flags are set.
    OnResourcesCompletedEvent.Invoke();
    if (PlaySoundOnUnlock)
        Requests::PlaySound("UNLOCK_BUILDING", 0.5f, 1.0f);
    else if (PlaySoftSound)
        Requests::PlaySound("LUMBERMAN_SPAWN", 0.2f, 1.0f);
    Requests::Vibrate("MediumImpact");

    if (!game) return;
    if (IsShowing(game->tutorialCanvas3)) {
        Hide(game->tutorialCanvas3);
        // The card that follows depends on the level: 0 leads to the boat, 1 to the lab. On other
        // levels the chain ends here with the card hidden.
        const int level = game->CurrentLevelNumber();
        if (level == 0) {
            PopIn(game->tutorialCanvas4);
            Requests::SendTutorialStep("build_boat_1");
        } else if (level == 1) {
            PopIn(game->tutorialCanvasLab1);
            Requests::SendTutorialStep("drop_wood_lab");
        }
    }
    // Tested after card 3 on purpose: this block shows card 3, and in the reverse order the same
    // completion would hide it again at once.
    if (IsShowing(game->tutorialCanvas2)) {
        Hide(game->tutorialCanvas2);
        PopIn(game->tutorialCanvas3);
        Requests::SendTutorialStep(game->CurrentLevelNumber() == 0 ? "build_more_workers_1"
                                                                   : "build_more_workers_2");
    }
    if (IsShowing(game->tutorialCanvasMine2)) Hide(game->tutorialCanvasMine2);
}

void Unlockable::Unlock(bool fromLab) {
    unlocked_ = true;
    // With the pad's object off, the player can't go on delivering through it while the show runs.
    if (UnlockableExchangeTrigger* pad = exchangeTrigger.Get()) pad->gameObject()->SetActive(false);
    engine::Sequence show = engine::DO::Sequence();
    show.SetTarget(this);

    // The player jumps to the spot the site names.
    if (engine::Transform* spot = playerMoveUnlockTransform.Get(); spot && !fromLab) {
        PlayerController* player = PlayerController::Instance().Get();
        if (Character* avatar = player ? player->character.Get() : nullptr) {
            engine::NavMeshAgent* agent = avatar->agent.Get();
            // The agent steers the same transform, so it is switched off around the jump and takes
            // up its work from the new spot.
            if (agent) agent->SetEnabled(false);
            avatar->transform()->SetPosition(spot->position());
            if (agent) agent->SetEnabled(true);
        }
        Requests::PlaySound("PLAYER_JUMP", 1.0f, 1.0f);
    }

    // The building pops up.
    if (engine::GameObject* building = unlockedWrapper.Get(); building && !building->activeSelf()) {
        building->SetActive(true);
        building->transform()->SetLocalScale(engine::Vector3(0));
        show.Insert(kWrapperSwapAt, engine::DO::Scale(building->transform(), 1.0f, kWrapperPopDuration)
                                        .SetEase(engine::Ease::OutBack));
    }

    // The locked dressing goes as the building starts to grow.
    if (lockedWrapper.Get()) {
        // The callback holds a copy of the handle rather than the site, and checks it when it
        // fires, because the dressing may be gone by then.
        engine::Ref<engine::GameObject> dressing = lockedWrapper;
        show.InsertCallback(kWrapperSwapAt, [dressing] {
            if (engine::GameObject* g = dressing.Get()) g->SetActive(false);
        });
    }

    // The building now blocks the way: the navigation mesh follows.
    show.InsertCallback(kNavmeshRebuildAt, [] {
        if (RunState* game = RunState::Current()) game->RebuildNavmesh();
    });

    // Written at once instead of waiting up to 6 seconds for the periodic save, so that a quit
    // right after the purchase doesn't lose it.
    Save();
}

void Unlockable::ActivateAndInitialize() {
    // Activation goes first: a site that was never active wakes here. Initialize then runs in any
    // case, so a site that woke earlier gets its locked look back as well.
    gameObject()->SetActive(true);
    Initialize();
    transform()->SetLocalScale(engine::Vector3(0));
    // The site stays at scale 0 during the delay and reaches full size 1.3 seconds after the call.
    engine::DO::Scale(transform(), 1.0f, kRevealDuration)
        .SetEase(engine::Ease::OutBack)
        .SetDelay(kRevealDelay);
}

void Unlockable::UnlockFromSave() {
    // Sets the end state directly, without the sequence, the player's jump, the sounds or a save.
    // It asks for no navigation rebuild either, so the caller has to see to that once the sites
    // are restored.
    unlocked_ = true;
    if (UnlockableExchangeTrigger* pad = exchangeTrigger.Get()) pad->gameObject()->SetActive(false);
    if (engine::GameObject* g = unlockedWrapper.Get()) g->SetActive(true);
    if (engine::GameObject* g = lockedWrapper.Get()) g->SetActive(false);
    OnResourcesCompletedEvent.Invoke();
}

void Unlockable::LockAgain() {
    // Puts the price lines back to zero and redraws their rows, then undoes what an unlock
    // switched. Nothing is written here; the save file keeps the old state until the next Save.
    for (Resource& line : requiredResources) {
        line.collectedAmount = 0;
        line.AllCollected = false;
        line.RefreshUI();
    }
    unlocked_ = false;
    if (UnlockableExchangeTrigger* pad = exchangeTrigger.Get()) pad->gameObject()->SetActive(true);
    if (engine::GameObject* g = lockedWrapper.Get()) g->SetActive(true);
    if (engine::GameObject* g = unlockedWrapper.Get()) g->SetActive(false);
}

void Unlockable::Save() {
    if (ExcludeFromSave || !GameRunning()) return;
    saveData.IsUnlocked = unlocked_;
    saveData.requiredResources = requiredResources;
    saveData.AllCollected = allCollected_;
    // Takes the parents into account: a site under a hidden parent is stored as inactive, and Load
    // then doesn't switch it on.
    saveData.GameobjectActive = gameObject()->activeInHierarchy();
    saveData.LabIndex = labIndex_;
    storage::SaveFile::Instance().Save(SaveKey(), saveData.ToJson());
}

void Unlockable::Load() {
    if (ExcludeFromSave) return;
    // No record means a site that was not saved before; it keeps the state from its template.
    const std::optional<std::string> text = storage::SaveFile::Instance().Load(SaveKey());
    if (!text) return;
    try {
        const nlohmann::json record = nlohmann::json::parse(*text);
        // A site first activated here wakes now and builds its rows.
        if (record.at("GameobjectActive").get<bool>()) gameObject()->SetActive(true);
        // Has to follow the activation, because waking runs Initialize, which would put the locked
        // look back. The completion event fires in here before the saved amounts are read, so a
        // listener can't rely on the lines yet.
        if (record.at("IsUnlocked").get<bool>()) UnlockFromSave();
        allCollected_ = record.at("AllCollected").get<bool>();
        // Line by line, by position; the site's own price stands.
        const nlohmann::json& lines = record.at("requiredResources");
        // If the record has fewer lines than the site, the remaining ones keep their values. A bad
        // line stops the loop, and the lines before it stay restored.
        for (size_t i = 0; i < lines.size(); ++i) {
            const nlohmann::json& saved = lines.at(i);
            if (i >= requiredResources.size())
                throw std::out_of_range("saved line " + std::to_string(i) + " has no price line on the site");
            Resource& line = requiredResources[i];
            // A number that is not a whole number of units has no int to read as (1e300 would not fit).
            const nlohmann::json& collected = saved.at("collectedAmount");
            if (!collected.is_number_integer())
                throw std::out_of_range("saved line " + std::to_string(i) + " has no whole collected amount");
            line.collectedAmount = collected.get<int>();
            line.AllCollected = saved.at("AllCollected").get<bool>();
            line.RefreshUI();
        }
    } catch (const std::exception& e) {
        engine::Debug::Log(std::string("Unlockable load error, skipping: ") + e.what());
    }
}

std::optional<int> Unlockable::SavedLabIndex(int first, int end) const {
    if (ExcludeFromSave) return std::nullopt;
    const std::optional<std::string> text = storage::SaveFile::Instance().Load(SaveKey());
    if (!text) return std::nullopt;
    // Parsing without exceptions turns broken text into a discarded value, which is no object and
    // so gives no index.
    const nlohmann::json record = nlohmann::json::parse(*text, nullptr, /*allow_exceptions=*/false);
    if (!record.is_object() || !record.contains("LabIndex")) return std::nullopt;
    const nlohmann::json& saved = record["LabIndex"];
    if (saved.is_number_integer()) {
        // Read as a wide integer and narrowed after the range check. The end is exclusive: from 0
        // to 5, a saved 4 is accepted, and 5 is logged and refused.
        const long long index = saved.get<long long>();
        if (index >= first && index < end) return static_cast<int>(index);
    }
    engine::Debug::Log(std::string("Unlockable load error, skipping: saved LabIndex ") + saved.dump() +
                       " names no experiment from " + std::to_string(first) + " to " +
                       std::to_string(end - 1));
    return std::nullopt;
}

void Unlockable::ClearSave() {
    // Removes the stored record but leaves the live site alone; a later Save would write it again.
    storage::SaveFile::Instance().DeleteKey(SaveKey());
}

void Unlockable::Describe(engine::TypeBuilder<Unlockable>& t) {
    // The names in quotes are separate from the members' own: unlocked_ goes by "Unlocked",
    // allCollected_ by "AllCollected". Renaming a member needs no change to its string.
    t.Field("unlockedWrapper", &Unlockable::unlockedWrapper)
        .Field("lockedWrapper", &Unlockable::lockedWrapper)
        .Field("requiredResources", &Unlockable::requiredResources)
        .Field("canvas", &Unlockable::canvas)
        .Field("deliveryTransform", &Unlockable::deliveryTransform)
        .Field("exchangeTrigger", &Unlockable::exchangeTrigger)
        .Field("OnResourcesCompletedEvent", &Unlockable::OnResourcesCompletedEvent)
        .Field("AllCollected", &Unlockable::allCollected_)
        .Field("ManualUnlock", &Unlockable::ManualUnlock)
        .Field("PlaySoundOnUnlock", &Unlockable::PlaySoundOnUnlock)
        .Field("PlaySoftSound", &Unlockable::PlaySoftSound)
        .Field("playerMoveUnlockTransform", &Unlockable::playerMoveUnlockTransform)
        .Field("nextSave", &Unlockable::nextSave)
        .Field("ExchangeReady", &Unlockable::exchangeReady_)
        .Field("ExchangeReadyIn", &Unlockable::ExchangeReadyIn)
        .Field("Unlocked", &Unlockable::unlocked_)
        .Field("ExcludeFromSave", &Unlockable::ExcludeFromSave)
        .Field("UnlockableIndex", &Unlockable::unlockableIndex_);
    t.Method("Initialize", &Unlockable::Initialize)
        .Method("Unlock", &Unlockable::Unlock)
        .Method("ActivateAndInitialize", &Unlockable::ActivateAndInitialize)
        .Method("UnlockFromSave", &Unlockable::UnlockFromSave)
        .Method("LockAgain", &Unlockable::LockAgain)
        .Method("Save", &Unlockable::Save)
        .Method("Load", &Unlockable::Load)
        .Method("ClearSave", &Unlockable::ClearSave);
}

} // namespace Orvane
