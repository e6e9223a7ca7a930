// Timed pointer and key input for the headless host and for tests: a list of steps, each at a
// time in seconds of real time since playback began, fed into InputSource in the input phase of
// the frame whose clock has reached it. The file format is described in docs/input-script.md.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/input/Input.h"

namespace engine {

class InputScript {
public:
    enum class Action { Press, Release, Move, Drag, Key, KeyDown, KeyUp, Alert };
    struct Step {
        double t = 0; // seconds after playback began
        Action action = Action::Move;
        std::optional<Vector2> position{}; // pixels from the bottom-left; a release may omit it
        double over = 0;                   // drag: seconds the move lasts
        int button = 0;                    // press and release: mouse button
        KeyCode key = KeyCode::None;
        std::string alert{}; // alert: the button that answers the platform's alert
    };

    // Reads a script file; throws std::runtime_error naming the file and line of a bad step.
    static InputScript Load(const std::string& path);
    // Reads script text; `name` names it in errors.
    static InputScript Parse(std::string_view text, const std::string& name = "script");

    // Building a script in code (tests). Times need not be in order.
    InputScript& Press(double t, Vector2 position, int button = 0);
    InputScript& Release(double t, std::optional<Vector2> position = std::nullopt, int button = 0);
    InputScript& Move(double t, Vector2 position);
    InputScript& Drag(double t, Vector2 to, double over);
    // A tap of a key: down at t, up in the following frame.
    InputScript& Key(double t, KeyCode key);
    InputScript& KeyDown(double t, KeyCode key);
    InputScript& KeyUp(double t, KeyCode key);
    // An answer to the platform's alert ("positive", "neutral" or "cancel"): handed to `onAlert`
    // at t; the host taps that button of the alert up then, or of the next one shown.
    InputScript& Alert(double t, std::string answer);
    static inline std::function<void(const std::string&)> onAlert{};

    const std::vector<Step>& steps() const { return steps_; }
    // Time at which the last step has been fed completely.
    double Duration() const;

    // Plays `script` from the next input phase on, replacing any script that plays.
    static void Play(InputScript script);
    // Loads and plays a file; returns an error text, or empty (the host's --script hook).
    static std::string PlayFile(const std::string& path);
    static bool IsPlaying();
    // Seconds of playback so far.
    static double Clock();
    static void Stop();
    // Feeds the steps that are due (the input phase calls it before InputSource::Process).
    static void Feed();

private:
    InputScript& Add(Step s);
    std::vector<Step> steps_;
};

} // namespace engine
