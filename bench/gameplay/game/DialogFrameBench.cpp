// What opening and closing each of the game's dialogs adds to the frames of the running game, in
// process, headless and (when an OpenGL context opens) drawn by the offscreen renderer at
// 1280 x 720. Each iteration starts the game afresh on level 1 and lets it settle, so the first
// dialog of its kind builds its template from its file (and the renderer meets its sprites and
// glyphs for the first time); a second open in the same run finds everything built ("warm").
//
// A frame's extra work is its time less the median of 60 quiet frames just before the request.
// Counted are the frame of the request (the opener's call included), every frame of the entry,
// the close (the button's Hide and every frame until the copy is destroyed); reported in
// milliseconds as the request's frame (`open_ms`), the worst of all those frames (`worst_ms`) and
// the sum over the close (`close_ms`), each the median over the iterations, for the cold and the
// warm open; `cold_worst_max_ms` is the worst cold frame of any iteration.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include <benchmark/benchmark.h>

#include "framework/dialogs/RateUsDialog.h"
#include "framework/dialogs/SettingsDialog.h"
#include "framework/persistence/Storage.h"
#include "framework/ui/DialogMgr.h"
#include "framework/ui/WhiteLoadingBackground.h"
#include "gameplay/core/Requests.h"
#include "gameplay/game/GMgr.h"
#include "platform/engine/Engine.h"
#include "platform/host/DesktopHost.h"
#include "platform/render/Renderer.h"
#include "platform/storage/PreferenceStore.h"
#include "platform/ui/Canvas.h"
#include "tests/e2e/support/GameSession.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using Orvane::DialogMgr;
using Orvane::GMgr;
using Orvane::PersistenceStorage::Storage;

namespace {

// The dialogs as the game opens them: the weapon pickup's request, the rating prompt's copy, the
// settings button's call.
const std::function<bool()> kOpeners[] = {
    [] { return Orvane::Requests::ShowNewWeaponDialog(); },
    [] {
        DialogMgr* mgr = DialogMgr::Instance().Get();
        Orvane::RateUsDialog* d = mgr ? mgr->Create<Orvane::RateUsDialog>() : nullptr;
        if (d) d->RequestShow();
        return d != nullptr;
    },
    [] { return Orvane::OpenSettingsDialog(); },
};
const char* const kNames[] = {"NewWeaponDialog", "RateUsDialog", "SettingsDialog"};

double Ms(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

struct Costs {
    double open = 0, worst = 0, close = 0;
};

class GameRun {
public:
    explicit GameRun(bool draw) : draw_(draw) {}
    // Timed frame; the renderer's frame is finished outside the timing, so one frame's GPU work
    // is not waited for in the next.
    double Frame() {
        const auto t0 = Clock::now();
        session_->Frame();
        const double ms = Ms(t0, Clock::now());
        if (renderer_) renderer_->Finish();
        return ms;
    }
    std::string Start(const fs::path& dir) {
        if (draw_) {
            window_ = std::make_unique<engine::DesktopWindow>();
            if (std::string err = window_->Open(1280, 720, true); !err.empty()) return err;
            renderer_ = std::make_unique<engine::render::Renderer>();
            if (std::string err = renderer_->Init(); !err.empty()) return err;
            engine::render::Renderer::SetCurrent(renderer_.get());
            engine::render::Renderer::InstallFrameSystem();
        }
        storage::PreferenceStore::Instance().Open(dir);
        Storage::LevelTotal.SetValue(1);
        Storage::FirstSaveClean.SetValue(false);
        Storage::V2_CleanSave.SetValue(false);
        Storage::RateUsCompleted.SetValue(true); // no prompt of the game's own in the way
        storage::PreferenceStore::Instance().Save();
        storage::PreferenceStore::Instance().Close();
        session_ = std::make_unique<e2e::GameSession>(dir);
        for (int i = 0; i < 60 * 30 && !Playing(); ++i)
            session_->Frame();
        if (!Playing()) return "the level did not start";
        session_->Run(3.0);
        return "";
    }
    // One open and close of the dialog `kind`, as a person would: shown, looked at, closed.
    bool OpenAndClose(int kind, Costs& c) {
        std::vector<double> quiet;
        for (int i = 0; i < 60; ++i)
            quiet.push_back(Frame());
        std::nth_element(quiet.begin(), quiet.begin() + 30, quiet.end());
        const double base = quiet[30];
        DialogMgr* mgr = DialogMgr::Instance().Get();
        auto extra = [base](double ms) { return std::max(0.0, ms - base); };

        const auto t0 = Clock::now();
        if (!kOpeners[kind]()) return false;
        BaseDialogHandle dialog(mgr->currentDialog.Get());
        session_->Frame();
        c.open = extra(Ms(t0, Clock::now()));
        if (renderer_) renderer_->Finish();
        c.worst = c.open;
        while (dialog.Get() && !dialog.Get()->canvasGroup()->interactable)
            c.worst = std::max(c.worst, extra(Frame()));
        session_->Run(2.0); // the pop-ins run their course

        const auto t1 = Clock::now();
        dialog.Get()->Hide(false);
        const double hide = Ms(t1, Clock::now()); // no frame: all of it is the dialog's
        c.close = hide;
        c.worst = std::max(c.worst, hide);
        while (mgr->AreThereActiveDialogs) {
            const double e = extra(Frame());
            c.close += e;
            c.worst = std::max(c.worst, e);
        }
        session_->Run(0.5); // the dimmer fades out
        return true;
    }
    ~GameRun() {
        session_.reset();
        engine::render::Renderer::SetCurrent(nullptr);
        renderer_.reset();
        window_.reset();
    }

private:
    using BaseDialogHandle = engine::Ref<Orvane::BaseDialog>;
    static bool Playing() {
        auto gm = GMgr::Instance();
        auto* cover = gm ? gm->loading.Get() : nullptr;
        return gm && gm->GameRunning && cover && !cover->IsShown();
    }
    bool draw_;
    std::unique_ptr<engine::DesktopWindow> window_;
    std::unique_ptr<engine::render::Renderer> renderer_;
    std::unique_ptr<e2e::GameSession> session_;
};

void DialogInTheGame(benchmark::State& state) {
    const int kind = static_cast<int>(state.range(0));
    const bool draw = state.range(1) != 0;
    state.SetLabel(std::string(kNames[kind]) + (draw ? ", drawn" : ", headless"));
    const fs::path dir = fs::temp_directory_path() / ("wc-bench-dialog-" + std::to_string(::getpid()));
    Costs cold{}, warm{};
    std::vector<double> coldOpen, coldClose, coldWorst, warmOpen, warmClose, warmWorst;
    for (auto _ : state) {
        fs::remove_all(dir);
        fs::create_directories(dir);
        {
            GameRun run(draw);
            if (std::string err = run.Start(dir); !err.empty()) {
                state.SkipWithError(err.c_str());
                break;
            }
            if (!run.OpenAndClose(kind, cold) || !run.OpenAndClose(kind, warm)) {
                state.SkipWithError("the dialog did not open");
                break;
            }
        }
        state.SetIterationTime((cold.open + cold.close) / 1e3);
        coldOpen.push_back(cold.open);
        coldClose.push_back(cold.close);
        coldWorst.push_back(cold.worst);
        warmOpen.push_back(warm.open);
        warmClose.push_back(warm.close);
        warmWorst.push_back(warm.worst);
    }
    fs::remove_all(dir);
    // Medians over the iterations (one descheduled frame on a busy machine is not the dialog's),
    // and the worst frame of any iteration beside them.
    auto median = [](std::vector<double> v) {
        if (v.empty()) return 0.0;
        std::nth_element(v.begin(), v.begin() + std::ptrdiff_t(v.size() / 2), v.end());
        return v[v.size() / 2];
    };
    auto most = [](const std::vector<double>& v) {
        return v.empty() ? 0.0 : *std::max_element(v.begin(), v.end());
    };
    state.counters["cold_open_ms"] = median(coldOpen);
    state.counters["cold_close_ms"] = median(coldClose);
    state.counters["cold_worst_ms"] = median(coldWorst);
    state.counters["cold_worst_max_ms"] = most(coldWorst);
    state.counters["warm_open_ms"] = median(warmOpen);
    state.counters["warm_close_ms"] = median(warmClose);
    state.counters["warm_worst_ms"] = median(warmWorst);
}
BENCHMARK(DialogInTheGame)
    ->ArgsProduct({{0, 1, 2}, {0, 1}})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(7);

} // namespace
