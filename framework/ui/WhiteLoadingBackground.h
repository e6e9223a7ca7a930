// The full-screen level cover. The game manager puts it up at once when it wakes, lifts it at the
// end of each level load and brings it back during the boat show. Its canvas group's alpha, input
// blocking and interactable switch are what the cover changes.
#pragma once

#include "platform/engine/GameObject.h"
#include "platform/engine/TypesFwd.h"

namespace engine {
class CanvasGroup;
}

namespace Orvane {

class WhiteLoadingBackground : public engine::Behaviour {
public:
    // The full-screen panel's canvas group; the one on the cover's own object when unset.
    engine::Ref<engine::CanvasGroup> canvasGroup;

    // Up at once: active, blocking, alpha 1, interactable.
    void ShowImmediately();
    // Up with a 0.2 s fade, drawn above its siblings; interactable once the fade ends.
    void Show();
    // Down with a 0.15 s fade; stops blocking and goes inactive once the fade ends.
    void Hide();
    // Whether the cover was last asked up (covering, or fading in).
    bool IsShown() const { return shown_; }

    static void Describe(engine::TypeBuilder<WhiteLoadingBackground>& t);

protected:
    void Awake() override;

private:
    engine::CanvasGroup* Group();
    bool shown_ = false;
};

} // namespace Orvane
