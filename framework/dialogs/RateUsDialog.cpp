/*
 * Runs the rating prompt from its pop-in to its answer. The Rate button is switched off when the
 * show animation starts; a star tap lights the stars, records the count and switches the button
 * on; the Rate tap then stores the answer, queues the analytics event, may open the store page and
 * hides the dialog. The chosen count is kept in selectedStars, and only the store-page decision
 * depends on it.
 */
#include "framework/dialogs/RateUsDialog.h"

#include "framework/base/BuildSettings.h"
#include "framework/base/PlatformUtils.h"
#include "framework/dialogs/DialogCalls.h"
#include "framework/dialogs/DialogPops.h"
#include "framework/persistence/Storage.h"
#include "framework/ui/ButtonBase.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Dispatcher.h"
#include "platform/engine/Types.h"
#include "platform/tween/DO.h"
#include "platform/ui/Canvas.h"

namespace Orvane {

using PersistenceStorage::Storage;

namespace {
// The pop-in of each animated part: it rises 100 units back to its place.
constexpr DialogPop kPop{0.2f, 100, 0.5f, 0.3f};
} // namespace

const std::string& RateUsDialog::StorePageUrl() {
    // Built on the first call and kept, so the application identifier must be set before then; a
    // later change does not reach the link.
    static const std::string url =
        BuildSettings::Get("ORVANE_STORE_PAGE_URL", "market://details?id=" + engine::Application::identifier);
    return url;
}

std::string RateUsDialog::MissingField() const {
    if (std::string base = BaseDialog::MissingField(); !base.empty()) return base;
    for (size_t i = 0; i < animatedElements.size(); ++i)
        if (!animatedElements[i]) return "animatedElements[" + std::to_string(i) + "]";
    // Unlike animatedElements, this list may not be empty.
    if (starsActive.empty()) return "starsActive";
    for (size_t i = 0; i < starsActive.size(); ++i)
        if (!starsActive[i]) return "starsActive[" + std::to_string(i) + "]";
    if (!rateButtonCG) return "rateButtonCG";
    if (!rateButtonBase) return "rateButtonBase";
    return {};
}

void RateUsDialog::OnAwake() {
    for (auto& ref : animatedElements)
        if (engine::GameObject* g = ref.Get()) g->transform()->SetLocalScale(engine::Vector3(0));
}

void RateUsDialog::InAnimationStarted() {
    BaseDialog::InAnimationStarted();
    if (ButtonBase* rate = rateButtonBase.Get()) rate->SetButtonEnabled(false);
    engine::Sequence pops = engine::DO::Sequence().SetTarget(this);
    // This relies on OnAwake having set the parts to scale 0. Part i starts at 0.2 * i seconds, so
    // the fourth starts at 0.6 s.
    InsertPopIns(pops, animatedElements, kPop);
}

void RateUsDialog::OnStarButtonClicked(int index) {
    // Index 2 lights stars 0 to 2, turns the others off and makes selectedStars 3, so a lower
    // second choice also takes stars back.
    for (size_t i = 0; i < starsActive.size(); ++i)
        if (engine::GameObject* star = starsActive[i].Get()) star->SetActive(static_cast<int>(i) <= index);
    if (engine::CanvasGroup* group = rateButtonCG.Get()) {
        group->alpha = 1;
        group->interactable = true;
    }
    selectedStars = index + 1;
    if (ButtonBase* rate = rateButtonBase.Get()) rate->SetButtonEnabled(true);
}

void RateUsDialog::YesClicked() {
    // The rating is stored before the event goes, so a failing send cannot bring the prompt back.
    Storage::RateUsCompleted.SetValue(true);
    // The answer is always reported as five stars, whatever was chosen.
    engine::MainThreadDispatcher::Enqueue([] {
        // The lambda captures nothing of the dialog, so it can run from the queue after the dialog
        // has gone.
        DialogCalls::SendEvent("rate_us",
                               {{"show_reason", std::string("after_tutorial")}, {"rate_result", 5}});
    });
    // Four stars, or five on another platform, close the dialog without opening the store.
    if (PlatformUtils::isAndroid() && selectedStars == 5) engine::Application::OpenURL(StorePageUrl());
    Hide(false);
}

void RateUsDialog::Describe(engine::TypeBuilder<RateUsDialog>& t) {
    t.Field("animatedElements", &RateUsDialog::animatedElements)
        .Field("starsActive", &RateUsDialog::starsActive)
        .Field("rateButtonCG", &RateUsDialog::rateButtonCG)
        .Field("rateButtonBase", &RateUsDialog::rateButtonBase);
    t.Method("OnStarButtonClicked", &RateUsDialog::OnStarButtonClicked)
        .Method("YesClicked", &RateUsDialog::YesClicked)
        .Method("HideClicked", &RateUsDialog::HideClicked)
        .Method("OnContinueClicked", &RateUsDialog::OnContinueClicked);
}

} // namespace Orvane
