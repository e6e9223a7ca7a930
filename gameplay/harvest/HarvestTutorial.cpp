/*
 * Moves the harvest tutorial from its first card to its second. The first card's active flag is
 * the only record of progress, so later hits return false while that card stays hidden.
 */
#include "gameplay/harvest/HarvestTutorial.h"

#include "gameplay/core/RunState.h"
#include "platform/tween/DO.h"

namespace Orvane {

bool AdvanceTutorial(bool mine) {
    RunState* gm = RunState::Current();
    if (!gm) return false;
    engine::GameObject* first = (mine ? gm->tutorialCanvasMine1 : gm->tutorialCanvas1).Get();
    if (!first || !first->activeSelf()) return false;
    first->SetActive(false);
    if (engine::GameObject* second = (mine ? gm->tutorialCanvasMine2 : gm->tutorialCanvas2).Get()) {
        second->SetActive(true);
        second->transform()->SetLocalScale(engine::Vector3(0));
        engine::DO::Scale(second->transform(), 1.0f, 0.6f);
    }
    return true;
}

} // namespace Orvane
