// Animators: run an animator controller's state machine on game time. Each step advances the
// current state (and the next one while a transition blends them), fires the clip events whose
// normalised times were passed (once per pass of a looping state), then finishes a blend or
// starts the first transition whose conditions hold. Triggers stay set until a transition that
// tests them fires or ResetTrigger clears them. Clip events call the method of that name on
// every component of the animator's object that offers it to data, then the listeners added in
// code. A paused animator (speed 0, or time standing still) neither moves nor changes state.
#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/AnimatorController.h"
#include "platform/engine/Types.h"

namespace engine {

struct AnimatorStateInfo {
    std::string name;
    // Passes completed plus the share of this one: 2.25 is a quarter into the third pass. A state
    // that does not loop keeps counting past 1.
    float normalizedTime = 0;
    float length = 0; // seconds of one pass at speed 1
    float speed = 1;  // the state's speed with its parameter
    bool loop = false;
    bool IsName(const std::string& stateName) const { return name == stateName; }
};

// What a clip event hands its listeners.
struct AnimationEvent {
    std::string function;
    json args;
    std::string state;
    float time = 0; // normalised time within the pass
};

class Animator : public Behaviour {
public:
    Ref<AnimatorController> controller;
    // Multiplies the speed of every state; 0 pauses the animator.
    float speed = 1;
    // When false, switching the animator off and on again starts it afresh: parameters at their
    // defaults, the default state from its start.
    bool keepAnimatorStateOnDisable = false;

    void SetBool(const std::string& name, bool value);
    bool GetBool(const std::string& name);
    void SetFloat(const std::string& name, float value);
    float GetFloat(const std::string& name);
    void SetInteger(const std::string& name, int value);
    int GetInteger(const std::string& name);
    void SetTrigger(const std::string& name);
    void ResetTrigger(const std::string& name);
    // Whether a trigger is set and not yet consumed.
    bool IsTriggerSet(const std::string& name);

    // Jumps to a state at a normalised time, dropping any blend.
    void Play(const std::string& stateName, float normalizedTime = 0);
    // Blends from the current state into `stateName` over `normalizedDuration` of the current
    // state's length; the new state starts at `normalizedOffset`.
    void CrossFade(const std::string& stateName, float normalizedDuration, float normalizedOffset = 0);
    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer = 0);
    // The state being blended in; an empty name when there is no blend.
    AnimatorStateInfo GetNextAnimatorStateInfo(int layer = 0);
    bool IsInTransition(int layer = 0);
    // How far the blend has gone, 0 to 1 (the weight of the next state).
    float TransitionProgress();
    bool HasState(const std::string& stateName);

    // Code receivers of a clip event, called after the data-callable methods.
    void AddEventListener(std::string function, std::function<void(const AnimationEvent&)> fn);

    // Advances by `deltaTime` seconds of game time (the animation phase calls it).
    void Step(float deltaTime);

    // Enabled animators in the order they were enabled.
    static const std::vector<Animator*>& All();

    static void Describe(TypeBuilder<Animator>& t);
    ~Animator() override;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    struct Playing {
        int state = -1;
        double time = 0;    // normalised
        bool fresh = false; // entered since the last step: events at its start time still fire
    };
    struct Value {
        float f = 0;
        int i = 0;
        bool b = false;
    };
    const AnimatorController* Controller();
    void Init();
    int Param(const std::string& name, AnimatorParameterType type, const char* op);
    float StateSpeed(int state) const;
    bool ConditionsHold(const AnimatorTransition& t) const;
    bool ExitTimeReached(const AnimatorTransition& t, double prev, double now, bool fresh) const;
    void Begin(const AnimatorTransition& t);
    void StartBlend(int state, float duration, bool fixed, float offset);
    // False when the animator stopped or changed state while the events ran.
    bool FireEvents(Playing& p, double prev, double now);
    void Dispatch(const AnimatorClipEvent& e, const AnimatorState& st);
    void Warn(const std::string& key, const std::string& message);

    const AnimatorController* initializedFor_ = nullptr;
    std::vector<Value> values_;
    Playing current_;
    Playing next_;
    bool blending_ = false;
    float blendDuration_ = 0;
    double blendElapsed_ = 0;
    bool restartOnEnable_ = false;
    unsigned generation_ = 0; // rises whenever the playing state is replaced
    std::map<std::string, std::vector<std::function<void(const AnimationEvent&)>>, std::less<>> listeners_;
    std::set<std::string> warned_;
};

} // namespace engine
