// Work of opening and closing each of the game's dialogs, on the frames they take: the frame of
// the request (the copy made and shown) and the close (its button's Hide, then the frame in which
// the exit ends and the copy is destroyed). The frames in between only step the dialog's tweens
// and are not counted. "cold" also builds the template from its file (and loads the sprites it
// names) in the request's frame, as the first dialog of its kind in a run does; "warm" finds it
// built.
#include <chrono>
#include <filesystem>

#include <benchmark/benchmark.h>

#include "framework/FrameworkTypes.h"
#include "framework/constants/Const.h"
#include "framework/dialogs/NewWeaponDialog.h"
#include "framework/dialogs/RateUsDialog.h"
#include "framework/dialogs/SettingsDialog.h"
#include "framework/input/InputTypes.h"
#include "framework/persistence/PersistenceTypes.h"
#include "framework/ui/DialogMgr.h"
#include "platform/engine/Assets.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Types.h"
#include "platform/storage/PreferenceStore.h"
#include "platform/tween/Tween.h"

namespace {

using namespace engine;
using Orvane::DialogMgr;

// A scene with the dialog canvas as the game scene wires it, on the game's own data.
DialogMgr* DialogScene() {
    Engine::Reset();
    Assets::Reset();
    Resources::SetDataRoot(std::filesystem::path(WC_SOURCE_DIR) / "data");
    Assets::RegisterEngineTypes();
    RegisterTweenSystem();
    Orvane::RegisterFrameworkTypes();
    Orvane::RegisterPersistenceTypes();
    Orvane::RegisterInputTypes();
    storage::PreferenceStore::Instance().OpenInMemory();
    Scene* scene = Engine::CreateScene("Bench");
    GameObject* g = Resources::BuildFromJson(json::parse(R"({
      "name": "Dialogs",
      "components": [
        {"type": "Canvas", "sortingOrder": 50}, {"type": "GraphicRaycaster"},
        {"type": "DialogMgr", "currentCanvas": "@:Canvas", "currentGraphicRaycaster": "@:GraphicRaycaster",
         "dialogBackground": "@Background:DialogBackground"}
      ],
      "children": [{"name": "Background", "components": [
        {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
        {"type": "Image", "color": [0, 0, 0, 0]},
        {"type": "DialogBackground", "background": "@Background:Image"}]}]
    })"),
                                             *scene, "bench");
    Engine::ActivateTree(*g);
    Engine::Tick(1.0 / 60.0);
    return DialogMgr::Instance().Get();
}

template <typename T>
void OpenAndClose(benchmark::State& state, bool cold) {
    using Clock = std::chrono::steady_clock;
    auto seconds = [](Clock::time_point a, Clock::time_point b) {
        return std::chrono::duration<double>(b - a).count();
    };
    DialogMgr* mgr = DialogScene();
    double openSeconds = 0, closeSeconds = 0;
    for (auto _ : state) {
        if (cold) {
            // The template is built anew; the constants and the sprite table are loaded already,
            // as the game scene has them by the time a dialog opens.
            mgr = DialogScene();
            Orvane::Constants::Const::Instance();
            Assets::GetSprite("panel");
        }
        // The request's frame: make the copy, show it, run the frame.
        const auto t0 = Clock::now();
        T* dialog = mgr->Create<T>();
        dialog->RequestShow();
        Engine::Tick(1.0 / 60.0);
        const double open = seconds(t0, Clock::now());
        for (int i = 0; i < 90; ++i)
            Engine::Tick(1.0 / 60.0); // the entry and whatever pops in
        // The close: the Hide of its button, then the exit's frames; the one in which the exit
        // ends destroys the copy.
        const auto t1 = Clock::now();
        dialog->Hide(false);
        double close = seconds(t1, Clock::now());
        while (mgr->AreThereActiveDialogs) {
            const auto t2 = Clock::now();
            Engine::Tick(1.0 / 60.0);
            if (!mgr->AreThereActiveDialogs) close += seconds(t2, Clock::now());
        }
        Engine::Tick(1.0 / 60.0);
        openSeconds += open;
        closeSeconds += close;
        state.SetIterationTime(open + close);
    }
    state.counters["open_frame_ms"] = benchmark::Counter(openSeconds * 1e3 / double(state.iterations()));
    state.counters["close_frame_ms"] = benchmark::Counter(closeSeconds * 1e3 / double(state.iterations()));
}

void BM_NewWeaponDialogCold(benchmark::State& s) {
    OpenAndClose<Orvane::NewWeaponDialog>(s, true);
}
void BM_NewWeaponDialogWarm(benchmark::State& s) {
    OpenAndClose<Orvane::NewWeaponDialog>(s, false);
}
void BM_RateUsDialogCold(benchmark::State& s) {
    OpenAndClose<Orvane::RateUsDialog>(s, true);
}
void BM_RateUsDialogWarm(benchmark::State& s) {
    OpenAndClose<Orvane::RateUsDialog>(s, false);
}
void BM_SettingsDialogCold(benchmark::State& s) {
    OpenAndClose<Orvane::SettingsDialog>(s, true);
}
void BM_SettingsDialogWarm(benchmark::State& s) {
    OpenAndClose<Orvane::SettingsDialog>(s, false);
}
BENCHMARK(BM_NewWeaponDialogCold)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NewWeaponDialogWarm)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RateUsDialogCold)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RateUsDialogWarm)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SettingsDialogCold)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SettingsDialogWarm)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace
