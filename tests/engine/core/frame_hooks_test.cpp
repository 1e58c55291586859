/*
 * Shows that the engine calls a per-frame hook only when the component has declared it through
 * UseFrameHooks, and asserts when a hook is overridden but not declared. The component types cover
 * a declaring base, a subclass relying on it, a type with a single hook and one with no
 * declaration.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/assert.h"
#include "engine/engine.h"

namespace engine {
namespace {

using Journal = std::vector<std::string>;

// A base that declares its per-frame step, and a subclass that extends it.
class Middle : public Component {
public:
    // The declaration is made in the base constructor, which Leaf inherits, so subclasses are
    // covered without repeating it.
    explicit Middle(Journal& journal) : journal_(journal) { UseFrameHooks(FrameHooks::Update); }
    void Update() override { journal_.push_back("Middle.Update"); }

protected:
    Journal& journal_;
};

class Leaf : public Middle {
public:
    using Middle::Middle;
    void Update() override {
        // Calling the base first fixes the order of the two journal entries in each frame.
        Middle::Update();
        journal_.push_back("Leaf.Update");
    }
};

// Declares only its late step; its other hooks are the base's empty ones.
class LateOnly : public Component {
public:
    explicit LateOnly(Journal& journal) : journal_(journal) {
        UseFrameHooks(FrameHooks::LateUpdate);
    }
    void LateUpdate() override { journal_.push_back("LateOnly.LateUpdate"); }

private:
    Journal& journal_;
};

// Overrides Update without a UseFrameHooks call, which is the case the engine has to report.
class Forgetful : public Component {
public:
    void Update() override {}
};

TEST(FrameHooks, SubclassCallingItsBaseUpdateKeepsUpdating) {
    Journal journal;
    Engine engine;
    engine.CreateObject("leaf").AddComponent<Leaf>(journal);
    engine.RunFrames(3);
    EXPECT_EQ(journal, (Journal{"Middle.Update", "Leaf.Update", "Middle.Update", "Leaf.Update",
                                "Middle.Update", "Leaf.Update"}));
}

TEST(FrameHooks, OnlyDeclaredHooksAreCalled) {
    Journal journal;
    Engine engine;
    engine.CreateObject("late").AddComponent<LateOnly>(journal);
    engine.RunFrames(2);
    EXPECT_EQ(journal, (Journal{"LateOnly.LateUpdate", "LateOnly.LateUpdate"}));
}

TEST(FrameHooks, OverridingAHookWithoutDeclaringItIsAsserted) {
    // Must exist before the component is added: the assert is raised then, and no frame is run in
    // this test.
    AssertCapture asserts;
    Journal journal;
    Engine engine;
    engine.CreateObject("forgetful").AddComponent<Forgetful>();
    EXPECT_EQ(asserts.Count(), 1);
    engine.CreateObject("leaf").AddComponent<Leaf>(journal);
    EXPECT_EQ(asserts.Count(), 1) << "a hook declared by a base counts";
}

}  // namespace
}  // namespace engine
