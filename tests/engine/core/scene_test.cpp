#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine/log.h"

namespace engine {
namespace {

// Scenes made by functions, standing in for content files.
class FunctionSource : public SceneSource {
public:
    std::map<std::string, std::function<void(Scene&, Engine&)>, std::less<>> scenes;
    bool HasScene(std::string_view name) const override {
        return scenes.find(name) != scenes.end();
    }
    void BuildScene(std::string_view name, Scene& scene, Engine& engine) override {
        scenes.find(name)->second(scene, engine);
    }
};

class Marker : public Component {
public:
    std::vector<std::string>* journal = nullptr;
    void Awake() override {
        if (journal) journal->push_back(Name() + " awake");
    }
    void OnDestroy() override {
        if (journal) journal->push_back(Name() + " destroyed");
    }
};

struct SceneTest : ::testing::Test {
    std::vector<std::string> journal;
    FunctionSource source;
    Engine engine;

    void SetUp() override {
        engine.Scenes().SetSource(&source);
        for (const char* name : {"Start", "World"}) {
            source.scenes[name] = [this, name](Scene& scene, Engine& e) {
                auto* marker = e.CreateRootIn(scene, name).AddComponent<Marker>();
                marker->journal = &journal;
            };
        }
    }
};

TEST_F(SceneTest, SingleLoadReplacesScenesOnTheNextFrame) {
    engine.Scenes().LoadScene("Start");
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
    engine.Scenes().LoadScene("World", LoadSceneMode::Additive);
    engine.RunFrame();
    ASSERT_EQ(engine.Scenes().SceneCount(), 2);
    EXPECT_EQ(engine.Scenes().ActiveScene()->Name(), "Start");
    engine.Scenes().UnloadSceneAsync("Start");
    engine.RunFrame();
    ASSERT_EQ(engine.Scenes().SceneCount(), 1);
    EXPECT_EQ(engine.Scenes().ActiveScene()->Name(), "World");
}

TEST_F(SceneTest, UnknownSceneIsReportedAndDoneAtOnce) {
    LogCapture capture;
    auto op = engine.Scenes().LoadSceneAsync("Nowhere");
    EXPECT_TRUE(op->IsDone());
    EXPECT_TRUE(op->Failed());
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "Nowhere"));
}

}  // namespace
}  // namespace engine
