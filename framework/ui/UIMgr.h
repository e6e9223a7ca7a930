// The HUD manager: in this game only four keyboard shortcuts, in every build and whatever the
// game's state: R a treasure chest at the player, B the rating dialog, U the no-internet toast,
// T the time switch (5 times faster, or back to 1).
#pragma once

#include <functional>

#include "framework/base/SceneSingleton.h"
#include "platform/engine/TypesFwd.h"

namespace Orvane {

class UIMgr : public SceneSingleton<UIMgr> {
public:
    // What R and B do. The treasure chest and the dialogs sit above the HUD; each module fills
    // its entry when its types are registered, and an empty entry does nothing.
    static inline std::function<void()> onTreasureChestKey{};
    static inline std::function<void()> onRateUsKey{};

    static void Describe(engine::TypeBuilder<UIMgr>&) {}

protected:
    void Awake() override { SceneSingleton<UIMgr>::Awake(); }
    void Start() override {}
    void Update() override;
};

// A glint that sweeps across a masked button, from its start to the mirror point around its
// parent's origin, over and over.
class MaskButtonGlow : public engine::Behaviour {
public:
    float leftX = 0;
    float rightX = 0;
    static void Describe(engine::TypeBuilder<MaskButtonGlow>& t);

protected:
    void Start() override;
};

// A bobbing arrow: half a unit up in a second, linear, and back, without end.
class TutorialTextArrow : public engine::Behaviour {
public:
    static void Describe(engine::TypeBuilder<TutorialTextArrow>&) {}

protected:
    void Start() override;
};

// A wobble of the object's scale: x and y each grow by 1 over `timeX` and `timeY` seconds along
// the constants' curves warpX and warpY, restarting from the start scale without end.
class FloatingWarpAnimation : public engine::Behaviour {
public:
    float timeX = 1;
    float timeY = 1;
    static void Describe(engine::TypeBuilder<FloatingWarpAnimation>& t);

protected:
    void Start() override;
};

} // namespace Orvane
