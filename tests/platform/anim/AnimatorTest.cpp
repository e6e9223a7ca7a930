/*
 * Runs an Animator against a small controller written in JSON and checks its state changes, clip
 * events, blends and pauses. The fixture builds one object with an Animator and a Recorder; tests
 * set parameters or call Play and CrossFade, advance time with Step, and compare the current state
 * and the log. Clip events reach the log through the Recorder's Tick method, and listeners added
 * with AddEventListener are called after it. Step bypasses the engine's frame loop, so the test of
 * the frame phases uses Frame instead.
 */
#include "platform/anim/Animator.h"

#include <memory>

#include "platform/engine/Log.h"
#include "tests/platform/anim/AnimTestSupport.h"

namespace {

using animtest::json;
using animtest::Log;
using engine::Animator;
using engine::AnimatorController;
using Lines = std::vector<std::string>;

// Idle and Attack are the states with events, so the clip lines in the log come from these two.
// Attack can be entered from any state, has its exit time as its own way out, and nothing answers
// its event "Nobody".
const char* kController = R"({
  "parameters": {"run": "bool", "attack": "trigger", "blocked": "bool",
                 "rate": {"type": "float", "default": 1}, "tier": "int"},
  "states": [
    {"name": "Idle", "length": 1, "loop": true,
     "events": [{"time": 0, "function": "Tick", "args": ["idle0"]},
                {"time": 0.5, "function": "Tick", "args": ["idle50"]}]},
    {"name": "Run", "length": 0.5, "loop": true},
    {"name": "Attack", "length": 1, "speedParameter": "rate",
     "events": [{"time": 0.5, "function": "Tick", "args": ["mid"]}, {"time": 0.9, "function": "Nobody"}]},
    {"name": "Tier2", "length": 1, "loop": true}
  ],
  "transitions": [
    {"from": "*", "to": "Attack", "when": ["attack", "!blocked"]},
    {"from": "Idle", "to": "Run", "when": "run"},
    {"from": "Run", "to": "Idle", "when": "!run"},
    {"from": "Idle", "to": "Tier2", "when": "tier == 2"},
    {"from": "Attack", "to": "Idle", "exitTime": 1}
  ]})";

// Logs the hooks of its frame around the animator's events.
class Probe : public engine::Behaviour {
public:
    static void Describe(engine::TypeBuilder<Probe>&) {}

protected:
    void Update() override { Log().push_back("update"); }
    void LateUpdate() override { Log().push_back("late"); }
};

class AnimatorTest : public animtest::AnimTest {
protected:
    void SetUp() override {
        AnimTest::SetUp();
        engine::RegisterType<Probe, engine::Behaviour>("Probe");
        controller_ = AnimatorController::FromJson(json::parse(kController), "animators/Test.json");
        engine::GameObject* g =
            Build({{"name", "Worker"},
                   {"components", json::array({{{"type", "Animator"}}, {{"type", "Recorder"}}})}});
        animator_ = g->GetComponent<Animator>();
        animator_->controller = controller_.get();
    }
    std::string State() { return animator_->GetCurrentAnimatorStateInfo().name; }
    void Steps(int n, float dt = 1.0f / 60.0f) {
        for (int i = 0; i < n; ++i)
            animator_->Step(dt);
    }
    // The animator holds a plain pointer to this object. TearDown resets the engine before the
    // fixture's members die, so the controller outlives the component.
    std::unique_ptr<AnimatorController> controller_;
    Animator* animator_ = nullptr;
};

TEST_F(AnimatorTest, StartsInTheDefaultStateWithDefaultParameters) {
    EXPECT_TRUE(animator_->GetCurrentAnimatorStateInfo().IsName("Idle"));
    EXPECT_FLOAT_EQ(animator_->GetFloat("rate"), 1.0f);
    EXPECT_FALSE(animator_->GetBool("run"));
    EXPECT_EQ(animator_->GetInteger("tier"), 0);
    EXPECT_FALSE(animator_->IsInTransition());
}

TEST_F(AnimatorTest, ConditionsMoveBetweenStates) {
    animator_->SetBool("run", true);
    animator_->Step(0.01f);
    EXPECT_EQ(State(), "Run");
    animator_->SetBool("run", false);
    animator_->Step(0.01f);
    EXPECT_EQ(State(), "Idle");
    animator_->SetInteger("tier", 1);
    animator_->Step(0.01f);
    EXPECT_EQ(State(), "Idle");
    animator_->SetInteger("tier", 2);
    animator_->Step(0.01f);
    EXPECT_EQ(State(), "Tier2");
}

TEST_F(AnimatorTest, TriggerStaysSetUntilATransitionTakesIt) {
    animator_->SetBool("blocked", true);
    animator_->SetTrigger("attack");
    // Both conditions of the transition must hold. For half a second the trigger is set but
    // blocked, and it is not lost.
    Steps(30);
    EXPECT_EQ(State(), "Idle");
    EXPECT_TRUE(animator_->IsTriggerSet("attack")) << "no transition could use it yet";
    animator_->SetBool("blocked", false);
    animator_->Step(0.01f);
    EXPECT_EQ(State(), "Attack");
    EXPECT_FALSE(animator_->IsTriggerSet("attack")) << "consumed by the transition";
    animator_->SetBool("blocked", true);
    animator_->SetTrigger("attack");
    animator_->ResetTrigger("attack");
    EXPECT_FALSE(animator_->IsTriggerSet("attack"));
    EXPECT_FALSE(animator_->GetBool("attack")) << "a trigger reads as a bool";
}

TEST_F(AnimatorTest, ExitTimeLeavesAStateThatDoesNotLoop) {
    animator_->Play("Attack");
    Steps(9, 0.1f);
    EXPECT_EQ(State(), "Attack");
    EXPECT_NEAR(animator_->GetCurrentAnimatorStateInfo().normalizedTime, 0.9f, 1e-4f);
    // The tenth step brings the state to about 1, where rounding may fall short, and the eleventh
    // goes clearly past the exit time.
    Steps(2, 0.1f);
    EXPECT_EQ(State(), "Idle");
}

TEST_F(AnimatorTest, ClipEventsFireOncePerPassAtTheirTimes) {
    // Passes starting at 0, 1 and 2 s and halves at 0.5 and 1.5 s make five events; the next would
    // come at 2.5 s.
    Steps(135); // 2.25 s of a 1 s loop, a frame at a time
    EXPECT_EQ(Log(), (Lines{"idle0", "idle50", "idle0", "idle50", "idle0"}));
    Log().clear();
    animator_->Play("Idle");
    animator_->Step(2.25f); // the same span in one step
    EXPECT_EQ(Log(), (Lines{"idle0", "idle50", "idle0", "idle50", "idle0"}));
    Log().clear();
    animator_->Play("Attack");
    Steps(60); // to the end: the exit at 1 leads to Idle
    // 59 frames stop just short of Idle's second pass, which would log idle0 again.
    Steps(59);
    EXPECT_EQ(Log(), (Lines{"mid", "idle0", "idle50"}))
        << "a state that does not loop fires once, then Idle runs";
}

TEST_F(AnimatorTest, EventsReachDataMethodsThenListenersAndNobodyIsLoggedOnce) {
    std::vector<std::string> heard;
    animator_->AddEventListener("Tick", [&](const engine::AnimationEvent& e) {
        heard.push_back(e.state + "@" + std::to_string(e.time).substr(0, 3) + ":" +
                        e.args[0].get<std::string>());
    });
    engine::LogCapture capture;
    animator_->Play("Attack");
    // The first step reaches "mid" at 0.5, the second passes "Nobody" at 0.9. Two passes miss a
    // receiver twice, but it is logged once.
    Steps(2, 0.5f);
    animator_->Play("Attack");
    Steps(2, 0.5f);
    EXPECT_EQ(Log(), (Lines{"mid", "mid"}));
    EXPECT_EQ(heard, (Lines{"Attack@0.5:mid", "Attack@0.5:mid"}));
    EXPECT_EQ(capture.Count("AnimationEvent 'Nobody'"), 1u);
}

TEST_F(AnimatorTest, SpeedParameterAndAnimatorSpeedScaleTime) {
    animator_->SetFloat("rate", 2);
    animator_->Play("Attack");
    animator_->Step(0.25f);
    EXPECT_NEAR(animator_->GetCurrentAnimatorStateInfo().normalizedTime, 0.5f, 1e-5f);
    EXPECT_FLOAT_EQ(animator_->GetCurrentAnimatorStateInfo().speed, 2.0f);
    animator_->speed = 0; // paused: no time, no events, no transitions
    animator_->SetTrigger("attack");
    Steps(60);
    EXPECT_NEAR(animator_->GetCurrentAnimatorStateInfo().normalizedTime, 0.5f, 1e-5f);
    EXPECT_TRUE(animator_->IsTriggerSet("attack"));
    animator_->speed = 0.5f;
    // 0.25 s times speed 0.5 times rate 2 adds 0.25. The trigger is still set, yet Attack goes on
    // from 0.5 and does not start over.
    animator_->Step(0.25f);
    EXPECT_NEAR(animator_->GetCurrentAnimatorStateInfo().normalizedTime, 0.75f, 1e-5f);
}

TEST_F(AnimatorTest, CrossFadeBlendsThenSwitches) {
    animator_->CrossFade("Run", 0.5f); // half of Idle's 1 s
    EXPECT_TRUE(animator_->IsInTransition());
    EXPECT_EQ(State(), "Idle");
    EXPECT_TRUE(animator_->GetNextAnimatorStateInfo().IsName("Run"));
    // The fade lasts 0.5 s, so 0.25 s is half of it. Run already plays underneath while Idle is
    // still the current state.
    animator_->Step(0.25f);
    EXPECT_NEAR(animator_->TransitionProgress(), 0.5f, 1e-5f);
    EXPECT_NEAR(animator_->GetNextAnimatorStateInfo().normalizedTime, 0.5f, 1e-5f) << "Run is 0.5 s long";
    animator_->Step(0.25f);
    EXPECT_FALSE(animator_->IsInTransition());
    EXPECT_EQ(State(), "Run");
    // Run kept its own time through the fade: 0.5 s of a 0.5 s clip is 1, and the looping state is
    // not wrapped back to 0.
    EXPECT_NEAR(animator_->GetCurrentAnimatorStateInfo().normalizedTime, 1.0f, 1e-5f);
    animator_->CrossFade("Attack", 0);
    EXPECT_EQ(State(), "Attack") << "no blend: at once";
    animator_->CrossFade("Nope", 0.1f);
    EXPECT_EQ(State(), "Attack");
}

TEST_F(AnimatorTest, ChangingStateInsideAnEventDropsTheRestOfThatStep) {
    animator_->AddEventListener("Tick", [&](const engine::AnimationEvent& e) {
        // The step would pass five events. The Recorder logs idle0 first, then this listener
        // switches to Tier2, and the four events left belong to a state that is gone.
        if (e.args[0] == "idle0") animator_->Play("Tier2");
    });
    animator_->Step(2.25f);
    EXPECT_EQ(Log(), (Lines{"idle0"}));
    EXPECT_EQ(State(), "Tier2");
}

TEST_F(AnimatorTest, SwitchingOffAndOnStartsAfreshUnlessAskedToKeep) {
    animator_->SetBool("run", true);
    animator_->Step(0.1f);
    ASSERT_EQ(State(), "Run");
    animator_->gameObject()->SetActive(false);
    animator_->gameObject()->SetActive(true);
    EXPECT_EQ(State(), "Idle");
    EXPECT_FALSE(animator_->GetBool("run"));
    // With this flag state and parameters survive, here across switching off the component, where
    // the first half switched the whole object.
    animator_->keepAnimatorStateOnDisable = true;
    animator_->SetBool("run", true);
    animator_->Step(0.1f);
    animator_->SetEnabled(false);
    animator_->SetEnabled(true);
    EXPECT_EQ(State(), "Run");
    EXPECT_TRUE(animator_->GetBool("run"));
}

TEST_F(AnimatorTest, EventsFireInTheAnimationPhaseOfTheFrame) {
    animator_->gameObject()->AddComponent<Probe>();
    Frame();
    // Scripts get Update before the clip events of the frame and LateUpdate after them.
    EXPECT_EQ(Log(), (Lines{"update", "idle0", "late"}));
    Log().clear();
    engine::Time::SetTimeScale(0);
    Frame();
    // At time scale 0 the scripts' hooks still run, but the animator gets no time and stays at the
    // one frame it has played.
    EXPECT_EQ(Log(), (Lines{"update", "late"}));
    EXPECT_FLOAT_EQ(animator_->GetCurrentAnimatorStateInfo().normalizedTime, 1.0f / 60.0f);
}

TEST_F(AnimatorTest, UnknownNamesWarnOnceAndChangeNothing) {
    engine::LogCapture capture;
    animator_->SetBool("nope", true);
    animator_->SetBool("nope", true);
    // The parameter exists as a bool, so setting it as a float is refused and Idle does not leave
    // for Run.
    animator_->SetFloat("run", 3); // a bool
    animator_->Play("Nowhere");
    EXPECT_EQ(capture.Count("Parameter 'nope' does not exist"), 1u);
    EXPECT_EQ(capture.Count("'run' has another type"), 1u);
    EXPECT_EQ(capture.Count("state 'Nowhere' could not be found"), 1u);
    EXPECT_EQ(State(), "Idle");
    // Two calls without a controller share one warning.
    animator_->controller = nullptr;
    animator_->SetTrigger("attack");
    animator_->Step(0.1f);
    EXPECT_EQ(capture.Count("has no controller"), 1u);
}

} // namespace
