// Animator controllers: the parameters, states and transitions an animator runs, authored as
// JSON under data/animators/ (the format is described in docs/animator-format.md) and referenced
// from data as "animators/Name".
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Types.h"

namespace engine {

enum class AnimatorParameterType { Float, Int, Bool, Trigger };
enum class AnimatorConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

struct AnimatorParameter {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Float;
    float defaultFloat = 0;
    int defaultInt = 0;
    bool defaultBool = false;
};

// A call that a clip makes at a normalised time of its state (0 the start, 1 the end).
struct AnimatorClipEvent {
    float time = 0;
    std::string function;
    json args = json::array();
};

struct AnimatorState {
    std::string name;
    std::string clip; // the pose the renderer shows; the state's name when not given
    float length = 1; // seconds of one pass at speed 1
    bool loop = false;
    float speed = 1;
    int speedParameter = -1;               // a float parameter that multiplies the speed, or -1
    std::vector<AnimatorClipEvent> events; // by time
};

struct AnimatorCondition {
    int parameter = -1;
    AnimatorConditionMode mode = AnimatorConditionMode::If;
    float threshold = 0;
};

struct AnimatorTransition {
    int from = -1; // -1: from any state
    int to = 0;
    std::vector<AnimatorCondition> conditions;
    bool hasExitTime = false;
    float exitTime = 1;
    float duration = 0; // the blend, in normalised time of the state left (seconds when fixed)
    bool fixedDuration = false;
    float offset = 0;                 // normalised time at which the next state starts
    bool canTransitionToSelf = false; // any-state transitions only
};

class AnimatorController : public Object {
public:
    std::vector<AnimatorParameter> parameters;
    std::vector<AnimatorState> states;
    // Any-state transitions first, then the others, each group in file order.
    std::vector<AnimatorTransition> transitions;
    int defaultState = 0;

    int FindState(std::string_view stateName) const;
    int FindParameter(std::string_view parameterName) const;

    // Builds a controller from its JSON; throws LoadError naming `file` and the bad entry.
    static std::unique_ptr<AnimatorController> FromJson(const json& j, const std::string& file);
    // The controller of data/animators/<name>.json, loaded once; null when the file is missing.
    static AnimatorController* Load(const std::string& name);
    static void ClearCache();
    // How many controllers the cache holds (each a live object until the cache is cleared).
    static size_t CachedCount();
};

} // namespace engine
