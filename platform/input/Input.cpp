/*
 * Queues raw mouse, touch and key events and turns them, once per frame, into the state that the
 * Input getters read. The InputSource push methods only append to the queue; Process clears last
 * frame's transitions and then applies events in order. A button, key or finger makes at most one
 * transition per frame, so a quick press and release is seen over two frames rather than lost. On
 * phone platforms the left mouse button also acts as finger 0. RegisterInputSystem ties this to
 * the engine's frame and reset.
 */
#include "platform/input/Input.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "platform/engine/Camera.h"
#include "platform/engine/Engine.h"
#include "platform/input/InputScript.h"

namespace engine {

namespace {

// Names in KeyCode order.
constexpr std::array<const char*, static_cast<size_t>(KeyCode::Count)> kKeyNames = {
    "None",       "A",         "B",          "C",           "D",
    "E",          "F",         "G",          "H",           "I",
    "J",          "K",         "L",          "M",           "N",
    "O",          "P",         "Q",          "R",           "S",
    "T",          "U",         "V",          "W",           "X",
    "Y",          "Z",         "Alpha0",     "Alpha1",      "Alpha2",
    "Alpha3",     "Alpha4",    "Alpha5",     "Alpha6",      "Alpha7",
    "Alpha8",     "Alpha9",    "Space",      "Return",      "Escape",
    "Backspace",  "Tab",       "UpArrow",    "DownArrow",   "LeftArrow",
    "RightArrow", "LeftShift", "RightShift", "LeftControl", "RightControl",
    "LeftAlt",    "RightAlt",  "F1",         "F2",          "F3",
    "F4",         "F5",        "F6",         "F7",          "F8",
    "F9",         "F10",       "F11",        "F12"};

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    // The casts matter: std::tolower is undefined for a negative char other than EOF.
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

bool Contains(const std::vector<int>& v, int x) {
    return std::find(v.begin(), v.end(), x) != v.end();
}

void Erase(std::vector<int>& v, int x) {
    v.erase(std::remove(v.begin(), v.end(), x), v.end());
}

bool IsTransition(TouchPhase p) {
    return p == TouchPhase::Began || p == TouchPhase::Ended || p == TouchPhase::Canceled;
}

} // namespace

std::string KeyCodeName(KeyCode key) {
    auto i = static_cast<size_t>(key);
    // A value outside the enum, a negative one included (it becomes a huge index), reads as
    // "None".
    return i < kKeyNames.size() ? kKeyNames[i] : "None";
}

KeyCode KeyCodeFromName(std::string_view name) {
    // Starts at 1 because "None" and an unknown name both give KeyCode::None below.
    for (size_t i = 1; i < kKeyNames.size(); ++i)
        if (EqualsIgnoreCase(name, kKeyNames[i])) return static_cast<KeyCode>(i);
    return KeyCode::None;
}

bool IsPhonePlatform() {
    return Application::platform == "Android" || Application::platform == "IPhonePlayer";
}

// ---------------------------------------------------------------- Input

bool Input::GetMouseButton(int b) {
    return b >= 0 && b < kMouseButtons && mouse_[b].held;
}
bool Input::GetMouseButtonDown(int b) {
    return b >= 0 && b < kMouseButtons && mouse_[b].down;
}
bool Input::GetMouseButtonUp(int b) {
    return b >= 0 && b < kMouseButtons && mouse_[b].up;
}
Vector3 Input::mousePosition() {
    return {mousePosition_.x, mousePosition_.y, 0.0f};
}

int Input::touchCount() {
    return static_cast<int>(touches_.size());
}
Touch Input::GetTouch(int index) {
    // A bad index gives a default Touch rather than reading past the list.
    if (index < 0 || index >= touchCount()) return Touch{};
    return touches_[static_cast<size_t>(index)];
}
const std::vector<Touch>& Input::touches() {
    // This is the live list, not a copy: the next Process or Reset changes it.
    return touches_;
}

static bool ValidKey(KeyCode k) {
    // Count and None are both excluded, so a key that passes can index keys_.
    return k > KeyCode::None && k < KeyCode::Count;
}
bool Input::GetKey(KeyCode k) {
    return ValidKey(k) && keys_[static_cast<int>(k)].held;
}
bool Input::GetKeyDown(KeyCode k) {
    return ValidKey(k) && keys_[static_cast<int>(k)].down;
}
bool Input::GetKeyUp(KeyCode k) {
    return ValidKey(k) && keys_[static_cast<int>(k)].up;
}

// ---------------------------------------------------------------- InputSource

void InputSource::PushMouseButton(int button, bool down) {
    // The button number is not checked here; Process drops one that is out of range.
    queue_.push_back({Kind::MouseButton, button, down, TouchPhase::Began, {}});
}
void InputSource::PushMouseMove(Vector2 position) {
    queue_.push_back({Kind::MouseMove, 0, false, TouchPhase::Began, position});
}
void InputSource::PushTouch(int fingerId, TouchPhase phase, Vector2 position) {
    queue_.push_back({Kind::Touch, fingerId, false, phase, position});
}
void InputSource::PushKey(KeyCode key, bool down) {
    queue_.push_back({Kind::Key, static_cast<int>(key), down, TouchPhase::Began, {}});
}

// Applies one touch event to the live list. Returns true, and adds the finger to changed, only
// when a touch really began or ended; Process uses that list to hold back a second transition of
// the same finger.
bool InputSource::ApplyTouch(int finger, TouchPhase phase, Vector2 position, std::vector<int>& changed) {
    auto& touches = Input::touches_;
    auto it =
        std::find_if(touches.begin(), touches.end(), [&](const Touch& t) { return t.fingerId == finger; });
    switch (phase) {
    case TouchPhase::Began: {
        // A new press gives a finger that was ignored before a fresh chance.
        Erase(ignoredFingers_, finger);
        if (it != touches.end()) break; // already down: a repeated begin changes nothing
        if (!Input::multiTouchEnabled && !touches.empty()) {
            // With multi-touch off, a second finger is remembered until it lifts, so that its
            // release is swallowed too.
            ignoredFingers_.push_back(finger);
            break;
        }
        touches.push_back(Touch{finger, position, Vector2(0), TouchPhase::Began});
        changed.push_back(finger);
        return true;
    }
    case TouchPhase::Moved:
    case TouchPhase::Stationary:
        if (it == touches.end() || Contains(ignoredFingers_, finger)) break;
        // Deltas add up over the frame: moves from (10, 10) to (14, 10) and then (14, 13) give (4,
        // 3).
        it->deltaPosition += position - it->position;
        it->position = position;
        // A touch that began this frame keeps Began even if it also moves, so the game does not
        // miss the start.
        if (it->phase == TouchPhase::Stationary && it->deltaPosition != Vector2(0))
            it->phase = TouchPhase::Moved;
        break;
    case TouchPhase::Ended:
    case TouchPhase::Canceled:
        if (Contains(ignoredFingers_, finger)) {
            Erase(ignoredFingers_, finger);
            break;
        }
        if (it == touches.end()) break;
        it->deltaPosition += position - it->position;
        it->position = position;
        it->phase = phase;
        changed.push_back(finger);
        return true;
    }
    return false;
}

void InputSource::Process() {
    // Only the one-frame flags are cleared; held lasts until a release is processed.
    for (auto& m : Input::mouse_)
        m.down = m.up = false;
    for (auto& k : Input::keys_)
        k.down = k.up = false;
    auto& touches = Input::touches_;
    // Touches that ended last frame were kept so the game could see the final phase for one frame;
    // now they go.
    touches.erase(std::remove_if(touches.begin(), touches.end(),
                                 [](const Touch& t) {
                                     return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
                                 }),
                  touches.end());
    for (auto& t : touches) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = Vector2(0);
    }

    const bool phone = IsPhonePlatform();
    bool mouseChanged[Input::kMouseButtons] = {};
    bool keyChanged[static_cast<int>(KeyCode::Count)] = {};
    std::vector<int> fingersChanged;
    size_t i = 0;
    for (; i < queue_.size(); ++i) {
        const Event e = queue_[i];
        bool defer = false;
        switch (e.kind) {
        case Kind::MouseMove:
            Input::mousePosition_ = e.position;
            // Without the button held there is no finger down, so a hovering mouse moves no touch.
            if (phone && Input::mouse_[0].held) ApplyTouch(0, TouchPhase::Moved, e.position, fingersChanged);
            break;
        case Kind::MouseButton: {
            if (e.code < 0 || e.code >= Input::kMouseButtons) break;
            auto& m = Input::mouse_[e.code];
            // Tested before the deferral below, so a repeat is dropped and does not hold up the
            // queue.
            if (m.held == e.down) break; // a repeat changes nothing
            const bool asTouch = phone && e.code == 0;
            // Finger 0 may also have changed through a real touch event. If it ended this frame it
            // is still in the list, and a new Began would be taken for a repeat and lost, so the
            // button waits.
            if (mouseChanged[e.code] || (asTouch && Contains(fingersChanged, 0))) {
                defer = true;
                break;
            }
            mouseChanged[e.code] = true;
            m.held = e.down;
            (e.down ? m.down : m.up) = true;
            if (asTouch)
                ApplyTouch(0, e.down ? TouchPhase::Began : TouchPhase::Ended, Input::mousePosition_,
                           fingersChanged);
            break;
        }
        case Kind::Touch:
            // Only begins and ends wait for the next frame; moves are merged into the current one.
            if (IsTransition(e.phase) && Contains(fingersChanged, e.code)) {
                defer = true;
                break;
            }
            ApplyTouch(e.code, e.phase, e.position, fingersChanged);
            break;
        case Kind::Key: {
            if (!ValidKey(static_cast<KeyCode>(e.code))) break;
            auto& k = Input::keys_[e.code];
            if (k.held == e.down) break;
            if (keyChanged[e.code]) {
                defer = true;
                break;
            }
            keyChanged[e.code] = true;
            k.held = e.down;
            (e.down ? k.down : k.up) = true;
            break;
        }
        }
        // Stops at the deferred event instead of skipping it, so later events keep their order.
        // With press, release and move queued, this frame applies the press and the next one the
        // release and the move.
        if (defer) break;
    }
    // Here i is the deferred event, which stays at the front, or the queue's size, which empties
    // it.
    queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(i));
}

// Held buttons and keys are let go without an up flag, and events still queued are dropped.
void InputSource::Reset() {
    queue_.clear();
    ignoredFingers_.clear();
    for (auto& m : Input::mouse_)
        m = {false, false, false};
    for (auto& k : Input::keys_)
        k = {false, false, false};
    Input::touches_.clear();
    Input::mousePosition_ = Vector2(0);
}

void RegisterInputSystem() {
    // A second registration would run Process twice a frame, and the second pass would clear the
    // down and up flags set by the first.
    static bool done = false;
    if (done) return;
    done = true;
    Engine::AddSystem(Phase::Input, "input", [] {
        // Feed comes first, so events it pushes are applied in the same frame.
        InputScript::Feed();
        InputSource::Process();
    });
    Engine::AddResetListener([] {
        // The script is stopped before the queue is cleared, so nothing it has queued by then is
        // left over.
        InputScript::Stop();
        InputSource::Reset();
    });
}

} // namespace engine
