// The type registry: registered names, fields of every kind loaded from data, data-callable methods.
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "platform/engine/Dump.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Resources.h"
#include "tests/platform/engine/EngineTestSupport.h"

namespace enginetest {
namespace {

// Follows component data from its registered description to live fields and back to json. The
// first tests look up types, fields, methods and components; the later ones load the Shop
// template, call methods by name through its event, and dump the result. Registration decides what
// data can name, while component look-ups in code go by the real C++ classes. Tests that run the
// event or the dump work on an instantiated copy, which leaves the shared template alone.
class TypeRegistryTest : public EngineTest {};

// Allows for small rounding where a value has passed through a rotation; fields that are loaded
// straight from data are mostly compared exactly.
void ExpectVec(const Vector3& actual, const Vector3& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
    EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

TEST_F(TypeRegistryTest, TypesAreFoundByNameAndByClassWithTheirBases) {
    const TypeDesc* kinds = TypeRegistry::Find("Kinds");
    ASSERT_NE(kinds, nullptr);
    EXPECT_EQ(TypeRegistry::Find(std::type_index(typeid(Kinds))), kinds);
    EXPECT_EQ(FindTypeDesc(typeid(Kinds)), kinds);
    EXPECT_TRUE(kinds->IsA("Behaviour"));
    // Component is not the base given at registration but the base of that base, so IsA has to
    // follow the chain.
    EXPECT_TRUE(kinds->IsA("Component"));
    EXPECT_FALSE(kinds->IsA("Probe"));
    EXPECT_NE(kinds->FindField("count"), nullptr);
    EXPECT_EQ(kinds->FindField("nothing"), nullptr);
    EXPECT_NE(kinds->FindMethod("Receive"), nullptr);
    EXPECT_EQ(TypeRegistry::Find("NoSuchType"), nullptr);
    // Registering again hands back the first description.
    EXPECT_EQ((&RegisterType<Kinds, Behaviour>("Kinds")), kinds);

    GameObject* g = GameObject::Create("Made");
    Component* made = g->AddComponent(*kinds);
    // The description is all that AddComponent gets here, yet it must build the real class, not a
    // bare Component.
    ASSERT_NE(dynamic_cast<Kinds*>(made), nullptr);
    EXPECT_EQ(made->Type(), kinds);
}

// Look-ups by class answer as dynamic_cast would, whatever the registration says: a base class
// finds its registered and unregistered subclasses, in the order the components were added, and
// an interface beside Component is found too.
struct Walker {
    virtual ~Walker() = default;
};
struct Runner : Behaviour {};
// With two bases, the Walker part generally has a different address from the Runner part, so a
// look-up that merely reinterprets the component pointer would return a wrong one.
struct Sprinter : Runner, Walker {}; // never registered
struct Jogger : Runner {};           // registered under Behaviour, not under Runner

TEST_F(TypeRegistryTest, ComponentLookUpsFollowTheClassesNotTheRegistration) {
    RegisterType<Runner, Behaviour>("LookUpRunner");
    RegisterType<Jogger, Behaviour>("LookUpJogger");
    GameObject* g = GameObject::Create("Runners");
    Component* probe = g->AddComponent<Probe>();
    auto* jogger = g->AddComponent<Jogger>();
    auto* sprinter = g->AddComponent<Sprinter>();
    for (int round = 0; round < 2; ++round) { // the second round reads what the first remembered
        // Jogger is registered directly under Behaviour, so a search through registered bases
        // would pass over it. By class it is a Runner, and it was added before the sprinter.
        EXPECT_EQ(g->GetComponent<Runner>(), jogger);
        EXPECT_EQ(g->GetComponent<Jogger>(), jogger);
        EXPECT_EQ(g->GetComponent<Sprinter>(), sprinter);
        EXPECT_EQ(g->GetComponent<Walker>(), static_cast<Walker*>(sprinter));
        // The transform is there from the object's creation, so it precedes the probe that was
        // added first.
        EXPECT_EQ(g->GetComponent<Component>(), g->transform()) << "the transform comes first";
        EXPECT_EQ(g->GetComponent<Probe>(), probe);
        std::vector<Runner*> runners;
        g->GetComponents(runners);
        EXPECT_EQ(runners, (std::vector<Runner*>{jogger, sprinter}));
    }
}

TEST_F(TypeRegistryTest, EveryFieldKindLoadsFromATemplate) {
    GameObject* shop = Resources::LoadTemplate("templates/Shop");
    Kinds* k = shop->GetComponent<Kinds>();
    ASSERT_NE(k, nullptr);
    GameObject* shelf = shop->transform()->Find("Shelf")->gameObject();
    GameObject* jar = shop->transform()->Find("Shelf/Jar")->gameObject();

    EXPECT_EQ(shop->layer, LayerMask::NameToLayer("Water"));
    EXPECT_EQ(shop->tag, "Respawn");
    ExpectVec(shop->transform()->localPosition(), {1, 2, 3});
    ExpectVec(shop->transform()->localScale(), {2, 2, 2});
    ExpectVec(shop->transform()->localEulerAngles(), {0, 90, 0});

    EXPECT_EQ(k->count, 3);
    EXPECT_FLOAT_EQ(k->speed, 2.5f);
    EXPECT_DOUBLE_EQ(k->weight, 0.25);
    EXPECT_TRUE(k->flag);
    EXPECT_EQ(k->title, "Lumber");
    EXPECT_EQ(k->size, Vector2(1, 2));
    EXPECT_EQ(k->offset, Vector3(1, 2, 3));
    EXPECT_EQ(k->rect, Vector4(1, 2, 3, 4));
    ExpectVec(k->turn * Vec3::forward, Vec3::right); // 90 degrees about y turns +z to +x
    EXPECT_FLOAT_EQ(k->tint.r, 1.0f);
    // Colour channels written as bytes are divided by 255, not 256: 128 becomes about 0.502, a
    // little over one half.
    EXPECT_NEAR(k->tint.g, 128 / 255.0f, 1e-6f);
    EXPECT_FLOAT_EQ(k->tint.b, 0.0f);
    EXPECT_NEAR(k->tint.a, 64 / 255.0f, 1e-6f);
    EXPECT_EQ(k->fruit, Fruit::Plum);
    EXPECT_EQ(k->target.Get(), shelf);
    EXPECT_EQ(k->probe.Get(), jar->GetComponent<Probe>());
    // A reference to another template yields the one shared object, so comparing pointers is
    // enough.
    EXPECT_EQ(k->prefab.Get(), Resources::LoadTemplate("templates/Lamp"));
    EXPECT_EQ(k->numbers, (std::vector<int>{1, 2, 3}));
    ASSERT_EQ(k->points.size(), 2u);
    EXPECT_EQ(k->points[0].Get(), shelf->transform());
    EXPECT_EQ(k->points[1].Get(), jar->transform());
    EXPECT_EQ(k->price.resource, "WOOD");
    EXPECT_EQ(k->price.amount, 12);
    EXPECT_EQ(k->price.icon.Get(), shelf);
    ASSERT_EQ(k->prices.size(), 2u);
    EXPECT_EQ(k->prices[1].resource, "CORN");
    EXPECT_EQ(k->prices[1].amount, 2);
    // The second price gives no icon. The reference must come out unset and not take over the one
    // from the first price.
    EXPECT_FALSE(k->prices[1].icon.IsSet());
    ASSERT_EQ(k->curve.keys.size(), 2u);
    EXPECT_FLOAT_EQ(k->curve.keys[0].outTangent, 2.0f);
    EXPECT_FLOAT_EQ(k->curve.Evaluate(1.0f), 1.0f);
    ASSERT_EQ(k->onDone.calls.size(), 3u);

    // Unset fields keep the defaults written in the class; colours also load as [r, g, b].
    Kinds* jarKinds = jar->GetComponent<Kinds>();
    EXPECT_EQ(jarKinds->count, 7);
    EXPECT_EQ(jarKinds->title, "untitled");
    // A colour given as three numbers gets an alpha of 1. These values are exact in a float, so no
    // tolerance is needed.
    EXPECT_EQ(jarKinds->tint, Color(0.5f, 0.25f, 1.0f, 1.0f));
}

TEST_F(TypeRegistryTest, EventCallsDataCallableMethodsWithTheirArguments) {
    GameObject* shop = Instantiate(*Resources::LoadTemplate("templates/Shop"));
    Kinds* k = shop->GetComponent<Kinds>();
    Kinds* jar = Find<Kinds>(shop, "Shelf/Jar");
    int listened = 0;
    // Listeners added in code run in the same Invoke as the calls that came from data.
    k->onDone.AddListener([&] { ++listened; });
    k->onDone.Invoke();
    EXPECT_EQ(k->received, 5);
    EXPECT_EQ(jar->lastWord, "done");
    EXPECT_EQ(jar->received, 1);
    EXPECT_EQ(listened, 1);

    EXPECT_TRUE(InvokeMethod(*jar, "Receive", json::array({2})));
    // A single argument may be given bare, without an array around it. received is a running sum:
    // 1 from the event, then 2 and 3, makes 6.
    EXPECT_TRUE(InvokeMethod(*jar, "Receive", 3));
    EXPECT_EQ(jar->received, 6);
    // An unknown method name is reported through the return value, so the caller has to check it.
    EXPECT_FALSE(InvokeMethod(*jar, "Pong", json::array()));

    // A call whose target has gone is skipped.
    Destroy(jar->gameObject());
    // From here on the jar pointer must not be used; the event has to notice by itself that its
    // target is gone.
    Frames(1);
    k->onDone.Invoke();
    // The remaining call still runs and adds its 5 a second time, so one dead target does not stop
    // the others.
    EXPECT_EQ(k->received, 10);
}

TEST_F(TypeRegistryTest, DumpWritesEveryFieldBackInItsAuthoredForm) {
    GameObject* shop = Instantiate(*Resources::LoadTemplate("templates/Shop"));
    json d = DumpComponentFields(*shop->GetComponent<Kinds>());
    EXPECT_EQ(d["type"], "Kinds");
    EXPECT_EQ(d["enabled"], true);
    EXPECT_EQ(d["count"], 3);
    // An enum is written by name, not by number, so the dump can be read and stays valid if the
    // values are reordered.
    EXPECT_EQ(d["fruit"], "Plum");
    EXPECT_EQ(d["price"]["resource"], "WOOD");
    EXPECT_EQ(d["numbers"], json::array({1, 2, 3}));
    // Rotations are written as Euler angles in degrees; index 1 is the turn about y.
    EXPECT_NEAR(d["turn"][1].get<float>(), 90.0f, 1e-3f);
    EXPECT_EQ(d["onDone"][0]["method"], "Receive");
    EXPECT_EQ(d["onDone"][0]["args"], json::array({5}));
    // A reference is written as text that contains the object's path. Only that part is checked,
    // which leaves the rest of the format free.
    EXPECT_TRUE(d["target"].get<std::string>().find("Shop/Shelf") != std::string::npos) << d["target"];
    json scenes = DumpScenes();
    // Loading the templates filled the asset scene too, yet just one scene is listed: templates
    // stay out of the dump.
    ASSERT_EQ(scenes.size(), 1u);
    EXPECT_EQ(scenes[0]["objects"][0]["name"], "Shop");
    EXPECT_EQ(scenes[0]["objects"][0]["children"][0]["name"], "Shelf");
}

} // namespace
} // namespace enginetest
