// Pointer, touch and key state of one frame, and the source the host feeds with its events.
//
// The host pushes raw events into InputSource at any time during a frame; in the frame's input
// phase they become the state that Input reports for the rest of the frame. "Went down" and
// "went up" are true for exactly one frame: a control (a mouse button, a key, a finger) changes
// at most once per frame, so a press and a release that arrive between two frames are seen over
// two frames, in their order. Positions are in screen pixels from the bottom-left corner.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Math.h"

namespace engine {

enum class KeyCode {
    None,
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Alpha0,
    Alpha1,
    Alpha2,
    Alpha3,
    Alpha4,
    Alpha5,
    Alpha6,
    Alpha7,
    Alpha8,
    Alpha9,
    Space,
    Return,
    Escape,
    Backspace,
    Tab,
    UpArrow,
    DownArrow,
    LeftArrow,
    RightArrow,
    LeftShift,
    RightShift,
    LeftControl,
    RightControl,
    LeftAlt,
    RightAlt,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    Count
};

// The key's name as scripts and logs write it ("T", "Escape", "Alpha1"), or "None".
std::string KeyCodeName(KeyCode key);
// The key of a name (case-insensitive); KeyCode::None when there is none.
KeyCode KeyCodeFromName(std::string_view name);

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vector2 position{0};
    Vector2 deltaPosition{0}; // pixels moved since the previous frame
    TouchPhase phase = TouchPhase::Began;
};

// True on the phone platforms ("Android", "IPhonePlayer"), where the mouse is the first touch.
bool IsPhonePlatform();

class Input {
public:
    static constexpr int kMouseButtons = 3; // 0 left, 1 right, 2 middle

    // The button is held this frame.
    static bool GetMouseButton(int button);
    // The button went down in this frame.
    static bool GetMouseButtonDown(int button);
    // The button went up in this frame.
    static bool GetMouseButtonUp(int button);
    // Pointer position in pixels from the bottom-left corner (z is 0).
    static Vector3 mousePosition();

    // Fingers on the screen this frame, ended ones included for the frame in which they lift.
    static int touchCount();
    // The touch at `index` (0 to touchCount() - 1); a default touch when out of range.
    static Touch GetTouch(int index);
    static const std::vector<Touch>& touches();
    // Phones report touches; the desktop reports them only when a host pushes some.
    static bool touchSupported() { return IsPhonePlatform(); }

    static bool GetKey(KeyCode key);
    static bool GetKeyDown(KeyCode key);
    static bool GetKeyUp(KeyCode key);

    // With multi-touch off only the first finger down is reported; the others are ignored
    // until it lifts.
    static inline bool multiTouchEnabled = true;

private:
    friend class InputSource;
    struct ControlState {
        bool held, down, up;
    };
    static inline ControlState mouse_[kMouseButtons]{};
    static inline ControlState keys_[static_cast<int>(KeyCode::Count)]{};
    static inline Vector2 mousePosition_{0};
    static inline std::vector<Touch> touches_{};
};

// Where the host's events go. The queue keeps their order across controls.
class InputSource {
public:
    static void PushMouseButton(int button, bool down);
    static void PushMouseMove(Vector2 position);
    // A finger event: Began, Moved, Ended or Canceled (Stationary is what a frame without
    // events reports).
    static void PushTouch(int fingerId, TouchPhase phase, Vector2 position);
    static void PushKey(KeyCode key, bool down);

    // Turns the queued events into this frame's state (the input phase calls it).
    static void Process();
    // Events waiting for a later frame.
    static size_t Pending() { return queue_.size(); }
    // Drops the queue and every held control.
    static void Reset();

private:
    enum class Kind { MouseButton, MouseMove, Touch, Key };
    struct Event {
        Kind kind;
        int code = 0; // button, finger or key
        bool down = false;
        TouchPhase phase = TouchPhase::Began;
        Vector2 position{0};
    };
    static inline std::vector<Event> queue_{};
    static inline std::vector<int> ignoredFingers_{}; // extra fingers while multi-touch is off
    static bool ApplyTouch(int finger, TouchPhase phase, Vector2 position, std::vector<int>& changed);
};

// Adds the input phase's system (script playback, then the source) once; also clears the
// state when the engine resets.
void RegisterInputSystem();

} // namespace engine
