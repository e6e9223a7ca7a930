// The full-screen level cover. The game manager puts it up at once when it wakes, lifts it at the
// end of each level load and brings it back during the boat show. Until the HUD feedback is
// written, the cover is only its white image switched on and off, without the fades.
#pragma once

#include "platform/engine/GameObject.h"
#include "platform/engine/Types.h"

namespace Orvane {

class WhiteLoadingBackground : public engine::Behaviour {
public:
    // Shows the cover at once.
    void ShowImmediately() { SetShown(true); }
    // Fades the cover in (0.2 s).
    void Show() { SetShown(true); }
    // Fades the cover out (0.15 s).
    void Hide() { SetShown(false); }
    bool IsShown() const { return shown_; }
    // The full-screen white image; may be empty (the cover is then only its state).
    engine::Ref<engine::GameObject> image;
    static void Describe(engine::TypeBuilder<WhiteLoadingBackground>& t) {
        t.Field("image", &WhiteLoadingBackground::image);
        t.Method("Show", &WhiteLoadingBackground::Show).Method("Hide", &WhiteLoadingBackground::Hide);
    }

private:
    void SetShown(bool shown) {
        shown_ = shown;
        if (engine::GameObject* g = image.Get()) g->SetActive(shown);
    }
    bool shown_ = false;
};

} // namespace Orvane
