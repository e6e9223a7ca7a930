// Transforms: world placement through the hierarchy, sibling order, re-parenting, Euler angles.
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "tests/platform/engine/EngineTestSupport.h"

namespace enginetest {
namespace {

// Builds small hierarchies and compares placements with values worked out by hand. World position,
// rotation and scale come from the chain of parents, so the tests change a parent and read its
// descendants, or move a child between parents and check which placement survives. Helpers compare
// vectors and rotations within a tolerance and list children in sibling order. Reparenting is also
// followed into its side effects: scene roots, refused cycles and the enable and disable calls.
class TransformTest : public EngineTest {
protected:
    static Transform* Make(const std::string& name, Transform* parent = nullptr) {
        GameObject* g = GameObject::Create(name);
        // Passing false keeps the local placement, so a new child starts at its parent's origin
        // and not at the world's.
        if (parent) g->transform()->SetParent(parent, false);
        return g->transform();
    }
};

testing::AssertionResult Near(const Vector3& a, const Vector3& b, float tolerance = 1e-4f) {
    // A NaN in either vector makes this comparison false, so broken maths fails the check and does
    // not slip through.
    if (glm::length(a - b) <= tolerance) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") is not (" << b.x
                                       << ", " << b.y << ", " << b.z << ")";
}

// Same rotation: q and -q are one rotation.
testing::AssertionResult SameRotation(const Quaternion& a, const Quaternion& b) {
    // The dot product of two unit quaternions is the cosine of half the angle between them, so
    // 1e-5 lets through about half a degree. The inner fabs drops the sign that tells q from -q.
    if (std::fabs(std::fabs(glm::dot(a, b)) - 1.0f) < 1e-5f) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "rotations differ by " << Quat::Angle(a, b) << " degrees";
}

std::vector<std::string> ChildNames(const Transform* t) {
    std::vector<std::string> out;
    for (Transform* c : t->children())
        out.push_back(c->gameObject()->name);
    return out;
}

TEST_F(TransformTest, WorldPlacementComposesTheParentsAndFollowsTheirMoves) {
    Transform* root = Make("Root");
    Transform* arm = Make("Arm", root);
    Transform* hand = Make("Hand", arm);
    root->SetLocalPosition({1, 2, 3});
    root->SetLocalRotation(Quat::Euler(0, 90, 0));
    root->SetLocalScale({2, 2, 2});
    arm->SetLocalPosition({1, 0, 0});
    hand->SetLocalPosition({0, 0, 1});

    // Root turns +x to -z and +z to +x, and doubles lengths.
    EXPECT_TRUE(Near(arm->position(), {1, 2, 1}));
    // Arm sits at (1, 2, 3) plus its offset (1, 0, 0), doubled and turned to (0, 0, -2). Hand adds
    // (0, 0, 1), doubled and turned to (2, 0, 0), which gives (3, 2, 1).
    EXPECT_TRUE(Near(hand->position(), {3, 2, 1}));
    EXPECT_TRUE(Near(hand->lossyScale(), {2, 2, 2}));
    EXPECT_TRUE(SameRotation(hand->rotation(), Quat::Euler(0, 90, 0)));
    EXPECT_TRUE(Near(hand->forward(), Vec3::right));
    // Arm and hand have no rotation or scale of their own, so plain translations after the root's
    // matrix give the expected result.
    const Matrix4x4 expected = root->localToWorldMatrix() * glm::translate(Matrix4x4(1), Vector3(1, 0, 0)) *
                               glm::translate(Matrix4x4(1), Vector3(0, 0, 1));
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            EXPECT_NEAR(hand->localToWorldMatrix()[c][r], expected[c][r], 1e-5f);

    // A move of the root reaches the cached placement of every descendant.
    const uint64_t stamp = hand->changeStamp();
    root->SetPosition({0, 0, 0});
    // The stamp must grow on a descendant that was not itself touched; code that remembers a
    // placement can compare stamps to see that it is out of date.
    EXPECT_GT(hand->changeStamp(), stamp);
    EXPECT_TRUE(Near(hand->position(), {2, 0, -2}));
    root->Translate({0, 1, 0}, true);
    // Undoes the root's quarter turn, so the offsets are only doubled: (2, 0, 0) and (0, 0, 2),
    // plus the 1 up from the translation.
    root->Rotate({0, -90, 0});
    EXPECT_TRUE(Near(hand->position(), {2, 1, 2}));
}

// The world matrix is glm's product of the parents' and the local placements, translation by
// rotation by scale, to the last bit: the game's replays and the physics rely on the very numbers.
// Each row changes one placement of a three-level chain (so a cached local or world matrix left
// stale shows), then every level is checked against glm worked out from scratch.
TEST_F(TransformTest, WorldMatricesAreGlmsProductsToTheBit) {
    Transform* chain[3] = {Make("Root"), nullptr, nullptr};
    chain[1] = Make("Arm", chain[0]);
    chain[2] = Make("Hand", chain[1]);
    auto local = [](const Transform* t) {
        return glm::translate(Matrix4x4(1), t->localPosition()) * glm::mat4_cast(t->localRotation()) *
               glm::scale(Matrix4x4(1), t->localScale());
    };
    struct Change {
        const char* name;
        int level;
        std::function<void(Transform*)> apply;
    };
    const Change changes[] = {
        {"root placed", 0,
         [](Transform* t) {
             t->SetLocalPosition({1.3f, -2.7f, 0.1f});
             t->SetLocalRotation(Quat::Euler(17, 203, -41));
         }},
        {"arm moved", 1,
         [](Transform* t) {
             t->SetLocalPosition({0.3f, 1.1f, -0.7f});
         }},
        {"hand turned", 2, [](Transform* t) { t->SetLocalRotation(Quat::Euler(-33, 12, 95)); }},
        {"arm scaled unevenly", 1,
         [](Transform* t) {
             t->SetLocalScale({1.5f, 0.25f, 3});
         }},
        {"hand mirrored", 2,
         [](Transform* t) {
             t->SetLocalScale({-1, 1, 1});
         }},
        {"root moved only", 0,
         [](Transform* t) {
             t->SetLocalPosition({-4.2f, 0, 9.9f});
         }},
        {"hand placed at the origin with signed zeros", 2,
         [](Transform* t) {
             t->SetLocalPosition({-0.0f, 0.0f, -0.0f});
             t->SetLocalRotation(Quat::identity);
         }},
        {"arm turned by a quarter", 1, [](Transform* t) { t->SetLocalRotation(Quat::Euler(0, 90, 0)); }},
        {"root flattened", 0,
         [](Transform* t) {
             t->SetLocalScale({2, 0, 2});
         }},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.name);
        // Read every matrix first, so the change meets clean caches.
        for (Transform* t : chain)
            (void)t->localToWorldMatrix();
        c.apply(chain[c.level]);
        Matrix4x4 expected = local(chain[0]);
        for (int level = 0; level < 3; ++level) {
            if (level > 0) expected = expected * local(chain[level]);
            const Matrix4x4& got = chain[level]->localToWorldMatrix();
            for (int col = 0; col < 4; ++col)
                for (int row = 0; row < 4; ++row)
                    EXPECT_EQ(std::bit_cast<uint32_t>(got[col][row]),
                              std::bit_cast<uint32_t>(expected[col][row]))
                        << "level " << level << " [" << col << "][" << row << "]: " << got[col][row]
                        << " against " << expected[col][row];
        }
    }
}

// Setting position and rotation at once gives the numbers, the stamps and the watched changes that
// setting the position and then the rotation gives: two like hierarchies, one placed each way.
TEST_F(TransformTest, PositionAndRotationAtOnceAreTheTwoSetsInTurn) {
    struct Case {
        const char* name;
        bool underParent; // the placed transform is a child itself
        bool childRead;   // its child's matrix was read before the move
        bool watched;     // its watch was armed before the move
    };
    const Case cases[] = {
        {"a root with a child just read, watched", false, true, true},
        {"a root with a child not read since", false, false, true},
        {"a root unwatched", false, true, false},
        {"a child of a turned parent", true, true, true},
    };
    const Vector3 p{1.25f, -0.5f, 3.0f};
    const Quaternion q = glm::normalize(Quaternion(0.9f, 0.1f, -0.3f, 0.2f)) * 1.0001f; // not quite unit
    struct Placed {
        uint64_t own, child, handed, watched;
        std::vector<uint32_t> bits;
    };
    auto place = [&](const Case& c, bool atOnce) {
        Transform* top = Make("Top");
        top->SetLocalRotation(Quat::Euler(10, 70, -20));
        top->SetLocalPosition({0.5f, 2, -1});
        Transform* t = Make("Placed", c.underParent ? top : nullptr);
        Transform* child = Make("Child", t);
        child->SetLocalPosition({0, 0.5f, 0});
        if (c.childRead) (void)child->localToWorldMatrix();
        if (c.watched) t->ArmWatch();
        const uint64_t base = Transform::LastChangeStamp(), watched = Transform::WatchedChangeCount();
        if (atOnce) {
            t->SetPositionAndRotation(p, q);
        } else {
            t->SetPosition(p);
            t->SetRotation(q);
        }
        Placed out{t->changeStamp() - base,
                   child->changeStamp() > base ? child->changeStamp() - base : 0,
                   Transform::LastChangeStamp() - base,
                   Transform::WatchedChangeCount() - watched,
                   {}};
        for (const Matrix4x4& m : {t->localToWorldMatrix(), child->localToWorldMatrix()})
            for (int col = 0; col < 4; ++col)
                for (int row = 0; row < 4; ++row)
                    out.bits.push_back(std::bit_cast<uint32_t>(m[col][row]));
        for (float f :
             {t->localRotation().w, t->localRotation().x, t->localRotation().y, t->localRotation().z})
            out.bits.push_back(std::bit_cast<uint32_t>(f));
        return out;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Placed twice = place(c, false), once = place(c, true);
        EXPECT_EQ(once.own, twice.own);
        EXPECT_EQ(once.child, twice.child);
        EXPECT_EQ(once.handed, twice.handed);
        EXPECT_EQ(once.watched, twice.watched);
        EXPECT_EQ(once.bits, twice.bits);
    }
}

// A matrix counted as read (by a follower that works out what it needs itself) is stamped by its
// parent's next move as a read one is, and a read after that works it out anew: a child left
// unread since its last change is not stamped again. A child's matrix is its parent's times the
// unit matrix only while its own placement is nought, unturned and unscaled.
TEST_F(TransformTest, AMatrixCountedAsReadIsStampedByTheNextMoveAndWorkedOutWhenRead) {
    struct Case {
        const char* name;
        int before; // 0 left unread, 1 read, 2 counted as read
        bool stamped;
    };
    const Case cases[] = {{"left unread", 0, false}, {"read", 1, true}, {"counted as read", 2, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Transform* root = Make("Root");
        Transform* child = Make("Child", root);
        root->SetLocalPosition({1, 2, 3});
        (void)child->localToWorldMatrix();
        root->SetLocalRotation(Quat::Euler(0, 40, 0));
        if (c.before == 1) (void)child->localToWorldMatrix();
        if (c.before == 2) child->CountAsRead();
        const uint64_t stamp = child->changeStamp();
        root->SetLocalPosition({-2, 0.5f, 4});
        EXPECT_EQ(child->changeStamp() > stamp, c.stamped);
        const Matrix4x4 expected = glm::translate(Matrix4x4(1), root->localPosition()) *
                                   glm::mat4_cast(root->localRotation()) * Matrix4x4(1);
        for (int col = 0; col < 4; ++col)
            for (int row = 0; row < 4; ++row)
                EXPECT_EQ(std::bit_cast<uint32_t>(child->localToWorldMatrix()[col][row]),
                          std::bit_cast<uint32_t>(expected[col][row]));
    }

    // Counted as read right after a change, and read with nothing moved since.
    Transform* root = Make("Root");
    Transform* child = Make("Child", root);
    (void)child->localToWorldMatrix();
    root->SetLocalPosition({0.5f, -1, 2});
    child->CountAsRead();
    EXPECT_EQ(std::bit_cast<uint32_t>(child->localToWorldMatrix()[3][0]), std::bit_cast<uint32_t>(0.5f));
    EXPECT_EQ(std::bit_cast<uint32_t>(child->position().z), std::bit_cast<uint32_t>(2.0f));

    root = Make("Root");
    child = Make("Child", root);
    EXPECT_FALSE(root->AtParentOrigin());
    EXPECT_FALSE(child->AtParentOrigin()); // its local matrix not worked out yet
    (void)child->localToWorldMatrix();
    EXPECT_TRUE(child->AtParentOrigin());
    const std::function<void(Transform*)> away[] = {
        [](Transform* t) {
            t->SetLocalPosition({0, 0.1f, 0});
        },
        [](Transform* t) { t->SetLocalRotation(Quat::Euler(0, 1, 0)); },
        [](Transform* t) {
            t->SetLocalScale({1, 1, 2});
        },
    };
    for (const auto& move : away) {
        move(child);
        (void)child->localToWorldMatrix();
        EXPECT_FALSE(child->AtParentOrigin());
        child->SetLocalPosition(Vector3(0));
        child->SetLocalRotation(Quat::identity);
        child->SetLocalScale(Vector3(1));
        (void)child->localToWorldMatrix();
        EXPECT_TRUE(child->AtParentOrigin());
    }
}

// A turn is kept normalised as glm::normalize normalises it, to the bit, whichever setter sets it:
// turns whose squared lengths lie within a few places of 1 (all that the step and the Euler angles
// give), one for each of the 64 squares nearest 1 and many more at random, and turns far from unit
// length, nought, or not finite.
TEST_F(TransformTest, TurnsAreNormalisedAsGlmNormalisesThemToTheBit) {
    std::mt19937 random(20260);
    std::uniform_real_distribution<float> any(-1.0f, 1.0f);
    std::vector<Quaternion> turns;
    bool squareSeen[64] = {};
    for (int i = 0; i < 200000; ++i) {
        const Quaternion unit =
            glm::normalize(Quaternion(any(random), any(random), any(random), any(random)));
        // Lengths a few places off 1, to reach every square from 32 places below 1 to 32 above.
        const float stretch = 1.0f + static_cast<float>(i % 81 - 40) * 0x1p-24f;
        const Quaternion q = i % 2 ? unit : unit * stretch;
        const int square = static_cast<int>(std::bit_cast<uint32_t>(glm::dot(q, q))) - 0x3f800000;
        if (square >= -32 && square < 32) squareSeen[square + 32] = true;
        turns.push_back(q);
    }
    for (int square = -32; square < 32; ++square)
        EXPECT_TRUE(squareSeen[square + 32]) << "no turn with the square 1 + " << square << " places";
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    for (const Quaternion& q :
         {Quaternion(0, 0, 0, 0), Quaternion(-0.0f, 0, -0.0f, 0), Quaternion(2, 0, 0, 0),
          Quaternion(0.5f, 0.5f, 0.5f, 0.5f), Quaternion(1e-30f, 0, 0, 1e-30f),
          Quaternion(1e30f, -1e30f, 0, 0), Quaternion(1e-40f, 0, 0, 0), Quaternion(inf, 0, 0, 0),
          Quaternion(nan, 0.5f, 0.5f, 0.5f), Quaternion(1, 0, 0, 0) * 1.5f})
        turns.push_back(q);

    auto bits = [](const Quaternion& q) {
        return std::vector<uint32_t>{std::bit_cast<uint32_t>(q.w), std::bit_cast<uint32_t>(q.x),
                                     std::bit_cast<uint32_t>(q.y), std::bit_cast<uint32_t>(q.z)};
    };
    Transform* root = Make("Root");
    Transform* parent = Make("Parent");
    parent->SetLocalRotation(Quat::Euler(20, -35, 60));
    Transform* child = Make("Child", parent);
    const std::function<void(const Quaternion&)> setters[] = {
        [&](const Quaternion& q) { root->SetLocalRotation(q); },
        [&](const Quaternion& q) { root->SetRotation(q); },
        [&](const Quaternion& q) {
            root->SetPositionAndRotation({1, 2, 3}, q);
        },
        [&](const Quaternion& q) {
            child->SetPositionAndRotation({1, 2, 3}, q);
        },
    };
    for (size_t s = 0; s < std::size(setters); ++s) {
        SCOPED_TRACE("setter " + std::to_string(s));
        int wrong = 0;
        for (const Quaternion& q : turns) {
            Transform* t = s == 3 ? child : root;
            const Quaternion set = s == 3 ? glm::inverse(parent->rotation()) * q : q;
            setters[s](q);
            if (bits(t->localRotation()) != bits(glm::normalize(set)) && ++wrong <= 5)
                ADD_FAILURE() << "(" << q.w << ", " << q.x << ", " << q.y << ", " << q.z << ") kept as ("
                              << t->localRotation().w << ", " << t->localRotation().x << ", "
                              << t->localRotation().y << ", " << t->localRotation().z << ")";
        }
        EXPECT_EQ(wrong, 0);
    }
}

TEST_F(TransformTest, InverseTransformPointUndoesTransformPoint) {
    Transform* root = Make("Root");
    Transform* child = Make("Child", root);
    root->SetLocalPosition({4, -1, 2});
    root->SetLocalRotation(Quat::Euler(30, 45, 10));
    // Uneven scale above a rotated child skews the child's space. An inverse put together from
    // world position, rotation and scale would miss that skew; only undoing the whole chain brings
    // the points back.
    root->SetLocalScale({1, 2, 0.5f});
    child->SetLocalPosition({1, 1, 1});
    child->SetLocalRotation(Quat::Euler(0, 0, 70));
    for (const Vector3& p : {Vector3(0), Vector3(1, 2, 3), Vector3(-5, 0.5f, 9)}) {
        EXPECT_TRUE(Near(child->InverseTransformPoint(child->TransformPoint(p)), p));
        EXPECT_TRUE(Near(child->TransformPoint(child->InverseTransformPoint(p)), p));
    }
    EXPECT_TRUE(Near(child->InverseTransformPoint(child->position()), Vector3(0)));
    EXPECT_TRUE(Near(root->InverseTransformPoint(child->position()), child->localPosition()));
    const Vector3 d = glm::normalize(Vector3(1, -2, 3));
    EXPECT_TRUE(Near(child->InverseTransformDirection(child->TransformDirection(d)), d));
}

TEST_F(TransformTest, SiblingOrderIsCreationOrderUntilChanged) {
    Transform* root = Make("Root");
    for (const char* n : {"A", "B", "C", "D"})
        Make(n, root);
    EXPECT_EQ(ChildNames(root), (std::vector<std::string>{"A", "B", "C", "D"}));
    // Step by step: D first gives D A B C, A last gives D B C A, and B to index 2 gives D C B A.
    // The index is the place the child has after the move.
    root->Find("D")->SetAsFirstSibling();
    root->Find("A")->SetAsLastSibling();
    root->Find("B")->SetSiblingIndex(2);
    EXPECT_EQ(ChildNames(root), (std::vector<std::string>{"D", "C", "B", "A"}));
    EXPECT_EQ(root->Find("B")->GetSiblingIndex(), 2);
    EXPECT_EQ(root->GetChild(0)->gameObject()->name, "D");
    // An index past the end is held to the last place.
    root->Find("C")->SetSiblingIndex(99);
    EXPECT_EQ(ChildNames(root), (std::vector<std::string>{"D", "B", "A", "C"}));
    // Roots are ordered in their scene the same way.
    Transform* other = Make("Other");
    EXPECT_EQ(other->GetSiblingIndex(), 1);
    other->SetAsFirstSibling();
    EXPECT_EQ(Engine::ActiveScene()->roots()[0], other->gameObject());
    // A new parent puts the child last.
    root->Find("D")->SetParent(other);
    // The moved child leaves its old parent's list as well as joining the new one.
    EXPECT_EQ(root->childCount(), 3);
    EXPECT_EQ(other->GetChild(0)->gameObject()->name, "D");
}

TEST_F(TransformTest, SetParentKeepsTheWorldOrTheLocalPlacement) {
    Transform* from = Make("From");
    Transform* to = Make("To");
    from->SetPosition({1, 0, 0});
    to->SetPosition({0, 0, 5});
    to->SetRotation(Quat::Euler(0, 90, 0));
    to->SetLocalScale({2, 2, 2});

    Transform* stays = Make("Stays", from);
    stays->SetLocalPosition({0, 1, 0});
    stays->SetLocalRotation(Quat::Euler(10, 20, 30));
    const Vector3 worldPos = stays->position();
    const Quaternion worldRot = stays->rotation();
    stays->SetParent(to, true);
    EXPECT_EQ(stays->parent(), to);
    EXPECT_TRUE(Near(stays->position(), worldPos));
    EXPECT_TRUE(SameRotation(stays->rotation(), worldRot));
    // The new parent has scale 2, so the world scale only stays at 1 if the local scale is halved.
    EXPECT_TRUE(Near(stays->lossyScale(), {1, 1, 1}));

    Transform* local = Make("Local", from);
    local->SetLocalPosition({0, 1, 0});
    local->SetParent(to, false);
    EXPECT_TRUE(Near(local->localPosition(), {0, 1, 0}));
    // The local (0, 1, 0) is now read in the new parent's space: doubled to (0, 2, 0), unaffected
    // by the turn about y, then added to (0, 0, 5).
    EXPECT_TRUE(Near(local->position(), {0, 2, 5}));

    // Back to the scene root, keeping the world placement.
    stays->SetParent(nullptr);
    EXPECT_EQ(stays->parent(), nullptr);
    EXPECT_TRUE(Near(stays->position(), worldPos));
    const auto& roots = Engine::ActiveScene()->roots();
    // With no parent, the object has to be listed among the scene's roots again, or walks from the
    // roots would miss it.
    EXPECT_NE(std::find(roots.begin(), roots.end(), stays->gameObject()), roots.end());

    // An object cannot become a child of its own descendant.
    LogCapture log;
    // local is a child of to, so this would close a loop and walks up the parents would never end.
    // The call leaves the hierarchy as it was and logs one line.
    to->SetParent(local);
    EXPECT_EQ(to->parent(), nullptr);
    EXPECT_EQ(log.lines.size(), 1u);
}

// Only the parent is switched off; the moved object's own active flag is untouched. That is why
// leaving the inactive parent is enough to bring OnEnable back.
TEST_F(TransformTest, ReparentingUnderAnInactiveParentSwitchesTheSubtreeOff) {
    Transform* sleeping = Make("Sleeping");
    sleeping->gameObject()->SetActive(false);
    Transform* probe = Make("Moved");
    probe->gameObject()->AddComponent<Probe>();
    Journal().clear();
    probe->SetParent(sleeping);
    EXPECT_FALSE(probe->gameObject()->activeInHierarchy());
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Moved.OnDisable"}));
    probe->SetParent(nullptr);
    EXPECT_EQ(Lines().back(), "Moved.OnEnable");
}

TEST_F(TransformTest, EulerAnglesRoundTrip) {
    // A rotation can be written as more than one triple: (100, 0, 0) equals (80, 180, 180). These
    // cases keep x within 90 degrees of zero, with 350 standing for -10, so the angles themselves
    // can be compared and not just the rotation.
    const Vector3 angles[] = {{30, 45, 60},   {0, 90, 0}, {80, 200, 10},
                              {350, 10, 270}, {0, 0, 0},  {45, 0, 180}};
    for (const Vector3& e : angles) {
        SCOPED_TRACE(testing::Message() << e.x << ", " << e.y << ", " << e.z);
        const Vector3 back = Quat::ToEuler(Quat::Euler(e));
        EXPECT_TRUE(SameRotation(Quat::Euler(back), Quat::Euler(e)));
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(back[i], 0.0f);
            // The upper bound is strict. A tiny negative angle plus 360 rounds to exactly 360 in a
            // float, which has to be read as 0.
            EXPECT_LT(back[i], 360.0f);
        }
        EXPECT_TRUE(Near(back, e, 1e-2f));
    }
    // Negative and wrapped angles name the same rotation.
    EXPECT_TRUE(Near(Quat::ToEuler(Quat::Euler(-30, -90, 370)), {330, 270, 10}, 1e-2f));
    // Order: z first, then x, then y.
    const Vector3 e(20, 30, 40);
    EXPECT_TRUE(SameRotation(Quat::Euler(e),
                             Quat::Euler(0, e.y, 0) * Quat::Euler(e.x, 0, 0) * Quat::Euler(0, 0, e.z)));
    // With no parent, world and local angles must agree.
    Transform* t = Make("T");
    t->SetEulerAngles({10, 20, 30});
    EXPECT_TRUE(Near(t->eulerAngles(), {10, 20, 30}, 1e-2f));
    EXPECT_TRUE(Near(t->localEulerAngles(), {10, 20, 30}, 1e-2f));
}

TEST_F(TransformTest, LookAtTurnsForwardToTheTarget) {
    Transform* eye = Make("Eye");
    eye->SetPosition({1, 1, 1});
    eye->LookAt(Vector3(11, 1, 1));
    EXPECT_TRUE(Near(eye->forward(), Vec3::right));
    EXPECT_TRUE(Near(eye->up(), Vec3::up));

    eye->LookAt(Vector3(1, 1, -5));
    EXPECT_TRUE(Near(eye->forward(), Vec3::back));

    // Straight up: forward is up, and nothing turns to NaN.
    eye->LookAt(Vector3(1, 9, 1));
    // Looking along the up axis leaves the usual cross product of up and forward with no length,
    // and normalising it would give NaN. Another sideways axis is needed here.
    EXPECT_TRUE(Near(eye->forward(), Vec3::up));
    EXPECT_FALSE(std::isnan(eye->rotation().w));

    // Its own position: no change.
    const Quaternion before = eye->rotation();
    // The direction to the target has zero length, so there is no heading to turn to.
    eye->LookAt(eye->position());
    EXPECT_TRUE(SameRotation(eye->rotation(), before));

    // Under a turned parent the world forward still points at the target.
    Transform* parent = Make("Parent");
    parent->SetRotation(Quat::Euler(0, 45, 20));
    Transform* child = Make("Child", parent);
    child->SetLocalPosition({0, 0, 2});
    Transform* target = Make("Target");
    target->SetPosition({-3, 4, 7});
    // The look rotation is a world rotation, so the parent's turn has to be taken out before it is
    // stored as the local one; otherwise that turn would count twice.
    child->LookAt(*target);
    EXPECT_TRUE(Near(child->forward(), glm::normalize(target->position() - child->position())));
}

TEST_F(TransformTest, FindWalksNamesFromTheTransform) {
    Transform* root = Make("Root");
    Transform* a = Make("A", root);
    Transform* b = Make("B", a);
    EXPECT_EQ(root->Find("A/B"), b);
    EXPECT_EQ(root->Find("A"), a);
    // B exists further down, but a bare name only matches direct children.
    EXPECT_EQ(root->Find("B"), nullptr);
    EXPECT_EQ(root->Find("A/C"), nullptr);
    EXPECT_EQ(b->root(), root);
    EXPECT_TRUE(b->IsChildOf(root));
    EXPECT_FALSE(root->IsChildOf(b));
    // Path includes the root's own name, whereas Find starts below the transform it is called on.
    // The two strings are therefore not interchangeable when starting from the root.
    EXPECT_EQ(b->gameObject()->Path(), "Root/A/B");
}

} // namespace
} // namespace enginetest
