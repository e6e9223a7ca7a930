/*
 * Holds a coin burst, the level-won dialog that uses it, a money counter and two small dialogs. In
 * the level-won dialog, Initialize prepares panels, texts and star; the Continue tap then starts
 * one burst at once, another after 0.3 seconds, and the hiding after 2 seconds. The burst's
 * sequence and the delayed calls have their owner as tween target, and the delayed lambdas check
 * their references again before use.
 */
#include "framework/dialogs/UnusedDialogs.h"

#include <cmath>
#include <stdexcept>

#include "framework/dialogs/DialogCalls.h"
#include "framework/utils/MathUtils.h"
#include "platform/engine/Time.h"
#include "platform/engine/Types.h"
#include "platform/tween/DO.h"
#include "platform/ui/Graphic.h"

namespace Orvane {

void CoinsAnimationCoin::Describe(engine::TypeBuilder<CoinsAnimationCoin>& t) {
    t.Field("icon", &CoinsAnimationCoin::icon);
}

// The arguments are ignored. Coin i starts at 0.05 * i seconds and lands 0.2 s later, while all
// coins shrink together at 1.5 s. With 27 coins the last starts at 1.3 s and lands just as the
// shrinking begins; more coins would still be flying then.
void UICoinsAnimation::Animate(float, float, float) {
    constexpr float kSpread = 400, kMove = 0.2f, kPop = 0.1f, kStep = 0.05f, kShrinkAt = 1.5f, kShrink = 0.2f;
    engine::Sequence burst = engine::DO::Sequence().SetTarget(this);
    for (size_t i = 0; i < coins.size(); ++i) {
        CoinsAnimationCoin* coin = coins[i].Get();
        if (!coin) continue;
        engine::Transform* t = coin->transform();
        t->SetLocalScale(engine::Vector3(1));
        coin->gameObject()->SetActive(true);
        const float angle = engine::Random::Range(0.0f, 2.0f * 3.14159265f);
        // The square root spreads the landing points evenly over the disc, where a plain random
        // radius would crowd them at the centre. A random value of 0.25 gives 400 * 0.5 = 200
        // units.
        const float r = kSpread * std::sqrt(engine::Random::value());
        // This is a local position, so the disc is centred on the origin of the coin's parent, not
        // on the coin's starting place.
        const engine::Vector3 to(r * std::cos(angle), r * std::sin(angle), 0);
        const float at = kStep * static_cast<float>(i);
        burst.Insert(at, engine::DO::LocalMove(t, to, kMove));
        burst.Insert(at, engine::DO::Scale(t, 1.0f, kPop));
        burst.InsertCallback(at, [] { DialogCalls::VibrateTransient(0.35f, 0.45f); });
    }
    for (auto& ref : coins)
        if (CoinsAnimationCoin* coin = ref.Get())
            burst.Insert(kShrinkAt, engine::DO::Scale(coin->transform(), 0.0f, kShrink));
}

void UICoinsAnimation::Describe(engine::TypeBuilder<UICoinsAnimation>& t) {
    t.Field("coins", &UICoinsAnimation::coins);
}

void LevelCompletedDialog::InAnimationStarted() {
    BaseDialog::InAnimationStarted();
    DialogCalls::PlaySound(FxType::LEVEL_WIN_2, 1, 1);
}

void LevelCompletedDialog::Initialize() {
    if (engine::GameObject* panel = firstPlacePanel.Get()) {
        panel->transform()->SetLocalScale(engine::Vector3(0));
        // WasOnFirstPlace is read once here, so it must be set before Initialize is called.
        panel->SetActive(WasOnFirstPlace);
    }
    if (engine::Image* s = star.Get())
        engine::DO::LocalRotate(s->transform(), engine::Vector3(0, 0, -360), 3, engine::RotateMode::Beyond360)
            .SetEase(engine::Ease::Linear)
            .SetLoops(-1, engine::LoopType::Restart);
    for (auto* text : {moneyText.Get(), timberText.Get(), bonusText.Get()})
        if (text) text->text.clear();
    if (engine::GameObject* panel = timberPanel.Get()) panel->transform()->SetLocalScale(engine::Vector3(0));
}

void LevelCompletedDialog::OnContinueClicked() {
    DialogCalls::PlaySound(FxType::COLLECT_COIN, 1, 1);
    // Taking the button away first keeps a second tap from starting the bursts and delayed calls
    // again while the dialog waits to close.
    if (engine::GameObject* button = continueButton.Get()) button->SetActive(false);
    if (UICoinsAnimation* coins = coinsAnimation.Get()) coins->Animate(0, 0, 0);
    engine::Ref<UICoinsAnimation> timber = timberCoinsAnimation;
    engine::Ref<LevelCompletedDialog> self(this);
    engine::DO::DelayedCall(
        0.3f,
        [timber] {
            if (UICoinsAnimation* coins = timber.Get()) coins->Animate(0, 0, 0);
        },
        false)
        .SetTarget(this);
    // The second burst starts at 0.3 s and its shrinking ends 1.7 s later, so the dialog hides at
    // 2.0 s, just as the last coins vanish.
    engine::DO::DelayedCall(
        2.0f,
        [self] {
            if (LevelCompletedDialog* d = self.Get()) d->Hide(false);
        },
        false)
        .SetTarget(this);
}

engine::Routine LevelCompletedDialog::MoneyCounter(std::int64_t endMoneyValue, engine::Ref<engine::Text> text,
                                                   float duration) {
    float elapsed = 0;
    // A duration of zero or less skips the loop, and the final amount is written at once.
    while (elapsed < duration) {
        const double share = duration > 0 ? elapsed / duration : 1.0;
        // The text is looked up again on every pass because it may have gone during the wait. For
        // 200 over 2 seconds, 0.5 s gives a share of 0.25 and shows 50; fractions are cut off.
        if (engine::Text* t = text.Get())
            t->text = "+" + MathUtils::FormatNumber(
                                static_cast<std::int64_t>(static_cast<double>(endMoneyValue) * share));
        co_await engine::NextFrame();
        elapsed += engine::Time::deltaTime();
    }
    // The loop stops before its share reaches 1, so this write is what puts the exact amount on
    // screen.
    if (engine::Text* t = text.Get()) t->text = "+" + MathUtils::FormatNumber(endMoneyValue);
}

void LevelCompletedDialog::Describe(engine::TypeBuilder<LevelCompletedDialog>& t) {
    t.Field("WasOnFirstPlace", &LevelCompletedDialog::WasOnFirstPlace)
        .Field("firstPlacePanel", &LevelCompletedDialog::firstPlacePanel)
        .Field("star", &LevelCompletedDialog::star)
        .Field("moneyText", &LevelCompletedDialog::moneyText)
        .Field("timberText", &LevelCompletedDialog::timberText)
        .Field("bonusText", &LevelCompletedDialog::bonusText)
        .Field("timberPanel", &LevelCompletedDialog::timberPanel)
        .Field("continueButton", &LevelCompletedDialog::continueButton)
        .Field("coinsAnimation", &LevelCompletedDialog::coinsAnimation)
        .Field("timberCoinsAnimation", &LevelCompletedDialog::timberCoinsAnimation);
    t.Method("Initialize", &LevelCompletedDialog::Initialize)
        .Method("OnContinueClicked", &LevelCompletedDialog::OnContinueClicked);
}

void LevelFailedDialog::Describe(engine::TypeBuilder<LevelFailedDialog>& t) {
    t.Method("OnContinueClicked", &LevelFailedDialog::OnContinueClicked);
}

DialogAnimationType SampleDialog::GetAnimationType() const {
    throw std::logic_error("SampleDialog has no animation type: not implemented");
}

} // namespace Orvane
