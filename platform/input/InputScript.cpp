/*
 * Reads input scripts, one JSON object per line, into a list of timed steps, and plays such a list
 * into InputSource as if a host had sent the events. Parsing checks each line fully and throws at
 * the first bad one, so a script plays whole or not at all. Playback is one process-wide state:
 * Play replaces it, Feed advances it once per input phase, and Stop clears it. Feed measures time
 * from its own first call after Play, moves running drags, then emits the steps that have come
 * due. It ends playback once no step, drag or key release is outstanding.
 */
#include "platform/input/InputScript.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "platform/engine/Time.h"

namespace engine {

namespace {

using json = nlohmann::json;

// Floating clocks of 1/60 s steps land a hair below whole multiples; a step that is due within
// this much counts as due.
constexpr double kClockSlack = 1e-6;

// The latest time a step may name, and the longest drag: a year of seconds. Far beyond any run,
// and small enough that a time plus a drag stays an exact-enough number of seconds.
constexpr double kMaxSeconds = 365.0 * 24 * 3600;

// State of the one running script. Assigning a fresh Playback is the reset, so a new field needs a
// default that means idle.
struct Playback {
    bool playing = false;
    // False until the first Feed, which then takes its own time as the zero of the clock.
    bool started = false;
    double startRealtime = 0;
    double clock = 0;
    // Sorted by time in Play; next is the index of the first step not yet fed and moves only
    // forward.
    std::vector<InputScript::Step> steps;
    size_t next = 0;
    Vector2 pointer{0}; // where the script last put the pointer
    struct ActiveDrag {
        double t0, over;
        Vector2 from, to;
    };
    // Drags that have begun but not reached their end; finished ones are erased in Feed.
    std::vector<ActiveDrag> drags;
    std::vector<KeyCode> keysToRelease; // taps pressed in the previous frame
};

// Share of a drag done at `clock`: exact in between, 1 once its end is due.
double DragShare(double t0, double over, double clock) {
    // Testing for a zero length first also keeps the division below from dividing by zero. With t0
    // 1 and over 2, clock 2 gives 0.5, while clock 2.9999995 lies within the slack of the end and
    // gives exactly 1, which is what lets Feed drop the drag.
    if (over <= 0 || clock + kClockSlack >= t0 + over) return 1.0;
    // The lower bound matters for a drag started early by the slack: its clock is still a hair
    // below t0 and the raw share would be negative.
    return std::clamp((clock - t0) / over, 0.0, 1.0);
}

Playback& P() {
    static Playback p;
    return p;
}

// A coordinate that a float holds: a finite number no larger than the float's range.
bool IsPixel(const json& j) {
    // The type test has to come first, since get throws on a value that is not a number.
    return j.is_number() && std::abs(j.get<double>()) <= std::numeric_limits<float>::max();
}

Vector2 ReadPoint(const json& j, const std::string& where) {
    if (!j.is_array() || j.size() != 2 || !IsPixel(j[0]) || !IsPixel(j[1]))
        throw std::runtime_error(where + ": expected [x, y] in pixels");
    return {j[0].get<float>(), j[1].get<float>()};
}

// Seconds of a time or a duration: a number from 0 up to kMaxSeconds.
bool IsSeconds(const json& j) {
    return j.is_number() && j.get<double>() >= 0 && j.get<double>() <= kMaxSeconds;
}

// A mouse button number, compared as the integer the text spells, not as an int it wraps to.
bool IsButton(const json& j) {
    // The parser stores non-negative integers as unsigned. Read as a 32-bit int, 4294967296 would
    // wrap to 0 and pass for the left button. A fraction form such as 1.0 is no integer here and
    // is refused.
    if (j.is_number_unsigned())
        return j.get<std::uint64_t>() < static_cast<std::uint64_t>(Input::kMouseButtons);
    return j.is_number_integer() && j.get<std::int64_t>() >= 0 &&
           j.get<std::int64_t>() < Input::kMouseButtons;
}

KeyCode ReadKey(const json& j, const std::string& where) {
    if (!j.is_string()) throw std::runtime_error(where + ": expected a key name");
    KeyCode k = KeyCodeFromName(j.get<std::string>());
    // The name "None" is refused along with unknown names, as both yield KeyCode::None.
    if (k == KeyCode::None)
        throw std::runtime_error(where + ": unknown key \"" + j.get<std::string>() + "\"");
    return k;
}

} // namespace

// Appends in call order without checking or sorting; Play does the sorting on its own copy.
InputScript& InputScript::Add(Step s) {
    steps_.push_back(s);
    return *this;
}
InputScript& InputScript::Press(double t, Vector2 p, int button) {
    return Add({t, Action::Press, p, 0, button, KeyCode::None});
}
InputScript& InputScript::Release(double t, std::optional<Vector2> p, int button) {
    return Add({t, Action::Release, p, 0, button, KeyCode::None});
}
InputScript& InputScript::Move(double t, Vector2 p) {
    return Add({t, Action::Move, p, 0, 0, KeyCode::None});
}
InputScript& InputScript::Drag(double t, Vector2 to, double over) {
    // A negative length becomes 0, which makes the drag a jump to its target.
    return Add({t, Action::Drag, to, std::max(0.0, over), 0, KeyCode::None});
}
InputScript& InputScript::Key(double t, KeyCode key) {
    return Add({t, Action::Key, std::nullopt, 0, 0, key});
}
InputScript& InputScript::KeyDown(double t, KeyCode key) {
    return Add({t, Action::KeyDown, std::nullopt, 0, 0, key});
}
InputScript& InputScript::KeyUp(double t, KeyCode key) {
    return Add({t, Action::KeyUp, std::nullopt, 0, 0, key});
}

InputScript& InputScript::Alert(double t, std::string answer) {
    return Add({t, Action::Alert, std::nullopt, 0, 0, KeyCode::None, std::move(answer)});
}

// Steps may be out of order, so the maximum is searched: a drag at 1 lasting 3 ends at 4 and
// outlasts a release at 2. The key-up of a tap, one frame later, is not counted. An empty script
// gives 0.
double InputScript::Duration() const {
    double d = 0;
    for (auto& s : steps_)
        d = std::max(d, s.t + (s.action == Action::Drag ? s.over : 0.0));
    return d;
}

InputScript InputScript::Parse(std::string_view text, const std::string& name) {
    InputScript script;
    std::istringstream in{std::string(text)};
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        const std::string where = name + ":" + std::to_string(lineNo);
        size_t first = line.find_first_not_of(" \t\r");
        // Skipped lines still count in lineNo, so errors name the line as an editor shows it.
        if (first == std::string::npos || line[first] == '#') continue;
        json j;
        try {
            j = json::parse(line);
        } catch (const json::out_of_range& e) {
            throw std::runtime_error(where + ": a number too large to read (" + e.what() + ")");
        } catch (const json::exception& e) {
            throw std::runtime_error(where + ": not a JSON object (" + e.what() + ")");
        }
        if (!j.is_object()) throw std::runtime_error(where + ": not a JSON object");
        if (!j.contains("t") || !j["t"].is_number() || j["t"].get<double>() < 0)
            throw std::runtime_error(where + ": needs \"t\", seconds from the start (0 or more)");
        if (!IsSeconds(j["t"])) throw std::runtime_error(where + ": \"t\" is more than a year of seconds");
        const double t = j["t"].get<double>();
        int button = 0;
        if (j.contains("button")) {
            if (!IsButton(j["button"])) throw std::runtime_error(where + ": \"button\" must be 0, 1 or 2");
            button = j["button"].get<int>();
        }
        int actions = 0;
        for (const char* k : {"press", "release", "move", "drag", "key", "keydown", "keyup", "alert"})
            actions += j.contains(k) ? 1 : 0;
        // Counting the action members refuses a line with two actions, which the chain below would
        // otherwise cut down to the first match. Other unknown members are ignored.
        if (actions != 1)
            throw std::runtime_error(
                where + ": needs exactly one of press, release, move, drag, key, keydown, keyup, alert");
        if (j.contains("alert")) {
            const json& a = j["alert"];
            if (!a.is_string() || (a != "positive" && a != "neutral" && a != "cancel"))
                throw std::runtime_error(where + ": \"alert\" is \"positive\", \"neutral\" or \"cancel\"");
            script.Alert(t, a.get<std::string>());
        } else if (j.contains("press")) {
            script.Press(t, ReadPoint(j["press"], where), button);
        } else if (j.contains("release")) {
            const json& r = j["release"];
            // A release given as true happens wherever the pointer is; false is refused by the
            // last branch.
            if (r.is_boolean() && r.get<bool>())
                script.Release(t, std::nullopt, button);
            else if (r.is_array())
                script.Release(t, ReadPoint(r, where), button);
            else
                throw std::runtime_error(where + ": \"release\" is true or [x, y]");
        } else if (j.contains("move")) {
            script.Move(t, ReadPoint(j["move"], where));
        } else if (j.contains("drag")) {
            double over = 0;
            if (j.contains("over")) {
                if (!j["over"].is_number() || j["over"].get<double>() < 0)
                    throw std::runtime_error(where + ": \"over\" is seconds (0 or more)");
                if (!IsSeconds(j["over"]))
                    throw std::runtime_error(where + ": \"over\" is more than a year of seconds");
                over = j["over"].get<double>();
            }
            script.Drag(t, ReadPoint(j["drag"], where), over);
        } else if (j.contains("key")) {
            script.Key(t, ReadKey(j["key"], where));
        } else if (j.contains("keydown")) {
            script.KeyDown(t, ReadKey(j["keydown"], where));
        } else {
            script.KeyUp(t, ReadKey(j["keyup"], where));
        }
    }
    return script;
}

InputScript InputScript::Load(const std::string& path) {
    // A folder opens as a stream on this system and reads as nothing: it would play as an
    // empty script.
    std::error_code ec;
    // With the error code overload a missing path does not throw here; it falls through to the
    // open check below.
    if (std::filesystem::is_directory(path, ec))
        throw std::runtime_error("cannot read input script " + path + ": it is a folder");
    std::ifstream f(path);
    if (!f) throw std::runtime_error("cannot read input script " + path);
    std::stringstream ss;
    ss << f.rdbuf();
    if (f.bad()) throw std::runtime_error("cannot read input script " + path + ": read error");
    return Parse(ss.str(), path);
}

void InputScript::Play(InputScript script) {
    Playback& p = P();
    p = Playback{};
    p.steps = std::move(script.steps_);
    // The sort must be stable: a press and a release written for the same time keep their written
    // order.
    std::stable_sort(p.steps.begin(), p.steps.end(), [](const Step& a, const Step& b) { return a.t < b.t; });
    // A drag that comes before any press or move starts from where the pointer really is.
    p.pointer = Vector2(Input::mousePosition());
    p.playing = true;
}

std::string InputScript::PlayFile(const std::string& path) {
    try {
        // Load runs before Play touches the state, so a file that fails to load leaves the current
        // script playing.
        Play(Load(path));
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

bool InputScript::IsPlaying() {
    return P().playing;
}
// Keeps the value of the last Feed after a script has run out; Play and Stop set it back to 0.
double InputScript::Clock() {
    return P().clock;
}
void InputScript::Stop() {
    P() = Playback{};
}

void InputScript::Feed() {
    Playback& p = P();
    if (!p.playing) return;
    const double now = Time::realtimeSinceStartupAsDouble();
    if (!p.started) {
        p.started = true;
        p.startRealtime = now;
    }
    p.clock = now - p.startRealtime;
    // The slack is used for deciding what is due; p.clock stays unpadded. A step at 0.05 is fed
    // when the clock reads 0.0499999999.
    const double clock = p.clock + kClockSlack;

    // Ups of last frame's taps are queued before the new steps, so the same key tapped again now
    // gets its up first and then its down.
    for (KeyCode k : p.keysToRelease)
        InputSource::PushKey(k, false);
    p.keysToRelease.clear();

    // Drags under way move first, so a step due in the same frame sees their position.
    for (auto it = p.drags.begin(); it != p.drags.end();) {
        const double f = DragShare(it->t0, it->over, p.clock);
        p.pointer = it->from + (it->to - it->from) * static_cast<float>(f);
        InputSource::PushMouseMove(p.pointer);
        // Erasing yields the next drag, so the loop header has no increment of its own.
        it = f >= 1.0 ? p.drags.erase(it) : it + 1;
    }

    // After a long frame several steps are fed at once, in order. Stopping at the first step not
    // yet due relies on the sort.
    for (; p.next < p.steps.size() && p.steps[p.next].t <= clock; ++p.next) {
        const Step& s = p.steps[p.next];
        switch (s.action) {
        case Action::Press:
            // Press, Move and Drag can be dereferenced unchecked because their builders require a
            // position; a release may lack one.
            p.pointer = *s.position;
            // The move is queued ahead of the button so that the press lands at its own position.
            InputSource::PushMouseMove(p.pointer);
            InputSource::PushMouseButton(s.button, true);
            break;
        case Action::Release:
            if (s.position) {
                p.pointer = *s.position;
                InputSource::PushMouseMove(p.pointer);
            }
            InputSource::PushMouseButton(s.button, false);
            break;
        case Action::Move:
            p.pointer = *s.position;
            InputSource::PushMouseMove(p.pointer);
            break;
        case Action::Drag: {
            // The drag counts from its scripted time, not from this frame, so a late frame catches
            // up: a drag at 1 lasting 2, first seen at clock 1.5, begins a quarter of the way
            // along.
            Playback::ActiveDrag d{s.t, s.over, p.pointer, *s.position};
            const double f = DragShare(d.t0, d.over, p.clock);
            p.pointer = d.from + (d.to - d.from) * static_cast<float>(f);
            InputSource::PushMouseMove(p.pointer);
            if (f < 1.0) p.drags.push_back(d);
            break;
        }
        case Action::Key:
            InputSource::PushKey(s.key, true);
            // The up waits for the next Feed, and the waiting entry keeps playback alive until
            // then.
            p.keysToRelease.push_back(s.key);
            break;
        case Action::KeyDown:
            InputSource::PushKey(s.key, true);
            break;
        case Action::KeyUp:
            InputSource::PushKey(s.key, false);
            break;
        case Action::Alert:
            if (onAlert) onAlert(s.alert);
            break;
        }
    }
    if (p.next >= p.steps.size() && p.drags.empty() && p.keysToRelease.empty()) p.playing = false;
}

} // namespace engine
