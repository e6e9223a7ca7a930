// The input state of the game: the pointer turned into per-frame flags (a press began, a press
// ended, a press is held), from the left mouse button on desktop builds and from the first touch
// on phones; with a swipe detector and pointer ray casts that the game keeps but does not use.
#pragma once

#include <functional>
#include <mutex>

#include "framework/base/SceneSingleton.h"
#include "platform/engine/EnumNames.h"
#include "platform/engine/Event.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/TypesFwd.h"
#include "platform/physics/Collider.h"

namespace Orvane {

enum class SwipeDirection { LEFT = 0, UP = 1, RIGHT = 2, DOWN = 3 };

// One swipe: screen positions (pixels) where the press began and where it was released.
struct Swipe {
    engine::Vector2 start{0};
    engine::Vector2 end{0};
    SwipeDirection Direction = SwipeDirection::LEFT;
};

// Result of a ray cast in the x/y plane, the plane of the game's flat (2D) colliders.
struct RaycastHit2D {
    engine::Ref<engine::Collider> collider;
    engine::Vector2 point{0};
    explicit operator bool() const { return collider.Get() != nullptr; }
};

// The swipe listeners. Adding and removing may happen from any thread; listeners are called on
// the main thread, with the list as it stood when the swipe was raised.
class SwipeEvent {
public:
    template <typename C>
    void Add(C* obj, void (C::*fn)(Swipe&)) {
        std::lock_guard lock(mutex_);
        event_.Add(obj, fn);
    }
    template <typename C>
    void Remove(C* obj, void (C::*fn)(Swipe&)) {
        std::lock_guard lock(mutex_);
        event_.Remove(obj, fn);
    }
    void Add(const void* tag, std::function<void(Swipe&)> fn);
    void Remove(const void* tag);
    void Clear();
    bool Empty() const;
    void Raise(Swipe& swipe);

private:
    mutable std::mutex mutex_;
    engine::Event<Swipe&> event_;
};

class Controls : public SceneSingleton<Controls> {
public:
    // While true the per-frame update does nothing, so the flags keep their last values.
    bool InputLocked = false;
    // A press began in this frame.
    bool TouchDown = false;
    // The press ended in this frame.
    bool TouchUp = false;
    // A press is held (on phones also in the frame in which the finger lifts).
    bool IsDragging = false;
    SwipeEvent onSwipe;
    RaycastHit2D hit;  // last result of Raycast
    RaycastHit2D hit2; // last result of the per-touch casts of Is2DObjectClicked
    bool touching = false;
    engine::Vector2 touchPos{0}; // world point of the last touch examined by Is2DObjectClicked
    Swipe swipe;                 // the one record handed to every swipe listener
    engine::Vector2 tmp{0};      // the last swipe's normalised direction
    engine::Vector2 firstPressPos{0};
    engine::Vector2 secondPressPos{0};

    // The pointer in screen pixels: the mouse on desktop builds, touch 0 on phones (zero with no
    // finger down).
    static engine::Vector2 TouchPosition();
    // More than one finger touches the screen.
    static bool Multitouch();
    // Drops every swipe listener.
    void ClearOnSwipeListeners() { onSwipe.Clear(); }

    // The flat collider under the world point touchPos (a cast with no direction); kept in hit.
    RaycastHit2D Raycast(engine::Vector2 worldPoint);
    // While a flag is set: the object whose collider the main camera's ray through the mouse meets
    // first within 100 units, else null.
    engine::GameObject* Raycast3D();
    // The same cast hits gob.
    bool Is3DObjectClicked(const engine::GameObject* gob);
    // The same cast hits any live object.
    bool IsAny3DObjectClicked();
    // While a press is down or held: the pointer (or, with several fingers, any finger) is on
    // gob's flat collider. The flag is not read.
    bool Is2DObjectClicked(const engine::GameObject* gob, bool flag);

    static void Describe(engine::TypeBuilder<Controls>& t);

protected:
    void Awake() override;
    void Update() override;

private:
    static bool ReadsMouse();
    static RaycastHit2D Cast2D(engine::Vector2 worldPoint);
    void CheckSwipe();
};

} // namespace Orvane

WC_ENUM_NAMES(Orvane::SwipeDirection, Orvane::SwipeDirection::LEFT, Orvane::SwipeDirection::UP,
              Orvane::SwipeDirection::RIGHT, Orvane::SwipeDirection::DOWN)
