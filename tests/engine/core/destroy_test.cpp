/*
 * Drives end-of-frame destruction while disable hooks rearrange the hierarchy. The tests queue
 * objects with Engine::Destroy, run one frame, then compare the hook journal, the Ref handles that
 * must have gone empty and the child and root lists. Hooked makes its parent change from inside
 * OnDisable, so the tree shifts while the frame is already taking objects apart.
 */
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine.h"

namespace engine {
namespace {

using Journal = std::vector<std::string>;

// Runs a callback from its disable hook and notes its destroy hook.
class Hooked : public Component {
public:
    // The journal is held by reference and must outlive the component; without a callback the
    // hooks are only recorded.
    Hooked(Journal& journal, std::function<void()> onDisable = {})
        : journal_(journal), onDisable_(std::move(onDisable)) {}
    void OnDisable() override {
        journal_.push_back(Name() + ".OnDisable");
        // Exchanging empties the member before the call, so the callback runs at most once, and
        // the callable lives in a local while it runs.
        if (auto fn = std::exchange(onDisable_, nullptr)) fn();
    }
    void OnDestroy() override { journal_.push_back(Name() + ".OnDestroy"); }

private:
    Journal& journal_;
    std::function<void()> onDisable_;
};

struct DestroyTest : ::testing::Test {
    // Declared before the engine and so destroyed after it, which lets hooks that run during
    // engine shutdown still write here.
    Journal journal;
    Engine engine;
    GameObject& keeper = engine.CreateObject("keeper");
    GameObject& parent = engine.CreateObject("parent");
    GameObject& child = engine.CreateObject("child", &parent.GetTransform());
    Ref<GameObject> childRef{&child};

    std::size_t RootCount() { return engine.Scenes().ActiveScene()->RootObjects().size(); }
};

TEST_F(DestroyTest, ChildDetachedByItsDyingParentIsCollectedWherever) {
    struct Case {
        const char* what;
        Transform* newParent;
    };
    for (const Case& c :
         {Case{"to a root", nullptr}, Case{"to a live object", &keeper.GetTransform()}}) {
        SCOPED_TRACE(c.what);
        journal.clear();
        GameObject& dying = engine.CreateObject("dying");
        GameObject& kid = engine.CreateObject("kid", &dying.GetTransform());
        kid.AddComponent<Hooked>(journal);
        Ref<GameObject> kidRef(&kid);
        dying.AddComponent<Hooked>(journal,
                                   [&kid, c] { kid.GetTransform().SetParent(c.newParent); });
        // The count takes in keeper, parent and dying but not kid, so it starts at 3 and must drop
        // to 2. A kid moved to the root during the pass must not be left there.
        const std::size_t roots = RootCount();
        engine.Destroy(&dying);
        engine.RunFrame();
        EXPECT_FALSE(kidRef) << "no half-dead leftover";
        EXPECT_EQ(RootCount(), roots - 1);
        EXPECT_EQ(keeper.GetTransform().ChildCount(), 0);
        // Both disable hooks come before either destroy hook, and kid keeps its place although it
        // has left the dying parent by then.
        EXPECT_EQ(journal, (Journal{"dying.OnDisable", "kid.OnDisable", "dying.OnDestroy",
                                    "kid.OnDestroy"}));
    }
}

TEST_F(DestroyTest, LiveObjectMovedUnderADyingParentDiesWithItsHooks) {
    GameObject& newcomer = engine.CreateObject("newcomer");
    newcomer.AddComponent<Hooked>(journal);
    Ref<GameObject> newcomerRef(&newcomer);
    // The move happens inside the parent's disable hook. Nobody passes newcomer to Destroy; it
    // dies only because of where it ends up.
    parent.AddComponent<Hooked>(journal,
                                [&] { newcomer.GetTransform().SetParent(&parent.GetTransform()); });
    engine.Destroy(&parent);
    engine.RunFrame();
    EXPECT_FALSE(newcomerRef);
    EXPECT_FALSE(childRef);
    // Newcomer arrives after the pass has begun, so its two hooks follow the parent's finished
    // pair instead of interleaving with it.
    EXPECT_EQ(journal, (Journal{"parent.OnDisable", "parent.OnDestroy", "newcomer.OnDisable",
                                "newcomer.OnDestroy"}));
}

TEST_F(DestroyTest, ManySiblingsGoInOneFrameAndTheRestKeepTheirOrder) {
    std::vector<GameObject*> kids;
    for (int i = 0; i < 100; ++i)
        kids.push_back(&engine.CreateObject(std::to_string(i), &keeper.GetTransform()));
    std::vector<GameObject*> roots;
    for (int i = 0; i < 100; ++i) roots.push_back(&engine.CreateObject("root" + std::to_string(i)));
    // Even indices die, which leaves 50 of each group. Survivor i is the one created as 2 * i + 1,
    // so the last, i = 49, is number 99.
    for (int i = 0; i < 100; i += 2) {
        engine.Destroy(kids[i]);
        engine.Destroy(roots[i]);
    }
    engine.Destroy(&child);
    engine.Destroy(&parent);  // a child and its parent in the same frame
    engine.RunFrame();

    ASSERT_EQ(keeper.GetTransform().ChildCount(), 50);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(keeper.GetTransform().GetChild(i)->GetGameObject().Name(),
                  std::to_string(2 * i + 1));
    const std::vector<GameObject*> left = engine.Scenes().ActiveScene()->RootObjects();
    // Keeper plus the 50 odd-numbered roots; parent is gone, and child never was a root.
    ASSERT_EQ(left.size(), 51u);
    EXPECT_EQ(left[0], &keeper);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(left[i + 1], roots[2 * i + 1]);
    EXPECT_FALSE(childRef);
}

}  // namespace
}  // namespace engine
