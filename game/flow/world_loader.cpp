/*
 * Runs scene loads as routines: raise the start event, wait for the asynchronous load, raise the
 * completion events, then call the caller's callback. Only a world load updates the current world;
 * going to the home scene leaves it as it was.
 */
#include "flow/world_loader.h"

#include "engine/engine.h"
#include "engine/log.h"

namespace parkour {

void WorldLoaderPZ::LoadWorld(std::shared_ptr<WorldDataPZ> world, std::function<void()> finish) {
    if (!world) return;
    StartRoutine(LoadWorldRoutine(std::move(world), std::move(finish)));
}

// Both parameters are taken by value so that the coroutine keeps them across the wait; references
// could dangle once LoadWorld returns.
engine::Routine WorldLoaderPZ::LoadWorldRoutine(std::shared_ptr<WorldDataPZ> world,
                                                std::function<void()> finish) {
    OnLoadWorldStart.Invoke();
    auto loading = GetEngine().Scenes().LoadSceneAsync(world->Name, engine::LoadSceneMode::Single);
    co_await engine::WaitUntil([op = loading.get()] { return op->IsDone(); });
    if (loading->Failed()) {
        // A world whose scene is missing never reports itself loaded.
        engine::Log::Error("World \"" + world->ID + "\" was not loaded: no scene \"" + world->Name +
                           "\"");
        co_return;
    }
    // State is set before the events are raised, so listeners that ask for currentWorld() already
    // get the new world.
    isInitialized_ = true;
    currentWorld_ = world;
    OnLoadedNewWorld.Invoke();
    OnLoadWorldComplete.Invoke(world.get());
    if (finish) finish();
}

void WorldLoaderPZ::LoadHomeScene(std::function<void()> finish) {
    StartRoutine(LoadHomeRoutine(std::move(finish)));
}

engine::Routine WorldLoaderPZ::LoadHomeRoutine(std::function<void()> finish) {
    OnLoadWorldStart.Invoke();
    auto loading = GetEngine().Scenes().LoadSceneAsync("StartScene", engine::LoadSceneMode::Single);
    co_await engine::WaitUntil([op = loading.get()] { return op->IsDone(); });
    OnLoadedNewWorld.Invoke();
    if (finish) finish();
}

}  // namespace parkour
