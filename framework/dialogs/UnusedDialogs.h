// Dialogs and an animation that the game keeps but never opens: nothing creates them and their
// templates need not exist. They are whole, so that a level-end screen can be switched on later
// from data.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framework/ui/BaseDialog.h"
#include "platform/engine/Routine.h"

namespace engine {
class Image;
class Text;
} // namespace engine

namespace Orvane {

// One coin of a UICoinsAnimation: a component that holds its image.
class CoinsAnimationCoin : public engine::Behaviour {
public:
    engine::Ref<engine::Image> icon;
    static void Describe(engine::TypeBuilder<CoinsAnimationCoin>& t);
};

// A burst of coins: each pops out to a random point near its parent's origin, then they shrink.
class UICoinsAnimation : public engine::Behaviour {
public:
    std::vector<engine::Ref<CoinsAnimationCoin>> coins;

    // The burst. The three arguments are not read: the burst has fixed values (400 units out,
    // 0.2 s moves, 0.05 s between coins, shrinking at 1.5 s).
    void Animate(float radius, float moveTime, float scaleAfter);
    static void Describe(engine::TypeBuilder<UICoinsAnimation>& t);
};

class LevelCompletedDialog : public BaseDialog {
public:
    // Whether the player finished first: the bonus panel shows only then.
    bool WasOnFirstPlace = false;
    engine::Ref<engine::GameObject> firstPlacePanel;
    engine::Ref<engine::Image> star;
    engine::Ref<engine::Text> moneyText;
    engine::Ref<engine::Text> timberText;
    engine::Ref<engine::Text> bonusText;
    engine::Ref<engine::GameObject> timberPanel;
    engine::Ref<engine::GameObject> continueButton;
    engine::Ref<UICoinsAnimation> coinsAnimation;
    engine::Ref<UICoinsAnimation> timberCoinsAnimation;

    // The bonus panel hidden, the star turning, the texts empty, the timber panel at scale 0.
    void Initialize();
    // The coin sound, the coin bursts (the timber one 0.3 s later), the dialog hidden 2 s later.
    void OnContinueClicked();
    // Shows "+" and the value rising linearly from 0 to endMoneyValue over `duration` seconds of
    // frame time (cut to a whole number, one update a frame), ending on the exact value.
    engine::Routine MoneyCounter(std::int64_t endMoneyValue, engine::Ref<engine::Text> text, float duration);

    DialogAnimationType GetAnimationType() const override { return DialogAnimationType::FADE; }
    static void Describe(engine::TypeBuilder<LevelCompletedDialog>& t);

protected:
    float AnimationOutTime() const override { return 0.2f; }
    void InAnimationStarted() override;
};

class LevelFailedDialog : public BaseDialog {
public:
    void OnContinueClicked() { Hide(false); }
    DialogAnimationType GetAnimationType() const override { return DialogAnimationType::FADE; }
    static void Describe(engine::TypeBuilder<LevelFailedDialog>& t);
};

// A dialog without a motion: asking for it throws, so it cannot be shown.
class SampleDialog : public BaseDialog {
public:
    DialogAnimationType GetAnimationType() const override;
    static void Describe(engine::TypeBuilder<SampleDialog>&) {}
};

} // namespace Orvane
