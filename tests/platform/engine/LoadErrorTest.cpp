// Malformed data fails at load with an error that names the file, the object path and the field,
// and leaves nothing half-built behind.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Resources.h"
#include "tests/platform/engine/EngineTestSupport.h"

namespace enginetest {
namespace {

// Broken data files are loaded on purpose, and the text of the resulting LoadError is searched for
// the fragments a reader needs to find the mistake. Template failures go through LoadFailure,
// which turns the exception into a string; scene failures are caught in place, or read from the
// log when loading is asynchronous. Object counts taken before and after each attempt show that a
// failed load leaves no objects behind.
class LoadErrorTest : public EngineTest {};

// The LoadError text of loading a template, or "" when it loaded.
std::string LoadFailure(const std::string& path) {
    // Only LoadError is caught. An exception of another type leaves this function and fails the
    // test that called it.
    try {
        Resources::LoadTemplate(path);
    } catch (const LoadError& e) {
        return e.what();
    }
    return "";
}

TEST_F(LoadErrorTest, MalformedTemplateNamesFileObjectAndField) {
    struct Case {
        const char* file;
        std::vector<std::string> mentions; // object path, field and what went wrong
    };
    // The quotes are part of the searched text, so "Crate/Lid" must appear as the complete path
    // and not as the start of a longer one. Array indices count from 0: numbers[1] is the second
    // element.
    const Case cases[] = {
        {"UnknownType", {"\"Crate/Lid\"", "\"components\"", "Lids"}},
        {"UnknownField", {"\"Crate/Lid\"", "\"Probe.labl\"", "unknown field"}},
        {"WrongKind", {"\"Crate/Lid\"", "\"Kinds.count\"", "expected a number"}},
        {"WrongKindInArray", {"\"Crate/Lid\"", "\"Kinds.numbers[1]\"", "expected a number"}},
        {"WrongKindInRecord", {"\"Crate/Lid\"", "\"Kinds.price.amount\"", "expected a number"}},
        {"UnknownEnum", {"\"Crate/Lid\"", "\"Kinds.fruit\"", "Banana"}},
        {"BadColour", {"\"Crate/Lid\"", "\"Kinds.tint\"", "colour"}},
        {"BadReference", {"\"Crate/Lid\"", "\"Kinds.target\"", "@Nowhere"}},
        {"BadReferenceType", {"\"Crate/Lid\"", "\"Kinds.probe\"", "Marker"}},
        {"MissingNested", {"\"Crate/Gate\"", "\"template\"", "Nowhere.json"}},
        {"BadOverride", {"\"Yard/Pad/Light\"", "\"Probe.labl\"", "unknown field"}},
        {"EventWithoutTarget", {"\"Crate/Lid\"", "\"Kinds.onDone[0]\"", "target"}},
        {"EventUnknownMethod", {"\"Crate/Lid\"", "\"Kinds.onDone[0]\"", "Pong"}},
        {"EventBadArguments", {"\"Crate/Lid\"", "\"Kinds.onDone[0]\"", "Receive"}},
        {"BadTransform", {"\"Crate/Lid\"", "\"transform.position\"", "3 numbers"}},
        {"BadLayer", {"\"Crate/Lid\"", "\"layer\"", "Lava"}},
        {"NotJson", {"not valid JSON"}},
    };
    // It is loaded before the first count, so its objects are already included. Loaded first
    // inside a case, they would look like leftovers of the failed tree.
    Resources::LoadTemplate("templates/Pad"); // a sound nested template stays loaded, as it should
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const size_t objectsBefore = Engine::ObjectCount();
        std::string what = LoadFailure(std::string("bad/") + c.file);
        // An empty text means that the load succeeded, and the searches below would then have
        // nothing to examine.
        ASSERT_FALSE(what.empty()) << "loaded without an error";
        EXPECT_NE(what.find(std::string("bad/") + c.file + ".json"), std::string::npos) << what;
        for (const std::string& m : c.mentions)
            EXPECT_NE(what.find(m), std::string::npos) << "missing " << m << " in: " << what;
        EXPECT_EQ(Engine::ObjectCount(), objectsBefore) << "a half-built tree was left behind";
        // The failure is not cached: loading again fails again.
        EXPECT_FALSE(LoadFailure(std::string("bad/") + c.file).empty());
    }
}

TEST_F(LoadErrorTest, MissingTemplateFileIsALoadError) {
    std::string what = LoadFailure("templates/Nowhere");
    EXPECT_NE(what.find("Nowhere.json"), std::string::npos) << what;
    EXPECT_NE(what.find("not found"), std::string::npos) << what;
}

TEST_F(LoadErrorTest, BrokenSceneFailsToLoadAndLeavesTheCurrentOne) {
    SceneManager::LoadScene("Order");
    Scene* before = SceneManager::GetActiveScene();
    const size_t objectsBefore = Engine::ObjectCount();
    try {
        SceneManager::LoadScene("Broken");
        // Reached only when no exception was thrown, which would otherwise let the test pass
        // without its checks.
        ADD_FAILURE() << "the broken scene loaded";
    } catch (const LoadError& e) {
        std::string what = e.what();
        EXPECT_NE(what.find("scenes/Broken.json"), std::string::npos) << what;
        EXPECT_NE(what.find("\"Crate/Lid\""), std::string::npos) << what;
        EXPECT_NE(what.find("\"Probe.labl\""), std::string::npos) << what;
    }
    // The same scene pointer and the same object count: the old scene may be given up only once
    // the new one has been read in full.
    EXPECT_EQ(SceneManager::GetActiveScene(), before);
    EXPECT_EQ(Engine::ObjectCount(), objectsBefore);
    // No hook may run for a scene that fails, not even for an object that is sound in itself.
    EXPECT_EQ(CountOf("Fine", "Awake"), 0u);

    LogCapture log;
    auto op = SceneManager::LoadSceneAsync("Broken");
    // An asynchronous failure does not throw out of the frame. It is logged, and the operation
    // still counts as done, so code that waits on it does not hang.
    Frames(2);
    EXPECT_TRUE(op->isDone);
    EXPECT_TRUE(log.Contains("scenes/Broken.json"));
    EXPECT_EQ(SceneManager::GetActiveScene(), before);
    // Two frames, two updates: the old scene kept running throughout the failed load.
    EXPECT_EQ(CountOf("A", "Update"), 2u);
}

} // namespace
} // namespace enginetest
