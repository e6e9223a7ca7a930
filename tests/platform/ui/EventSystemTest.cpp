/*
 * Drives a mouse or a finger over canvases built from JSON and checks which objects hear the
 * pointer, and in what order. A test adds an event system, builds its canvas, marks the elements
 * to record with Watch, then moves, presses and releases. What the handlers write gathers in the
 * shared list behind Log(), which is compared whole, so an extra or missing event fails as surely
 * as a wrong one. That list keeps growing until it is cleared, so tests with several stages empty
 * it between them. Where the hit itself matters, RaycastAll is asked directly.
 */
#include "platform/ui/EventSystem.h"

#include <functional>
#include <stdexcept>

#include "platform/engine/Log.h"
#include "tests/platform/ui/UiTestSupport.h"

namespace {

using engine::Vector2;
using uitest::Element;
using uitest::json;
using uitest::Log;
using uitest::OverlayCanvas;
using uitest::Watch;
using Lines = std::vector<std::string>;

// The middle of the 1280 x 720 screen, and so the middle of an element placed at {0, 0} on an
// overlay canvas.
const Vector2 kCentre{640, 360};

class EventSystemTest : public uitest::UiTest {
protected:
    // A large panel A with a small panel B drawn over its middle (B is the later sibling).
    engine::GameObject* Panels() {
        // Panels brings its own event system, so a test that has already called WithEventSystem
        // ends up with two.
        WithEventSystem();
        // Around the centre A covers x 490 to 790 and B covers x 590 to 690, which leaves a ring
        // of A that can be reached without touching B.
        engine::GameObject* c = Build(OverlayCanvas(
            "Canvas", json::array({Element("A", {0, 0}, {300, 300}), Element("B", {0, 0}, {100, 100})})));
        Watch(Find(c, "A"));
        Watch(Find(c, "B"));
        return c;
    }
};

// The raycast reports both panels, front first, yet only the front one hears anything: A stays
// silent although it is also under the pointer.
TEST_F(EventSystemTest, TopmostTargetTakesThePressAndTheClick) {
    Panels();
    MoveTo(kCentre);
    Press(kCentre);
    Release();
    EXPECT_EQ(Log(), (Lines{"B:enter", "B:down", "B:up", "B:click"}));
    const auto hits = engine::EventSystem::RaycastAll(kCentre);
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].gameObject->name, "B");
    EXPECT_EQ(hits[1].gameObject->name, "A");
}

TEST_F(EventSystemTest, ReleaseAwayFromThePressIsNoClick) {
    Panels();
    Press(kCentre);
    // This point is outside both panels. B still gets the up because it took the press, but no
    // click, since the release is not over it.
    MoveTo({1200, 700});
    Release();
    EXPECT_EQ(Log(), (Lines{"B:enter", "B:down", "B:exit", "B:up"}));
    Log().clear();
    Press(kCentre);
    // 640 + 120 = 760 is past B's edge at 690 and still within A's at 790. The later click shows
    // that what counts is where the release lands, not whether the pointer stayed on B all along.
    MoveTo(kCentre + Vector2(120, 0)); // onto A only
    MoveTo(kCentre);                   // and back onto B
    Release();
    EXPECT_EQ(Log(),
              (Lines{"B:enter", "B:down", "B:exit", "A:enter", "A:exit", "B:enter", "B:up", "B:click"}));
}

TEST_F(EventSystemTest, WhatTheTopmostTargetLetsThrough) {
    struct Case {
        const char* name;
        std::function<void(engine::GameObject* canvas)> change;
        Lines expected;
    };
    // The cases fall into three kinds. The first three take B out of the raycast, so A gets the
    // full sequence. The next two leave B in the way but deaf, and the empty list proves that
    // nothing falls through to A. The last two shut off the canvas as a whole, so neither panel
    // hears anything.
    const Case cases[] = {
        {"B not a raycast target",
         [](engine::GameObject* c) { Find(c, "B")->GetComponent<engine::Image>()->raycastTarget = false; },
         {"A:enter", "A:down", "A:up", "A:click"}},
        {"a group on B that does not block",
         [](engine::GameObject* c) {
             Find(c, "B")->AddComponent<engine::CanvasGroup>()->blocksRaycasts = false;
         },
         {"A:enter", "A:down", "A:up", "A:click"}},
        {"B switched off",
         [](engine::GameObject* c) { Find(c, "B")->SetActive(false); },
         {"A:enter", "A:down", "A:up", "A:click"}},
        {"B's trigger disabled: B still takes the pointer",
         [](engine::GameObject* c) { Find(c, "B")->GetComponent<engine::EventTrigger>()->SetEnabled(false); },
         {}},
        {"B under a non-interactable group: it blocks and hears nothing",
         [](engine::GameObject* c) {
             Find(c, "B")->AddComponent<engine::CanvasGroup>()->interactable = false;
         },
         {}},
        {"the canvas's raycaster off",
         [](engine::GameObject* c) { c->GetComponent<engine::GraphicRaycaster>()->SetEnabled(false); },
         {}},
        {"a non-blocking group on the canvas",
         [](engine::GameObject* c) { c->AddComponent<engine::CanvasGroup>()->blocksRaycasts = false; },
         {}},
    };
    for (const Case& k : cases) {
        // Every case starts from an empty engine, a new scene and a cleared list; otherwise the
        // canvas and event system of the case before would still be there to take the pointer.
        engine::Engine::Reset();
        scene_ = engine::Engine::CreateScene("UiTest");
        Log().clear();
        engine::GameObject* c = Panels();
        // The change comes before the first pointer input, so no enter from the unchanged panels
        // can slip into the list.
        k.change(c);
        MoveTo(kCentre);
        Press(kCentre);
        Release();
        EXPECT_EQ(Log(), k.expected) << k.name;
    }
}

TEST_F(EventSystemTest, HigherSortingOrderCanvasIsOnTopThenTheLaterOne) {
    WithEventSystem();
    // X is built first but has order 1 against Y's 0, so its place on top can only come from the
    // sorting order.
    engine::GameObject* first =
        Build(OverlayCanvas("Front", json::array({Element("X", {0, 0}, {100, 100})}), 1));
    engine::GameObject* second =
        Build(OverlayCanvas("Back", json::array({Element("Y", {0, 0}, {100, 100})}), 0));
    Watch(Find(first, "X"));
    Watch(Find(second, "Y"));
    Press(kCentre);
    Release();
    EXPECT_EQ(Log(), (Lines{"X:enter", "X:down", "X:up", "X:click"}));
    first->GetComponent<engine::Canvas>()->sortingOrder = 0;
    Log().clear();
    // Takes the pointer off both panels, which yields X:exit, so the next press has to find its
    // target afresh under the new order.
    MoveTo({10, 10});
    Press(kCentre);
    EXPECT_EQ(Log(), (Lines{"X:exit", "Y:enter", "Y:down"}))
        << "equal orders: the canvas enabled later is on top";
}

TEST_F(EventSystemTest, SiblingOrderDecidesWhichPanelIsOnTop) {
    engine::GameObject* c = Panels();
    Find(c, "B")->transform()->SetAsFirstSibling(); // now A draws over B
    Press(kCentre);
    EXPECT_EQ(Log(), (Lines{"A:enter", "A:down"}));
}

TEST_F(EventSystemTest, EventsRiseToTheNearestHandlerAbove) {
    WithEventSystem();
    // The trailing false leaves the label without a trigger. It lies over the button's middle and
    // is what the pointer hits, so the events have to climb to its parent.
    json label = Element("Label", {0, 0}, {80, 40}, json::array(), false);
    engine::GameObject* c = Build(
        OverlayCanvas("Canvas", json::array({Element("Button", {0, 0}, {200, 100}, json::array({label}))})));
    Watch(Find(c, "Button"));
    Press(kCentre);
    Release();
    EXPECT_EQ(Log(), (Lines{"Button:enter", "Button:down", "Button:up", "Button:click"}));
}

TEST_F(EventSystemTest, FingerEntersOnPressAndLeavesOnRelease) {
    engine::Application::platform = "Android";
    Panels();
    // Each touch phase is pushed and then given a frame to be handled in. Unlike the mouse, which
    // goes on hovering after a release, the finger leaves B on lifting, and the exit comes after
    // the click.
    engine::InputSource::PushTouch(0, engine::TouchPhase::Began, kCentre);
    Frame();
    engine::InputSource::PushTouch(0, engine::TouchPhase::Ended, kCentre);
    Frame();
    EXPECT_EQ(Log(), (Lines{"B:enter", "B:down", "B:up", "B:click", "B:exit"}));
    Log().clear();
    engine::InputSource::PushTouch(0, engine::TouchPhase::Began, kCentre);
    Frame();
    engine::InputSource::PushTouch(0, engine::TouchPhase::Canceled, kCentre);
    Frame();
    EXPECT_EQ(Log(), (Lines{"B:enter", "B:down", "B:up", "B:exit"})) << "a cancelled touch is no click";
}

TEST_F(EventSystemTest, AuthoredEntriesRunInListOrderBeforeThoseAddedInCode) {
    WithEventSystem();
    json b = Element("B", {0, 0}, {100, 100});
    b["components"].push_back({{"type", "Recorder"}});
    // Component 2 is the element's EventTrigger; the Recorder was appended behind it, so the index
    // still holds. The PointerDown entry sits between the two PointerUp ones to show that entries
    // for another event are passed over without upsetting the order.
    b["components"][2]["triggers"] =
        json::array({{{"eventID", "PointerUp"},
                      {"callback", {{{"target", "@B:Recorder"}, {"method", "Hit"}, {"args", {"first"}}}}}},
                     {{"eventID", "PointerDown"},
                      {"callback", {{{"target", "@B:Recorder"}, {"method", "Hit"}, {"args", {"down"}}}}}},
                     {{"eventID", "PointerUp"},
                      {"callback", {{{"target", "@B:Recorder"}, {"method", "Hit"}, {"args", {"second"}}}}}}});
    engine::GameObject* c = Build(OverlayCanvas("Canvas", json::array({b})));
    auto* trigger = Find(c, "B")->GetComponent<engine::EventTrigger>();
    engine::EventTrigger::Entry code;
    code.eventID = engine::EventTriggerType::PointerUp;
    code.callback.AddListener([] { Log().push_back("code"); });
    // Appended behind the three authored entries, so it runs last on the release. B is not watched
    // here, which is why no enter or click shows up in the list.
    trigger->triggers.push_back(code);
    Press(kCentre);
    Release();
    EXPECT_EQ(Log(), (Lines{"B:down", "B:first", "B:second", "code"}));
}

// A trigger that turns some releases away, as the game's buttons do.
class GuardTrigger : public engine::EventTrigger {
public:
    // While false, the release stops in OnPointerUp and the PointerUp entries never run.
    bool allow = false;
    static void Describe(engine::TypeBuilder<GuardTrigger>&) {}

protected:
    // The base handler is what runs the entries, so leaving out that call silences them. "guard"
    // is written first and therefore precedes "B:up" when the release is let through.
    void OnPointerUp(engine::PointerEventData& d) override {
        Log().push_back("guard");
        if (allow) EventTrigger::OnPointerUp(d);
    }
};

TEST_F(EventSystemTest, DerivedTriggerOverridesOneHandlerAndKeepsTheOthers) {
    // The type has to be registered before Build, because the JSON asks for it by this name.
    engine::RegisterType<GuardTrigger, engine::EventTrigger>("GuardTrigger");
    WithEventSystem();
    json b = Element("B", {0, 0}, {100, 100}, json::array(), false);
    b["components"].push_back({{"type", "GuardTrigger"}});
    engine::GameObject* c = Build(OverlayCanvas("Canvas", json::array({b})));
    Watch(Find(c, "B"));
    Press(kCentre);
    Release();
    // The up is swallowed but the click still arrives: the click does not depend on what the up
    // handler did.
    EXPECT_EQ(Log(), (Lines{"B:enter", "B:down", "guard", "B:click"}));
    Find(c, "B")->GetComponent<GuardTrigger>()->allow = true;
    Log().clear();
    Press(kCentre);
    Release();
    // There is no second enter, because the pointer has rested on B since the first press.
    EXPECT_EQ(Log(), (Lines{"B:down", "guard", "B:up", "B:click"}));
}

TEST_F(EventSystemTest, ButtonClicksOnlyWhileInteractable) {
    WithEventSystem();
    json b = Element("Ok", {0, 0}, {100, 100}, json::array(), false);
    b["components"].push_back({{"type", "Recorder"}});
    b["components"].push_back(
        {{"type", "Button"},
         {"onClick", {{{"target", "@Ok:Recorder"}, {"method", "Hit"}, {"args", {"click"}}}}}});
    engine::GameObject* c = Build(OverlayCanvas("Canvas", json::array({b})));
    auto* button = Find(c, "Ok")->GetComponent<engine::Button>();
    int code = 0;
    // Two listeners hear the same click: the authored one writes "Ok:click" through the Recorder,
    // and this one counts. After the button is made non-interactable the count has to stay at 1.
    button->onClick.AddListener([&] { ++code; });
    Press(kCentre);
    Release();
    EXPECT_EQ(Log(), (Lines{"Ok:click"}));
    EXPECT_EQ(code, 1);
    button->interactable = false;
    Press(kCentre);
    Release();
    EXPECT_EQ(code, 1);
}

TEST_F(EventSystemTest, CameraCanvasTakesThePointerThroughItsPlane) {
    WithEventSystem();
    engine::GameObject* cam =
        Build({{"name", "Main Camera"},
               {"tag", "MainCamera"},
               {"transform", {{"position", {0, 0, -10}}}},
               {"components", json::array({{{"type", "Camera"}, {"orthographic", true}}})}});
    ASSERT_NE(cam->GetComponent<engine::Camera>(), nullptr);
    json canvas = OverlayCanvas("Canvas", json::array({Element("B", {300, 0}, {100, 100})}));
    // Component 0 of the JSON from OverlayCanvas is the Canvas, which is turned here into one
    // drawn by the camera.
    canvas["components"][0]["renderMode"] = "ScreenSpaceCamera";
    canvas["components"][0]["planeDistance"] = 5;
    engine::GameObject* c = Build(canvas);
    Watch(Find(c, "B"));
    Press(kCentre + Vector2(300, 0));
    Release();
    EXPECT_EQ(Log(), (Lines{"B:enter", "B:down", "B:up", "B:click"}));
    const auto hits = engine::EventSystem::RaycastAll(kCentre + Vector2(300, 0));
    ASSERT_EQ(hits.size(), 1u);
    // The plane is 5 units from the camera and the distance starts at the near plane 0.3 in front
    // of it, so 5 - 0.3 = 4.7.
    EXPECT_NEAR(hits[0].distance, 4.7f, 1e-3f) << "from the camera's near plane";
    EXPECT_TRUE(engine::EventSystem::RaycastAll(kCentre).empty());
}

TEST_F(EventSystemTest, WorldCanvasIsHitWhereTheCameraSeesIt) {
    WithEventSystem();
    engine::GameObject* cam = Build({{"name", "Main Camera"},
                                     {"transform", {{"position", {0, 0, -10}}}},
                                     {"components", json::array({{{"type", "Camera"}}})}});
    json canvas = OverlayCanvas("Sign", json::array({Element("B", {100, 0}, {50, 50})}));
    canvas["components"][0]["renderMode"] = "WorldSpace";
    canvas["components"].push_back({{"type", "RectTransform"}, {"sizeDelta", {400, 200}}});
    // At a scale of 0.01 the 400 x 200 sign is 4 x 2 world units. B, 100 to the right and 50 wide,
    // is centred on x = 1 and spans 0.75 to 1.25, so the press aims at {1, 0, 5} and the sign's
    // middle misses it.
    canvas["transform"] = {{"position", {0, 0, 5}}, {"scale", {0.01, 0.01, 0.01}}};
    engine::GameObject* c = Build(canvas);
    Watch(Find(c, "B"));
    const engine::Vector3 onScreen = cam->GetComponent<engine::Camera>()->WorldToScreenPoint({1, 0, 5});
    Press({onScreen.x, onScreen.y});
    Release();
    EXPECT_EQ(Log(), (Lines{"B:enter", "B:down", "B:up", "B:click"}));
    EXPECT_TRUE(engine::EventSystem::RaycastAll(kCentre).empty()) << "the middle of the sign is bare";
}

// A sign that sits on an object with a rect is as big as that rect says, and so is an element
// stretched over the sign: the pointer finds it all over the holder's rect and nowhere beyond.
TEST_F(EventSystemTest, ASignOnARectTakesThePointerAllOverThatRect) {
    WithEventSystem();
    engine::GameObject* cam = Build({{"name", "Main Camera"},
                                     {"transform", {{"position", {0, 0, -10}}}},
                                     {"components", json::array({{{"type", "Camera"}}})}});
    // Anchors at opposite corners with no extra size give exactly the rect around the element. It
    // is used twice, for the sign within the holder and for Fill within the sign, so the holder's
    // size has to pass through both.
    const json stretched = {
        {"type", "RectTransform"}, {"anchorMin", {0, 0}}, {"anchorMax", {1, 1}}, {"sizeDelta", {0, 0}}};
    json sign = OverlayCanvas(
        "Sign", json::array({{{"name", "Fill"},
                              {"components",
                               json::array({stretched, {{"type", "Image"}}, {{"type", "EventTrigger"}}})}}}));
    sign["components"][0]["renderMode"] = "WorldSpace";
    sign["components"].push_back(stretched);
    engine::GameObject* holder =
        Build({{"name", "Holder"},
               {"transform", {{"position", {0, 0, 5}}, {"scale", {0.01, 0.01, 0.01}}}},
               {"components", json::array({{{"type", "RectTransform"}, {"sizeDelta", {400, 200}}}})},
               {"children", json::array({sign})}});
    // No press comes before the raycasts here, so this frame gives the layout pass its chance to
    // size the sign and Fill.
    Frame();
    engine::GameObject* fill = Find(holder, "Sign/Fill");
    auto* camera = cam->GetComponent<engine::Camera>();
    // The holder's rect spans 4 x 2 world units around its centre.
    struct Case {
        engine::Vector3 world;
        bool hit;
    };
    // Half the holder's rect is 2 units across and 1 unit up. The first three points lie within
    // that, the last two just beyond it, one on each axis.
    for (const Case& c : {Case{{0, 0, 5}, true}, Case{{1.5f, 0.8f, 5}, true}, Case{{-1.9f, -0.9f, 5}, true},
                          Case{{2.3f, 0, 5}, false}, Case{{0, 1.2f, 5}, false}}) {
        const engine::Vector3 onScreen = camera->WorldToScreenPoint(c.world);
        const auto hits = engine::EventSystem::RaycastAll({onScreen.x, onScreen.y});
        const bool hitFill = !hits.empty() && hits.front().gameObject.Get() == fill;
        EXPECT_EQ(hitFill, c.hit) << c.world.x << ", " << c.world.y;
    }
}

TEST_F(EventSystemTest, OnlyTheFirstEnabledEventSystemWorks) {
    engine::GameObject* first = WithEventSystem();
    engine::GameObject* c = Panels(); // adds a second one
    EXPECT_EQ(engine::EventSystem::current(), first->GetComponent<engine::EventSystem>());
    Press(kCentre);
    Release();
    EXPECT_EQ(Log(), (Lines{"B:enter", "B:down", "B:up", "B:click"})) << "one system, one set of events";
    // The object goes in the frame that follows, and the list is cleared only after that. B is
    // then entered again though the pointer has not moved: the hover held by the first system does
    // not carry over.
    engine::Destroy(first);
    Frame();
    Log().clear();
    Press(kCentre);
    EXPECT_EQ(Log(), (Lines{"B:enter", "B:down"})) << "the other one takes over";
    (void)c;
}

TEST_F(EventSystemTest, DestroyingThePressedObjectIsQuiet) {
    engine::GameObject* c = Panels();
    Press(kCentre);
    // B goes while it holds the press. A, now uncovered, is entered, but gets neither up nor click
    // from the release because it never had the press.
    engine::Destroy(Find(c, "B"));
    Frame();
    Release();
    MoveTo({1, 1});
    EXPECT_EQ(Log(), (Lines{"B:enter", "B:down", "A:enter", "A:exit"}))
        << "no release reaches the lost press";
}

TEST_F(EventSystemTest, ARestingMouseIsLeftAloneUntilItMovesOrWhatItHoversGoes) {
    engine::GameObject* c = Panels();
    MoveTo(kCentre);
    for (int i = 0; i < 5; ++i)
        Frame();
    EXPECT_EQ(Log(), (Lines{"B:enter"}));
    Log().clear();
    Find(c, "B")->SetActive(false); // what it hovers goes: the panel beneath is entered at once
    Frame();
    EXPECT_EQ(Log(), (Lines{"A:enter"}));
    Log().clear();
    // A panel that comes under the resting mouse is entered when the mouse next moves.
    engine::GameObject* top = Build(OverlayCanvas("Top", json::array({Element("C", {0, 0}, {50, 50})}), 5));
    Watch(Find(top, "C"));
    Frame();
    Frame();
    EXPECT_TRUE(Log().empty());
    // One pixel is enough to have the target looked up again, and the pointer is still well within
    // C, which reaches 25 px from the centre.
    MoveTo(kCentre + Vector2(1, 0));
    EXPECT_EQ(Log(), (Lines{"A:exit", "C:enter"}));
}

TEST_F(EventSystemTest, AHeldStillPointerIsLeftAloneUntilItMovesAndItsReleaseStillClicks) {
    engine::GameObject* c = Panels();
    Press(kCentre);
    for (int i = 0; i < 5; ++i)
        Frame();
    EXPECT_EQ(Log(), (Lines{"B:enter", "B:down"}));
    Log().clear();
    // A panel that comes under the held pointer is entered when it next moves.
    engine::GameObject* top = Build(OverlayCanvas("Top", json::array({Element("C", {0, 0}, {50, 50})}), 5));
    Watch(Find(top, "C"));
    Frame();
    Frame();
    EXPECT_TRUE(Log().empty());
    // C is taken away before the release so that B is again the topmost panel there. C was never
    // entered, so it leaves no exit behind.
    Find(top, "C")->SetActive(false);
    Frame();
    // Held still on the press, the release clicks it.
    Release();
    EXPECT_EQ(Log(), (Lines{"B:up", "B:click"}));
    (void)c;
}

TEST_F(EventSystemTest, AThrowingHandlerOrEntryLeavesTheOnesAfterIt) {
    WithEventSystem();
    json b = Element("Ok", {0, 0}, {100, 100}, json::array(), false);
    b["components"].push_back({{"type", "Button"}});
    b["components"].push_back({{"type", "EventTrigger"}});
    engine::GameObject* c = Build(OverlayCanvas("Canvas", json::array({b})));
    engine::GameObject* ok = Find(c, "Ok");
    // There is one failure at each level: this listener throws in the Button, which stands before
    // the EventTrigger on the object, and the entry below throws within the trigger's own list.
    ok->GetComponent<engine::Button>()->onClick.AddListener([] { throw std::runtime_error("no coins"); });
    engine::EventTrigger::Entry broken;
    broken.eventID = engine::EventTriggerType::PointerClick;
    broken.callback.AddListener([] { throw std::runtime_error("no wood"); });
    ok->GetComponent<engine::EventTrigger>()->triggers.push_back(broken);
    // Watching comes after the broken entry is added, so "Ok:click" in the list shows that the
    // entries behind a throwing one still run.
    Watch(ok);
    // This captures the engine's log output and is not the event list behind Log(). It has to
    // exist before the click to catch the two messages, each expected exactly once with the
    // object's path and the handler that threw.
    engine::LogCapture log;
    Press(kCentre);
    Release();
    EXPECT_EQ(Log(), (Lines{"Ok:enter", "Ok:down", "Ok:up", "Ok:click"}));
    EXPECT_EQ(log.Count("Exception in Canvas/Ok (Button.OnPointerClick): no coins"), 1u);
    EXPECT_EQ(log.Count("Exception in Canvas/Ok (EventTrigger.OnPointerClick): no wood"), 1u);
}

} // namespace
