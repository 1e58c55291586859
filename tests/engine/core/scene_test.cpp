/*
 * Tests loading, replacing, adding and unloading scenes through a source whose scenes are built by
 * functions. A load is requested first and carried out by the next frame, so the tests request,
 * run a frame and then look at the scene list, the operation and a journal. Marker components
 * write their awake and destroy hooks to that journal, which shows the order of events across
 * scenes. Other cases cover objects that outlive their scene, scenes that fail to load and objects
 * created during an unload.
 */
#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine/engine_access.h"
#include "engine/log.h"

namespace engine {
namespace {

// Scenes made by functions, standing in for content files.
class FunctionSource : public SceneSource {
public:
    // The transparent comparator lets find take a string_view without making a string first.
    std::map<std::string, std::function<void(Scene&, Engine&)>, std::less<>> scenes;
    /// Scenes that exist but cannot be read.
    std::vector<std::string> broken;
    // Broken scenes count as present, so their load gets as far as BuildScene and fails there,
    // unlike a load of an unknown name.
    bool HasScene(std::string_view name) const override {
        return scenes.find(name) != scenes.end() || IsBroken(name);
    }
    // The name must be one that HasScene accepts: a name in neither list would dereference the end
    // iterator.
    bool BuildScene(std::string_view name, Scene& scene, Engine& engine) override {
        if (IsBroken(name)) return false;
        scenes.find(name)->second(scene, engine);
        return true;
    }
    bool IsBroken(std::string_view name) const {
        return std::find(broken.begin(), broken.end(), name) != broken.end();
    }
};

class Marker : public Component {
public:
    // Set by the scene's builder after AddComponent has returned. The journal can hold the awake
    // line only because Awake waits until the scene is built; while the pointer is null the hooks
    // write nothing.
    std::vector<std::string>* journal = nullptr;
    void Awake() override {
        if (journal) journal->push_back(Name() + " awake");
    }
    void OnDestroy() override {
        if (journal) journal->push_back(Name() + " destroyed");
    }
};

// The engine is declared last and so destroyed first, while the source it points to and the
// journal its markers write to still exist.
struct SceneTest : ::testing::Test {
    std::vector<std::string> journal;
    FunctionSource source;
    Engine engine;

    void SetUp() override {
        engine.Scenes().SetSource(&source);
        for (const char* name : {"Start", "World"}) {
            // The name is captured by value because the loop variable is gone when the builder
            // runs.
            source.scenes[name] = [this, name](Scene& scene, Engine& e) {
                auto* marker =
                    engine::EngineAccess::CreateRootIn(e, scene, name).AddComponent<Marker>();
                marker->journal = &journal;
            };
        }
    }
};

TEST_F(SceneTest, SingleLoadReplacesScenesOnTheNextFrame) {
    engine.Scenes().LoadScene("Start");
    // The request alone changes nothing; the scene appears in the frame that follows.
    EXPECT_EQ(engine.Scenes().SceneCount(), 0);
    engine.RunFrame();
    ASSERT_EQ(engine.Scenes().SceneCount(), 1);
    EXPECT_EQ(engine.Scenes().ActiveScene()->Name(), "Start");

    auto op = engine.Scenes().LoadSceneAsync("World");
    EXPECT_FALSE(op->IsDone());
    engine.RunFrame();
    EXPECT_TRUE(op->IsDone());
    EXPECT_EQ(engine.Scenes().SceneCount(), 1);
    EXPECT_EQ(engine.Scenes().GetSceneAt(0)->Name(), "World");
    EXPECT_EQ(journal, (std::vector<std::string>{"Start awake", "Start destroyed", "World awake"}));
}

TEST_F(SceneTest, PersistentObjectsSurviveAndStayFindable) {
    engine.Scenes().LoadScene("Start");
    engine.RunFrame();
    Marker* start = engine.FindObjectOfType<Marker>();
    ASSERT_NE(start, nullptr);
    // Takes the object out of the fate of its scene: the single load below removes Start but not
    // this marker, hence two markers and one scene.
    engine.Scenes().DontDestroyOnLoad(start->GetGameObject());
    engine.Scenes().LoadScene("World");
    engine.RunFrame();
    EXPECT_EQ(engine.FindObjectsOfType<Marker>().size(), 2u);
    EXPECT_EQ(engine.FindObjectOfType<Marker>()->Name(), "World")
        << "loaded scenes come before the persistent one";
    EXPECT_EQ(engine.Scenes().SceneCount(), 1) << "the persistent scene is not enumerated";
}

TEST_F(SceneTest, AdditiveLoadAndUnload) {
    engine.Scenes().LoadScene("Start");
    // Both requests are served in the same frame and in the order made: Start replaces what was
    // there, then World joins it without becoming active.
    engine.Scenes().LoadScene("World", LoadSceneMode::Additive);
    engine.RunFrame();
    ASSERT_EQ(engine.Scenes().SceneCount(), 2);
    EXPECT_EQ(engine.Scenes().ActiveScene()->Name(), "Start");
    // Start is the active scene, so removing it must hand that role to World.
    engine.Scenes().UnloadSceneAsync("Start");
    engine.RunFrame();
    ASSERT_EQ(engine.Scenes().SceneCount(), 1);
    EXPECT_EQ(engine.Scenes().ActiveScene()->Name(), "World");
}

TEST_F(SceneTest, SceneThatCannotBeReadReplacesNothing) {
    source.broken.push_back("Broken");
    int loadedCalls = 0;
    // Added before Start loads, so the final count of 1 is Start's own and shows that neither
    // failed load was announced.
    engine.Scenes().AddLoadedListener([&](Scene&) { ++loadedCalls; });
    engine.Scenes().LoadScene("Start");
    engine.RunFrame();
    // Single mode is the harder case, since it would normally remove Start. The second pass also
    // relies on Start having survived the first.
    for (LoadSceneMode mode : {LoadSceneMode::Single, LoadSceneMode::Additive}) {
        auto op = engine.Scenes().LoadSceneAsync("Broken", mode);
        engine.RunFrame();
        EXPECT_TRUE(op->IsDone());
        EXPECT_TRUE(op->Failed());
        ASSERT_EQ(engine.Scenes().SceneCount(), 1);
        EXPECT_EQ(engine.Scenes().ActiveScene()->Name(), "Start");
    }
    EXPECT_EQ(journal, (std::vector<std::string>{"Start awake"}));
    EXPECT_EQ(loadedCalls, 1);
}

TEST_F(SceneTest, OldScenesGoBeforeTheNewScenesHooksRun) {
    source.scenes["World"] = [this](Scene& scene, Engine& e) {
        auto* marker = engine::EngineAccess::CreateRootIn(e, scene, "World").AddComponent<Marker>();
        marker->journal = &journal;
        // Marks the end of the build. The expected order puts it before Start's destruction, so a
        // failed build is known while the old scene is still whole, and puts World's awake hook
        // after it.
        journal.push_back("World built");
    };
    engine.Scenes().LoadScene("Start");
    engine.RunFrame();
    engine.Scenes().LoadScene("World");
    engine.RunFrame();
    EXPECT_EQ(journal, (std::vector<std::string>{"Start awake", "World built", "Start destroyed",
                                                 "World awake"}));
}

// Runs a callback from its disable or destroy hook.
class Farewell : public Component {
public:
    // Either callback may be left empty; the hooks test for that because calling an empty
    // std::function throws.
    std::function<void()> onDisable;
    std::function<void()> onDestroy;
    void OnDisable() override {
        if (onDisable) onDisable();
    }
    void OnDestroy() override {
        if (onDestroy) onDestroy();
    }
};

// Objects made while a single-mode load takes the old scenes away land in the scene being
// loaded, and the load ends, whoever makes them. (An unload listener that made an object once
// per unload used to make a fresh scene each time, to be unloaded in turn, for ever; it is
// cut off after a few here so the old way fails instead of hanging.)
TEST_F(SceneTest, ObjectsMadeWhileASingleLoadTakesTheOldScenesAwayGoToTheNewScene) {
    enum class Maker { OnDisable, OnDestroy, UnloadListener };
    const std::pair<Maker, const char*> cases[] = {{Maker::OnDisable, "the disable hook"},
                                                   {Maker::OnDestroy, "the destroy hook"},
                                                   {Maker::UnloadListener, "an unload listener"}};
    for (const auto& [maker, what] : cases) {
        SCOPED_TRACE(what);
        std::vector<Ref<GameObject>> made;  // outlives the engine, whose shutdown unloads too
        // Each case gets its own engine instead of the fixture's, so objects and listeners from
        // one case cannot affect the next. The source is shared, and its Start builder is replaced
        // on every pass.
        Engine e;
        e.Scenes().SetSource(&source);
        const auto make = [&e, &made] {
            // CreateObject is given no scene, so where the object lands is the engine's choice,
            // and that choice is what is tested.
            if (made.size() < 5) made.emplace_back(&e.CreateObject("left behind"));
        };
        if (maker == Maker::UnloadListener) e.Scenes().AddUnloadedListener([&](auto&) { make(); });
        source.scenes["Start"] = [&](Scene& scene, Engine& engine) {
            auto* hook =
                EngineAccess::CreateRootIn(engine, scene, "Start").AddComponent<Farewell>();
            // Only the hook under test gets the callback; in the listener case the component does
            // nothing.
            if (maker == Maker::OnDisable) hook->onDisable = make;
            if (maker == Maker::OnDestroy) hook->onDestroy = make;
        };
        e.Scenes().LoadScene("Start");
        e.RunFrame();
        e.Scenes().LoadScene("World");
        e.RunFrame();

        ASSERT_EQ(made.size(), 1u) << "one object for the one scene unloaded";
        ASSERT_TRUE(made[0]) << "kept, not destroyed with the old scene";
        Scene* world = e.Scenes().GetSceneByName("World");
        EXPECT_EQ(made[0]->GetScene(), world);
        EXPECT_EQ(e.Scenes().ActiveScene(), world);
        EXPECT_EQ(e.Scenes().SceneCount(), 1) << "no extra untitled scene";
        // A further frame shows that the object was not merely waiting to be destroyed.
        e.RunFrame();
        EXPECT_TRUE(made[0]);
    }
}

TEST_F(SceneTest, UnknownSceneIsReportedAndDoneAtOnce) {
    // Must exist before the request, because the error is logged during the call itself.
    LogCapture capture;
    auto op = engine.Scenes().LoadSceneAsync("Nowhere");
    // No frame is run: an unknown name fails inside the call, while a broken scene fails only in
    // the next frame.
    EXPECT_TRUE(op->IsDone());
    EXPECT_TRUE(op->Failed());
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "Nowhere"));
}

}  // namespace
}  // namespace engine
