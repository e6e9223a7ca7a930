// The full-screen level cover. The game manager puts it up at once when it wakes, lifts it at the
// end of each level load and brings it back during the boat show. The cover is its white image
// switched on and off: Show and Hide change it at once, without their fades.
#pragma once

#include "platform/engine/GameObject.h"
#include "platform/engine/TypesFwd.h"

namespace Orvane {

class WhiteLoadingBackground : public engine::Behaviour {
public:
    // Shows the cover at once.
    void ShowImmediately() { SetShown(true); }
    // Puts the cover up (its 0.2 s fade-in is not drawn).
    void Show() { SetShown(true); }
    // Lifts the cover (its 0.15 s fade-out is not drawn).
    void Hide() { SetShown(false); }
    bool IsShown() const { return shown_; }
    // The full-screen white image; may be empty (the cover is then only its state).
    engine::Ref<engine::GameObject> image;
    static void Describe(engine::TypeBuilder<WhiteLoadingBackground>& t);

private:
    void SetShown(bool shown) {
        shown_ = shown;
        if (engine::GameObject* g = image.Get()) g->SetActive(shown);
    }
    bool shown_ = false;
};

} // namespace Orvane
