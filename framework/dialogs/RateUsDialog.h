// The rating prompt: one to five stars, then Rate. Rating stores that the player has rated (the
// game never prompts again) and sends "rate_us"; closing it stores and sends nothing.
#pragma once

#include <string>
#include <vector>

#include "framework/ui/BaseDialog.h"

namespace engine {
class CanvasGroup;
}

namespace Orvane {

class ButtonBase;

class RateUsDialog : public BaseDialog {
public:
    // The parts that pop in one after another.
    std::vector<engine::Ref<engine::GameObject>> animatedElements;
    // The lit image of each star, the first star at index 0.
    std::vector<engine::Ref<engine::GameObject>> starsActive;
    // The Rate button's canvas group.
    engine::Ref<engine::CanvasGroup> rateButtonCG;
    // Stars chosen, 1 to 5; 0 until a star is tapped.
    int selectedStars = 0;
    // The Rate button.
    engine::Ref<ButtonBase> rateButtonBase;

    // A star: chooses index + 1 stars and enables the Rate button.
    void OnStarButtonClicked(int index);
    // The Rate button.
    void YesClicked();
    // The close buttons: the dialog goes without a rating.
    void HideClicked() { Hide(false); }
    void OnContinueClicked() { Hide(false); }

    // The store page that a five-star rating opens on Android (a build setting).
    static const std::string& StorePageUrl();

    DialogAnimationType GetAnimationType() const override { return DialogAnimationType::INSTANT_AND_SCALE; }
    std::string MissingField() const override;
    static void Describe(engine::TypeBuilder<RateUsDialog>& t);

protected:
    float AnimationInTime() const override { return 0.1f; }
    float AnimationOutTime() const override { return 0.1f; }
    // The animated parts start at scale 0.
    void OnAwake() override;
    // The Rate button is disabled until a star is chosen; the parts pop in.
    void InAnimationStarted() override;
};

} // namespace Orvane
