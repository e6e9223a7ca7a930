/*
 * Polls keyboard shortcuts and starts endless decorative tweens. UIMgr::Update reacts to key
 * presses, passing R and B on to static hooks and handling U and T itself. The other components
 * work once, in Start, where they hand looping tweens to the tween library and keep no handle to
 * them.
 */
#include "framework/ui/UIMgr.h"

#include <cmath>

#include "framework/constants/Const.h"
#include "framework/ui/ScreenTextAnimation.h"
#include "framework/ui/WhiteLoadingBackground.h"
#include "platform/engine/Time.h"
#include "platform/engine/Types.h"
#include "platform/input/Input.h"
#include "platform/tween/DO.h"

namespace Orvane {

using namespace engine;

void UIMgr::Update() {
    // Each key is tested on its own, in this order: several may act in one frame.
    if (Input::GetKeyDown(KeyCode::R) && onTreasureChestKey) onTreasureChestKey();
    if (Input::GetKeyDown(KeyCode::B) && onRateUsKey) onRateUsKey();
    if (Input::GetKeyDown(KeyCode::U))
        ScreenTextAnimation::Animate("There is no internet connection!", Vector2(0.5f, 0.5f));
    // A scale within 0.01 of 1 goes to 5; any other, such as 5 or 0, goes back to 1.
    if (Input::GetKeyDown(KeyCode::T))
        Time::SetTimeScale(std::fabs(Time::timeScale() - 1.0f) <= 0.01f ? 5.0f : 1.0f);
}

void MaskButtonGlow::Start() {
    leftX = transform()->localPosition().x;
    // Both ends are derived from the start position, replacing any values the scene gave: a start
    // at -3 sweeps to 3.
    rightX = -leftX;
    DO::LocalMoveX(transform(), rightX, 1.5f).SetLoops(-1, LoopType::Restart);
}

void MaskButtonGlow::Describe(TypeBuilder<MaskButtonGlow>& t) {
    t.Field("leftX", &MaskButtonGlow::leftX).Field("rightX", &MaskButtonGlow::rightX);
}

void TutorialTextArrow::Start() {
    // The target is fixed once from the start height, so y = 2 moves between 2 and 2.5.
    DO::LocalMoveY(transform(), transform()->localPosition().y + 0.5f, 1.0f)
        .SetEase(Ease::Linear)
        .SetLoops(-1, LoopType::Yoyo);
}

void FloatingWarpAnimation::Start() {
    // Relative, so a start scale of 1 grows to 2; separate tweens let the axes loop with different
    // periods.
    Tween x = DO::ScaleX(transform(), 1.0f, timeX).SetRelative().SetLoops(-1, LoopType::Restart);
    Tween y = DO::ScaleY(transform(), 1.0f, timeY).SetRelative().SetLoops(-1, LoopType::Restart);
    if (Constants::Generated::Curves* curves = Constants::Const::Curves()) {
        x.SetEase(curves->warpX);
        y.SetEase(curves->warpY);
    }
}

void FloatingWarpAnimation::Describe(TypeBuilder<FloatingWarpAnimation>& t) {
    t.Field("timeX", &FloatingWarpAnimation::timeX).Field("timeY", &FloatingWarpAnimation::timeY);
}

} // namespace Orvane
