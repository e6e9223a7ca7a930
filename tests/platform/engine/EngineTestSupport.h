// Shared set-up of the engine tests: a fresh engine pointed at the test data folder, a journal of
// hook calls, and the small component types that the JSON fixtures under data/ use.
#pragma once

#include <algorithm>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Time.h"
#include "platform/engine/Types.h"

namespace enginetest {
// An enum field authored by member name.
enum class Fruit { Apple, Pear, Plum };
} // namespace enginetest

WC_ENUM_NAMES(enginetest::Fruit, enginetest::Fruit::Apple, enginetest::Fruit::Pear, enginetest::Fruit::Plum)

namespace enginetest {

using namespace engine;

// One hook call: who ("label" or the object's name), which hook, in which frame.
struct HookCall {
    std::string who;
    std::string hook;
    int frame;
};

inline std::vector<HookCall>& Journal() {
    static std::vector<HookCall> calls;
    return calls;
}

// "who.Hook" lines of the journal, optionally only those of one hook.
inline std::vector<std::string> Lines(std::string_view onlyHook = {}) {
    std::vector<std::string> out;
    for (auto& c : Journal())
        if (onlyHook.empty() || c.hook == onlyHook) out.push_back(c.who + "." + c.hook);
    return out;
}

// Lines of one object or label, in order.
inline std::vector<std::string> LinesOf(std::string_view who) {
    std::vector<std::string> out;
    for (auto& c : Journal())
        if (c.who == who) out.push_back(c.hook);
    return out;
}

inline size_t CountOf(std::string_view who, std::string_view hook) {
    return static_cast<size_t>(std::count_if(Journal().begin(), Journal().end(), [&](const HookCall& c) {
        return c.who == who && c.hook == hook;
    }));
}

// Writes every hook it receives into the journal; optional actions run inside some hooks.
class Probe : public Behaviour {
public:
    std::string label;
    std::function<void(Probe&)> onAwake, onUpdate, onDisable, onDestroy;
    int fixedUpdates = 0;
    float lastFixedDelta = -1;

    static void Describe(TypeBuilder<Probe>& t) { t.Field("label", &Probe::label); }
    std::string Who() const { return label.empty() ? gameObject()->name : label; }

protected:
    void Awake() override {
        Write("Awake");
        if (onAwake) onAwake(*this);
    }
    void OnEnable() override { Write("OnEnable"); }
    void Start() override { Write("Start"); }
    void Update() override {
        Write("Update");
        if (onUpdate) onUpdate(*this);
    }
    void LateUpdate() override { Write("LateUpdate"); }
    void FixedUpdate() override {
        ++fixedUpdates;
        lastFixedDelta = Time::deltaTime();
    }
    void OnDisable() override {
        Write("OnDisable");
        if (onDisable) onDisable(*this);
    }
    void OnDestroy() override {
        Write("OnDestroy");
        if (onDestroy) onDestroy(*this);
    }

private:
    void Write(const char* hook) { Journal().push_back({Who(), hook, Time::frameCount()}); }
};

// A component without hooks that counts the engine's live notifications, as a collider would.
class Marker : public Component {
public:
    int enables = 0, disables = 0;
    bool live = false;
    int balanceErrors = 0; // a notification that did not alternate with the previous one

protected:
    void OnComponentEnable() override {
        if (live) ++balanceErrors;
        live = true;
        ++enables;
    }
    void OnComponentDisable() override {
        if (!live) ++balanceErrors;
        live = false;
        ++disables;
    }
};

// In its creation hook, switches another object off or a behaviour on, as a level manager does.
class Switcher : public Behaviour {
public:
    Ref<GameObject> deactivate;
    Ref<Behaviour> enable;
    static void Describe(TypeBuilder<Switcher>& t) {
        t.Field("deactivate", &Switcher::deactivate).Field("enable", &Switcher::enable);
    }

protected:
    void Awake() override {
        if (GameObject* g = deactivate.Get()) g->SetActive(false);
        if (Behaviour* b = enable.Get()) b->SetEnabled(true);
    }
};

// A plain record used as a field, like a price line of a build site.
struct PriceLine {
    std::string resource;
    int amount = 0;
    Ref<GameObject> icon;
    static void Describe(TypeBuilder<PriceLine>& t) {
        t.Field("resource", &PriceLine::resource)
            .Field("amount", &PriceLine::amount)
            .Field("icon", &PriceLine::icon);
    }
};

// One field of every kind that data can set, and methods that data can call.
class Kinds : public Behaviour {
public:
    int count = 7;
    float speed = 1.5f;
    double weight = 0;
    bool flag = false;
    std::string title = "untitled";
    Vector2 size{0};
    Vector3 offset{0};
    Vector4 rect{0};
    Quaternion turn{1, 0, 0, 0};
    Color tint = Color::White();
    Fruit fruit = Fruit::Apple;
    Ref<GameObject> target;
    Ref<Probe> probe;
    Ref<GameObject> prefab;
    std::vector<int> numbers;
    std::vector<Ref<Transform>> points;
    PriceLine price;
    std::vector<PriceLine> prices;
    SceneEvent onDone;
    AnimationCurve curve;

    int received = 0;
    std::string lastWord;
    void Receive(int amount) { received += amount; }
    void Say(std::string word) { lastWord = std::move(word); }
    void Ping() { ++received; }

    static void Describe(TypeBuilder<Kinds>& t) {
        t.Field("count", &Kinds::count)
            .Field("speed", &Kinds::speed)
            .Field("weight", &Kinds::weight)
            .Field("flag", &Kinds::flag)
            .Field("title", &Kinds::title)
            .Field("size", &Kinds::size)
            .Field("offset", &Kinds::offset)
            .Field("rect", &Kinds::rect)
            .Field("turn", &Kinds::turn)
            .Field("tint", &Kinds::tint)
            .Field("fruit", &Kinds::fruit)
            .Field("target", &Kinds::target)
            .Field("probe", &Kinds::probe)
            .Field("prefab", &Kinds::prefab)
            .Field("numbers", &Kinds::numbers)
            .Field("points", &Kinds::points)
            .Field("price", &Kinds::price)
            .Field("prices", &Kinds::prices)
            .Field("onDone", &Kinds::onDone)
            .Field("curve", &Kinds::curve);
        t.Method("Receive", &Kinds::Receive).Method("Say", &Kinds::Say).Method("Ping", &Kinds::Ping);
    }
};

inline void RegisterTestTypes() {
    RegisterType<Probe, Behaviour>("Probe");
    RegisterType<Marker, Component>("Marker");
    RegisterType<Switcher, Behaviour>("Switcher");
    RegisterType<Kinds, Behaviour>("Kinds");
}

inline std::string DataDir() {
    return std::string(WC_SOURCE_DIR) + "/tests/platform/engine/data";
}

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        Resources::SetDataRoot(DataDir());
        Engine::Reset();
        RegisterTestTypes();
        Journal().clear();
    }
    void TearDown() override {
        Engine::Reset();
        Journal().clear();
    }
    // Frames of the headless host's fixed 1/60 s.
    static void Frames(int n = 1, double seconds = 1.0 / 60.0) {
        for (int i = 0; i < n; ++i)
            Engine::Tick(seconds);
    }
    // A live object tree from inline JSON text, woken as Instantiate would.
    static GameObject* Build(std::string_view objectJson) {
        Scene* scene = Engine::ActiveScene() ? Engine::ActiveScene() : Engine::CreateScene("Test");
        GameObject* g = Resources::BuildFromJson(json::parse(objectJson), *scene, "inline");
        Engine::ActivateTree(*g);
        return g;
    }
    template <typename T>
    static T* Find(GameObject* root, std::string_view path) {
        Transform* t = path.empty() ? root->transform() : root->transform()->Find(path);
        return t ? t->gameObject()->GetComponent<T>() : nullptr;
    }
};

} // namespace enginetest
