#pragma once
// An engine on the project's content with every game type registered, stored settings in
// memory, the logging ads and tweens, stepped 1/60 s a frame.

#include <string>

#include <gtest/gtest.h>

#include "engine/ads.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "engine/settings.h"
#include "engine/transform.h"
#include "engine/tween.h"
#include "engine/type_registry.h"
#include "engine/ui.h"
#include "register_types.h"

namespace parkour::testing {

struct FilledRegistry {
    engine::TypeRegistry types;
    FilledRegistry() { app::RegisterAllTypes(types); }
};

struct ContentTest : ::testing::Test {
    // Declared before the engine, which tears its objects down first.
    engine::LogCapture log;
    engine::MemorySettings settings;
    engine::ads::LoggingAds ads;
    FilledRegistry registry;
    engine::Resources resources{PARKOUR_CONTENT_DIR, registry.types};
    engine::Engine engine;

    ContentTest() {
        engine.Provide<engine::Resources>(&resources);
        engine.Provide<engine::SettingsStore>(&settings);
        engine.Provide<engine::ads::AdsService>(&ads);
        engine.AddSubsystem<engine::tween::TweenManager>(engine);
    }

    void RunSeconds(float seconds) { engine.RunFrames(static_cast<int>(seconds * 60.f + 0.5f)); }

    /// The component T on the object at `path` under `root`; fails the test when absent.
    template <class T>
    static T* At(engine::GameObject& root, const std::string& path) {
        engine::Transform* found = root.GetTransform().Find(path);
        EXPECT_NE(found, nullptr) << path;
        T* component = found ? found->GetGameObject().template GetComponent<T>() : nullptr;
        EXPECT_NE(component, nullptr) << path;
        return component;
    }
    /// How many ad calls of `line` were made.
    int AdCalls(const std::string& line) const {
        int count = 0;
        for (const std::string& call : ads.Calls()) count += call == line ? 1 : 0;
        return count;
    }
};

}  // namespace parkour::testing
