// Faults of game code: a hook, an event handler, a dispatched action or a scene-loaded callback
// that throws is logged with the object's path, the component's type and the hook, and
// everything else goes on: the other behaviours, the next frames, the stores others wrote.
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/engine/Dispatcher.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Event.h"
#include "platform/engine/Fault.h"
#include "platform/engine/Log.h"
#include "platform/storage/PreferenceStore.h"
#include "platform/storage/SaveFile.h"
#include "tests/platform/engine/EngineTestSupport.h"

namespace enginetest {
namespace {

using Strings = std::vector<std::string>;

// Throws "axe broke" from the hook named by `throwIn`, every time that hook runs.
class Faulty : public Behaviour {
public:
    // Compared with the hook's name as text; the default matches none, so a Faulty built without
    // this field throws nowhere.
    std::string throwIn;
    int updates = 0;
    static void Describe(TypeBuilder<Faulty>& t) { t.Field("throwIn", &Faulty::throwIn); }
    // Not an engine hook: a test subscribes it to an Event to make a component's handler throw.
    void Handle(int) { Fail("Handle"); }

protected:
    void Awake() override { Fail("Awake"); }
    void OnEnable() override { Fail("OnEnable"); }
    void Start() override { Fail("Start"); }
    void FixedUpdate() override { Fail("FixedUpdate"); }
    void Update() override {
        // Counted before the throw, so the tests can tell that Update was called even when it
        // failed.
        ++updates;
        Fail("Update");
    }
    void LateUpdate() override { Fail("LateUpdate"); }
    void OnDisable() override { Fail("OnDisable"); }
    void OnDestroy() override { Fail("OnDestroy"); }
    void OnApplicationPause(bool) override { Fail("OnApplicationPause"); }

private:
    void Fail(const char* hook) {
        if (throwIn == hook) throw std::runtime_error("axe broke");
    }
};

// Writes its running count into the preference store and the save file every Update, as the
// game's periodic saves do.
class Saver : public Behaviour {
public:
    int count = 0;
    static void Describe(TypeBuilder<Saver>&) {}

protected:
    void Update() override {
        ++count;
        // Both stores get the same number, so after n updates each should hold n.
        storage::PreferenceStore::Instance().SetInt("saved_count", count);
        storage::SaveFile::Instance().Save("player_data", "{\"count\": " + std::to_string(count) + "}");
    }
};

class FaultTest : public EngineTest {
protected:
    // The base set-up comes first because it resets the engine; the two extra types must be
    // registered before Build meets their names in JSON.
    void SetUp() override {
        EngineTest::SetUp();
        RegisterType<Faulty, Behaviour>("Faulty");
        RegisterType<Saver, Behaviour>("Saver");
    }
};

TEST_F(FaultTest, TheLineNamesThePathTheRegisteredTypeAndTheHook) {
    GameObject* level = Build(R"({"name": "Level", "children": [
        {"name": "Site", "children": [{"name": "Pad", "components": [{"type": "Faulty"}]}]}]})");
    Faulty* f = Find<Faulty>(level, "Site/Pad");
    // FaultLine is called directly, with nothing thrown, to pin the text alone: path from the
    // root, then registered type and hook. Without a component the path becomes a placeholder and
    // the hook stands by itself.
    EXPECT_EQ(FaultLine(f, "Update", "axe broke"), "Exception in Level/Site/Pad (Faulty.Update): axe broke");
    EXPECT_EQ(FaultLine(nullptr, "dispatched action", "x"),
              "Exception in (no object) (dispatched action): x");
}

TEST_F(FaultTest, BehaviourThatThrowsInEveryUpdateLeavesTheOthersRunning) {
    GameObject* level = Build(R"({"name": "Level", "components": [{"type": "Probe", "label": "First"}],
        "children": [{"name": "Broken", "components": [{"type": "Faulty", "throwIn": "Update"}]},
                     {"name": "Last", "components": [{"type": "Probe"}]}]})");
    LogCapture log;
    const int frames = 600;
    Frames(frames);
    EXPECT_EQ(CountOf("First", "Update"), static_cast<size_t>(frames));
    EXPECT_EQ(CountOf("Last", "Update"), static_cast<size_t>(frames));
    EXPECT_EQ(CountOf("Last", "LateUpdate"), static_cast<size_t>(frames));
    EXPECT_EQ(Find<Faulty>(level, "Broken")->updates, frames); // it is called again every frame
    EXPECT_EQ(log.Count("Exception in Level/Broken (Faulty.Update): axe broke"), static_cast<size_t>(frames));
    // One line per frame in total, so the fault caused no further log lines elsewhere.
    EXPECT_EQ(log.lines.size(), static_cast<size_t>(frames));
}

// One case per hook: the faulty behaviour sits between two probes on one object, and the whole
// life of the object (wake, frames, a pause, switch-off and on, destruction) runs through.
TEST_F(FaultTest, AFaultInAnyHookLeavesTheNeighboursWholeLife) {
    const Strings hooks = {"Awake",      "OnEnable",  "Start",     "FixedUpdate",       "Update",
                           "LateUpdate", "OnDisable", "OnDestroy", "OnApplicationPause"};
    // Two frames give Start and two Update/LateUpdate pairs, the switch-off and on give OnDisable
    // and OnEnable, and the last frame still updates before the pending Destroy brings OnDisable
    // and OnDestroy. Probe does not journal FixedUpdate or OnApplicationPause, so those cases show
    // only in the log.
    const Strings life = {"Awake",      "OnEnable",   "Start",     "Update",   "LateUpdate",
                          "Update",     "LateUpdate", "OnDisable", "OnEnable", "Update",
                          "LateUpdate", "OnDisable",  "OnDestroy"};
    for (const std::string& hook : hooks) {
        SCOPED_TRACE(hook);
        // The fixture resets once per test, not per loop turn, so each hook's case needs its own
        // empty engine and journal.
        Engine::Reset();
        Journal().clear();
        LogCapture log;
        GameObject* g = Build(R"({"name": "Tree", "components": [{"type": "Probe", "label": "Before"},
            {"type": "Faulty", "throwIn": ")" +
                              hook + R"("}, {"type": "Probe", "label": "After"}]})");
        Frames(2, 0.02);
        Engine::SetApplicationPaused(true);
        g->SetActive(false);
        g->SetActive(true);
        Destroy(g);
        Frames(1, 0.02);
        EXPECT_EQ(LinesOf("Before"), life);
        EXPECT_EQ(LinesOf("After"), life);
        // At least one, because the number depends on the hook: Awake runs once in this life,
        // OnEnable twice, Update three times.
        EXPECT_GE(log.Count("Exception in Tree (Faulty." + hook + "): axe broke"), 1u);
        EXPECT_EQ(log.Count("Exception in"), log.lines.size());
        EXPECT_EQ(Engine::ObjectCount(), 0u);
    }
}

TEST_F(FaultTest, AwakeThatThrowsInInstantiateLeavesAWholeWokenCopy) {
    GameObject* tpl = Resources::LoadTemplate("templates/Woodpile");
    ASSERT_NE(tpl, nullptr);
    // Taken after loading, because the template's own objects count too; once the copy is
    // destroyed the count must return to this.
    const size_t templateObjects = Engine::ObjectCount();
    LogCapture log;
    GameObject* copy = Instantiate(*tpl);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(log.Count("Exception in Woodpile (Faulty.Awake): axe broke"), 1u);
    // Every component is there, woken, with its references pointing into the copy.
    ASSERT_EQ(copy->components().size(), 4u);
    auto* faulty = copy->GetComponent<Faulty>();
    ASSERT_NE(faulty, nullptr);
    EXPECT_TRUE(faulty->awoken());
    // The reference must have been redirected to the copy's own Log child; one still pointing at
    // the template would fail here.
    EXPECT_EQ(copy->GetComponent<Kinds>()->target.Get(), copy->transform()->Find("Log")->gameObject());
    // Faulty writes no journal lines, so only the two probes appear; the parent's Awake and
    // OnEnable both come before the child's.
    EXPECT_EQ(Lines(), (Strings{"Pile.Awake", "Pile.OnEnable", "Log.Awake", "Log.OnEnable"}));
    Journal().clear();
    Frames(1);
    EXPECT_EQ(Lines("Start"), (Strings{"Pile.Start", "Log.Start"}));
    EXPECT_TRUE(faulty->started());
    EXPECT_EQ(faulty->updates, 1); // a behaviour whose Awake threw still runs like the others
    Journal().clear();
    Destroy(copy);
    Frames(1);
    EXPECT_EQ(Lines("OnDestroy"), (Strings{"Pile.OnDestroy", "Log.OnDestroy"}));
    EXPECT_EQ(Engine::ObjectCount(), templateObjects);
    EXPECT_EQ(log.lines.size(), 1u);
}

TEST_F(FaultTest, AThrowingEventHandlerDoesNotStopTheNextOne) {
    GameObject* g = Build(R"({"name": "Boat", "components": [{"type": "Faulty"}]})");
    Event<int> levelEnded;
    Strings ran;
    // The first argument is the handler's key and, for a fault, the source of the object's name: a
    // component yields path and type, while a key such as the event itself gives (no object).
    levelEnded.Add(&ran, [&](int) { ran.push_back("first"); });
    levelEnded.Add(g->GetComponent<Faulty>(), &Faulty::Handle);
    levelEnded.Add(&levelEnded, [&](int) { throw std::logic_error("no boat"); });
    levelEnded.Add(this, [&](int) { ran.push_back("last"); });
    // Handle reads throwIn when it is called, so setting it after subscribing still takes effect.
    g->GetComponent<Faulty>()->throwIn = "Handle";
    LogCapture log;
    levelEnded.Raise(3);
    EXPECT_EQ(ran, (Strings{"first", "last"}));
    EXPECT_EQ(log.Count("Exception in Boat (Faulty.event handler): axe broke"), 1u);
    EXPECT_EQ(log.Count("Exception in (no object) (event handler): no boat"), 1u);
    levelEnded.Raise(4); // the handlers stay subscribed
    EXPECT_EQ(ran, (Strings{"first", "last", "first", "last"}));
}

TEST_F(FaultTest, AThrowingDispatchedActionOrSceneLoadedCallbackLeavesTheRest) {
    Strings ran;
    MainThreadDispatcher::Enqueue([] { throw std::runtime_error("no network"); });
    MainThreadDispatcher::Enqueue([&] { ran.push_back("after action"); });
    SceneManager::sceneLoaded.Add(&ran, [](Scene*) { throw std::runtime_error("no level"); });
    SceneManager::sceneLoaded.Add(this, [&](Scene* s) { ran.push_back("loaded " + s->name); });
    LogCapture log;
    Frames(1);
    SceneManager::LoadScene("Order");
    // sceneLoaded is static and outlives this test; handlers left on it would keep a reference to
    // the local ran and the fixture's address as a key.
    SceneManager::sceneLoaded.Remove(&ran);
    SceneManager::sceneLoaded.Remove(this);
    EXPECT_EQ(ran, (Strings{"after action", "loaded Order"}));
    EXPECT_EQ(log.Count("Exception in (no object) (dispatched action): no network"), 1u);
    EXPECT_EQ(log.Count("Exception in (no object) (event handler): no level"), 1u);
    Journal().clear();
    Frames(1);
    EXPECT_EQ(Lines("Update"), (Strings{"A.Update", "B.Update", "C.Update"}));
}

TEST_F(FaultTest, WhatOthersSavedStaysIntactAcrossFaults) {
    // The process id keeps parallel runs from sharing a folder, and removing it first clears
    // leftovers of an earlier process with the same id.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("wc-fault-test-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    auto& prefs = storage::PreferenceStore::Instance();
    auto& save = storage::SaveFile::Instance();
    prefs.Open(dir);
    save.Open(dir);
    prefs.SetString("level_name", "Pine Forest");
    // Saver stands between a fault in Update before it and one in LateUpdate after it, so its
    // writes happen while both go on failing.
    Build(R"({"name": "Game", "components": [{"type": "Faulty", "throwIn": "Update"}, {"type": "Saver"},
        {"type": "Faulty", "throwIn": "LateUpdate"}]})");
    {
        LogCapture log;
        Frames(300);
        // 300 frames with two faults each.
        EXPECT_EQ(log.lines.size(), 600u);
    }
    // Closing and reopening makes the checks below read what was stored. The save file needs no
    // extra Save here, as Saver calls it on every update.
    prefs.Save();
    prefs.Close();
    save.Close();
    prefs.Open(dir);
    save.Open(dir);
    EXPECT_EQ(prefs.GetInt("saved_count"), 300);
    EXPECT_EQ(prefs.GetString("level_name"), "Pine Forest");
    EXPECT_EQ(save.Load("player_data"), std::optional<std::string>("{\"count\": 300}"));
    // Both stores are process-wide, so they are closed before their folder is deleted.
    prefs.Close();
    save.Close();
    std::filesystem::remove_all(dir);
}

} // namespace
} // namespace enginetest
