#include "app/Registration.h"

#include <string>
#include <variant>

#include "framework/FrameworkTypes.h"
#include "framework/dialogs/DialogCalls.h"
#include "framework/dialogs/RateUsDialog.h"
#include "framework/input/InputTypes.h"
#include "framework/persistence/PersistenceTypes.h"
#include "framework/ui/DialogMgr.h"
#include "framework/ui/UIMgr.h"
#include "gameplay/buildings/BuildingsTypes.h"
#include "gameplay/camera/CameraFollow.h"
#include "gameplay/core/RunState.h"
#include "gameplay/game/GMgr.h"
#include "gameplay/harvest/HarvestTypes.h"
#include "gameplay/items/ItemsTypes.h"
#include "gameplay/player/PlayerTypes.h"

#include "platform/anim/Anim.h"
#include "platform/audio/Audio.h"
#include "platform/engine/Assets.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Resources.h"
#include "platform/host/HeadlessHost.h"
#include "platform/input/Input.h"
#include "platform/input/InputScript.h"
#include "platform/nav/NavMeshSurface.h"
#include "platform/physics/Physics.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Ui.h"
#include "services/ServicesTypes.h"
#include "services/analytics/OrvaneAppMetrica.h"

namespace woodcutter {

void RegisterGame() {
    static bool done = false;
    if (done) return;
    done = true;
    // The engine layer: types the data may name, and the systems of the frame in phase order.
    engine::Assets::RegisterEngineTypes();
    engine::RegisterUiTypes(); // and the input phase
    engine::RegisterPhysicsTypes();
    engine::RegisterPhysicsSystem();
    engine::RegisterNavTypes();
    engine::RegisterTweenSystem();
    engine::RegisterAnimSystem();
    engine::RegisterAudioTypes();
    engine::RegisterAudioSystem();
    engine::HostSession::loadScript = engine::InputScript::PlayFile;
    // The build's scenes: the app starts from the first, which loads the second, which loads the game.
    engine::HostSession::buildScenes = {"Orvane_StartScene", "Orvane_SecondScene", "Orvane_MainScene"};
    engine::HostSession::interactive = [] { return Orvane::Run::GameRunning(); };

    // The game's physics layers: what the avatar searches (trees, stones) and the items.
    engine::LayerMask::SetLayerName(8, "Trees");
    engine::LayerMask::SetLayerName(9, "Stones");
    engine::LayerMask::SetLayerName(10, "Items");

    // The game's framework.
    Orvane::RegisterFrameworkTypes();
    Orvane::RegisterPersistenceTypes();
    Orvane::RegisterInputTypes();
    // The HUD's B key asks for the rating dialog, queued behind any dialog that is up.
    Orvane::UIMgr::onRateUsKey = [] {
        Orvane::DialogMgr* mgr = Orvane::DialogMgr::Instance().Get();
        if (Orvane::RateUsDialog* dialog = mgr ? mgr->Create<Orvane::RateUsDialog>() : nullptr)
            dialog->RequestShow();
    };

    // The outside services: the ads, the attribution client, the cohort and the analytics.
    Orvane::RegisterServicesTypes();
    // The dialogs' analytics events go to the event analytics.
    Orvane::DialogCalls::sendEvent = [](const std::string& name,
                                        const Orvane::DialogCalls::EventParams& params) {
        auto values = Orvane::OrvaneAppMetrica::Values::object();
        for (const auto& p : params)
            std::visit([&values, &p](const auto& v) { values[p.first] = v; }, p.second);
        Orvane::OrvaneAppMetrica::SendEvent(name, values);
    };

    // The gameplay world.
    Orvane::RegisterItemsTypes();
    Orvane::RegisterHarvestTypes();
    Orvane::RegisterPlayerTypes();
    Orvane::RegisterCameraTypes();
    Orvane::RegisterBuildingsTypes();
    Orvane::RegisterGameTypes();
}

void ApplyEngineSettings() {
    engine::Screen::sleepTimeout = -2; // left to the system setting
    engine::Application::targetFrameRate = 60;
    engine::QualitySettings::SetQualityLevel(0);
    engine::QualitySettings::vSyncCount = 1;
    engine::Input::multiTouchEnabled = false;
    engine::Tweens::SetCapacity(500, 300);
}

void StartGame() {
    RegisterGame();
    ApplyEngineSettings();
}

} // namespace woodcutter
