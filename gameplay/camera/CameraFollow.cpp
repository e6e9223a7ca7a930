/*
 * Moves the scene's camera and runs small tweened or per-frame motions for props and popups.
 * CameraFollow eases toward its target each frame, except during a presentation, when a tween
 * sequence drives the position and movingToUnlocked_ holds the follow off. CameraFraming does not
 * move the camera itself: it derives the follow's extra-offset multiplier from the screen size,
 * and the follow applies it. RegisterCameraTypes also connects the presentation flag to
 * Run::CameraPresenting.
 */
#include "gameplay/camera/CameraFollow.h"

#include <cmath>

#include "gameplay/core/RunState.h"
#include "gameplay/player/Character.h"
#include "gameplay/player/PlayerController.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Time.h"
#include "platform/engine/Types.h"
#include "platform/tween/DO.h"

namespace Orvane {

using namespace engine;

// With calculateOffsetOnAwake set, the distance between camera and target at wake-up becomes the
// follow offset; without a target the authored offset stays.
void CameraFollow::Awake() {
    SceneSingleton<CameraFollow>::Awake();
    if (calculateOffsetOnAwake && target) offset = transform()->position() - target->position();
}

// With smoothSpeed 0.1 a gap of 10 shrinks to 9, then 8.1, and so on. The early return matters
// during a presentation, because the sequence's tweens write the same position.
void CameraFollow::Update() {
    Transform* t = target.Get();
    if (movingToUnlocked_ || !t) return;
    Vector3 desired = t->position() + offset + extraOffset * ExtraOffsetMultiplier;
    Vector3 before = transform()->position();
    // A fixed share of the gap per frame, whatever the frame time.
    Vector3 now = before + (desired - before) * Mathf::Clamp01(smoothSpeed);
    // Freezing comes after the smoothing and puts the old coordinate back, so a frozen axis stays
    // where it was.
    if (freezeX) now.x = before.x;
    if (freezeY) now.y = before.y;
    if (freezeZ) now.z = before.z;
    transform()->SetPosition(now);
}

// Ignores the smoothing, the freeze flags and the presentation check: all three axes jump at once.
void CameraFollow::LerpImmediately() {
    if (Transform* t = target.Get())
        transform()->SetPosition(t->position() + offset + extraOffset * ExtraOffsetMultiplier);
}

void CameraFollow::MoveToPresentation(Vector3 pos) {
    movingToUnlocked_ = true;
    if (RunState* gm = RunState::Current())
        if (auto* pc = gm->playerController.Get())
            if (auto* ch = pc->character.Get()) ch->SetIdle();
    // An earlier presentation is stopped without being completed, so its end callback does not
    // clear the flag in the middle of the new one.
    moveToUnlockedSequence.Kill(false);
    // The way back is fixed now, not at 2.3 s; if the target moves meanwhile, the follow closes
    // the gap afterwards. Without a target the offsets cancel out and the camera returns to its
    // present position.
    Vector3 back = (target ? target->position() : transform()->position() - offset) + offset;
    Ref<CameraFollow> self(this);
    moveToUnlockedSequence = DO::Sequence();
    // Out from 0 to 1.4 s, hold until 2.3 s, back until 3.2 s. The callback time must stay equal
    // to 2.3 + 0.9, or the follow would resume during the return or after a pause.
    moveToUnlockedSequence.Insert(0, DO::Move(transform(), pos + offset, 1.4f))
        .Insert(2.3f, DO::Move(transform(), back, 0.9f))
        .InsertCallback(3.2f, [self] {
            if (auto* c = self.Get()) c->movingToUnlocked_ = false;
        });
}

void CameraFollow::Describe(TypeBuilder<CameraFollow>& t) {
    t.Field("target", &CameraFollow::target)
        .Field("smoothSpeed", &CameraFollow::smoothSpeed)
        .Field("offset", &CameraFollow::offset)
        .Field("extraOffset", &CameraFollow::extraOffset)
        .Field("ExtraOffsetMultiplier", &CameraFollow::ExtraOffsetMultiplier)
        .Field("freezeX", &CameraFollow::freezeX)
        .Field("freezeY", &CameraFollow::freezeY)
        .Field("freezeZ", &CameraFollow::freezeZ)
        .Field("calculateOffsetOnAwake", &CameraFollow::calculateOffsetOnAwake);
    t.Method("LerpImmediately", &CameraFollow::LerpImmediately);
}

// The visible width at the target is 2 × distance × tan(fov / 2) × aspect. At distance 10, 90
// degrees and aspect 0.5 that is 10; for a minimum of 14 the result is 14 / 10 - 1 = 0.4. With an
// extra offset equal to the offset, the camera then stands at 14, where the width is 14.
float CameraFraming::MultiplierFor(float minViewWidth, float distance, float fieldOfView, float aspect) {
    const float across = 2.0f * distance * std::tan(fieldOfView * 0.5f * Mathf::Deg2Rad) * aspect;
    // Written as a negation so that a NaN width also gives 0, and a zero width is never divided
    // by.
    if (!(across > 0) || across >= minViewWidth) return 0;
    return minViewWidth / across - 1.0f;
}

void CameraFraming::Apply() {
    CameraFollow* rig = follow.Get();
    if (!rig) return;
    Camera* cam = rig->GetComponent<Camera>();
    // The size is stored before the camera check, so Update calls again only after the next size
    // change. Without a rig nothing is stored, and Update keeps trying.
    width_ = Screen::width(), height_ = Screen::height();
    if (!cam || height_ <= 0) return;
    rig->ExtraOffsetMultiplier =
        MultiplierFor(minViewWidth, glm::length(rig->offset), cam->fieldOfView, cam->aspect());
}

void CameraFraming::Update() {
    if (Screen::width() != width_ || Screen::height() != height_) Apply();
}

void CameraFraming::Describe(TypeBuilder<CameraFraming>& t) {
    t.Field("follow", &CameraFraming::follow).Field("minViewWidth", &CameraFraming::minViewWidth);
}

void CanvasPopupTrigger::Awake() {
    if (auto* g = gameobject.Get()) DefaultScale = g->transform()->localScale();
}

// The old tween is killed first so that growing and shrinking do not both write the scale. The
// goal is counted from DefaultScale, not the current scale, so repeated entries stop at the same
// size: 1 grows to 1.3.
void CanvasPopupTrigger::OnTriggerEnter(Collider&) {
    if (auto* g = gameobject.Get()) {
        Tweens::Kill(g->transform());
        DO::Scale(g->transform(), DefaultScale + Vector3(0.3f), 0.3f);
    }
}

void CanvasPopupTrigger::OnTriggerExit(Collider&) {
    if (auto* g = gameobject.Get()) {
        Tweens::Kill(g->transform());
        DO::Scale(g->transform(), DefaultScale, 0.1f);
    }
}

void CanvasPopupTrigger::Describe(TypeBuilder<CanvasPopupTrigger>& t) {
    t.Field("gameobject", &CanvasPopupTrigger::gameobject)
        .Field("DefaultScale", &CanvasPopupTrigger::DefaultScale);
}

// The start angle is set first because the tween runs from the current rotation: from 3 to -3
// degrees in 3 s and back, 6 s for a full swing.
void BoatRotator::Start() {
    transform()->SetLocalEulerAngles({3, 90, 0});
    DO::LocalRotate(transform(), {-3, 90, 0}, 3, RotateMode::Beyond360)
        .SetLoops(-1, LoopType::Yoyo)
        .SetEase(Ease::InOutSine);
}

// Both ends are fixed here, so later changes to translation or time do not alter the running
// motion.
void LocalMover::Start() {
    DO::LocalMove(transform(), transform()->localPosition() + translation, time)
        .SetLoops(-1, LoopType::Yoyo)
        .SetEase(Ease::InOutSine);
}

void LocalMover::Describe(TypeBuilder<LocalMover>& t) {
    t.Field("translation", &LocalMover::translation).Field("time", &LocalMover::time);
}

// Looking against the camera's forward and then turning 180 degrees leaves this object's forward
// equal to the camera's. Only the camera's direction counts, not its position, and later camera
// turns need another call.
void Rotate2DToCamera::Rotate() {
    RunState* gm = RunState::Current();
    Camera* cam = gm ? gm->mainCamera.Get() : nullptr;
    if (!cam) return;
    Transform* ct = cam->transform();
    transform()->LookAt(transform()->position() - ct->forward(), ct->up());
    transform()->Rotate({0, 180, 0});
}

void Rotate2DToCamera::Describe(TypeBuilder<Rotate2DToCamera>& t) {
    t.Method("Rotate", &Rotate2DToCamera::Rotate);
}

void SimpleRotator::Update() {
    transform()->Rotate(speed * Time::deltaTime());
}

void SimpleRotator::Describe(TypeBuilder<SimpleRotator>& t) {
    t.Field("speed", &SimpleRotator::speed);
}

void TruckBladeRotator::Update() {
    transform()->Rotate(Vector3(460, 0, 0) * Time::deltaTime());
}

void TweenRotator::Awake() {
    // A world rotation, unlike the boat's local rocking: under a turned parent the spin still
    // ends at the world angles (0, 0, -360).
    DO::Rotate(transform(), {0, 0, -360}, 1, RotateMode::Beyond360).SetLoops(-1, LoopType::Restart);
}

// The hook looks the camera up at each call, so it holds no pointer to a camera that may be gone.
void RegisterCameraTypes() {
    RegisterType<CameraFollow, Behaviour>("CameraFollow");
    RegisterType<CameraFraming, Behaviour>("CameraFraming");
    RegisterType<CanvasPopupTrigger, Behaviour>("CanvasPopupTrigger");
    RegisterType<BoatRotator, Behaviour>("BoatRotator");
    RegisterType<LocalMover, Behaviour>("LocalMover");
    RegisterType<Rotate2DToCamera, Behaviour>("Rotate2DToCamera");
    RegisterType<SimpleRotator, Behaviour>("SimpleRotator");
    RegisterType<TruckBladeRotator, Behaviour>("TruckBladeRotator");
    RegisterType<TweenRotator, Behaviour>("TweenRotator");
    // The player holds still while the camera presents a point of interest.
    Run::cameraPresenting = [] {
        auto cam = CameraFollow::Instance();
        return cam && cam->MovingToUnlocked();
    };
}

} // namespace Orvane
