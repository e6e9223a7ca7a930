/*
 * Plays a controller's states for one object. Setters merely store parameter values; Step then
 * advances the current state and, during a blend, the next one, fires the clip events passed on
 * the way and finally tries the transitions. Public calls that need the controller fetch it
 * through Controller(), which starts over when the reference has changed; the private helpers use
 * initializedFor_ directly and rely on that having happened. generation_ grows with every change
 * of playback, which is how FireEvents notices that a receiver has switched states under it.
 */
#include "platform/anim/Animator.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Fault.h"
#include "platform/engine/Log.h"

namespace engine {

namespace {
// A local static is built on first use, so an animator created during static initialisation
// already finds the list.
std::vector<Animator*>& Registry() {
    static std::vector<Animator*> r;
    return r;
}
void Unregister(Animator* a) {
    auto& r = Registry();
    r.erase(std::remove(r.begin(), r.end(), a), r.end());
}
} // namespace

const std::vector<Animator*>& Animator::All() {
    return Registry();
}

Animator::~Animator() {
    Unregister(this);
}

void Animator::OnEnable() {
    // Removing first keeps one entry per animator even if it is enabled twice; two entries would
    // step it twice a frame.
    Unregister(this);
    Registry().push_back(this);
    // After a disable, playback restarts in the default state and the parameters fall back to
    // their defaults, unless keepAnimatorStateOnDisable asks to go on where it stopped.
    if (restartOnEnable_ && !keepAnimatorStateOnDisable) Init();
    restartOnEnable_ = false;
}

void Animator::OnDisable() {
    Unregister(this);
    restartOnEnable_ = true;
}

// The prefixes of the keys ("param:", "type:", "state:", "event:") keep causes apart that concern
// the same name.
void Animator::Warn(const std::string& key, const std::string& message) {
    // Once per animator and cause: a typo in a per-frame call should not flood the log.
    if (warned_.insert(key).second) Debug::LogWarning(message);
}

const AnimatorController* Animator::Controller() {
    // Comparing with the controller last initialised catches a swapped reference at the next call.
    // State and parameter indices are positions in one controller's lists and would point at the
    // wrong entries in another's.
    if (controller.Get() != initializedFor_) Init();
    return initializedFor_;
}

void Animator::Init() {
    const AnimatorController* c = controller.Get();
    initializedFor_ = c;
    values_.clear();
    current_ = Playing{};
    next_ = Playing{};
    blending_ = false;
    ++generation_;
    if (!c) return;
    for (auto& p : c->parameters)
        values_.push_back({p.defaultFloat, p.defaultInt, p.defaultBool});
    // The last value marks the state as fresh, so its first step includes an event placed exactly
    // at its start time.
    current_ = {c->defaultState, 0.0, true};
}

// Gives the parameter's index in values_, or −1 after a warning. On −1 the setters do nothing and
// the getters return false or 0, so a wrong name does not stop the game.
int Animator::Param(const std::string& paramName, AnimatorParameterType type, const char* op) {
    const AnimatorController* c = Controller();
    // The object's name is only wanted for a warning: not copied on the way that finds the parameter.
    auto who = [this] { return gameObject() ? gameObject()->name : std::string("?"); };
    if (!c) {
        Warn("", "Animator on '" + who() + "' has no controller");
        return -1;
    }
    int i = c->FindParameter(paramName);
    if (i < 0) {
        Warn("param:" + paramName,
             "Parameter '" + paramName + "' does not exist (animator on '" + who() + "')");
        return -1;
    }
    AnimatorParameterType actual = c->parameters[static_cast<size_t>(i)].type;
    // SetBool and GetBool also accept a trigger, since both kinds keep their state in the flag
    // `b`. The reverse is refused: the trigger calls do not take a plain bool.
    bool ok =
        actual == type || (type == AnimatorParameterType::Bool && actual == AnimatorParameterType::Trigger);
    if (!ok) {
        Warn("type:" + paramName, std::string(op) + ": parameter '" + paramName +
                                      "' has another type (animator on '" + who() + "')");
        return -1;
    }
    return i;
}

void Animator::SetBool(const std::string& paramName, bool value) {
    if (int i = Param(paramName, AnimatorParameterType::Bool, "SetBool"); i >= 0)
        values_[static_cast<size_t>(i)].b = value;
}
bool Animator::GetBool(const std::string& paramName) {
    int i = Param(paramName, AnimatorParameterType::Bool, "GetBool");
    return i >= 0 && values_[static_cast<size_t>(i)].b;
}
void Animator::SetFloat(const std::string& paramName, float value) {
    if (int i = Param(paramName, AnimatorParameterType::Float, "SetFloat"); i >= 0)
        values_[static_cast<size_t>(i)].f = value;
}
float Animator::GetFloat(const std::string& paramName) {
    int i = Param(paramName, AnimatorParameterType::Float, "GetFloat");
    return i >= 0 ? values_[static_cast<size_t>(i)].f : 0.0f;
}
void Animator::SetInteger(const std::string& paramName, int value) {
    if (int i = Param(paramName, AnimatorParameterType::Int, "SetInteger"); i >= 0)
        values_[static_cast<size_t>(i)].i = value;
}
int Animator::GetInteger(const std::string& paramName) {
    int i = Param(paramName, AnimatorParameterType::Int, "GetInteger");
    return i >= 0 ? values_[static_cast<size_t>(i)].i : 0;
}
// The flag stays up until a transition that tests it begins, so a trigger set during a blend is
// not lost. Setting it twice before then counts once.
void Animator::SetTrigger(const std::string& paramName) {
    if (int i = Param(paramName, AnimatorParameterType::Trigger, "SetTrigger"); i >= 0)
        values_[static_cast<size_t>(i)].b = true;
}
void Animator::ResetTrigger(const std::string& paramName) {
    if (int i = Param(paramName, AnimatorParameterType::Trigger, "ResetTrigger"); i >= 0)
        values_[static_cast<size_t>(i)].b = false;
}
bool Animator::IsTriggerSet(const std::string& paramName) {
    int i = Param(paramName, AnimatorParameterType::Trigger, "IsTriggerSet");
    return i >= 0 && values_[static_cast<size_t>(i)].b;
}

bool Animator::HasState(const std::string& stateName) {
    const AnimatorController* c = Controller();
    return c && c->FindState(stateName) >= 0;
}

void Animator::Play(const std::string& stateName, float normalizedTime) {
    const AnimatorController* c = Controller();
    int s = c ? c->FindState(stateName) : -1;
    if (s < 0) {
        Warn("state:" + stateName, "Animator.Play: state '" + stateName + "' could not be found");
        return;
    }
    // A hard cut: a blend under way is dropped. The time counts in lengths of the state, so 0.5
    // starts halfway through.
    current_ = {s, normalizedTime, true};
    next_ = Playing{};
    blending_ = false;
    ++generation_;
}

void Animator::CrossFade(const std::string& stateName, float normalizedDuration, float normalizedOffset) {
    const AnimatorController* c = Controller();
    int s = c ? c->FindState(stateName) : -1;
    if (s < 0) {
        Warn("state:" + stateName, "Animator.CrossFade: state '" + stateName + "' could not be found");
        return;
    }
    if (blending_) { // the blend under way ends at once
        // The old target becomes the current state, so the new blend starts from it and a
        // normalised duration is measured on its length.
        current_ = next_;
        blending_ = false;
    }
    StartBlend(s, normalizedDuration, false, normalizedOffset);
}

void Animator::StartBlend(int state, float duration, bool fixed, float offset) {
    const AnimatorController* c = initializedFor_;
    // A normalised duration is a share of the current state's length: 0.25 of a 2 s state blends
    // for 0.5 s.
    float seconds =
        fixed
            ? duration
            : (current_.state >= 0 ? duration * c->states[static_cast<size_t>(current_.state)].length : 0.0f);
    ++generation_;
    next_ = Playing{};
    // Zero, negative and NaN lengths cut straight to the target. So blendDuration_ is above 0
    // whenever blending_ is set, and TransitionProgress can divide by it.
    if (!(seconds > 0) || current_.state < 0) {
        current_ = {state, offset, true};
        blending_ = false;
        return;
    }
    next_ = {state, offset, true};
    blending_ = true;
    blendDuration_ = seconds;
    blendElapsed_ = 0;
}

static AnimatorStateInfo Info(const AnimatorController* c, int state, double time, float speed) {
    AnimatorStateInfo info;
    if (!c || state < 0) return info;
    const AnimatorState& st = c->states[static_cast<size_t>(state)];
    info.name = st.name;
    info.normalizedTime = static_cast<float>(time);
    info.length = st.length;
    info.speed = speed;
    info.loop = st.loop;
    return info;
}

// The layer argument is ignored; the answer is for the one current state.
AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int) {
    const AnimatorController* c = Controller();
    return Info(c, current_.state, current_.time, current_.state >= 0 ? StateSpeed(current_.state) : 0);
}

AnimatorStateInfo Animator::GetNextAnimatorStateInfo(int) {
    const AnimatorController* c = Controller();
    if (!blending_) return {};
    return Info(c, next_.state, next_.time, StateSpeed(next_.state));
}

bool Animator::IsInTransition(int) {
    Controller();
    return blending_;
}

float Animator::TransitionProgress() {
    Controller();
    return blending_ ? static_cast<float>(std::min(1.0, blendElapsed_ / blendDuration_)) : 0.0f;
}

// Listeners are kept by function name and Init leaves them alone, so they survive a restart or a
// change of controller.
void Animator::AddEventListener(std::string function, std::function<void(const AnimationEvent&)> fn) {
    listeners_[std::move(function)].push_back(std::move(fn));
}

float Animator::StateSpeed(int state) const {
    const AnimatorState& st = initializedFor_->states[static_cast<size_t>(state)];
    float s = st.speed;
    if (st.speedParameter >= 0) s *= values_[static_cast<size_t>(st.speedParameter)].f;
    // A negative speed parameter holds the state still instead of playing it backwards; FireEvents
    // relies on time not running back.
    return std::max(0.0f, s);
}

// Conditions are joined by "and"; a transition without any holds at once.
bool Animator::ConditionsHold(const AnimatorTransition& t) const {
    for (const AnimatorCondition& cond : t.conditions) {
        const Value& v = values_[static_cast<size_t>(cond.parameter)];
        const bool isInt = initializedFor_->parameters[static_cast<size_t>(cond.parameter)].type ==
                           AnimatorParameterType::Int;
        const float x = isInt ? static_cast<float>(v.i) : v.f;
        bool ok = false;
        switch (cond.mode) {
        case AnimatorConditionMode::If:
            ok = v.b;
            break;
        case AnimatorConditionMode::IfNot:
            ok = !v.b;
            break;
        case AnimatorConditionMode::Greater:
            ok = x > cond.threshold;
            break;
        case AnimatorConditionMode::Less:
            ok = x < cond.threshold;
            break;
        case AnimatorConditionMode::Equals:
            // The threshold is a float and is cut toward zero here, so 3.0 compares as 3.
            ok = v.i == static_cast<int>(cond.threshold);
            break;
        case AnimatorConditionMode::NotEqual:
            ok = v.i != static_cast<int>(cond.threshold);
            break;
        }
        if (!ok) return false;
    }
    return true;
}

// A looping state offers an exit below 1 once per pass, in the step that passes it; otherwise
// the exit is open from the moment the state's time reaches it.
bool Animator::ExitTimeReached(const AnimatorTransition& t, double prev, double now, bool fresh) const {
    const AnimatorState& st = initializedFor_->states[static_cast<size_t>(current_.state)];
    const double e = t.exitTime;
    // State time is not wrapped at the end of a pass. On a looping state an exit time of 2.5
    // therefore opens in the middle of the third pass and stays open.
    if (!st.loop || e >= 1.0) return now >= e;
    // Finds the latest exit point up to `now`. With an exit at 0.75, a step from 1.6 to 1.8 gives
    // k = floor(1.05) = 1 and the point 1.75, which was just passed; from 1.8 to 2.0 it is 1.75
    // again, now behind `prev`, so the exit is closed.
    const double k = std::floor(now - e);
    if (k < 0) return false;
    const double at = k + e;
    // In a fresh state the starting point itself counts, or a state entered exactly at its exit
    // point would wait a whole pass.
    return fresh ? at >= prev : at > prev;
}

void Animator::Begin(const AnimatorTransition& t) {
    // Uses up just the triggers this transition tests; others that are set wait for their own
    // transitions.
    for (const AnimatorCondition& cond : t.conditions)
        if (initializedFor_->parameters[static_cast<size_t>(cond.parameter)].type ==
            AnimatorParameterType::Trigger)
            values_[static_cast<size_t>(cond.parameter)].b = false;
    StartBlend(t.to, t.duration, t.fixedDuration, t.offset);
}

void Animator::Dispatch(const AnimatorClipEvent& e, const AnimatorState& st) {
    bool received = false;
    // Handles are taken first because a receiver may add or destroy components, which would upset
    // a walk over the live list.
    std::vector<Ref<Component>> components;
    for (auto& c : gameObject()->components())
        components.emplace_back(c.get());
    // A receiver that throws is logged as a fault; the other receivers still get the event.
    const std::string hook = "animation event " + e.function;
    for (auto& r : components)
        if (Component* c = r.Get(); IsLive(c)) {
            bool threw = true; // a method that threw was there to receive it
            Guarded(c, hook, [&] {
                if (InvokeMethod(*c, e.function, e.args)) received = true;
                threw = false;
            });
            if (threw) received = true;
        }
    if (auto it = listeners_.find(e.function); it != listeners_.end() && !it->second.empty()) {
        const AnimationEvent ev{e.function, e.args, st.name, e.time};
        // A copy, since a listener may add another under the same name and so move the list being
        // walked.
        auto fns = it->second;
        for (auto& fn : fns)
            Guarded(this, hook, [&] { fn(ev); });
        received = true;
    }
    if (!received)
        Warn("event:" + e.function, "AnimationEvent '" + e.function + "' of state '" + st.name + "' on '" +
                                        gameObject()->name + "' has no receiver");
}

// Fires the events after `prev` up to and including `now`; a fresh state also includes `prev`.
// False means that a receiver changed the playback, switched the animator off or swapped the
// controller, and the caller must drop the rest of its step.
bool Animator::FireEvents(Playing& p, double prev, double now) {
    const AnimatorState& st = initializedFor_->states[static_cast<size_t>(p.state)];
    if (st.events.empty()) return true;
    const bool fresh = p.fresh;
    // A long step can cross several passes. From 0.9 to 2.1 with an event at 0.5, passes 0 to 2
    // give 0.5, 1.5 and 2.5, and 1.5 alone lies in the span. A state that does not loop has pass 0
    // only.
    const double kFirst = st.loop ? std::floor(prev) : 0.0, kLast = st.loop ? std::floor(now) : 0.0;
    const unsigned gen = generation_;
    for (double k = std::max(0.0, kFirst); k <= kLast; k += 1.0) {
        for (const AnimatorClipEvent& e : st.events) {
            const double at = k + e.time;
            if ((fresh ? at < prev : at <= prev) || at > now) continue;
            Dispatch(e, st);
            if (generation_ != gen || !isActiveAndEnabled() || initializedFor_ != controller.Get())
                return false;
        }
    }
    return true;
}

void Animator::Step(float deltaTime) {
    const AnimatorController* c = Controller();
    if (!c || current_.state < 0) return;
    const float d = deltaTime * speed;
    // With no time passing, transitions are not tried either, so triggers set meanwhile stay
    // pending.
    if (!(d > 0)) return;

    auto advance = [&](Playing& p) {
        const double prev = p.time;
        // Time is kept in state lengths: 0.1 s at speed 1 in a 2 s state adds 0.05.
        p.time +=
            static_cast<double>(d) * StateSpeed(p.state) / c->states[static_cast<size_t>(p.state)].length;
        return prev;
    };
    const double prevCurrent = advance(current_);
    // Kept aside because the flag is cleared after the events, before the exit time check below
    // needs it. Both states have advanced before the first event fires, so a receiver that asks
    // for state info sees this step's times.
    const bool currentFresh = current_.fresh;
    const double prevNext = blending_ ? advance(next_) : 0.0;

    if (!FireEvents(current_, prevCurrent, current_.time)) return;
    if (blending_ && !FireEvents(next_, prevNext, next_.time)) return;
    current_.fresh = false;
    next_.fresh = false;

    if (blending_) {
        // No transition interrupts a blend; triggers set meanwhile wait for its end.
        blendElapsed_ += d;
        // The tolerance ends a blend whose summed frame times fall short by rounding, instead of
        // one frame late.
        if (blendElapsed_ >= blendDuration_ - 1e-6) {
            current_ = next_;
            next_ = Playing{};
            blending_ = false;
            ++generation_;
        }
        return;
    }
    // The first match in the controller's order wins, and at most one transition begins per step.
    // A negative `from` matches whatever state is current; leading back into that same state needs
    // canTransitionToSelf.
    for (const AnimatorTransition& t : c->transitions) {
        if (t.from >= 0 && t.from != current_.state) continue;
        if (t.from < 0 && t.to == current_.state && !t.canTransitionToSelf) continue;
        if (t.hasExitTime && !ExitTimeReached(t, prevCurrent, current_.time, currentFresh)) continue;
        if (!ConditionsHold(t)) continue;
        Begin(t);
        break;
    }
}

void Animator::Describe(TypeBuilder<Animator>& t) {
    t.Field("controller", &Animator::controller)
        .Field("speed", &Animator::speed)
        .Field("keepAnimatorStateOnDisable", &Animator::keepAnimatorStateOnDisable);
    t.Method("SetTrigger", &Animator::SetTrigger).Method("ResetTrigger", &Animator::ResetTrigger);
}

} // namespace engine
