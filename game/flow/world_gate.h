#pragma once
/// The gate at the end of the first world: entering it sends the next run to the second world.

#include <memory>

#include "engine/component.h"
#include "engine/receivers.h"
#include "rooms/world_data.h"

namespace parkour {

class PlayerPZ;

/// A trigger volume that stores "map" = "2", shows the world-change screen half a real
/// second later and restarts the game a real second after that; the next run then plays the
/// second world. Entries after the first are ignored: the run is ending.
class WorldGatePZ : public engine::Component, public engine::TriggerReceiver {
public:
    /// Real seconds from the entry to the world-change screen.
    static constexpr float kScreenDelaySeconds = 0.5f;
    /// Real seconds from the screen to the restart.
    static constexpr float kRestartDelaySeconds = 1.f;

    /// The world the gate leads to; not read (the stored "map" value chooses the world).
    std::shared_ptr<WorldDataPZ> worldData;

    /// True from the first entry on.
    bool IsChangingWorld() const { return changing_; }

    /// The player entered the gate: `Pass`.
    void OnPlayerEnter(PlayerPZ& player);
    /// Stores "map" = "2" and starts the world change (the results screen's way on, too).
    void Pass();
    /// A collider of the player entered the volume: `OnPlayerEnter`.
    void OnTriggerEnter(engine::Collider& other) override;

private:
    engine::Routine ChangeWorld();

    bool changing_ = false;
};

}  // namespace parkour
