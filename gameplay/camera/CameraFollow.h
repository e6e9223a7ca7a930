// The main-scene camera rig: it trails a target with a fixed offset and a per-frame smoothing
// share, snaps to it when a level loads, and runs presentation moves that show a point of
// interest for 3.2 seconds while the avatar and the player's input pause.
#pragma once

#include "framework/base/SceneSingleton.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/TypesFwd.h"
#include "platform/tween/Tween.h"

namespace Orvane {

class CameraFollow : public SceneSingleton<CameraFollow> {
public:
    engine::Ref<engine::Transform> target;
    float smoothSpeed = 0.1f; // share of the remaining distance covered per frame (0..1)
    engine::Vector3 offset{0};
    engine::Vector3 extraOffset{0};
    float ExtraOffsetMultiplier = 1;
    bool freezeX = false, freezeY = false, freezeZ = false;
    bool calculateOffsetOnAwake = false;
    engine::Sequence moveToUnlockedSequence;

    // A presentation is running: steering, the avatar's work and the follow pause.
    bool MovingToUnlocked() const { return movingToUnlocked_; }
    // Shows the world point `pos` for 3.2 s, then returns to where the target stood.
    void MoveToPresentation(engine::Vector3 pos);
    // Snaps to target + offset + extraOffset × ExtraOffsetMultiplier.
    void LerpImmediately();
    void SetOffset(engine::Vector3 value) { offset = value; }

    static void Describe(engine::TypeBuilder<CameraFollow>& t);

protected:
    void Awake() override;
    void Update() override;

private:
    bool movingToUnlocked_ = false;
};

// Frames the view for the screen's shape: on a screen too narrow to show `minViewWidth` metres
// across at the followed target (a tall phone held upright), the rig's extra offset, authored
// along the follow offset, is scaled so the camera stands farther back on the same line. The
// target keeps its place on the screen; a wide screen keeps the authored offset. Follows the
// screen when its size changes (a desktop window being resized).
class CameraFraming : public engine::Behaviour {
public:
    engine::Ref<CameraFollow> follow;
    float minViewWidth = 14; // metres across the view at the target's distance

    // The ExtraOffsetMultiplier that fits `minViewWidth` for a camera with this vertical field of
    // view and aspect (width over height), `distance` metres from the target.
    static float MultiplierFor(float minViewWidth, float distance, float fieldOfView, float aspect);
    // Sets the follow's multiplier for the present screen.
    void Apply();

    static void Describe(engine::TypeBuilder<CameraFraming>& t);

protected:
    void Awake() override { Apply(); }
    void Update() override;

private:
    int width_ = 0, height_ = 0;
};

// Grows an object while something stands in this trigger.
class CanvasPopupTrigger : public engine::Behaviour {
public:
    engine::Ref<engine::GameObject> gameobject;
    engine::Vector3 DefaultScale{1};
    static void Describe(engine::TypeBuilder<CanvasPopupTrigger>& t);

protected:
    void Awake() override;
    void OnTriggerEnter(engine::Collider&) override;
    void OnTriggerExit(engine::Collider&) override;
};

// Rocks the boat about its local x axis forever.
class BoatRotator : public engine::Behaviour {
protected:
    void Start() override;
};

// Moves locally to start + translation over `time` seconds and back, forever.
class LocalMover : public engine::Behaviour {
public:
    engine::Vector3 translation{0, 0.5f, 0};
    float time = 1;
    static void Describe(engine::TypeBuilder<LocalMover>& t);

protected:
    void Start() override;
};

// Turns to face the same way as the game manager's main camera.
class Rotate2DToCamera : public engine::Behaviour {
public:
    void Rotate();
    static void Describe(engine::TypeBuilder<Rotate2DToCamera>& t);

protected:
    void Start() override { Rotate(); }
};

// Spins about its local axes at `speed` degrees per second.
class SimpleRotator : public engine::Behaviour {
public:
    engine::Vector3 speed{0, 90, 0};
    static void Describe(engine::TypeBuilder<SimpleRotator>& t);

protected:
    void Update() override;
};

// Spins a truck's blade about its local x axis at 460 degrees per second.
class TruckBladeRotator : public engine::Behaviour {
protected:
    void Update() override;
};

// Spins once a second to the world angles (0, 0, -360), forever.
class TweenRotator : public engine::Behaviour {
protected:
    void Awake() override;
};

void RegisterCameraTypes();

} // namespace Orvane
