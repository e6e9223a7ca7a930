// The treasure chest: once a level it flies in and lands, holding a share of what the player still
// owes the boat. Walking up to it opens a panel of reward rows; its button asks for a rewarded
// video, after which the chest opens and throws out items worth exactly the shown amounts, one
// packet at a time, then shrinks away. A chest keeps nothing in the save file.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "framework/constants/PickableType.h"
#include "gameplay/buildings/Unlockable.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Routine.h"
#include "platform/engine/TypesFwd.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Graphic.h"

namespace engine {
class Animator;
class Collider;
class ParticleSystem;
} // namespace engine

namespace Orvane {

class Rotate2DToCamera;

// One row of the chest's panel: the amount and the resource's icon.
class TreasureChestCanvasEntry : public engine::Behaviour {
public:
    engine::Ref<engine::Text> amountText;
    engine::Ref<engine::Image> icon;

    // Shows `amount` as a plain decimal and the kind's icon from the constants.
    void Initialize(PickableType type, int32_t amount);

    static void Describe(engine::TypeBuilder<TreasureChestCanvasEntry>& t);
};

class TreasureChest : public engine::Behaviour {
public:
    struct TreasureChestReward {
        PickableType pickableType = PickableType::NONE;
        // Resource units; at least 1 in a chest.
        int32_t amount = 0;
        static void Describe(engine::TypeBuilder<TreasureChestReward>& t);
    };

    // The world-space panel with the reward rows and the open button; scale 0 while hidden.
    engine::Ref<engine::GameObject> rewardsCanvas;
    // The chest model's animator, with a state "Chest_Open".
    engine::Ref<engine::Animator> currentAnimator;
    // The chest's own effect, started 0.1 s into the fly-in.
    engine::Ref<engine::ParticleSystem> currentPS;
    // The fly-in sequence.
    engine::Sequence seq;
    // The zone in which the panel opens: on from the landing until the pay-out.
    engine::Ref<engine::Collider> playerTrigger;
    // The burst at the landing.
    engine::Ref<engine::ParticleSystem> burstPS;
    // Fixed when the chest is made.
    std::vector<TreasureChestReward> rewards;
    engine::Ref<engine::Transform> canvasEntriesParent;
    // The rows made for `rewards`, in the same order.
    std::vector<engine::Ref<TreasureChestCanvasEntry>> canvasEntries;
    engine::Ref<Rotate2DToCamera> canvasRotate2D;
    // Placed by hand: it initialises itself in place, without flight, sounds or burst.
    bool ManualSpawn = false;

    // The kind of rewarded video the chest asks for.
    static constexpr int TREASURE_CHEST = 0;
    // Seconds between two packets of one reward.
    static constexpr float kPacketSpacing = 0.03f;
    // A reward stops after this many packets, even with units left.
    static constexpr int kMaxPackets = 1001;

    // Sizes the rewards, builds the panel and flies the chest in from `fromPos` to `toPos`.
    void Initialize(engine::Vector3 fromPos, engine::Vector3 toPos);
    // The panel's button: asks for the video, whose reward pays out.
    void OnOpenClicked();
    // Pays out at once, as a rewarded video would.
    void FinishChest();

    // The rewards a chest holds for the boat's price lines: an open line gives the integer part of
    // f x (required - collected), f drawn from [0.2, 0.4] by `draw` per open line; complete lines
    // and amounts of 0 give nothing.
    static std::vector<TreasureChestReward> SizeRewards(const std::vector<Unlockable::Resource>& lines,
                                                        const std::function<float()>& draw);
    // The weights of a reward's packets, in order, at most kMaxPackets of them: 50 while more
    // than 500 units are left, 20 from 201, 8 from 31, 2 from 11, else 1.
    static std::vector<int32_t> Packets(int32_t amount);
    // The ground the chest stands on: -1.6 in the forest, -2.7 in the mine (level 8 on).
    static float GroundHeight(int levelCounter);

    // The chest is paying out (the reward came).
    bool PayingOut() const { return payingOut_; }

    static void Describe(engine::TypeBuilder<TreasureChest>& t);

protected:
    void Start() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

private:
    void OnLanded();
    void PayOut();
    engine::Routine OpenAfterDelay();
    void StartPackets();
    void ScalePanel(float to, float duration, bool outBack);

    bool payingOut_ = false;
};

} // namespace Orvane
