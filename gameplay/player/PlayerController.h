// The player: turns the on-screen joystick into destinations for the avatar's navigation agent,
// keeps the player's resource totals in the save file ("player_data", every 3 s of game time and
// read back at launch), and keeps the rising pitch of the collect sound.
#pragma once

#include <string>

#include "framework/base/SceneSingleton.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/TypesFwd.h"
#include "platform/nav/NavMeshSurface.h"
#include "platform/ui/Joystick.h"

namespace Orvane {

class Character;

class PlayerController : public SceneSingleton<PlayerController> {
public:
    // The record stored under "player_data"; the field names are the stored keys. BREAD has no
    // field: a bread total does not survive a restart.
    struct SaveData {
        int resourceWood = 0;
        int resourceBrick = 0;
        int resourceCorn = 0;
        int resourceTitanium = 0;
        int resourceStone = 0;
        int resourceOil = 0;
        int resourceIridium = 0;
    };

    // The one record reused by every save.
    SaveData saveData;
    // Source of the steering direction.
    engine::Ref<engine::Joystick> joystick;
    // The player's avatar.
    engine::Ref<Character> character;
    engine::Vector3 touchPos{0};                 // not used
    engine::Vector3 prevTouchPos{0};             // not used
    engine::Ref<engine::NavMeshSurface> surface; // not used by this component
    // Launch point of the items the player spends on build-site and factory pads.
    engine::Ref<engine::Transform> pickupTarget;
    // Look-ahead distance of a joystick destination, in world units.
    float speed = 1;
    // Game time after which the collect pitch returns to 1.
    float nextPitchReset = 0;
    // The collect sound's pitch (0 until the first per-frame hook sets it to 1).
    float soundPitch = 0;
    // Game time of the next save (0: the first running frame saves).
    float nextSave = 0;
    // Normalised joystick direction captured on the press frame.
    engine::Vector2 touchJoystickDir{0};
    int debugFrame = 0; // not used

    // speed as set up at creation; the iridium field restores speed from it.
    float DefaultSpeed() const { return defaultSpeed_; }
    void SetDefaultSpeed(float value) { defaultSpeed_ = value; }
    // The current press has started steering.
    bool FingerMoving() const { return fingerMoving_; }
    // The save-file key of the player's record.
    std::string SaveKey() const { return "player_data"; }

    // Saves the playtime and the seven stored resource totals under "player_data".
    void Save();
    // Restores the stored totals at launch; without a record the totals stay as they are.
    void Load();
    // Deletes the player's record.
    void ClearSave();
    // Raises the collect-sound pitch by 0.01 (at most 1.3), holds it for 0.2 s, and returns it.
    float GetPitch();

    static void Describe(engine::TypeBuilder<PlayerController>& t);

protected:
    // Registers the singleton; DefaultSpeed = speed, both tripled in the editor.
    void Awake() override;
    void Update() override;

private:
    float defaultSpeed_ = 0;
    bool fingerMoving_ = false;
};

} // namespace Orvane
