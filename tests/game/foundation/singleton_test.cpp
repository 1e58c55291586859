/*
 * Checks how the static slot of a manager class is filled, replaced and emptied, and how a tagged
 * object tree outlives a scene load. A manager takes its slot when it wakes, so the tests steer
 * waking through a build bracket or the object's active state. Destruction takes effect at the end
 * of a frame, so a frame runs between Destroy or LoadScene and the check that something is gone.
 * The tag tests load scenes from FunctionSource, whose scenes are lambdas that create objects
 * directly in the scene being built.
 */
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine/engine_access.h"
#include "foundation/dont_destroy_tag.h"
#include "foundation/extension_hooks.h"
#include "foundation/singleton.h"

namespace WLExtension {
namespace {

// Each test uses its own manager class where the slot's history matters, since the static
// slots live for the whole test process.
class PlainManager : public Singleton<PlainManager> {};
class ReplacedManager : public Singleton<ReplacedManager> {};
class EngineBoundManager : public Singleton<EngineBoundManager> {};

// Overrides both hooks the way derived managers do.
class SetUpManager : public Singleton<SetUpManager> {
public:
    std::vector<std::string> journal;
    bool sawItselfInSetUp = false;

    // Logs before passing on to the base, so "awake" comes first in the journal even if SetUp runs
    // from within the base Awake.
    void Awake() override {
        journal.push_back("awake");
        Singleton<SetUpManager>::Awake();
    }

protected:
    void SetUp() override {
        journal.push_back("set up");
        // Noted from inside SetUp, because a check made afterwards could not tell whether the slot
        // was filled before or after SetUp ran.
        sawItselfInSetUp = Ins() == this;
    }
};

class PersistentManager : public Singleton<PersistentManager> {};

TEST(SingletonTest, EmptyUntilItsManagerWakesEvenWhileTheManagerExists) {
    engine::Engine engine;
    EXPECT_EQ(PlainManager::Ins(), nullptr);

    engine::EngineAccess::BeginBuild(
        engine);  // as a scene load does: the manager exists but has not woken yet
    auto* manager = engine.CreateObject("Manager").AddComponent<PlainManager>();
    EXPECT_EQ(PlainManager::Ins(), nullptr) << "Ins never searches the scene";
    // Ending the build lets the manager wake, and waking is what fills the slot.
    engine::EngineAccess::EndBuild(engine);
    EXPECT_EQ(PlainManager::Ins(), manager);
}

TEST(SingletonTest, TheManagerCreatedLastTakesTheSlotAndADestroyedOneLeavesItEmpty) {
    engine::Engine engine;
    auto* first = engine.CreateObject("First").AddComponent<ReplacedManager>();
    auto& secondObject = engine.CreateObject("Second");
    auto* second = secondObject.AddComponent<ReplacedManager>();
    EXPECT_EQ(ReplacedManager::Ins(), second);

    engine.Destroy(&secondObject);
    EXPECT_EQ(ReplacedManager::Ins(), second) << "destruction takes effect at the frame end";
    engine.RunFrame();
    EXPECT_EQ(ReplacedManager::Ins(), nullptr) << "the older manager does not take the slot back";
    // The first manager is still alive, so the empty slot above is not due to a lack of managers:
    // a replaced one simply stays out.
    EXPECT_TRUE(first->IsAlive());

    auto* third = engine.CreateObject("Third").AddComponent<ReplacedManager>();
    EXPECT_EQ(ReplacedManager::Ins(), third);
}

TEST(SingletonTest, ReadsEmptyOnceTheEngineThatHeldItIsGone) {
    {
        // The inner scope ends the engine without an explicit Destroy, so the slot has to read
        // null through the engine's teardown alone.
        engine::Engine engine;
        engine.CreateObject("Manager").AddComponent<EngineBoundManager>();
        // Proves the slot was filled, so the null check after the scope cannot pass for a manager
        // that was not registered.
        ASSERT_NE(EngineBoundManager::Ins(), nullptr);
    }
    EXPECT_EQ(EngineBoundManager::Ins(), nullptr);
}

TEST(SingletonTest, SetUpRunsOnceAfterRegistrationAndSeesItself) {
    engine::Engine engine;
    auto& object = engine.CreateObject("Manager");
    // Must come before AddComponent: on an active object the manager would wake at once, leaving
    // no moment to see an empty journal.
    object.SetActive(false);
    auto* manager = object.AddComponent<SetUpManager>();
    EXPECT_TRUE(manager->journal.empty()) << "registration waits for the object to be active";

    object.SetActive(true);
    // Switching off and on again must not wake the manager a second time; the journal is compared
    // as a whole, so a repeated entry fails.
    object.SetActive(false);
    object.SetActive(true);
    engine.RunFrames(2);
    EXPECT_TRUE(manager->sawItselfInSetUp);
    EXPECT_EQ(manager->journal, (std::vector<std::string>{"awake", "set up"}));
}

// Reads the protected slot of a manager created on first use.
template <class T>
struct SlotOf : AutoInstantiateSingletonWL<T> {
    // Reads the slot itself, since a null from Ins() alone would not show whether the slot is
    // empty.
    static bool Filled() { return AutoInstantiateSingletonWL<T>::instance.Get() != nullptr; }
};

TEST(SingletonTest, HookClassesWithoutEffectStayInert) {
    engine::Engine engine;
    auto& object = engine.CreateObject("Hooks");
    auto* wle = object.AddComponent<WLEManager>();
    wle->Pause();
    EXPECT_FALSE(wle->IsPaused());
    EXPECT_EQ(WLEManager::Ins(), nullptr) << "the auto-created manager yields no instance";
    EXPECT_FALSE(SlotOf<WLEManager>::Filled()) << "and its slot stays empty";
    auto* id = object.AddComponent<Identificator>();
    // A value that is not empty, so a reset that cleared or replaced it would show.
    id->UniqueID = "door-7";
    id->ResetID();
    EXPECT_EQ(id->UniqueID, "door-7");
    auto* shot = object.AddComponent<TakeScreenShot>();
    // Unlike WLEManager above, this class does register and is found through Ins().
    EXPECT_EQ(TakeScreenShot::Ins(), shot);
}

// Scenes made by functions, standing in for content files.
class FunctionSource : public engine::SceneSource {
public:
    // std::less<> lets find take a string_view without building a std::string for each lookup.
    std::map<std::string, std::function<void(engine::Scene&, engine::Engine&)>, std::less<>> scenes;
    bool HasScene(std::string_view name) const override {
        return scenes.find(name) != scenes.end();
    }
    bool BuildScene(std::string_view name, engine::Scene& scene, engine::Engine& engine) override {
        // The name must be a key of scenes, which is what HasScene reports; the result of find is
        // used directly.
        scenes.find(name)->second(scene, engine);
        return true;
    }
};

struct DontDestroyTagTest : ::testing::Test {
    // Declared before the engine, which keeps a pointer to it, so it is destroyed after the
    // engine.
    FunctionSource source;
    engine::Engine engine;
    // These references read as empty once their objects are destroyed, so a test can ask about
    // them after a load.
    engine::Ref<engine::GameObject> root;
    engine::Ref<engine::GameObject> loose;

    void SetUp() override {
        engine.Scenes().SetSource(&source);
        source.scenes["Gameplay"] = [this](engine::Scene& scene, engine::Engine& e) {
            auto& persistent = engine::EngineAccess::CreateRootIn(e, scene, "Persistent");
            // The tag sits on the root's child: the whole tree must survive.
            auto& managers = e.CreateObject("Managers", &persistent.GetTransform());
            managers.AddComponent<PersistentManager>();
            managers.AddComponent<DontDestroyTag>();
            root = &persistent;
            // An untagged root for comparison: its loss shows that the load really cleared the old
            // scene.
            loose = &engine::EngineAccess::CreateRootIn(e, scene, "Loose");
        };
        source.scenes["World"] = [](engine::Scene& scene, engine::Engine& e) {
            engine::EngineAccess::CreateRootIn(e, scene, "Course");
        };
        engine.Scenes().LoadScene("Gameplay");
        engine.RunFrame();
    }
};

TEST_F(DontDestroyTagTest, ItsTreeSurvivesALoadUntilItIsDestroyed) {
    ASSERT_NE(DontDestroyTag::Instance(), nullptr);
    engine.Scenes().LoadScene("World");
    engine.RunFrame();
    EXPECT_FALSE(loose);
    ASSERT_TRUE(root);
    // The tag sits on a child, yet the root is what has moved to the persistent scene, and the
    // children go with it.
    EXPECT_EQ(root->GetScene(), &engine.Scenes().Persistent());
    EXPECT_NE(PersistentManager::Ins(), nullptr);

    // The restart destroys the tagged object and every manager under it.
    engine.Destroy(&DontDestroyTag::Instance()->GetGameObject());
    engine.RunFrame();
    EXPECT_EQ(DontDestroyTag::Instance(), nullptr);
    EXPECT_EQ(PersistentManager::Ins(), nullptr);
}

TEST_F(DontDestroyTagTest, TheTagCreatedLastIsTheInstance) {
    // The tag from the Gameplay scene is still alive here, so the newer one has to replace it.
    auto* later = engine.CreateObject("Second root").AddComponent<DontDestroyTag>();
    EXPECT_EQ(DontDestroyTag::Instance(), later);
    // No frame has run since the tag was added, so the move to the persistent scene happens as it
    // wakes.
    EXPECT_EQ(later->GetGameObject().GetScene(), &engine.Scenes().Persistent());
}

}  // namespace
}  // namespace WLExtension
