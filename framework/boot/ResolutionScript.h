// The first scene's start-up: debug mode, the global engine settings, a lower rendering
// resolution on large displays, then the load of the second scene under the loading bar.
#pragma once

#include <string>

#include "platform/engine/GameObject.h"
#include "platform/engine/Routine.h"
#include "platform/engine/TypesFwd.h"

namespace engine {
class Camera;
}

namespace Orvane {

class ResolutionScript : public engine::Behaviour {
public:
    // The developer menu's object; active in the scene, it switches debug mode on.
    engine::Ref<engine::GameObject> developerGameobject;
    // Shown in debug mode; tapping it lets the start-up go on.
    engine::Ref<engine::GameObject> developerConfirmationButton;
    // True while the start-up waits for that tap.
    bool developerConfirmation = false;
    static inline const std::string NEXT_SCENE_NAME = "Orvane_SecondScene";
    // The resolution asked for.
    int targetWidth = 0;
    int targetHeight = 0;
    // Set by whichever of the confirmation and the time-out ends first.
    bool completed = false;
    // The first scene's camera, off while the resolution changes.
    engine::Ref<engine::Camera> currentCamera;
    // Game time at which the second scene's load started.
    float sceneLoadingStartTime = 0;

    // The preference key that, once a resolution change has timed out, skips it on every launch.
    static constexpr const char* kResolutionTimedOutKey = "ResolutionAlreadyTimedOut";

    // Bound to the confirmation button: ends the wait for it.
    void SetDeveloperConfirmed();
    // The global settings: screen sleep, frame rate, quality, v-sync, touch, logs, tween room.
    static void SetApplicationSettings();
    // The resolution asked of a display w x h wide: the larger of 70 % of its width and 800
    // pixels, with the height in proportion (truncated).
    static void TargetResolution(int w, int h, int& targetW, int& targetH);

    static void Describe(engine::TypeBuilder<ResolutionScript>& t);

protected:
    void Awake() override;
    void Start() override;

private:
    engine::Routine StartSequence();
    engine::Routine ConfirmResolution();
    engine::Routine ResolutionTimeout();
    void ResolutionStepDone();
    engine::Routine LoadNextScene();
    void Require(const void* set, const char* field) const;
};

} // namespace Orvane
