#pragma once
/// Loads a world's own scene in place of the gameplay scene.

#include <functional>
#include <memory>

#include "engine/event.h"
#include "foundation/singleton.h"
#include "rooms/world_data.h"

namespace parkour {

class WorldLoaderPZ : public WLExtension::Singleton<WorldLoaderPZ>, public WorldLoadEventPZ {
public:
    static inline engine::Event<> OnLoadWorldStart;
    static inline engine::Event<> OnLoadedNewWorld;
    // OnLoadWorldComplete comes from WorldLoadEventPZ.

    /// True once a world has finished loading.
    bool IsInitialized() const { return isInitialized_; }
    /// The last world that finished loading; null before.
    WorldDataPZ* currentWorld() const { return currentWorld_.get(); }

    /// Loads the world's scene (single mode, asynchronous) and then raises the load events and
    /// calls `finish`. Does nothing for an empty world.
    void LoadWorld(std::shared_ptr<WorldDataPZ> world, std::function<void()> finish = {});
    /// Loads "StartScene" the same way.
    void LoadHomeScene(std::function<void()> finish = {});

private:
    engine::Routine LoadWorldRoutine(std::shared_ptr<WorldDataPZ> world,
                                     std::function<void()> finish);
    engine::Routine LoadHomeRoutine(std::function<void()> finish);

    bool isInitialized_ = false;
    std::shared_ptr<WorldDataPZ> currentWorld_;
};

}  // namespace parkour
