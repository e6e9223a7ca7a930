/*
 * Checks how animator controllers are read from JSON and what is refused. Load takes a controller
 * by name and hands out one shared object, FromJson builds one from given JSON and throws
 * LoadError for a fault, and an Animator component names its controller by path. The middle test
 * breaks a small valid controller in one place at a time and compares the start of each error
 * text, so the wording after the location stays free to change.
 */
#include "platform/anim/AnimatorController.h"

#include "tests/platform/anim/AnimTestSupport.h"

namespace {

using animtest::json;
using engine::AnimatorController;
using engine::LoadError;

class AnimatorControllerTest : public animtest::AnimTest {};

TEST_F(AnimatorControllerTest, ShippedCharacterControllerLoads) {
    AnimatorController* c = AnimatorController::Load("Character");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(AnimatorController::Load("Character"), c) << "read once";
    EXPECT_EQ(c->states[static_cast<size_t>(c->defaultState)].name, "Idle");
    // FindParameter returns an index, so 0 counts as found and a negative number does not.
    for (const char* p : {"isRunning", "isIdle", "isDriving", "attack", "attackSpeed"})
        EXPECT_GE(c->FindParameter(p), 0) << p;
    const auto& attack = c->states[static_cast<size_t>(c->FindState("Attack"))];
    // The fatal size checks here and below come before the fixed indexes, which would otherwise
    // read past the end of a short list.
    ASSERT_EQ(attack.events.size(), 3u);
    EXPECT_EQ(attack.events[1].function, "OnMidAttack");
    ASSERT_GE(c->transitions.size(), 2u);
    EXPECT_EQ(c->transitions[0].from, -1);
    EXPECT_EQ(c->transitions[1].from, -1) << "any-state transitions come first";
    // By name, a missing controller is a null result; in component data, as the last test shows,
    // it is a LoadError.
    EXPECT_EQ(AnimatorController::Load("NoSuchController"), nullptr);
}

TEST_F(AnimatorControllerTest, FaultsNameTheFileAndTheEntry) {
    // Valid as it stands, with one parameter of each type, so a case's fault is the one its patch
    // brings in.
    const json base = json::parse(R"({
        "parameters": {"b": "bool", "f": "float", "i": "int", "t": "trigger"},
        "states": [{"name": "A"}, {"name": "B"}],
        "transitions": []})");
    struct Case {
        const char* name;
        const char* patch; // merged into the base
        const char* where;
    };
    const Case cases[] = {
        {"no states", R"({"states": []})", "states"},
        {"two states of one name", R"({"states": [{"name": "A"}, {"name": "A"}]})", "states[1]"},
        {"length of 0", R"({"states": [{"name": "A", "length": 0}]})", "states[0].length"},
        {"event after the end", R"({"states": [{"name": "A", "events": [{"time": 1.5, "function": "F"}]}]})",
         "states[0].events[0].time"},
        {"speed from a bool", R"({"states": [{"name": "A", "speedParameter": "b"}]})",
         "states[0].speedParameter"},
        {"unknown type", R"({"parameters": {"x": "vector"}})", "parameters.x"},
        {"default of the wrong kind", R"({"parameters": {"x": {"type": "int", "default": true}}})",
         "parameters.x.default"},
        {"unknown default state", R"({"defaultState": "Z"})", "defaultState"},
        {"unknown target", R"({"transitions": [{"from": "A", "to": "Z", "when": "b"}]})",
         "transitions[0].to"},
        {"unknown source", R"({"transitions": [{"from": "Z", "to": "A", "when": "b"}]})",
         "transitions[0].from"},
        {"neither exit time nor condition", R"({"transitions": [{"from": "A", "to": "B"}]})",
         "transitions[0]"},
        {"any state with an exit time", R"({"transitions": [{"from": "*", "to": "B", "exitTime": 0.5}]})",
         "transitions[0]"},
        {"unknown parameter", R"({"transitions": [{"from": "A", "to": "B", "when": "nope"}]})",
         "transitions[0].when"},
        {"float tested for equality", R"({"transitions": [{"from": "A", "to": "B", "when": "f == 1"}]})",
         "transitions[0].when"},
        {"bool compared", R"({"transitions": [{"from": "A", "to": "B", "when": "b > 1"}]})",
         "transitions[0].when"},
        {"negated trigger", R"({"transitions": [{"from": "A", "to": "B", "when": "!t"}]})",
         "transitions[0].when"},
        {"int without comparison", R"({"transitions": [{"from": "A", "to": "B", "when": ["b", "i"]}]})",
         "transitions[0].when[1]"},
        {"not a number", R"({"transitions": [{"from": "A", "to": "B", "when": "i == two"}]})",
         "transitions[0].when"},
    };
    for (const Case& c : cases) {
        json j = base;
        // A merge patch joins objects but replaces arrays whole: {"parameters": {"x": "vector"}}
        // adds x beside b, f, i and t, while a "states" list takes the place of both A and B.
        j.merge_patch(json::parse(c.patch));
        try {
            AnimatorController::FromJson(j, "animators/Case.json");
            ADD_FAILURE() << "accepted: " << c.name;
        } catch (const LoadError& e) {
            const std::string msg = e.what();
            // rfind with start 0 matches at the beginning or nowhere, so this is a prefix test.
            // The closing colon keeps "states[1]" from passing for "states".
            EXPECT_EQ(msg.rfind("animators/Case.json: " + std::string(c.where) + ":", 0), 0u)
                << c.name << ": " << msg;
        }
    }
    // The unpatched base must load, or the refusals above would prove nothing.
    EXPECT_NO_THROW(AnimatorController::FromJson(base, "animators/Case.json"));
}

TEST_F(AnimatorControllerTest, DataRefersToControllersByPath) {
    engine::GameObject* g =
        Build({{"name", "Avatar"},
               {"components", json::array({{{"type", "Animator"}, {"controller", "animators/Character"}}})}});
    EXPECT_TRUE(g->GetComponent<engine::Animator>()->HasState("Attack"));
    EXPECT_THROW(
        Build({{"name", "Broken"},
               {"components", json::array({{{"type", "Animator"}, {"controller", "animators/Nope"}}})}}),
        LoadError);
}

} // namespace
