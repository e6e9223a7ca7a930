// The dialog that announces the axe or pick the player has just picked up: its title, its
// two-line effect text and its picture follow the level (forest or mine) and the weapon tier.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "framework/ui/BaseDialog.h"

namespace engine {
class Image;
class Text;
} // namespace engine

namespace Orvane {

class NewWeaponDialog : public BaseDialog {
public:
    // The parts that pop in one after another.
    std::vector<engine::Ref<engine::GameObject>> animatedElements1;
    // The new weapon's picture.
    engine::Ref<engine::Image> weaponIcon;
    // A glow that pulses, and one that turns.
    engine::Ref<engine::Image> glow1;
    engine::Ref<engine::Image> glow2;
    engine::Ref<engine::Text> title;
    engine::Ref<engine::Text> description;
    // The Continue button's holder, which pulses.
    engine::Ref<engine::GameObject> buttonScaleWrapper;

    // The titles (axe, pick) and the effect texts by variant (tier 2 is variant 1).
    static const std::array<std::string, 2> TITLES;
    static const std::array<std::string, 2> DESCRIPTIONS_AXE;
    static const std::array<std::string, 2> DESCRIPTIONS_PICK;

    // The Continue button.
    void OnContinueClicked() { Hide(false); }

    DialogAnimationType GetAnimationType() const override { return DialogAnimationType::FADE; }
    std::string MissingField() const override;
    static void Describe(engine::TypeBuilder<NewWeaponDialog>& t);

protected:
    float AnimationInTime() const override { return 0.01f; }
    float AnimationOutTime() const override { return 0.01f; }
    // The sound, the texts and picture of the new tier, and the pop-ins and glows.
    void InAnimationStarted() override;
    // Turns the turning glow a little further each frame.
    void Update() override;
};

} // namespace Orvane
