// The dialog manager's queue, the five motions of BaseDialog, Hide, the back key, the dimmer,
// and the templates it refuses.
#include "framework/ui/DialogMgr.h"

#include <algorithm>

#include "DialogTestSupport.h"
#include "platform/engine/Log.h"

namespace dialogtest {
namespace {

// Runs the dialog manager frame by frame and checks which dialog is shown, what waits in the queue
// and how far the motions and the dimmer have got. The probe dialogs append their lifecycle steps
// to the shared Steps() list, which the tests search through Logged or compare whole, so a
// missing, extra or misplaced step shows. The base fixture empties that list in SetUp, and a test
// that runs several dialogs under one label must clear it between them. The derived fixtures
// override WriteData, which SetUp calls before the scene is built, to put other templates on disk.
bool Logged(const std::string& step) {
    return std::find(Steps().begin(), Steps().end(), step) != Steps().end();
}

// Probes all carry the label "probe" by default, so a test with two dialogs needs names to tell
// their steps apart. The label is read when a step is written, so it has to be set before the
// dialog is shown. A null from Create is handed on to the caller.
template <typename T>
T* Make(DialogMgr* mgr, const std::string& label) {
    T* d = mgr->Create<T>();
    if (d) d->label = label;
    return d;
}

TEST_F(DialogTest, CreateMakesAnInactiveCopyUnderTheDialogCanvas) {
    ProbeFade* d = mgr_->Create<ProbeFade>();
    ASSERT_NE(d, nullptr);
    EXPECT_FALSE(d->gameObject()->activeSelf());
    EXPECT_EQ(d->transform()->parent(), canvas_->transform());
    EXPECT_EQ(d->transform()->localScale(), Vector3(1));
    EXPECT_EQ(d->transform()->localPosition(), Vector3(0));
    EXPECT_FALSE(d->IsActive());
    EXPECT_FALSE(mgr_->AreThereActiveDialogs);
    // A fade dialog is invisible from its creation until its entry tween runs.
    ASSERT_NE(d->canvasGroup(), nullptr);
    EXPECT_EQ(d->canvasGroup()->alpha, 0);
    // A scale dialog is opaque from creation, since its entry changes the size and not the alpha.
    EXPECT_EQ(mgr_->Create<ProbeScale>()->canvasGroup()->alpha, 1);
}

TEST_F(DialogTest, ARequestWhileIdleShowsInTheSameCallAndTheDimmerFadesIn) {
    ProbeFade* d = Make<ProbeFade>(mgr_, "a");
    d->RequestShow();
    EXPECT_TRUE(mgr_->AreThereActiveDialogs);
    EXPECT_TRUE(d->IsActive());
    EXPECT_TRUE(d->gameObject()->activeSelf());
    EXPECT_EQ(mgr_->currentDialog.Get(), d);
    EXPECT_TRUE(background_->raycastTarget) << "the dimmer catches taps at once";
    // After 12 frames the dimmer must be between its ends, and after 24 at its full 0.6, so both
    // the fade and its end are checked.
    Run(0.2f);
    EXPECT_GT(background_->color.a, 0.1f);
    EXPECT_LT(background_->color.a, 0.6f);
    Run(0.2f);
    EXPECT_NEAR(background_->color.a, 0.6f, 1e-5);
    // The dimmer is authored as transparent black, so the fade may change its alpha only.
    EXPECT_EQ(background_->color.r, 0);
}

TEST_F(DialogTest, TwoRequestsInOneFrameShowOneAfterTheOther) {
    ProbeScale* a = Make<ProbeScale>(mgr_, "a");
    ProbeFade* b = Make<ProbeFade>(mgr_, "b");
    a->RequestShow();
    b->RequestShow();
    EXPECT_TRUE(a->IsActive());
    EXPECT_FALSE(b->IsActive());
    EXPECT_FALSE(b->gameObject()->activeSelf());
    // The queue holds waiting dialogs only: two were requested, the shown one is not in it, and
    // one is left.
    ASSERT_EQ(mgr_->dialogQueue.size(), 1u);
    // 60 frames are well past the 36 of the 0.6 s entry. That b has still not started shows that
    // the end of an entry does not move the queue on; only a closing dialog does.
    Run(1.0f);
    EXPECT_TRUE(Logged("a entry ended"));
    EXPECT_FALSE(Logged("b entry started"));

    // The dialog is destroyed during the loop below, after which the raw pointer must not be used.
    // The Ref reads as null from then on.
    Ref<ProbeScale> aRef(a);
    a->Hide(false);
    bool bShownWhenAClosed = false;
    // The exit of a and the entry of b take 0.6 s each, about 72 frames together, so 120 leaves
    // room and still ends the loop if a step never comes.
    for (int frame = 0; frame < 120 && !Logged("b entry ended"); ++frame) {
        // Read before the frame runs, so that the block below is entered once, in the very frame
        // in which the exit ends.
        const bool closedBefore = Logged("a exit ended");
        Frames(1);
        // The flag and the dark dimmer hold all the way from one dialog to the next.
        EXPECT_TRUE(mgr_->AreThereActiveDialogs) << "frame " << frame;
        EXPECT_NEAR(background_->color.a, 0.6f, 1e-5) << "frame " << frame;
        if (!closedBefore && Logged("a exit ended")) {
            // Shown in the very call that closed the first, after the first went.
            bShownWhenAClosed = b->IsActive() && b->gameObject()->activeSelf();
            EXPECT_EQ(aRef.Get(), nullptr) << "the first dialog is destroyed by the frame's end";
            EXPECT_TRUE(mgr_->dialogQueue.empty());
        }
    }
    EXPECT_TRUE(bShownWhenAClosed);
    EXPECT_EQ(mgr_->currentDialog.Get(), b);
    // Comparing the whole list also rules out repeated steps and any overlap of the two dialogs.
    const std::vector<std::string> order = {"a entry started", "a entry ended",   "a exit started",
                                            "a exit ended",    "b entry started", "b entry ended"};
    EXPECT_EQ(Steps(), order);
}

TEST_F(DialogTest, ARequestDuringTheExitWaitsForTheExitToEnd) {
    ProbeScale* a = Make<ProbeScale>(mgr_, "a");
    a->RequestShow();
    Run(1.0f);
    a->Hide(false);
    // 12 frames into an exit of 36: the dialog is on its way out but still counts as active.
    Run(0.2f);
    ASSERT_TRUE(Logged("a exit started"));
    ASSERT_FALSE(Logged("a exit ended"));
    EXPECT_TRUE(mgr_->AreThereActiveDialogs);
    ProbeFade* b = Make<ProbeFade>(mgr_, "b");
    b->RequestShow();
    EXPECT_FALSE(b->IsActive());
    // With the 0.2 s above this makes 0.8 s, past the 0.6 s exit, so the waiting request must have
    // been served without another call.
    Run(0.6f);
    EXPECT_TRUE(Logged("a exit ended"));
    EXPECT_TRUE(b->IsActive());
}

TEST_F(DialogTest, WhenTheLastDialogClosesTheFlagAndTheTapsGoAtOnceThenTheDimmerFades) {
    ProbeScale* a = Make<ProbeScale>(mgr_, "a");
    a->RequestShow();
    Run(1.0f);
    a->Hide(false);
    // Stops in the frame in which the exit ends, so the checks below see the dimmer before its
    // fade has gone far.
    while (!Logged("a exit ended"))
        Frames(1);
    EXPECT_FALSE(mgr_->AreThereActiveDialogs);
    EXPECT_FALSE(background_->raycastTarget);
    EXPECT_GT(background_->color.a, 0.5f) << "the fade out has only begun";
    Run(0.4f);
    EXPECT_EQ(background_->color.a, 0);
}

TEST_F(DialogTest, HideImmediatelyClosesWithinTheCallAndShowsTheNextOne) {
    ProbeScale* a = Make<ProbeScale>(mgr_, "a");
    ProbeFade* b = Make<ProbeFade>(mgr_, "b");
    a->RequestShow();
    b->RequestShow();
    // Two frames are enough for the entry-started step to be written and far too few for the 0.6 s
    // entry to end.
    Frames(2);
    a->Hide(true);
    const std::vector<std::string> order = {"a entry started", "a exit started", "a exit ended"};
    EXPECT_EQ(Steps(), order) << "the entry never ends; the whole exit ran inside Hide";
    // The dialog can still be read here, because no frame has run since Hide and the object is
    // destroyed only at a frame's end.
    EXPECT_FALSE(a->gameObject()->activeSelf());
    // The next dialog is already active, though its own entry-started step waits for a coming
    // frame and so is missing from the list above.
    EXPECT_TRUE(b->IsActive());
    EXPECT_EQ(mgr_->currentDialog.Get(), b);
    EXPECT_TRUE(mgr_->AreThereActiveDialogs);
}

TEST_F(DialogTest, TheFiveMotionsPlaceTheDialogOffTheScreenAndBack) {
    // Positions in the canvas (pixels from the screen's centre) of a 1280 x 720 screen.
    EXPECT_EQ(mgr_->Pct(50, 50), Vector3(0, 0, 0));
    // Pct takes percentages of the screen with 50 as the centre: y = -50 is 100 points below it,
    // so (-50 - 50) / 100 * 720 = -720, one whole screen height down.
    EXPECT_EQ(mgr_->Pct(50, -50), Vector3(0, -720, 0));
    EXPECT_EQ(mgr_->Pct(50, 150), Vector3(0, 720, 0));
    EXPECT_EQ(mgr_->Pct(-50, 50), Vector3(-1280, 0, 0));
    EXPECT_EQ(mgr_->Pct(150, 50), Vector3(1280, 0, 0));

    // One row per motion. The create function is needed because the dialog class is a template
    // argument of Create and cannot be held as a plain value.
    struct Case {
        const char* name;
        BaseDialog* (*create)(DialogMgr*);
        Vector3 hiding, showing;
        Vector3 leaving; // the direction of the exit; zero: the dialog stays in place
    };
    const Case cases[] = {
        {"FADE",
         [](DialogMgr* m) -> BaseDialog* { return m->Create<ProbeFade>(); },
         {0, 0, 0},
         {0, 0, 0},
         {0, 0, 0}},
        {"MOVE_BOT",
         [](DialogMgr* m) -> BaseDialog* { return m->Create<ProbeMoveBot>(); },
         {0, -720, 0},
         {0, 0, 0},
         {0, -1, 0}},
        {"INSTANT_AND_SCALE",
         [](DialogMgr* m) -> BaseDialog* { return m->Create<ProbeScale>(); },
         {0, 0, 0},
         {0, 0, 0},
         {0, 0, 0}},
        {"MOVE_FROM_LEFT",
         [](DialogMgr* m) -> BaseDialog* { return m->Create<ProbeLeft>(); },
         {-1280, 0, 0},
         {0, 0, 0},
         {1, 0, 0}},
        {"MOVE_FROM_TOP",
         [](DialogMgr* m) -> BaseDialog* { return m->Create<ProbeTop>(); },
         {0, 720, 0},
         {0, 0, 0},
         {0, -1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case uses the default label, so steps left by the case before would make the Logged
        // checks pass too early.
        Steps().clear();
        BaseDialog* d = c.create(mgr_);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->hidingPosition, c.hiding);
        EXPECT_EQ(d->showingPosition, c.showing);
        Transform* t = d->transform();
        CanvasGroup* group = d->canvasGroup();
        const bool fade = d->GetAnimationType() == DialogAnimationType::FADE;
        d->RequestShow();
        // This frame only starts the entry, so position and alpha must still be at their hidden
        // values.
        Frames(1); // the entry-started step
        EXPECT_EQ(t->localPosition(), c.hiding);
        EXPECT_EQ(group->alpha, fade ? 0.0f : 1.0f);
        // During the entry the dialog already stops taps from reaching what lies behind it, while
        // its own controls do not react yet.
        EXPECT_TRUE(group->blocksRaycasts);
        EXPECT_FALSE(group->interactable);
        // 18 frames, half of the 0.6 s entry.
        Run(0.3f);
        if (fade) {
            EXPECT_GT(group->alpha, 0.5f);
            EXPECT_LT(group->alpha, 1.0f);
        }
        if (c.hiding != c.showing) {
            // The share of the path still to go, 1 at the hiding point and 0 at the showing point.
            // For MOVE_BOT the limit of 0.1 means less than 72 of the 720 pixels are left.
            const float gone =
                glm::length(t->localPosition() - c.showing) / glm::length(c.hiding - c.showing);
            EXPECT_GT(gone, 0.0f);
            EXPECT_LT(gone, 0.1f) << "out-expo: most of the way after half the time";
        }
        // 1 + 18 + 21 = 40 frames since the request, a few more than the 36 of the entry, so all
        // values must have settled.
        Run(0.35f);
        EXPECT_NEAR(glm::length(t->localPosition() - c.showing), 0, 0.01f);
        EXPECT_NEAR(t->localScale().x, 1, 1e-4);
        EXPECT_EQ(group->alpha, 1);
        EXPECT_TRUE(group->interactable);
        EXPECT_TRUE(d->backButtonHideAvailable);

        d->Hide(false);
        // The permission is withdrawn inside the Hide call, before any exit frame, so the back key
        // cannot ask for a second exit.
        EXPECT_FALSE(d->backButtonHideAvailable);
        Frames(1); // the exit-started step
        EXPECT_FALSE(group->interactable);
        EXPECT_FALSE(group->blocksRaycasts);
        Vector3 last = t->localPosition();
        float lastAlpha = group->alpha, lastScale = t->localScale().x;
        Ref<BaseDialog> ref(d);
        for (int frame = 0; frame < 60 && !Logged("probe exit ended"); ++frame) {
            // Values are taken before each frame, because the frame that ends the exit also
            // destroys the dialog along with t and group. After the loop they hold the state one
            // frame before the end.
            last = t->localPosition();
            lastAlpha = group->alpha;
            lastScale = t->localScale().x;
            Frames(1);
        }
        EXPECT_TRUE(Logged("probe exit ended"));
        EXPECT_EQ(ref.Get(), nullptr);
        // The dot product measures how far the dialog has gone in the exit's direction, so a move
        // the wrong way gives a negative number. The limit is half a screen: 640 pixels sideways,
        // or 640 * 0.5625 = 360 for the vertical motions. The dialog from the left leaves to the
        // right, and the one from the top leaves downwards.
        if (c.leaving != Vector3(0)) {
            // In-expo: most of the path is run in the last frames; the exit leaves the screen.
            EXPECT_GT(glm::dot(last - c.showing, c.leaving), 0.5f * 1280 * (c.leaving.x != 0 ? 1 : 0.5625f));
        } else if (fade) {
            EXPECT_LT(lastAlpha, 0.5f);
        } else {
            EXPECT_GT(lastScale, 1.005f) << "the scale exit grows towards 1.02";
            EXPECT_EQ(lastAlpha, 1) << "and stays opaque";
        }
        Run(0.5f); // the dimmer fades out before the next case
    }
}

// The rating dialog's quick scale entry: T_in = 0.1.
class QuickScaleTest : public DialogTest {
protected:
    // Takes the place of the base fixture's files, so ProbeScale is the only dialog that this
    // fixture's manager can create.
    void WriteData() override {
        dir_.Write("templates/ProbeScale.json",
                   ProbeTemplate("ProbeScale", R"("inTime": 0.1, "outTime": 0.1)"));
        dir_.Write("const.json", R"({"dialogs": {"dialogs": ["templates/ProbeScale"]}})");
    }
};

TEST_F(QuickScaleTest, TheScaleEntryPulsesAndBecomesInteractableAtItsEnd) {
    ProbeScale* d = mgr_->Create<ProbeScale>();
    d->RequestShow();
    // Both start outside the range the scale can reach, so the first sample replaces them.
    float highest = 0, lowest = 2;
    int interactableFrame = -1;
    for (int frame = 1; frame <= 12; ++frame) {
        Frames(1);
        highest = std::max(highest, d->transform()->localScale().x);
        // The 0.99 pulse is due at 0.033 s, which is two frames, so the low point is looked for
        // from the third frame on.
        if (frame >= 3) lowest = std::min(lowest, d->transform()->localScale().x);
        // The test for a negative value keeps the first frame in which the group was interactable;
        // later frames do not overwrite it.
        if (interactableFrame < 0 && d->canvasGroup()->interactable) interactableFrame = frame;
    }
    EXPECT_GT(highest, 1.005f);
    // The pulses run to 1.02 and then 0.99. The outer limits allow for float rounding only, while
    // the inner ones prove that a sampled frame really saw each pulse.
    EXPECT_LE(highest, 1.02f + 1e-5f);
    EXPECT_LT(lowest, 0.999f);
    EXPECT_GE(lowest, 0.99f - 1e-5f);
    EXPECT_EQ(interactableFrame, 6) << "0.1 s of 1/60 s frames";
    EXPECT_NEAR(d->transform()->localScale().x, 1, 1e-4);
}

TEST_F(QuickScaleTest, HideDuringTheEntryDropsTheRestOfIt) {
    ProbeScale* d = mgr_->Create<ProbeScale>();
    d->RequestShow();
    Frames(1); // 0.017 s: the first pulse has begun, the 0.99 pulse is due at 0.033 s
    d->Hide(false);
    // The dialog goes when its exit ends: read it only while it is there.
    const engine::Ref<ProbeScale> dialog(d);
    float lowest = 2;
    // 12 frames are twice the 0.1 s exit, so the loop normally leaves through the break.
    for (int frame = 0; frame < 12; ++frame) {
        Frames(1);
        if (ProbeScale* live = dialog.Get()) lowest = std::min(lowest, live->transform()->localScale().x);
        if (Logged("probe exit ended")) break;
    }
    EXPECT_GE(lowest, 1.0f) << "the 0.99 pulse never started";
    EXPECT_FALSE(Logged("probe entry ended"));
    EXPECT_TRUE(Logged("probe exit ended"));
    EXPECT_FALSE(mgr_->AreThereActiveDialogs);
}

// A dialog that the back key and the dimmer may close.
class BackKeyTest : public DialogTest {
protected:
    // Only ProbeTop sets hidesOnBack; ProbeFade keeps the default false and serves as the
    // counter-example. Both entries last 0.2 s, or 12 frames, while the exits keep their 0.6 s.
    void WriteData() override {
        dir_.Write("templates/ProbeTop.json",
                   ProbeTemplate("ProbeTop", R"("hidesOnBack": true, "inTime": 0.2)"));
        dir_.Write("templates/ProbeFade.json", ProbeTemplate("ProbeFade", R"("inTime": 0.2)"));
        dir_.Write("const.json",
                   R"({"dialogs": {"dialogs": ["templates/ProbeTop", "templates/ProbeFade"]}})");
    }
    // Press and release get a frame each, so that the key is seen going down and a later call
    // counts as a new press.
    static void PressEscape() {
        InputSource::PushKey(KeyCode::Escape, true);
        Frames(1);
        InputSource::PushKey(KeyCode::Escape, false);
        Frames(1);
    }
    // A probe's stretched root carries no graphic, only its 400 x 300 panel does, so a tap in the
    // corner goes past the dialog to the dimmer. The dimmer's trigger listens for PointerUp, so
    // the release needs its own frame.
    static void TapCorner() {
        InputSource::PushMouseMove({10, 10});
        InputSource::PushMouseButton(0, true);
        Frames(1);
        InputSource::PushMouseButton(0, false);
        Frames(1);
    }
};

TEST_F(BackKeyTest, TheBackKeyClosesOnlyAfterTheEntryAndOnlyADialogThatAllowsIt) {
    ProbeTop* top = mgr_->Create<ProbeTop>();
    top->RequestShow();
    Frames(2);
    PressEscape(); // during the entry
    EXPECT_FALSE(Logged("probe exit started"));
    // Together with the four frames above this makes 22, past the 12 of the entry.
    Run(0.3f);
    ASSERT_TRUE(top->backButtonHideAvailable);
    PressEscape();
    EXPECT_TRUE(Logged("probe exit started"));
    // Lets the 0.6 s exit finish, so that the next dialog is shown at once instead of waiting in
    // the queue.
    Run(1.0f);

    Steps().clear();
    ProbeFade* fade = mgr_->Create<ProbeFade>();
    fade->RequestShow();
    Run(0.5f);
    PressEscape();
    EXPECT_FALSE(Logged("probe exit started")) << "the game's dialogs keep HidesOnBackClicked false";
    EXPECT_TRUE(fade->IsActive());
}

TEST_F(BackKeyTest, ATapOnTheDimmerReachesTheCurrentDialog) {
    Frames(2);
    ProbeFade* fade = mgr_->Create<ProbeFade>();
    fade->RequestShow();
    Run(0.5f);
    TapCorner();
    EXPECT_FALSE(Logged("probe exit started")) << "the dimmer swallows the tap; the dialog stays";
    fade->Hide(true);
    Frames(1);

    // Hide(true) above has itself written "probe exit started", which would satisfy the check
    // after the next tap.
    Steps().clear();
    ProbeTop* top = mgr_->Create<ProbeTop>();
    top->RequestShow();
    Run(0.5f);
    Frames(20); // past the button's click guard
    TapCorner();
    EXPECT_TRUE(Logged("probe exit started"));
    Run(1.0f);
    // The current dialog is gone: a tap on the dimmer does nothing.
    EXPECT_EQ(mgr_->currentDialog.Get(), nullptr);
    // Called directly, because the dimmer stops being a raycast target once the last dialog has
    // closed and a real tap would not get here. The manager has to cope with an empty
    // currentDialog.
    mgr_->OnDialogBackgroundClicked();
}

TEST_F(DialogTest, ClearQueueClosesTheWaitingDialogsAndLeavesTheShownOne) {
    ProbeScale* a = Make<ProbeScale>(mgr_, "a");
    ProbeFade* b = Make<ProbeFade>(mgr_, "b");
    ProbeMoveBot* c = Make<ProbeMoveBot>(mgr_, "c");
    a->RequestShow();
    b->RequestShow();
    c->RequestShow();
    // The waiting dialogs are closed inside this call: they write their exit steps although they
    // were never shown.
    mgr_->ClearQueue();
    EXPECT_TRUE(mgr_->dialogQueue.empty());
    // The flag drops even though a stays shown and current, so after ClearQueue it does not tell
    // whether a dialog is still open.
    EXPECT_FALSE(mgr_->AreThereActiveDialogs);
    EXPECT_TRUE(Logged("b exit ended"));
    EXPECT_TRUE(Logged("c exit ended"));
    EXPECT_TRUE(a->IsActive());
    EXPECT_FALSE(b->gameObject()->activeSelf());
    EXPECT_EQ(mgr_->currentDialog.Get(), a);
    EXPECT_TRUE(background_->raycastTarget);
}

// Templates that the manager refuses, and a class with no template at all.
class BadTemplateTest : public DialogTest {
protected:
    // Three templates fail in different ways, and the good ProbeMoveBot is listed last, so a
    // search for it passes all the faulty ones. ProbeLeft is registered as a type but has no
    // template in the list.
    void WriteData() override {
        dir_.Write("templates/Plain.json", R"({"name": "Plain", "components": [{"type": "RectTransform"}]})");
        // The fade probe's object has no canvas group.
        dir_.Write(
            "templates/ProbeFade.json",
            R"({"name": "ProbeFade", "components": [{"type": "RectTransform"}, {"type": "ProbeFade"}]})");
        // A field of the scale probe names an object the template does not hold.
        dir_.Write(
            "templates/ProbeScale.json",
            R"({"name": "ProbeScale", "components": [{"type": "RectTransform"}, {"type": "CanvasGroup"},
                       {"type": "ProbeScale"}, {"type": "ButtonBase", "gobToScale": "@Nothing/Here"}]})");
        dir_.Write("templates/ProbeMoveBot.json", ProbeTemplate("ProbeMoveBot"));
        dir_.Write("const.json", R"({"dialogs": {"dialogs": ["templates/Plain", "templates/ProbeFade",
                                     "templates/ProbeScale", "templates/ProbeMoveBot"]}})");
    }
};

TEST_F(BadTemplateTest, AFaultyOrMissingTemplateIsNamedAndNoDialogOpens) {
    // A class without a template has no file of its own to blame, so its error names the constants
    // file that holds the list.
    const std::string constFile = (dir_.path() / "const.json").string();
    struct Case {
        const char* name;
        BaseDialog* (*create)(DialogMgr*);
        std::vector<std::string> expected; // texts of one logged error
    };
    const Case cases[] = {
        {"no canvas group",
         [](DialogMgr* m) -> BaseDialog* { return m->Create<ProbeFade>(); },
         {(dir_.path() / "templates/ProbeFade.json").string(), "object \"ProbeFade\"",
          "field \"canvasGroup\""}},
        {"a reference to nothing",
         [](DialogMgr* m) -> BaseDialog* { return m->Create<ProbeScale>(); },
         {"templates/ProbeScale.json", "object \"ProbeScale\"", "field \"ButtonBase.gobToScale\""}},
        {"no template",
         [](DialogMgr* m) -> BaseDialog* { return m->Create<ProbeLeft>(); },
         {constFile, "object \"Const/dialogs\"", "field \"dialogs\"", "ProbeLeft"}},
    };
    // The first look-up checks every template up to the one it finds, so the lines are read
    // from one capture.
    LogCapture log;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.create(mgr_), nullptr);
        // A refused creation must leave the manager idle.
        EXPECT_FALSE(mgr_->AreThereActiveDialogs);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All texts of a case must stand in one line, so file, object and field spread over
        // separate messages do not count as a hit.
        const auto hit = std::find_if(log.lines.begin(), log.lines.end(), [&](const std::string& line) {
            return std::all_of(c.expected.begin(), c.expected.end(),
                               [&](const std::string& text) { return line.find(text) != std::string::npos; });
        });
        EXPECT_NE(hit, log.lines.end()) << ::testing::PrintToString(log.lines);
    }
    // No case asks for Plain; its error comes from the search passing over it. One line after
    // three look-ups shows that a template is not checked again.
    EXPECT_EQ(log.Count("carries no dialog"), 1u);
    // Each template is checked once; the good one still opens.
    ProbeMoveBot* good = mgr_->Create<ProbeMoveBot>();
    ASSERT_NE(good, nullptr);
    EXPECT_EQ(log.Count("carries no dialog"), 1u);
    good->RequestShow();
    EXPECT_TRUE(good->IsActive());
}

} // namespace
} // namespace dialogtest
