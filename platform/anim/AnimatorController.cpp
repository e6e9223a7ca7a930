/*
 * Turns a controller's JSON into parameters, states and transitions that refer to one another by
 * index, and keeps loaded controllers by name. Load looks in the cache first, then reads the file
 * and passes it to FromJson, which checks entries through a Reader; the first bad entry throws, so
 * the caller gets a whole controller or none. Parameters are read before states, and states before
 * transitions, because names are resolved to indices on the spot. Those indices stay right as long
 * as the parameter and state lists are not reordered afterwards.
 */
#include "platform/anim/AnimatorController.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <stdexcept>

#include "platform/engine/Resources.h"

namespace engine {

namespace {

// Typed reads of JSON fields that fail with a LoadError naming the file and the entry, for example
// "animators/Door.json: states[0].length: must be above 0 seconds". The caller supplies the path
// of the entry in where.
struct Reader {
    std::string file;
    // Being noreturn lets ParseType end without a return value, and lets callers use an index
    // straight after the check that guards it.
    [[noreturn]] void Fail(const std::string& where, const std::string& what) const {
        throw LoadError(file + ": " + where + ": " + what);
    }
    float Number(const json& j, const char* key, float def, const std::string& where) const {
        // The const operator[] must not be given a missing key, so contains comes first. A key
        // present with null does not count as missing: it fails the type check.
        if (!j.contains(key)) return def;
        if (!j[key].is_number()) Fail(where + "." + key, "expected a number");
        return j[key].get<float>();
    }
    bool Bool(const json& j, const char* key, bool def, const std::string& where) const {
        if (!j.contains(key)) return def;
        if (!j[key].is_boolean()) Fail(where + "." + key, "expected true or false");
        return j[key].get<bool>();
    }
    std::string Text(const json& j, const char* key, const std::string& where) const {
        // The order of the tests matters: reading a non-string as a string would throw a JSON
        // error that names neither file nor entry.
        if (!j.contains(key) || !j[key].is_string() || j[key].get<std::string>().empty())
            Fail(where, std::string("needs a \"") + key + "\" text");
        return j[key].get<std::string>();
    }
};

AnimatorParameterType ParseType(const std::string& s, const Reader& r, const std::string& where) {
    if (s == "float") return AnimatorParameterType::Float;
    if (s == "int") return AnimatorParameterType::Int;
    if (s == "bool") return AnimatorParameterType::Bool;
    if (s == "trigger") return AnimatorParameterType::Trigger;
    r.Fail(where, "unknown parameter type \"" + s + "\" (float, int, bool or trigger)");
}

std::string Trim(std::string s) {
    // In a text of nothing but blanks both searches give npos, which the next line turns into an
    // empty result instead of an out-of-range substr.
    size_t a = s.find_first_not_of(" \t"), b = s.find_last_not_of(" \t");
    return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

// "name", "!name", "name > 0.5", "name < 2", "name == 3", "name != 3".
AnimatorCondition ParseCondition(const AnimatorController& c, const std::string& text, const Reader& r,
                                 const std::string& where) {
    // An empty value after the operator scan marks the bare form, "name" or "!name", which is for
    // bools and triggers.
    AnimatorCondition out;
    std::string name = Trim(text), value;
    bool negate = false;
    // Operators are tried in this order, not by position in the text. "speed > 0.5" splits at
    // index 6 into "speed" and "0.5". There is no ">=": "speed >= 3" splits at ">" and leaves "=
    // 3", which fails as a number below.
    for (const char* op : {"==", "!=", ">", "<"}) {
        size_t at = name.find(op);
        if (at == std::string::npos) continue;
        value = Trim(name.substr(at + std::string(op).size()));
        name = Trim(name.substr(0, at));
        const std::string o = op;
        out.mode = o == "=="   ? AnimatorConditionMode::Equals
                   : o == "!=" ? AnimatorConditionMode::NotEqual
                   : o == ">"  ? AnimatorConditionMode::Greater
                               : AnimatorConditionMode::Less;
        break;
    }
    // The "!" is taken off only when there was no comparison. In "!speed > 1" it stays part of the
    // name, so the lookup fails and the text is refused.
    if (value.empty() && !name.empty() && name[0] == '!') {
        negate = true;
        name = Trim(name.substr(1));
    }
    out.parameter = c.FindParameter(name);
    if (out.parameter < 0) r.Fail(where, "no parameter \"" + name + "\"");
    const AnimatorParameterType type = c.parameters[static_cast<size_t>(out.parameter)].type;
    if (value.empty()) {
        if (type != AnimatorParameterType::Bool && type != AnimatorParameterType::Trigger)
            r.Fail(where, "\"" + name + "\" needs a comparison (>, <, ==, !=)");
        if (negate && type == AnimatorParameterType::Trigger) r.Fail(where, "a trigger cannot be negated");
        out.mode = negate ? AnimatorConditionMode::IfNot : AnimatorConditionMode::If;
        return out;
    }
    if (type == AnimatorParameterType::Bool || type == AnimatorParameterType::Trigger)
        r.Fail(where, "\"" + name + "\" is tested without a comparison");
    // Float arithmetic seldom lands on an exact value, so an equality test would hardly ever hold;
    // it is refused at load time.
    if (type == AnimatorParameterType::Float &&
        (out.mode == AnimatorConditionMode::Equals || out.mode == AnimatorConditionMode::NotEqual))
        r.Fail(where, "a float is compared with > or <");
    try {
        size_t used = 0;
        out.threshold = std::stof(value, &used);
        // stof stops at the first character it cannot use: "2x" gives 2 with used at 1 of 2
        // characters. Throwing here sends such leftovers to the same handler as texts that are no
        // number or are out of range.
        if (used != value.size()) throw std::invalid_argument(value);
    } catch (const std::exception&) {
        r.Fail(where, "\"" + value + "\" is not a number");
    }
    return out;
}

} // namespace

// A linear search giving the index of the first match, or -1. FromJson also uses it while the list
// is still growing, where it sees just the states read so far.
int AnimatorController::FindState(std::string_view stateName) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == stateName) return static_cast<int>(i);
    return -1;
}

int AnimatorController::FindParameter(std::string_view parameterName) const {
    for (size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].name == parameterName) return static_cast<int>(i);
    return -1;
}

// The controller is held by a unique_ptr from the start, so a Fail halfway frees what was built.
std::unique_ptr<AnimatorController> AnimatorController::FromJson(const json& j, const std::string& file) {
    Reader r{file};
    if (!j.is_object()) r.Fail("controller", "expected an object");
    auto c = std::make_unique<AnimatorController>();

    if (j.contains("parameters")) {
        if (!j["parameters"].is_object()) r.Fail("parameters", "expected an object of name: type");
        for (auto& [name, decl] : j["parameters"].items()) {
            const std::string where = "parameters." + name;
            AnimatorParameter p;
            p.name = name;
            // Two forms are accepted: "speed": "float", or "speed": {"type": "float", "default":
            // 1}.
            if (decl.is_string()) {
                p.type = ParseType(decl.get<std::string>(), r, where);
            } else if (decl.is_object() && decl.contains("type") && decl["type"].is_string()) {
                p.type = ParseType(decl["type"].get<std::string>(), r, where);
                if (decl.contains("default")) {
                    const json& d = decl["default"];
                    // A float default may be written as a whole number, but an int default of 1.0
                    // is refused. A trigger matches no branch, so giving it a default is an error.
                    if (p.type == AnimatorParameterType::Float && d.is_number())
                        p.defaultFloat = d.get<float>();
                    else if (p.type == AnimatorParameterType::Int && d.is_number_integer())
                        p.defaultInt = d.get<int>();
                    else if (p.type == AnimatorParameterType::Bool && d.is_boolean())
                        p.defaultBool = d.get<bool>();
                    else
                        r.Fail(where + ".default", "does not suit the parameter's type");
                }
            } else {
                r.Fail(where, "expected a type text or {\"type\": ..., \"default\": ...}");
            }
            c->parameters.push_back(p);
        }
    }

    // defaultState is 0 unless the file names another, so there must be a state at index 0.
    if (!j.contains("states") || !j["states"].is_array() || j["states"].empty())
        r.Fail("states", "a controller needs at least one state");
    for (size_t i = 0; i < j["states"].size(); ++i) {
        const json& s = j["states"][i];
        const std::string where = "states[" + std::to_string(i) + "]";
        if (!s.is_object()) r.Fail(where, "expected an object");
        AnimatorState st;
        st.name = r.Text(s, "name", where);
        // Transitions and defaultState find states by name, so a second state of the same name
        // could never be reached through them.
        if (c->FindState(st.name) >= 0) r.Fail(where, "a second state named \"" + st.name + "\"");
        st.clip = s.contains("clip") ? r.Text(s, "clip", where) : st.name;
        st.length = r.Number(s, "length", 1, where);
        // Written as a negated comparison so that NaN would fail too, along with zero and negative
        // lengths.
        if (!(st.length > 0)) r.Fail(where + ".length", "must be above 0 seconds");
        st.loop = r.Bool(s, "loop", false, where);
        st.speed = r.Number(s, "speed", 1, where);
        if (s.contains("speedParameter")) {
            std::string p = r.Text(s, "speedParameter", where);
            st.speedParameter = c->FindParameter(p);
            // The lookup result is tested before it is used as an index; -1 cast to size_t would
            // be far out of range.
            if (st.speedParameter < 0 ||
                c->parameters[static_cast<size_t>(st.speedParameter)].type != AnimatorParameterType::Float)
                r.Fail(where + ".speedParameter", "\"" + p + "\" is not a float parameter");
        }
        if (s.contains("events")) {
            if (!s["events"].is_array()) r.Fail(where + ".events", "expected a list");
            for (size_t e = 0; e < s["events"].size(); ++e) {
                const json& ev = s["events"][e];
                const std::string ew = where + ".events[" + std::to_string(e) + "]";
                if (!ev.is_object()) r.Fail(ew, "expected an object");
                AnimatorClipEvent ce;
                ce.time = r.Number(ev, "time", 0, ew);
                if (ce.time < 0 || ce.time > 1) r.Fail(ew + ".time", "a normalised time from 0 to 1");
                ce.function = r.Text(ev, "function", ew);
                // A single value is wrapped into a list, so "args": 5 becomes [5]. An array is
                // taken as the argument list itself; to pass one array as the sole argument, nest
                // it: [[1, 2]].
                if (ev.contains("args"))
                    ce.args = ev["args"].is_array() ? ev["args"] : json::array({ev["args"]});
                st.events.push_back(std::move(ce));
            }
            // Events may be written in any order but are kept by time. The sort is stable, so
            // events at the same time keep their file order.
            std::stable_sort(
                st.events.begin(), st.events.end(),
                [](const AnimatorClipEvent& a, const AnimatorClipEvent& b) { return a.time < b.time; });
        }
        c->states.push_back(std::move(st));
    }

    // Without this key the first state in the file is the default.
    if (j.contains("defaultState")) {
        if (!j["defaultState"].is_string()) r.Fail("defaultState", "expected a state name");
        c->defaultState = c->FindState(j["defaultState"].get<std::string>());
        if (c->defaultState < 0)
            r.Fail("defaultState", "no state \"" + j["defaultState"].get<std::string>() + "\"");
    }

    if (j.contains("transitions")) {
        if (!j["transitions"].is_array()) r.Fail("transitions", "expected a list");
        // Collected apart and joined after the loop. A file listing A to B, * to C, B to A ends up
        // as * to C, A to B, B to A, which puts the any-state transition ahead when they are tried
        // in order.
        std::vector<AnimatorTransition> any, other;
        for (size_t i = 0; i < j["transitions"].size(); ++i) {
            const json& t = j["transitions"][i];
            const std::string where = "transitions[" + std::to_string(i) + "]";
            if (!t.is_object()) r.Fail(where, "expected an object");
            AnimatorTransition tr;
            const std::string from = r.Text(t, "from", where), to = r.Text(t, "to", where);
            // "*" is tested before the lookup, so -1 from it means any state, while -1 from
            // FindState is an error caught on the next line.
            tr.from = from == "*" ? -1 : c->FindState(from);
            if (from != "*" && tr.from < 0) r.Fail(where + ".from", "no state \"" + from + "\"");
            tr.to = c->FindState(to);
            if (tr.to < 0) r.Fail(where + ".to", "no state \"" + to + "\"");
            if (t.contains("when")) {
                const json& w = t["when"];
                // A lone text is shorthand for a list of one condition.
                if (w.is_string()) {
                    tr.conditions.push_back(ParseCondition(*c, w.get<std::string>(), r, where + ".when"));
                } else if (w.is_array()) {
                    for (size_t k = 0; k < w.size(); ++k) {
                        const std::string cw = where + ".when[" + std::to_string(k) + "]";
                        if (!w[k].is_string()) r.Fail(cw, "expected a condition text");
                        tr.conditions.push_back(ParseCondition(*c, w[k].get<std::string>(), r, cw));
                    }
                } else {
                    r.Fail(where + ".when", "expected a condition text or a list of them");
                }
            }
            // Writing the key is what turns the exit time on; the 1 read below when it is absent
            // is a mere filler.
            tr.hasExitTime = t.contains("exitTime");
            tr.exitTime = r.Number(t, "exitTime", 1, where);
            if (tr.hasExitTime && tr.exitTime < 0) r.Fail(where + ".exitTime", "must be 0 or more");
            if (tr.hasExitTime && tr.from < 0) r.Fail(where, "a transition from any state has no exit time");
            // With neither, nothing would say when the transition should start.
            if (!tr.hasExitTime && tr.conditions.empty())
                r.Fail(where, "a transition needs an exit time or a condition");
            tr.duration = r.Number(t, "duration", 0, where);
            if (tr.duration < 0) r.Fail(where + ".duration", "must be 0 or more");
            tr.fixedDuration = r.Bool(t, "fixedDuration", false, where);
            tr.offset = r.Number(t, "offset", 0, where);
            tr.canTransitionToSelf = r.Bool(t, "canTransitionToSelf", false, where);
            (tr.from < 0 ? any : other).push_back(std::move(tr));
        }
        c->transitions = std::move(any);
        c->transitions.insert(c->transitions.end(), other.begin(), other.end());
    }
    return c;
}

namespace {
// The map owns the controllers. They live on the heap, so pointers given out by Load stay valid as
// more are added, until ClearCache destroys them.
std::map<std::string, std::unique_ptr<AnimatorController>>& Cache() {
    static std::map<std::string, std::unique_ptr<AnimatorController>> cache;
    return cache;
}
} // namespace

AnimatorController* AnimatorController::Load(const std::string& name) {
    auto& cache = Cache();
    if (auto it = cache.find(name); it != cache.end()) return it->second.get();
    const std::string rel = "animators/" + name;
    // A missing file is not remembered, so a later call looks again. A file that fails to parse
    // throws before the cache is touched, so it is retried too.
    if (!std::filesystem::exists(Resources::DataRoot() / (rel + ".json"))) return nullptr;
    // ReadJsonFile is given the path without its extension; the one with ".json" is for error
    // messages.
    auto c = FromJson(Resources::ReadJsonFile(rel), rel + ".json");
    c->name = name;
    AnimatorController* raw = c.get();
    cache[name] = std::move(c);
    return raw;
}

size_t AnimatorController::CachedCount() {
    return Cache().size();
}

void AnimatorController::ClearCache() {
    Cache().clear();
}

} // namespace engine
