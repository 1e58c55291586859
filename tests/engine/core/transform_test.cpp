/*
 * Tests positions, rotations, scales, parenting and sibling order of transforms. The core is a
 * check of the cached world pose: a chain of turned and unevenly scaled objects has its caches
 * filled, one change is made, and the cached values are compared with a pose computed afresh from
 * the local values. The same chain serves the tests of the version number that tells readers when
 * a pose may have changed, and of the reports sent when a parent changes. Small helpers compare
 * vectors, matrices and rotations within a tolerance, since the results are rounded floats.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <glm/gtc/epsilon.hpp>

#include "engine/engine.h"
#include "engine/scene.h"

namespace engine {
namespace {

::testing::AssertionResult Near(const glm::vec3& a, const glm::vec3& b) {
    // The tolerance is absolute and applies to each component. NaN never passes, because its
    // difference from anything is not below the limit.
    if (glm::all(glm::epsilonEqual(a, b, 1e-4f))) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs ("
                                         << b.x << ", " << b.y << ", " << b.z << ")";
}

::testing::AssertionResult Near(const glm::mat4& a, const glm::mat4& b) {
    // glm indexes a matrix by column, so column 3 in the failure text means the translation and
    // columns 0 to 2 the axes.
    for (int column = 0; column < 4; ++column) {
        if (!glm::all(glm::epsilonEqual(a[column], b[column], 1e-4f))) {
            return ::testing::AssertionFailure() << "matrices differ in column " << column;
        }
    }
    return ::testing::AssertionSuccess();
}

// q and -q are the same turn.
::testing::AssertionResult SameRotation(const glm::quat& a, const glm::quat& b) {
    // For unit quaternions the dot product is the cosine of half the angle between the turns, so
    // this limit accepts a difference of about half a degree. Quaternions that are not of unit
    // length would spoil the measure.
    if (std::abs(glm::dot(a, b)) > 1.f - 1e-5f) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "(" << a.w << ", " << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.w << ", "
           << b.x << ", " << b.y << ", " << b.z << ")";
}

TEST(Transform, AxesFollowYawAndPitch) {
    Engine engine;
    auto& t = engine.CreateObject("t").GetTransform();
    EXPECT_TRUE(Near(t.Forward(), {0, 0, 1}));
    // Angles are in degrees, with pitch in x and yaw in y. A yaw of 90 carries forward from +z to
    // +x and right from +x to -z.
    t.SetEulerAngles({0, 90, 0});
    EXPECT_TRUE(Near(t.Forward(), {1, 0, 0}));
    EXPECT_TRUE(Near(t.Right(), {0, 0, -1}));
    t.SetEulerAngles({90, 0, 0});
    EXPECT_TRUE(Near(t.Forward(), {0, -1, 0})) << "positive pitch looks down";
}

TEST(Transform, EulerAnglesRoundTrip) {
    // The angles themselves are compared, not the turns, so each triple must be in the form
    // QuatToEuler gives back: 350 has to return as 350 and not as -10. Pitches near 90 are absent,
    // since yaw and roll cannot be told apart there.
    for (const glm::vec3 angles :
         {glm::vec3(10, 20, 30), glm::vec3(0, 270, 0), glm::vec3(350, 45, 5)}) {
        EXPECT_TRUE(Near(QuatToEuler(EulerToQuat(angles)), angles));
    }
}

TEST(Transform, ParentingKeepsWorldPoseOrLocalPose) {
    Engine engine;
    auto& parent = engine.CreateObject("parent").GetTransform();
    parent.SetPosition({10, 0, 0});
    parent.SetEulerAngles({0, 90, 0});
    auto& child = engine.CreateObject("child").GetTransform();
    child.SetPosition({0, 0, 5});

    child.SetParent(&parent, true);
    EXPECT_TRUE(Near(child.Position(), {0, 0, 5}));
    // The offset from the parent is (-10, 0, 5). The parent's right axis is (0, 0, -1) and its
    // forward axis (1, 0, 0), so the offset measures -5 along right and -10 along forward.
    EXPECT_TRUE(Near(child.LocalPosition(), {-5, 0, -10}));

    // Without a parent the unchanged local position is read as a world position, so the child
    // jumps from (0, 0, 5) to (-5, 0, -10).
    child.SetParent(nullptr, false);
    EXPECT_TRUE(Near(child.Position(), {-5, 0, -10}));
    child.SetParent(&parent, false);
    // This comes to (0, 0, 5) again: 10 - 10 in x from the parent's forward axis, and 5 in z from
    // its right axis.
    EXPECT_TRUE(Near(child.Position(), parent.TransformPoint({-5, 0, -10})));
}

TEST(Transform, FindsChildrenByPath) {
    Engine engine;
    auto& root = engine.CreateObject("LoadingGUI").GetTransform();
    auto& bar = engine.CreateObject("LoadingBar", &root).GetTransform();
    auto& fill = engine.CreateObject("Fill", &bar).GetTransform();
    EXPECT_EQ(root.Find("LoadingBar/Fill"), &fill);
    EXPECT_EQ(root.Find("LoadingBar"), &bar);
    EXPECT_EQ(root.Find("Fill"), nullptr) << "paths start at direct children";
    EXPECT_EQ(root.Find("LoadingBar/Missing"), nullptr);
}

TEST(Transform, RefusesToParentUnderItsOwnDescendant) {
    Engine engine;
    auto& a = engine.CreateObject("a").GetTransform();
    auto& b = engine.CreateObject("b", &a).GetTransform();
    // Accepting this would close a loop of parents, and a walk up the chain would never reach a
    // root. The refusal must leave both links as they were.
    a.SetParent(&b);
    EXPECT_EQ(b.Parent(), &a);
    EXPECT_EQ(a.Parent(), nullptr);
}

TEST(Transform, LookAtTurnsForwardToTarget) {
    Engine engine;
    auto& t = engine.CreateObject("t").GetTransform();
    t.SetPosition({1, 0, 1});
    // The target lies straight behind the starting direction, so this takes a full half turn.
    t.LookAt({1, 0, -4});
    EXPECT_TRUE(Near(t.Forward(), {0, 0, -1}));
}

// Reads every cached value, so a later change has something stale to get wrong.
void ReadWorldPose(const Transform& t) {
    (void)t.Position();
    (void)t.Rotation();
    (void)t.LossyScale();
    (void)t.LocalToWorldMatrix();
    (void)t.WorldToLocalMatrix();
}

// The cached world pose against one computed afresh from the local values up the chain.
void ExpectCacheMatchesChain(const Transform& t) {
    glm::mat4 matrix(1.f);
    glm::quat rotation(1, 0, 0, 0);
    glm::vec3 scale(1.f);
    for (const Transform* level = &t; level; level = level->Parent()) {
        // The walk goes from the object up to its root, so each level is multiplied on the left.
        // For the child the result is grandparent * parent * child, which applies the child's own
        // values to a point first.
        matrix = level->LocalMatrix() * matrix;
        // Kept apart from the matrix, because uneven scale above a turned object skews the
        // matrix's axes and the rotation can no longer be read from them.
        rotation = level->LocalRotation() * rotation;
        // A plain product per axis that ignores the turns between levels. For the untouched
        // chain's child, {2, 2, 2} * {1, 0.5, 1} * {1, 1, 1} gives {2, 1, 2}.
        scale *= level->LocalScale();
    }
    const std::string name = t.GetGameObject().Name();
    // Column 3 of the matrix holds the translation, which is the world position.
    EXPECT_TRUE(Near(t.Position(), glm::vec3(matrix[3]))) << name;
    EXPECT_TRUE(SameRotation(t.Rotation(), rotation)) << name;
    EXPECT_TRUE(Near(t.LossyScale(), scale)) << name;
    EXPECT_TRUE(Near(t.LocalToWorldMatrix(), matrix)) << name;
    // Needs a matrix that can be inverted, so no scale in the chain may be zero when this is
    // called; the zero scale test does without this helper for that reason.
    EXPECT_TRUE(Near(t.WorldToLocalMatrix() * matrix, glm::mat4(1.f))) << name;
    // Three different coordinates, so that mixed-up axes would show in the round trip.
    const glm::vec3 point{0.5f, -2, 7};
    EXPECT_TRUE(Near(t.InverseTransformPoint(t.TransformPoint(point)), point)) << name;
}

// A turned, unevenly scaled chain grandparent > parent > child, and a separate root.
struct Chain {
    // The members below are initialized before this body runs, so all four objects already exist.
    // As an example of the resulting pose, the parent's local {0, 1, 3} is doubled to {0, 2, 6},
    // turned to {6, 2, 0} and moved to {16, 2, 0} in the world.
    Chain() {
        grandparent.SetPosition({10, 0, 0});
        grandparent.SetEulerAngles({0, 90, 0});
        grandparent.SetLocalScale({2, 2, 2});
        parent.SetLocalPosition({0, 1, 3});
        parent.SetLocalEulerAngles({30, 0, 0});
        // Uneven scale above the child's 45 degree turn gives the child a skewed matrix, the
        // hardest case for a cache that keeps position, rotation and scale as well.
        parent.SetLocalScale({1, 0.5f, 1});
        child.SetLocalPosition({1, 2, 3});
        child.SetLocalEulerAngles({0, 0, 45});
        other.SetPosition({-4, 2, 0});
        other.SetEulerAngles({0, -45, 0});
        other.SetLocalScale({3, 3, 3});
    }

    // The order is relied on: the flags in VersionCase are matched to these four by index.
    std::vector<Transform*> All() { return {&grandparent, &parent, &child, &other}; }

    // The order of declaration matters. The engine must come first, and each parent before its
    // child, because every initializer uses members above it.
    Engine engine;
    Transform& grandparent = engine.CreateObject("grandparent").GetTransform();
    Transform& parent = engine.CreateObject("parent", &grandparent).GetTransform();
    Transform& child = engine.CreateObject("child", &parent).GetTransform();
    Transform& other = engine.CreateObject("other").GetTransform();
};

struct ChainChange {
    const char* name;
    // Makes exactly one kind of change, on a chain whose caches have just been filled.
    std::function<void(Chain&)> change;
    // What the change promises beyond a consistent cache; may be empty.
    std::function<void(Chain&)> expect;
};

TEST(Transform, CachedWorldPoseFollowsEveryKindOfChange) {
    // The target and the turn are captured by reference in the cases, so they are declared first
    // and outlive them.
    const glm::vec3 target{3, -1, 2};
    const glm::quat turn = EulerToQuat({20, 70, 10});
    const std::vector<ChainChange> cases = {
        {"local position",
         [](auto& c) {
             c.child.SetLocalPosition({4, 0, -1});
         },
         {}},
        {"local rotation",
         [](auto& c) {
             c.child.SetLocalRotation(EulerToQuat({5, 6, 7}));
         },
         {}},
        {"local euler angles",
         [](auto& c) {
             c.child.SetLocalEulerAngles({0, 180, 0});
         },
         {}},
        {"local scale",
         [](auto& c) {
             c.child.SetLocalScale({3, 1, 0.5f});
         },
         {}},
        {"world position", [&](auto& c) { c.child.SetPosition(target); },
         [&](auto& c) { EXPECT_TRUE(Near(c.child.Position(), target)); }},
        {"world rotation", [&](auto& c) { c.child.SetRotation(turn); },
         [&](auto& c) { EXPECT_TRUE(SameRotation(c.child.Rotation(), turn)); }},
        {"world euler angles",
         [](auto& c) {
             c.child.SetEulerAngles({0, 90, 0});
         },
         [](auto& c) {
             // The angles are world angles, so forward is +x whatever the turns of the two
             // ancestors are.
             EXPECT_TRUE(Near(c.child.Forward(), {1, 0, 0}));
         }},
        {"position and rotation", [&](auto& c) { c.child.SetPositionAndRotation(target, turn); },
         [&](auto& c) {
             EXPECT_TRUE(Near(c.child.Position(), target));
             EXPECT_TRUE(SameRotation(c.child.Rotation(), turn));
         }},
        {"translate in world",
         [](auto& c) {
             c.child.Translate({0, 1, 0});
         },
         {}},
        {"translate in own axes",
         [](auto& c) {
             c.child.Translate({0, 0, 2}, true);
         },
         {}},
        {"rotate about own axes",
         [](auto& c) {
             // The defaults differ, going by the case names: Rotate uses the object's own axes
             // unless told otherwise, while Translate uses the world's.
             c.child.Rotate({0, 30, 0});
         },
         {}},
        {"rotate about world axes",
         [](auto& c) {
             c.child.Rotate({0, 30, 0}, false);
         },
         {}},
        {"look at", [&](auto& c) { c.child.LookAt(target); },
         [&](auto& c) {
             // The direction is measured from the child's position after the call, which LookAt is
             // expected to leave alone.
             EXPECT_TRUE(Near(c.child.Forward(), glm::normalize(target - c.child.Position())));
         }},
        {"parent moved",
         [](auto& c) {
             c.parent.SetLocalPosition({0, -3, 1});
         },
         {}},
        {"grandparent placed",
         [](auto& c) {
             c.grandparent.SetPosition({0, 5, 0});
         },
         {}},
        {"grandparent turned",
         [](auto& c) {
             c.grandparent.Rotate({0, 0, 90});
         },
         {}},
        {"grandparent scaled",
         [](auto& c) {
             // Here uneven scale sits above a turned parent, so the skew reaches two levels
             // instead of one.
             c.grandparent.SetLocalScale({1, 4, 0.25f});
         },
         {}},
        {"reparented keeping world pose", [](auto& c) { c.child.SetParent(&c.other, true); }, {}},
        {"reparented keeping local pose", [](auto& c) { c.child.SetParent(&c.other, false); },
         [](auto& c) {
             EXPECT_TRUE(Near(c.child.LocalPosition(), {1, 2, 3}));
         }},
        {"middle made a root", [](auto& c) { c.parent.SetParent(nullptr, true); }, {}},
        {"middle moved under another root",
         [](auto& c) { c.parent.SetParent(&c.other, false); },
         {}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        // A fresh chain for each case, so that changes do not add up and a failure points to a
        // single call.
        Chain chain;
        // Filling all caches first is what gives the test its force: a change that forgets to mark
        // a descendant as stale then leaves an old value behind to be caught. With empty caches
        // the first read would be right anyway.
        for (const Transform* t : chain.All()) ReadWorldPose(*t);
        test.change(chain);
        // All four are checked and not just the one changed: descendants must follow, while
        // ancestors and the separate root must stay correct.
        for (const Transform* t : chain.All()) ExpectCacheMatchesChain(*t);
        if (test.expect) test.expect(chain);
    }
}

TEST(Transform, ReparentingKeepsTheWorldPoseWhenAsked) {
    Chain c;
    for (const Transform* t : c.All()) ReadWorldPose(*t);
    const glm::vec3 position = c.child.Position();
    const glm::quat rotation = c.child.Rotation();
    const glm::vec3 scale = c.child.LossyScale();
    // Position, rotation and scale are compared, but not the whole matrix: the skew from the old
    // parent's uneven scale cannot be reproduced under a parent that is scaled evenly.
    c.child.SetParent(&c.other, true);
    EXPECT_TRUE(Near(c.child.Position(), position));
    EXPECT_TRUE(SameRotation(c.child.Rotation(), rotation));
    // The child's world scale of {2, 1, 2} under a parent scaled by 3 needs a local scale of {2/3,
    // 1/3, 2/3}.
    EXPECT_TRUE(Near(c.child.LossyScale(), scale));
}

TEST(Transform, ZeroScaledParentGivesFiniteLocalValues) {
    Chain c;
    // Flattens everything below the parent in x, so turning a world x into a local one would
    // divide by zero.
    c.parent.SetLocalScale({0, 1, 1});
    c.child.SetPosition({1, 2, 3});
    // Only finite values are asked for. No local position can put the child at an arbitrary point
    // outside the flattened space, so the test does not compare the position with the one set.
    EXPECT_FALSE(glm::any(glm::isnan(c.child.LocalPosition())));
    EXPECT_FALSE(glm::any(glm::isinf(c.child.LocalPosition())));
    EXPECT_FALSE(glm::any(glm::isnan(c.child.InverseTransformPoint({4, 5, 6}))));
}

struct VersionCase {
    const char* name;
    std::function<void(Chain&)> change;
    // Whether grandparent, parent, child and other each get a new version.
    std::vector<bool> bumped;
};

TEST(Transform, WorldPoseVersionChangesExactlyWhenThePoseMay) {
    // A change counts for the transform itself and everything below it, never for its ancestors or
    // the other root. Moving the parent to another root counts even though its world pose is kept:
    // a new version means that the pose may have changed, not that it did.
    const std::vector<VersionCase> cases = {
        {"grandparent moved",
         [](auto& c) {
             c.grandparent.SetLocalPosition({0, 9, 0});
         },
         {true, true, true, false}},
        {"parent scaled",
         [](auto& c) {
             c.parent.SetLocalScale({2, 2, 2});
         },
         {false, true, true, false}},
        {"child placed in world",
         [](auto& c) {
             c.child.SetPosition({1, 1, 1});
         },
         {false, false, true, false}},
        {"child reparented",
         [](auto& c) { c.child.SetParent(&c.other, false); },
         {false, false, true, false}},
        {"parent reparented keeping world pose",
         [](auto& c) { c.parent.SetParent(&c.other); },
         {false, true, true, false}},
        {"same local values written again",
         [](auto& c) {
             // Writing back equal values must be recognized as no change, or code that sets the
             // same pose every frame would make every reader redo its work.
             c.grandparent.SetLocalPosition(c.grandparent.LocalPosition());
             c.grandparent.SetLocalRotation(c.grandparent.LocalRotation());
             c.grandparent.SetLocalScale(c.grandparent.LocalScale());
         },
         {false, false, false, false}},
        {"pose read",
         [](auto& c) {
             // The versions were taken without reading any pose, so these reads may have to fill
             // the caches. Doing so must not look like a change.
             for (const Transform* t : c.All()) ReadWorldPose(*t);
         },
         {false, false, false, false}},
        {"siblings reordered",
         [](auto& c) { c.other.SetAsFirstSibling(); },
         {false, false, false, false}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        Chain chain;
        std::vector<std::uint32_t> before;
        for (const Transform* t : chain.All()) before.push_back(t->WorldPoseVersion());
        test.change(chain);
        const auto all = chain.All();
        for (std::size_t i = 0; i < all.size(); ++i) {
            // Comparing the outcome with the flag catches both faults: a change that goes unseen
            // and a new version given without need.
            EXPECT_EQ(all[i]->WorldPoseVersion() != before[i], test.bumped[i])
                << all[i]->GetGameObject().Name();
        }
    }
}

TEST(Transform, WorldPoseVersionDiffersAfterEveryChangeSinceItWasRead) {
    Chain c;
    EXPECT_NE(c.child.WorldPoseVersion(), 0u) << "0 is free to mean not seen yet";
    const std::uint32_t start = c.child.WorldPoseVersion();
    // Two writes with no read between them may share one new version or get two. Only a difference
    // from the value read before them is required.
    c.grandparent.SetLocalPosition({1, 0, 0});
    c.grandparent.SetLocalPosition({2, 0, 0});
    const std::uint32_t afterTwo = c.child.WorldPoseVersion();
    EXPECT_NE(afterTwo, start) << "two changes with no read in between";

    // A subsystem that reads only the version, never the pose, still sees the next change.
    c.grandparent.SetLocalPosition({3, 0, 0});
    const std::uint32_t seen = c.child.WorldPoseVersion();
    EXPECT_NE(seen, afterTwo);
    // If marking stopped at transforms that are already stale, this change could go unseen after a
    // read of the version alone, since that read did not refresh the pose.
    c.grandparent.SetLocalPosition({4, 0, 0});
    EXPECT_NE(c.child.WorldPoseVersion(), seen);
}

// What a collider or renderer would look at when told an object moved to another parent.
struct ParentChangeSeen {
    std::string object;
    std::string parent;
    // The world position at the moment of the report, which shows whether the report came before
    // or after the pose was settled.
    glm::vec3 position;
};

class ParentWatcher : public Subsystem {
public:
    // An empty mask asks for no phase; the watcher works through OnObjectChanged alone.
    PhaseMask Phases() const override { return 0; }
    int Priority() const override { return 0; }
    void Run(FramePhase, float) override {}
    bool WatchesObjects() const override { return true; }
    void OnObjectChanged(GameObject& object, ObjectChange change) override {
        if (change != ObjectChange::Parent) return;
        // Null for an object that has become a root, which is recorded as an empty parent name.
        const Transform* parent = object.GetTransform().Parent();
        seen.push_back({object.Name(), parent ? parent->GetGameObject().Name() : "",
                        object.GetTransform().Position()});
    }
    std::vector<ParentChangeSeen> seen;
};

TEST(Transform, ParentChangesAreReportedOnceWithTheFinalPose) {
    Chain c;
    // Added once the chain is built, so the parenting done in its construction is not among the
    // reports.
    auto& watcher = c.engine.AddSubsystem<ParentWatcher>();
    const glm::vec3 kept = c.child.Position();
    c.child.SetParent(&c.other, true);
    c.child.SetParent(&c.other, true);  // already there: nothing to report
    c.other.SetParent(&c.child);        // under its own descendant: refused
    c.child.SetParent(nullptr, false);

    // Of the four calls only the first and the last change a parent, so two reports are expected.
    ASSERT_EQ(watcher.seen.size(), 2u);
    EXPECT_EQ(watcher.seen[0].object, "child");
    EXPECT_EQ(watcher.seen[0].parent, "other");
    EXPECT_TRUE(Near(watcher.seen[0].position, kept)) << "reported before the pose was kept";
    EXPECT_EQ(watcher.seen[1].parent, "");
    // The child is a root now, so its kept local position is also its world position.
    EXPECT_TRUE(Near(watcher.seen[1].position, c.child.LocalPosition()));
}

// Reorders four siblings "a b c d" by one call on one of them.
struct SiblingCase {
    const char* name;
    // One of 'a' to 'd': its distance from 'a' is used as the index of the sibling, so 'c' picks
    // number 2.
    char moved;
    std::function<void(Transform&)> reorder;
    std::string order;
};

// The names are joined without a separator, which stays unambiguous because each is a single
// letter.
std::string NamesInOrder(const std::vector<Transform*>& siblings) {
    std::string names;
    for (const Transform* t : siblings) names += t->GetGameObject().Name();
    return names;
}

TEST(Transform, SiblingsReorderUnderAParentAndAmongSceneRoots) {
    // An index means the final place, counted with the moved sibling taken out: 'a' sent to 2 in
    // "abcd" leaves "bcd" and lands after 'c', giving "bcad".
    const std::vector<SiblingCase> cases = {
        {"to the front", 'c', [](auto& t) { t.SetSiblingIndex(0); }, "cabd"},
        {"further back", 'a', [](auto& t) { t.SetSiblingIndex(2); }, "bcad"},
        {"onto its own place", 'b', [](auto& t) { t.SetSiblingIndex(1); }, "abcd"},
        {"negative index clamps to first", 'd', [](auto& t) { t.SetSiblingIndex(-3); }, "dabc"},
        {"index past the end clamps to last", 'a', [](auto& t) { t.SetSiblingIndex(99); }, "bcda"},
        {"first sibling", 'c', [](auto& t) { t.SetAsFirstSibling(); }, "cabd"},
        {"last sibling", 'b', [](auto& t) { t.SetAsLastSibling(); }, "acdb"},
    };
    for (const bool asRoots : {false, true}) {
        for (const auto& test : cases) {
            SCOPED_TRACE(std::string(test.name) + (asRoots ? " (roots)" : " (children)"));
            Engine engine;
            // A null holder makes the four objects scene roots, so the same cases cover both
            // places where an order is kept.
            Transform* holder = asRoots ? nullptr : &engine.CreateObject("parent").GetTransform();
            std::vector<Transform*> siblings;
            for (const char* name : {"a", "b", "c", "d"}) {
                siblings.push_back(&engine.CreateObject(name, holder).GetTransform());
            }
            test.reorder(*siblings[static_cast<std::size_t>(test.moved - 'a')]);

            std::vector<Transform*> now;
            if (asRoots) {
                // Any of the four would do to find the scene, as all are roots of the same one.
                // The engine is new for each case, so no other roots mix in.
                for (GameObject* root : siblings[0]->GetGameObject().GetScene()->RootObjects()) {
                    now.push_back(&root->GetTransform());
                }
            } else {
                for (int i = 0; i < holder->ChildCount(); ++i) now.push_back(holder->GetChild(i));
            }
            EXPECT_EQ(NamesInOrder(now), test.order);
            for (std::size_t i = 0; i < now.size(); ++i) {
                // Every sibling is checked, since moving one also shifts the index of those it
                // passes.
                EXPECT_EQ(now[i]->SiblingIndex(), static_cast<int>(i));
            }
        }
    }
}

}  // namespace
}  // namespace engine
