// Shared set-up of the UI tests: a scene built from small JSON trees, a 1280 x 720 screen, and
// a recorder component whose data-callable method and event-trigger entries log what reached it.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/engine/Assets.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Types.h"
#include "platform/input/Input.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Ui.h"

namespace uitest {

using engine::json;

// The static lives in an inline function, so all test files of one binary share a single log. The
// fixture clears it before and after each test.
inline std::vector<std::string>& Log() {
    static std::vector<std::string> log;
    return log;
}

// Each entry starts with the owning object's name, so Hit("x") on an object named A logs "A:x" and
// several recorders can share the log.
class Recorder : public engine::Behaviour {
public:
    void Hit(std::string what) { Log().push_back(gameObject()->name + ":" + what); }
    static void Describe(engine::TypeBuilder<Recorder>& t) { t.Method("Hit", &Recorder::Hit); }
};

// An event type without a case here falls out of the switch and logs as "?".
inline const char* EventName(engine::EventTriggerType t) {
    switch (t) {
    case engine::EventTriggerType::PointerEnter:
        return "enter";
    case engine::EventTriggerType::PointerExit:
        return "exit";
    case engine::EventTriggerType::PointerDown:
        return "down";
    case engine::EventTriggerType::PointerUp:
        return "up";
    case engine::EventTriggerType::PointerClick:
        return "click";
    case engine::EventTriggerType::Drag:
        return "drag";
    }
    return "?";
}

// Adds a logging entry for every pointer event to the trigger on `g`.
inline void Watch(engine::GameObject* g) {
    // The object must already carry a trigger. ASSERT_NE leaves only this function, so after a
    // failure the calling test still runs on.
    auto* trigger = g->GetComponent<engine::EventTrigger>();
    ASSERT_NE(trigger, nullptr) << g->name;
    // Drag is not among them, so a drag logs nothing unless the test adds its own entry.
    for (auto type : {engine::EventTriggerType::PointerEnter, engine::EventTriggerType::PointerExit,
                      engine::EventTriggerType::PointerDown, engine::EventTriggerType::PointerUp,
                      engine::EventTriggerType::PointerClick}) {
        engine::EventTrigger::Entry e;
        e.eventID = type;
        // The text is built now and captured by value, so the listener holds no pointer to the
        // object.
        std::string line = g->name + ":" + EventName(type);
        e.callback.AddListener([line] { Log().push_back(line); });
        // Entries are appended, so watching an object twice logs each event twice.
        trigger->triggers.push_back(e);
    }
}

// An object whose only component is a rect transform with the given fields.
inline json Node(const std::string& name, json rect, json children = json::array()) {
    // `rect` is the function's own copy, so adding the type leaves the caller's JSON as it was.
    rect["type"] = "RectTransform";
    // json::array is spelled out because nlohmann's brace lists are ambiguous: a list of pairs
    // that start with strings turns into an object.
    return {{"name", name}, {"components", json::array({rect})}, {"children", children}};
}

// A UI element: a rect transform placed from the canvas centre, an image and an event trigger.
inline json Element(const std::string& name, engine::Vector2 position, engine::Vector2 size,
                    json children = json::array(), bool trigger = true) {
    json components = json::array({{{"type", "RectTransform"},
                                    {"anchoredPosition", {position.x, position.y}},
                                    {"sizeDelta", {size.x, size.y}}},
                                   {{"type", "Image"}}});
    // An element made without the trigger cannot be passed to Watch.
    if (trigger) components.push_back({{"type", "EventTrigger"}});
    return {{"name", name}, {"components", components}, {"children", children}};
}

inline json OverlayCanvas(const std::string& name, json children, int sortingOrder = 0) {
    return {{"name", name},
            {"components", json::array({{{"type", "Canvas"}, {"sortingOrder", sortingOrder}},
                                        {{"type", "GraphicRaycaster"}}})},
            {"children", children}};
}

class UiTest : public ::testing::Test {
protected:
    // The types are registered before a test builds anything, since JSON names components by type.
    // The scene is created after the reset, so `scene_` belongs to the fresh engine.
    void SetUp() override {
        engine::Assets::RegisterEngineTypes();
        engine::RegisterUiTypes();
        engine::RegisterType<Recorder, engine::Behaviour>("Recorder");
        engine::Engine::Reset();
        engine::Screen::SetSize(1280, 720);
        engine::Application::platform = "LinuxPlayer";
        scene_ = engine::Engine::CreateScene("UiTest");
        Log().clear();
    }
    // Screen size and platform are global to the process, so a test that changed them must not
    // pass them on to the next.
    void TearDown() override {
        engine::Engine::Reset();
        engine::Screen::SetSize(1280, 720);
        engine::Application::platform = "LinuxPlayer";
        Log().clear();
    }
    // Building and activating are separate steps: the whole tree is built from the JSON before
    // activation starts at its root.
    engine::GameObject* Build(const json& j) {
        engine::GameObject* g = engine::Resources::BuildFromJson(j, *scene_, "test.json");
        engine::Engine::ActivateTree(*g);
        return g;
    }
    engine::GameObject* WithEventSystem() {
        return Build({{"name", "EventSystem"}, {"components", json::array({{{"type", "EventSystem"}}})}});
    }
    // The path is relative to `root`, as in "Parent/Child". The result is null if nothing matches,
    // so a caller that uses it at once relies on the path being right.
    static engine::GameObject* Find(engine::GameObject* root, const std::string& path) {
        engine::Transform* t = root->transform()->Find(path);
        return t ? t->gameObject() : nullptr;
    }
    static void Frame() { engine::Engine::Tick(1.0 / 60.0); }
    static void MoveTo(engine::Vector2 p) {
        engine::InputSource::PushMouseMove(p);
        Frame();
    }
    // The move is pushed before the button so that the press lands at `p`, and one frame handles
    // both. A click needs a Release after it, in a frame of its own.
    static void Press(engine::Vector2 p) {
        engine::InputSource::PushMouseMove(p);
        engine::InputSource::PushMouseButton(0, true);
        Frame();
    }
    static void Release() {
        engine::InputSource::PushMouseButton(0, false);
        Frame();
    }
    engine::Scene* scene_ = nullptr;
};

} // namespace uitest
