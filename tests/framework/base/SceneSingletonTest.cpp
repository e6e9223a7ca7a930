#include "framework/base/SceneSingleton.h"

#include "platform/engine/Types.h"
#include "tests/framework/FrameworkTestSupport.h"

namespace frameworktest {
namespace {

// A manager that, like most of the game's, runs its own creation steps after the base.
class TestManager : public Orvane::SceneSingleton<TestManager> {
public:
    int ownAwakeSteps = 0;

protected:
    void Awake() override {
        Orvane::SceneSingleton<TestManager>::Awake();
        ++ownAwakeSteps;
    }
};

// A second manager type, to show that each type has its own Instance.
class OtherManager : public Orvane::SceneSingleton<OtherManager> {};

class SceneSingletonTest : public FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        RegisterType<TestManager, Behaviour>("TestManager");
        RegisterType<OtherManager, Behaviour>("OtherManager");
    }
    static TestManager* MakeManager(const std::string& name) {
        return GameObject::Create(name)->AddComponent<TestManager>();
    }
};

TEST_F(SceneSingletonTest, FirstManagerToWakeIsTheInstance) {
    EXPECT_FALSE(TestManager::Instance());
    TestManager* first = MakeManager("First");
    EXPECT_EQ(TestManager::Instance().Get(), first);
    EXPECT_FALSE(OtherManager::Instance());
}

TEST_F(SceneSingletonTest, SecondLiveCopyDestroysItsWholeObjectAndKeepsTheFirst) {
    TestManager* first = MakeManager("First");
    GameObject* second = GameObject::Create("Second");
    Ref<GameObject> secondRef(second);
    second->AddComponent<OtherManager>(); // another component on the doomed object
    TestManager* doomed = second->AddComponent<TestManager>();

    // The doomed copy still ran its own creation steps once, and lives until the frame ends.
    EXPECT_EQ(doomed->ownAwakeSteps, 1);
    EXPECT_TRUE(secondRef);
    Frames(1);
    EXPECT_FALSE(secondRef);
    EXPECT_EQ(TestManager::Instance().Get(), first);
}

TEST_F(SceneSingletonTest, DestroyedManagerCountsAsAbsentUntilTheNextCopyRegisters) {
    TestManager* first = MakeManager("First");
    Destroy(first->gameObject());
    // Until the end of the frame the manager still counts as live: a copy made now is doomed.
    Ref<GameObject> early(MakeManager("Early")->gameObject());
    Frames(1);
    EXPECT_FALSE(early);

    // The handle stays set but yields nothing once its object is gone.
    EXPECT_TRUE(TestManager::Instance().IsSet());
    EXPECT_FALSE(TestManager::Instance());

    TestManager* next = MakeManager("Next");
    EXPECT_EQ(TestManager::Instance().Get(), next);
    Frames(1);
    EXPECT_TRUE(Ref<TestManager>(next));
}

TEST_F(SceneSingletonTest, ManagerInAnInactiveObjectRegistersWhenFirstActivated) {
    GameObject* g =
        Build({{"name", "Holder"}, {"active", false}, {"components", {{{"type", "TestManager"}}}}});
    EXPECT_FALSE(TestManager::Instance());
    g->SetActive(true);
    EXPECT_EQ(TestManager::Instance().Get(), g->GetComponent<TestManager>());
}

} // namespace
} // namespace frameworktest
