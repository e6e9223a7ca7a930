/*
 * Prepares the engine in the first scene and leads to the second. Awake checks the scene's
 * references, settles debug mode and applies the global settings; StartSequence waits for the
 * developer's tap if there is one, then either keeps the resolution or asks for a lower one. In
 * the second case ConfirmResolution and ResolutionTimeout race, and the shared completed flag lets
 * only the first of them call ResolutionStepDone, which starts the load of the next scene.
 */
#include "framework/boot/ResolutionScript.h"

#include <algorithm>

#include "framework/base/Logs.h"
#include "framework/boot/LoadingCanvas.h"
#include "framework/boot/StartupHooks.h"
#include "framework/devtools/DeveloperTools.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Time.h"
#include "platform/engine/Types.h"
#include "platform/input/Input.h"
#include "platform/storage/PreferenceStore.h"
#include "platform/tween/Tween.h"

namespace Orvane {

using namespace engine;

// A reference the scene must set: without it the scene does not load, and the error names the
// scene's file, this object and the field.
void ResolutionScript::Require(const void* set, const char* field) const {
    if (set) return;
    const Scene* scene = gameObject()->scene();
    // An object without a scene is reported with "?" as the scene's name, so the null pointer is
    // not followed.
    const std::string file =
        (Resources::DataRoot() / "scenes" / ((scene ? scene->name : std::string("?")) + ".json")).string();
    throw LoadError(file + ": object \"" + gameObject()->Path() + "\": field \"" + field +
                    "\": must be set in the first scene");
}

// The checks come first because the lines after them use the references without a test. Whether
// the developer object is active in the scene decides debug mode; when it is not, the object is
// destroyed and no tap is awaited.
void ResolutionScript::Awake() {
    Require(developerGameobject.Get(), "developerGameobject");
    Require(developerConfirmationButton.Get(), "developerConfirmationButton");
    Require(currentCamera.Get(), "currentCamera");
    developerConfirmation = false;
    developerConfirmationButton->SetActive(false);
    if (developerGameobject->activeSelf()) {
        DeveloperTools::DebugMode = true;
        Logs::I("Enabling debug mode");
        developerConfirmation = true;
        developerConfirmationButton->SetActive(true);
    } else {
        DeveloperTools::DebugMode = false;
        Destroy(developerGameobject.Get());
    }
    // Has to follow the choice above, since the settings copy DebugMode into both log switches.
    SetApplicationSettings();
}

void ResolutionScript::SetApplicationSettings() {
    Screen::sleepTimeout = -2; // left to the system setting
    Application::targetFrameRate = 60;
    QualitySettings::SetQualityLevel(0);
    QualitySettings::vSyncCount = 1;
    Input::multiTouchEnabled = false;
    Debug::logEnabled = DeveloperTools::DebugMode;
    Logs::DEBUG = DeveloperTools::DebugMode;
    Tweens::SetCapacity(500, 300);
}

void ResolutionScript::SetDeveloperConfirmed() {
    developerConfirmation = false;
}

// A 1440 x 3200 display gives 1008 x 2240. For 1080 x 2400, 70 % is below the floor, so the width
// is 800 and the height 1777, cut from 1777.8. The product is taken in long long so that large
// sizes do not overflow int, and a width of 0 leaves the height as it is without dividing.
void ResolutionScript::TargetResolution(int w, int h, int& targetW, int& targetH) {
    targetW = static_cast<int>(std::max(static_cast<float>(w) * 0.7f, 800.0f));
    targetH = w > 0 ? static_cast<int>(static_cast<long long>(h) * targetW / w) : h;
}

void ResolutionScript::Start() {
    StartRoutine(StartSequence());
}

Routine ResolutionScript::StartSequence() {
    LoadingCanvas::SetProgress(0.1f);
    Logs::D("Initial screen resolution: " + std::to_string(Screen::width()) + "/" +
            std::to_string(Screen::height()));
    // Outside debug mode the flag is already false and this passes at once.
    co_await WaitUntil([this] { return !developerConfirmation; });
    co_await WaitForSeconds(0.1f);
    if (Camera* c = currentCamera.Get()) c->gameObject()->SetActive(false);
    const int w = Screen::width(), h = Screen::height();
    // At 800 or less the floor in TargetResolution would not lower the width. For the stored key,
    // its presence counts and not its value.
    if (w <= 800 || storage::PreferenceStore::Instance().HasKey(kResolutionTimedOutKey)) {
        Logs::D("No need to change resolution.");
        ResolutionStepDone();
        co_return;
    }
    TargetResolution(w, h, targetWidth, targetHeight);
    Logs::D("Setting resolution to: " + std::to_string(targetWidth) + "/" + std::to_string(targetHeight));
    StartupHooks::SetResolution(targetWidth, targetHeight, true);
    StartRoutine(ConfirmResolution());
    StartRoutine(ResolutionTimeout());
}

// Compares the width alone. The flag is tested after the last wait, because the time-out may have
// ended the step in the meantime; a change that arrives late is then ignored.
Routine ResolutionScript::ConfirmResolution() {
    while (Screen::width() != targetWidth)
        co_await NextFrame();
    co_await WaitForEndOfFrame();
    if (completed) co_return;
    completed = true;
    Logs::D("Resolution change successfull");
    ResolutionStepDone();
}

// Gives the display 2 s to take the new width. The key is written only when the confirmation has
// not come first, so one slow change is enough to keep later launches at their own resolution.
Routine ResolutionScript::ResolutionTimeout() {
    co_await WaitForSeconds(2.0f);
    if (completed) co_return;
    completed = true;
    storage::PreferenceStore::Instance().SetInt(kResolutionTimedOutKey, 1);
    Logs::D("Resolution change timeout");
    ResolutionStepDone();
}

// Ends the step for all three outcomes: no change needed, confirmed or timed out. The camera goes
// back on here because StartSequence switched it off even when no change follows.
void ResolutionScript::ResolutionStepDone() {
    Logs::D("Resolution change ended. Loading InitialScene");
    if (Camera* c = currentCamera.Get()) c->gameObject()->SetActive(true);
    LoadingCanvas::SetProgress(0.2f);
    StartRoutine(LoadNextScene());
}

Routine ResolutionScript::LoadNextScene() {
    co_await NextFrame();
    sceneLoadingStartTime = Time::time();
    std::shared_ptr<AsyncOperation> op = StartupHooks::LoadSceneAsync(NEXT_SCENE_NAME);
    op->allowSceneActivation = false;
    // The first scene goes when the second activates, and this sequence with it.
    while (!op->isDone) {
        const float t = Time::time() - sceneLoadingStartTime;
        // Goes from 0.2 to 0.4 over 5 s of game time, so 2.5 s shows 0.3; the second scene's bar
        // goes on from 0.4.
        LoadingCanvas::SetProgress(0.2f + 0.2f * std::min(t, 5.0f) / 5.0f);
        if (op->progress >= 0.9f) op->allowSceneActivation = true;
        co_await NextFrame();
    }
}

void ResolutionScript::Describe(TypeBuilder<ResolutionScript>& t) {
    t.Field("developerGameobject", &ResolutionScript::developerGameobject)
        .Field("developerConfirmationButton", &ResolutionScript::developerConfirmationButton)
        .Field("developerConfirmation", &ResolutionScript::developerConfirmation)
        .Field("targetWidth", &ResolutionScript::targetWidth)
        .Field("targetHeight", &ResolutionScript::targetHeight)
        .Field("completed", &ResolutionScript::completed)
        .Field("currentCamera", &ResolutionScript::currentCamera)
        .Field("sceneLoadingStartTime", &ResolutionScript::sceneLoadingStartTime);
    // Registered by name so that the confirmation button can be bound to it.
    t.Method("SetDeveloperConfirmed", &ResolutionScript::SetDeveloperConfirmed);
}

} // namespace Orvane
