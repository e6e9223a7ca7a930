// Templates: nested templates with overrides, and Instantiate's copies with their references
// turned into the copy.
#include <string>

#include <gtest/gtest.h>

#include "platform/engine/Clone.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Resources.h"
#include "tests/platform/engine/EngineTestSupport.h"

namespace enginetest {
namespace {

// Checks how object trees are built from template data and how they are copied.
// Resources::LoadTemplate gives a shared, dormant tree in the asset scene; Instantiate copies a
// tree and wakes the copy, while CloneTree only copies and leaves the waking to
// Engine::ActivateTree. Much of the checking concerns references: those that point inside the
// copied tree must lead to the matching object in the copy, and those that point outside must stay
// as they are. The shared templates must come through unchanged, because later loads return the
// same objects.
class TemplateTest : public EngineTest {};

// Gathers the probes on this one object, not on its children.
std::vector<Probe*> ProbesOf(GameObject* g) {
    std::vector<Probe*> out;
    g->GetComponents(out);
    return out;
}

TEST_F(TemplateTest, TemplateIsLoadedOnceAndNeverWakes) {
    GameObject* a = Resources::LoadTemplate("templates/Lamp");
    EXPECT_EQ(Resources::LoadTemplate("templates/Lamp"), a);
    EXPECT_TRUE(a->scene()->isAssetScene());
    // Two frames leave room for Awake, Start or Update to show up in the journal if a template
    // were treated as a live object.
    Frames(2);
    EXPECT_TRUE(Journal().empty());
    EXPECT_TRUE(Engine::LiveObjects().empty());
}

TEST_F(TemplateTest, NestedTemplatesTakeTheirOverridesAndExtras) {
    GameObject* site = Resources::LoadTemplate("templates/Site");
    GameObject* left = site->transform()->Find("Left")->gameObject();
    GameObject* right = site->transform()->Find("Right")->gameObject();
    Kinds* leftKinds = left->GetComponent<Kinds>();
    Kinds* rightKinds = right->GetComponent<Kinds>();

    EXPECT_EQ(leftKinds->count, 5);
    EXPECT_EQ(leftKinds->title, "left");
    EXPECT_EQ(Find<Probe>(left, "Light")->label, "left light");
    // The right pad has no override for these fields, so it shows the pad's own values. A 5 here
    // would mean that the left pad's override had leaked into its sibling.
    EXPECT_EQ(rightKinds->count, 1);
    EXPECT_EQ(rightKinds->title, "untitled");
    EXPECT_EQ(Find<Probe>(right, "Light")->label, "light");
    EXPECT_EQ(right->transform()->localPosition(), Vector3(4, 0, 0));
    EXPECT_NE(right->GetComponent<Marker>(), nullptr);
    EXPECT_NE(right->transform()->Find("Flag"), nullptr);
    // The extra child Flag comes after the children the pad already had, so Light keeps index 0
    // and look-ups by index still hold.
    EXPECT_EQ(right->transform()->GetChild(0)->gameObject()->name, "Light");

    // The pad's own reference points into each copy of the pad, not at the pad template.
    EXPECT_EQ(leftKinds->target.Get(), left->transform()->Find("Light")->gameObject());
    EXPECT_EQ(rightKinds->target.Get(), right->transform()->Find("Light")->gameObject());
    // The site's references reach into its nested pieces.
    Kinds* siteKinds = site->GetComponent<Kinds>();
    EXPECT_EQ(siteKinds->target.Get(), left->transform()->Find("Light")->gameObject());
    EXPECT_EQ(siteKinds->probe.Get(), ProbesOf(right)[0]);

    // The pad template itself is untouched by the overrides.
    GameObject* pad = Resources::LoadTemplate("templates/Pad");
    // The site's left pad has 5 here. Still reading 1 shows that the override was written to a
    // copy and not to the shared pad.
    EXPECT_EQ(pad->GetComponent<Kinds>()->count, 1);
    EXPECT_EQ(Find<Probe>(pad, "Light")->label, "light");
    EXPECT_EQ(pad->GetComponent<Marker>(), nullptr);
}

TEST_F(TemplateTest, InstantiateCopiesFieldsAndTurnsInnerReferencesToTheCopy) {
    GameObject* shop = Resources::LoadTemplate("templates/Shop");
    GameObject* copy = Instantiate(*shop);
    Kinds* k = copy->GetComponent<Kinds>();
    GameObject* shelf = copy->transform()->Find("Shelf")->gameObject();
    GameObject* jar = copy->transform()->Find("Shelf/Jar")->gameObject();

    EXPECT_NE(copy, shop);
    EXPECT_EQ(copy->name, "Shop");
    EXPECT_EQ(copy->layer, shop->layer);
    EXPECT_EQ(copy->tag, shop->tag);
    EXPECT_EQ(copy->transform()->localScale(), Vector3(2));
    EXPECT_EQ(k->count, 3);
    EXPECT_EQ(k->title, "Lumber");
    EXPECT_EQ(k->numbers, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(k->fruit, Fruit::Plum);
    // The same turning of references has to reach each place that can hold one: a plain field, a
    // list element, a struct inside the component and the targets of an event's calls.
    EXPECT_EQ(k->target.Get(), shelf);
    EXPECT_EQ(k->probe.Get(), jar->GetComponent<Probe>());
    EXPECT_EQ(k->points[1].Get(), jar->transform());
    EXPECT_EQ(k->price.icon.Get(), shelf);
    EXPECT_EQ(k->onDone.calls[0].target.Get(), k);
    EXPECT_EQ(k->onDone.calls[1].target.Get(), jar->GetComponent<Kinds>());
    // References out of the copied tree stay where they were.
    EXPECT_EQ(k->prefab.Get(), Resources::LoadTemplate("templates/Lamp"));

    // Behaviour confirms what the pointers showed: the call with argument 5 lands on the copy, and
    // the template's counter stays at 0.
    k->onDone.Invoke();
    EXPECT_EQ(k->received, 5);
    EXPECT_EQ(shop->GetComponent<Kinds>()->received, 0);

    // A copy of a live copy: a reference to an object outside it is kept.
    GameObject* outside = GameObject::Create("Outside");
    k->target = outside;
    k->count = 11;
    GameObject* second = Instantiate(*copy);
    EXPECT_EQ(second->GetComponent<Kinds>()->target.Get(), outside);
    EXPECT_EQ(second->GetComponent<Kinds>()->count, 11);
    // While the outside target is shared by both copies, the probe reference moves on again, from
    // the first copy's jar to the second's.
    EXPECT_EQ(second->GetComponent<Kinds>()->probe.Get(), Find<Probe>(second, "Shelf/Jar"));
}

// A handle to a destroyed object still holds its old slot index. If copying matched references by
// index alone, the dead reference would be taken for the new object in that slot and come back to
// life in the copy.
TEST_F(TemplateTest, CopyOfAStaleReferenceStaysNullWhenItsSlotIsReusedInsideTheTree) {
    GameObject* original = Instantiate(*Resources::LoadTemplate("templates/Lamp"));
    Kinds* k = original->AddComponent<Kinds>();
    GameObject* gone = GameObject::Create("Gone");
    k->target = gone;
    Destroy(gone);
    Frames(1);
    ASSERT_FALSE(k->target);
    GameObject* reuser = GameObject::Create("Reuser");
    // Guards the set-up: unless the slot really is reused, the final check would pass without
    // testing anything.
    ASSERT_EQ(reuser->SlotIndex(), k->target.RawIndex()); // the dead handle's slot is taken again
    // Puts the reuser inside the copied tree, where its slot takes part in the turning of
    // references.
    reuser->transform()->SetParent(original->transform());

    GameObject* copy = Instantiate(*original);
    EXPECT_FALSE(copy->GetComponent<Kinds>()->target);
}

TEST_F(TemplateTest, InstantiateUnderAParentKeepsTheLocalPlacement) {
    GameObject* parent = GameObject::Create("Parent");
    parent->transform()->SetPosition({10, 0, 0});
    GameObject* copy = Instantiate(*Resources::LoadTemplate("templates/Shop"), parent->transform());
    EXPECT_EQ(copy->transform()->parent(), parent->transform());
    EXPECT_EQ(copy->scene(), parent->scene());
    // The template's local x of 1 is kept under a parent at x = 10, which gives 11 in the world.
    EXPECT_NEAR(copy->transform()->position().x, 11.0f, 1e-5f);

    // With a position and rotation given, both are world values: the copy ends at (0, 5, 0)
    // although its parent stands at x = 10, and the template's own quarter turn is replaced.
    GameObject* placed = Engine::Instantiate(*Resources::LoadTemplate("templates/Shop"), Vector3(0, 5, 0),
                                             Quat::identity, parent->transform());
    EXPECT_NEAR(glm::length(placed->transform()->position() - Vector3(0, 5, 0)), 0.0f, 1e-5f);
    EXPECT_NEAR(Quat::Angle(placed->transform()->rotation(), Quat::identity), 0.0f, 1e-2f);
}

// The copy becomes a child of the tree being copied. If the walk over the children also met the
// new copy, it would copy itself again; instead root ends with Kid and the copy, and the copy with
// Kid alone.
TEST_F(TemplateTest, ObjectCopiedUnderItselfCopiesOnlyWhatWasThere) {
    GameObject* root = Build(R"({"name": "Root", "components": [{"type": "Probe"}],
        "children": [{"name": "Kid"}]})");
    GameObject* copy = Instantiate(*root, root->transform());
    EXPECT_EQ(root->transform()->childCount(), 2);
    EXPECT_EQ(copy->transform()->childCount(), 1);
    EXPECT_EQ(copy->transform()->GetChild(0)->gameObject()->name, "Kid");
    // One Awake for the original and one for the copy, which keeps the name.
    EXPECT_EQ(CountOf("Root", "Awake"), 2u);
}

TEST_F(TemplateTest, CloneTreeWakesNothing) {
    Scene* scene = Engine::CreateScene("Live");
    GameObject* copy = CloneTree(*Resources::LoadTemplate("templates/Lamp"), scene, nullptr);
    EXPECT_FALSE(copy->GetComponent<Probe>()->awoken());
    EXPECT_TRUE(Journal().empty());
    Engine::ActivateTree(*copy);
    // Activation stops at OnEnable; no frame has run, so Start is not in the list.
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Copy.Awake", "Copy.OnEnable"}));
}

} // namespace
} // namespace enginetest
