/*
 * Turns the left mouse button or the first finger into press flags once a frame, and derives
 * swipes and object hit tests from them. Update sets the flags first and then calls CheckSwipe,
 * which notes the pointer on the press frame and raises onSwipe on the release frame. The 2D and
 * 3D hit tests read the same flags, so their answers depend on whether Update has already run in
 * that frame. The swipe listeners sit behind a mutex; the flags do not.
 */
#include "framework/input/Controls.h"

#include <array>
#include <span>

#include "framework/base/Logs.h"
#include "framework/base/PlatformUtils.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Types.h"
#include "platform/input/Input.h"
#include "platform/physics/Physics.h"

namespace Orvane {

using engine::Input;
using engine::TouchPhase;
using engine::Vector2;
using engine::Vector3;

namespace {

constexpr float kRaycast3DDistance = 100.0f; // world units

Vector2 Normalized(Vector2 v) {
    // The length check keeps a near-zero vector from being divided by zero; (3, 4) has length 5
    // and gives (0.6, 0.8).
    const float m = glm::length(v);
    return m > 1e-5f ? v / m : Vector2(0);
}

bool IsLiveObject(const engine::Collider* c) {
    return c && c->IsAlive() && c->gameObject() && c->gameObject()->IsAlive();
}

} // namespace

// ---------------------------------------------------------------- SwipeEvent

void SwipeEvent::Add(const void* tag, std::function<void(Swipe&)> fn) {
    std::lock_guard lock(mutex_);
    event_.Add(tag, std::move(fn));
}

void SwipeEvent::Remove(const void* tag) {
    std::lock_guard lock(mutex_);
    event_.Remove(tag);
}

void SwipeEvent::Clear() {
    std::lock_guard lock(mutex_);
    event_.Clear();
}

bool SwipeEvent::Empty() const {
    std::lock_guard lock(mutex_);
    return event_.Count() == 0;
}

void SwipeEvent::Raise(Swipe& swipe) {
    // The listeners run on a copy, after the lock is released: the mutex is not recursive, so a
    // listener that called Add or Remove under it would deadlock.
    engine::Event<Swipe&> listeners;
    {
        std::lock_guard lock(mutex_);
        listeners = event_;
    }
    listeners.Raise(swipe);
}

// ---------------------------------------------------------------- Controls

// Windows and macOS read the mouse, and so does our Linux desktop build (player and editor);
// phones read the first touch.
bool Controls::ReadsMouse() {
    const std::string& p = engine::Application::platform;
    return PlatformUtils::isWindows() || PlatformUtils::isMac() || p == "LinuxPlayer" || p == "LinuxEditor";
}

Vector2 Controls::TouchPosition() {
    if (ReadsMouse()) {
        const Vector3 m = Input::mousePosition();
        return {m.x, m.y};
    }
    return Input::touchCount() > 0 ? Input::GetTouch(0).position : Vector2(0);
}

bool Controls::Multitouch() {
    return Input::touchCount() > 1;
}

void Controls::Awake() {
    SceneSingleton<Controls>::Awake();
    // A value given to InputLocked before Awake is dropped, so the component starts unlocked.
    InputLocked = false;
}

void Controls::Update() {
    // Returning here skips CheckSwipe too, so a TouchUp left true by the lock cannot raise the
    // same swipe again each frame.
    if (InputLocked) return;
    if (ReadsMouse()) {
        // TouchDown and TouchUp are rewritten on every pass and so last one update, while
        // IsDragging changes only at the two edges and holds in between.
        if (Input::GetMouseButtonDown(0)) {
            TouchDown = true;
            IsDragging = true;
        } else {
            TouchDown = false;
        }
        if (Input::GetMouseButtonUp(0)) {
            TouchUp = true;
            IsDragging = false;
        } else {
            TouchUp = false;
        }
    } else if (PlatformUtils::isAndroid() || PlatformUtils::isApple()) {
        if (Input::touchCount() == 0) {
            TouchDown = TouchUp = IsDragging = false;
        } else {
            // The lifting frame keeps IsDragging; it falls on the first frame without a finger.
            const TouchPhase phase = Input::GetTouch(0).phase;
            if (phase == TouchPhase::Began) {
                TouchDown = true;
                IsDragging = true;
            } else {
                TouchDown = false;
            }
            TouchUp = phase == TouchPhase::Ended;
        }
    }
    CheckSwipe();
}

void Controls::CheckSwipe() {
    // Without listeners not even the press position is recorded.
    if (onSwipe.Empty()) return;
    if (TouchDown) firstPressPos = TouchPosition();
    if (!TouchUp) return;
    secondPressPos = TouchPosition();
    const Vector2 d = secondPressPos - firstPressPos;
    // The squared length is compared, so 1e-10 matches the 1e-5 limit in Normalized: a tap that
    // did not move raises nothing, and the direction below is never zero.
    if (glm::dot(d, d) < 1e-10f) return;
    swipe.start = firstPressPos;
    swipe.end = secondPressPos;
    // A drag from (100, 100) to (130, 400) moves by (30, 300), which normalises to about (0.10,
    // 0.995) and matches UP alone. The 0.5 limits accept directions within 30 degrees of an axis.
    tmp = Normalized(swipe.end - swipe.start);
    // Each match overwrites the one before; a diagonal matches none and keeps the last direction.
    if (tmp.y > 0 && tmp.x > -0.5f && tmp.x < 0.5f) swipe.Direction = SwipeDirection::UP;
    if (tmp.y < 0 && tmp.x > -0.5f && tmp.x < 0.5f) swipe.Direction = SwipeDirection::DOWN;
    if (tmp.y > -0.5f && tmp.y < 0.5f && tmp.x < 0) swipe.Direction = SwipeDirection::LEFT;
    if (tmp.y > -0.5f && tmp.y < 0.5f && tmp.x > 0) swipe.Direction = SwipeDirection::RIGHT;
    onSwipe.Raise(swipe);
}

// The flat colliders of this engine are ordinary colliders laid out in the x/y plane; a cast
// without a direction is the collider that contains the point.
RaycastHit2D Controls::Cast2D(Vector2 worldPoint) {
    // There is room for one collider, so where several overlap the point, the physics query
    // decides which is reported.
    std::array<engine::Collider*, 1> found{};
    RaycastHit2D result;
    if (engine::Physics::OverlapSphereNonAlloc(Vector3(worldPoint, 0.0f), 0.0f, found) > 0) {
        result.collider = found[0];
        result.point = worldPoint;
    }
    return result;
}

RaycastHit2D Controls::Raycast(Vector2 worldPoint) {
    hit = Cast2D(worldPoint);
    return hit;
}

engine::GameObject* Controls::Raycast3D() {
    // The release frame counts here as well, whereas Is2DObjectClicked needs TouchDown or
    // IsDragging.
    if (!TouchDown && !IsDragging && !TouchUp) return nullptr;
    engine::Camera* camera = engine::Camera::main();
    if (!camera) return nullptr;
    const engine::Ray ray = camera->ScreenPointToRay(Input::mousePosition());
    engine::RaycastHit rayHit;
    if (!engine::Physics::Raycast(ray.origin, ray.direction, rayHit, kRaycast3DDistance)) return nullptr;
    if (!IsLiveObject(rayHit.collider)) return nullptr;
    engine::GameObject* g = rayHit.collider->gameObject();
    Logs::D(g->name);
    return g;
}

bool Controls::Is3DObjectClicked(const engine::GameObject* gob) {
    const engine::GameObject* g = Raycast3D();
    return g && gob && g->GetInstanceID() == gob->GetInstanceID();
}

bool Controls::IsAny3DObjectClicked() {
    return Raycast3D() != nullptr;
}

bool Controls::Is2DObjectClicked(const engine::GameObject* gob, bool /*flag*/) {
    if (!TouchDown && !IsDragging) return false;
    engine::Camera* camera = engine::Camera::main();
    if (!camera) return false;
    auto toWorld = [camera](Vector2 screen) {
        return Vector2(camera->ScreenToWorldPoint(Vector3(screen, 0.0f)));
    };
    // A null gob is compared as id 0 instead of being dereferenced.
    const int gobId = gob ? gob->GetInstanceID() : 0;

    Raycast(toWorld(TouchPosition()));
    if (engine::Collider* c = hit.collider.Get(); IsLiveObject(c)) {
        // This records the main pointer's result only; the loop over touches below can return true
        // while touching stays false.
        touching = c->gameObject()->GetInstanceID() == gobId;
        if (touching) return true;
    } else {
        touching = false;
    }
    if (Input::touchCount() > 1) {
        for (const engine::Touch& t : Input::touches()) {
            touchPos = toWorld(t.position);
            hit2 = Cast2D(touchPos);
            if (engine::Collider* c = hit2.collider.Get();
                IsLiveObject(c) && c->gameObject()->GetInstanceID() == gobId)
                return true;
        }
    }
    return false;
}

void Controls::Describe(engine::TypeBuilder<Controls>& t) {
    t.Field("InputLocked", &Controls::InputLocked);
}

} // namespace Orvane
