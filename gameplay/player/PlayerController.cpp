#include "gameplay/player/PlayerController.h"

#include <algorithm>
#include <limits>

#include <nlohmann/json.hpp>

#include "framework/base/PlatformUtils.h"
#include "framework/input/Controls.h"
#include "gameplay/core/Requests.h"
#include "gameplay/core/RunState.h"
#include "gameplay/items/ResourceMgr.h"
#include "gameplay/player/Character.h"
#include "platform/engine/Log.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Time.h"
#include "platform/engine/Types.h"
#include "platform/nav/NavMesh.h"
#include "platform/storage/SaveFile.h"

namespace Orvane {

using engine::Time;
using engine::Vector2;
using engine::Vector3;

namespace {

// SaveKey() in the header returns the same text, so the two have to change together.
constexpr const char* kSaveKey = "player_data";
constexpr float kSaveInterval = 3.0f;      // s of game time
constexpr float kSteerThreshold = 0.02f;   // joystick travel from the press direction
constexpr float kDestinationSearch = 1.0f; // m around the look-ahead point
constexpr float kPitchHold = 0.2f;         // s without collecting before the pitch drops
constexpr float kPitchStep = 0.01f, kMaxPitch = 1.3f;

// The stored totals, in the order in which a launch restores them.
struct StoredTotal {
    const char* key;
    PickableType type;
    int PlayerController::SaveData::*field;
};
// Save and Load both walk this table, so a new stored resource needs only a SaveData field and a
// row here. Renaming a key makes the total saved under the old name read as 0.
constexpr StoredTotal kStoredTotals[] = {
    {"resourceWood", PickableType::WOOD, &PlayerController::SaveData::resourceWood},
    {"resourceBrick", PickableType::BRICK, &PlayerController::SaveData::resourceBrick},
    {"resourceCorn", PickableType::CORN, &PlayerController::SaveData::resourceCorn},
    {"resourceStone", PickableType::STONE, &PlayerController::SaveData::resourceStone},
    {"resourceTitanium", PickableType::TITANIUM, &PlayerController::SaveData::resourceTitanium},
    {"resourceOil", PickableType::OIL, &PlayerController::SaveData::resourceOil},
    {"resourceIridium", PickableType::IRIDIUM, &PlayerController::SaveData::resourceIridium},
};

// A vector of almost no length gives zero instead of a division by nearly zero; (3, 4) gives (0.6,
// 0.8).
Vector2 Normalized(Vector2 v) {
    const float m = glm::length(v);
    return m > 1e-5f ? v / m : Vector2(0);
}

Vector2 JoystickDirection(const engine::Joystick* joystick) {
    return Normalized(joystick ? joystick->Direction() : Vector2(0));
}

} // namespace

void PlayerController::Awake() {
    SceneSingleton<PlayerController>::Awake();
    // Every flight of spent items to a pad starts at the launch point; the game scene without
    // one would pay its sites silently, so it does not load.
    if (engine::Scene* scene = gameObject()->scene();
        scene && scene->name == "Orvane_MainScene" && !pickupTarget)
        throw engine::LoadError(
            (engine::Resources::DataRoot() / "scenes" / (scene->name + ".json")).string() + ": object \"" +
            gameObject()->Path() +
            "\": field \"pickupTarget\": " + "the launch point of the items paid to pads is not set");
    defaultSpeed_ = speed;
    if (PlatformUtils::IsEditorPlatform()) {
        speed *= 3;
        defaultSpeed_ *= 3;
    }
}

void PlayerController::Update() {
    const float now = Time::time();
    if (now > nextPitchReset) {
        soundPitch = 1;
        nextPitchReset = now + 99999;
    }
    if (!Run::GameRunning()) return;
    if (now > nextSave) {
        nextSave = now + kSaveInterval;
        Save();
    }

    Character* avatar = character.Get();
    engine::NavMeshAgent* agent = avatar ? avatar->agent.Get() : nullptr;
    if (Requests::DialogsUp() || !avatar || !avatar->gameObject()->activeInHierarchy() || !agent ||
        !agent->isActiveAndEnabled() || Run::CameraPresenting())
        return;
    const Controls* controls = Controls::Instance().Get();
    if (!controls) return;

    if (controls->TouchDown) touchJoystickDir = JoystickDirection(joystick.Get());
    if (controls->IsDragging) {
        const Vector2 d = JoystickDirection(joystick.Get());
        // A press steers only once the stick has left the direction it had when pressed.
        if (!fingerMoving_ && glm::distance(d, touchJoystickDir) > kSteerThreshold) fingerMoving_ = true;
        if (fingerMoving_) {
            const Vector3 ahead = agent->transform()->position() + Vector3(d.x * speed, 0, d.y * speed);
            nav::NavMeshHit hit;
            // Off the mesh by more than the search distance: the avatar keeps its destination.
            if (nav::NavMesh::SamplePosition(ahead, hit, kDestinationSearch, nav::NavMesh::AllAreas))
                agent->SetDestination(hit.position);
        }
    }
    if (controls->TouchUp) {
        agent->SetDestination(agent->transform()->position());
        fingerMoving_ = false;
    }
}

void PlayerController::Save() {
    Run::SaveTotalPlaytime();
    const ResourceMgr* totals = ResourceMgr::Instance().Get();
    // Without the totals there is nothing true to write; a record of zeros would wipe the save.
    if (!totals) return;
    nlohmann::json record;
    for (const StoredTotal& s : kStoredTotals) {
        saveData.*s.field = totals->GetResourceCount(s.type);
        record[s.key] = saveData.*s.field;
    }
    storage::SaveFile::Instance().Save(kSaveKey, record.dump());
}

void PlayerController::Load() {
    const auto text = storage::SaveFile::Instance().Load(kSaveKey);
    if (!text) return;
    const nlohmann::json record = nlohmann::json::parse(*text, nullptr, /*allow_exceptions=*/false);
    if (!record.is_object()) {
        engine::Debug::LogWarning("The player's saved totals do not parse; they start from zero.");
        return;
    }
    ResourceMgr* totals = ResourceMgr::Instance().Get();
    if (!totals) return;
    // A missing or malformed field reads as 0, as does a total no count can hold (below zero or
    // beyond the 32-bit range, which would otherwise wrap to some other number).
    bool outOfRange = false;
    for (const StoredTotal& s : kStoredTotals) {
        auto it = record.find(s.key);
        int value = 0;
        if (it != record.end() && it->is_number_integer()) {
            constexpr long long kMax = std::numeric_limits<int>::max();
            const bool fits = it->is_number_unsigned()
                                  ? it->get<unsigned long long>() <= kMax
                                  : it->get<long long>() >= 0 && it->get<long long>() <= kMax;
            if (fits)
                value = it->get<int>();
            else
                outOfRange = true;
        }
        saveData.*s.field = value;
        totals->SetResource(s.type, value);
    }
    if (outOfRange) engine::Debug::LogWarning("A saved total is out of range; it starts from zero.");
}

// Touches only the stored record; saveData and the totals in ResourceMgr keep their values, and a
// later Save writes a record again.
void PlayerController::ClearSave() {
    storage::SaveFile::Instance().DeleteKey(kSaveKey);
}

float PlayerController::GetPitch() {
    nextPitchReset = Time::time() + kPitchHold;
    soundPitch = std::min(soundPitch + kPitchStep, kMaxPitch);
    return soundPitch;
}

void PlayerController::Describe(engine::TypeBuilder<PlayerController>& t) {
    t.Field("joystick", &PlayerController::joystick)
        .Field("character", &PlayerController::character)
        .Field("touchPos", &PlayerController::touchPos)
        .Field("prevTouchPos", &PlayerController::prevTouchPos)
        .Field("surface", &PlayerController::surface)
        .Field("pickupTarget", &PlayerController::pickupTarget)
        .Field("speed", &PlayerController::speed)
        .Field("nextPitchReset", &PlayerController::nextPitchReset)
        .Field("soundPitch", &PlayerController::soundPitch)
        .Field("nextSave", &PlayerController::nextSave)
        .Field("touchJoystickDir", &PlayerController::touchJoystickDir)
        .Field("debugFrame", &PlayerController::debugFrame);
    t.Method("Save", &PlayerController::Save)
        .Method("Load", &PlayerController::Load)
        .Method("ClearSave", &PlayerController::ClearSave);
}

} // namespace Orvane
