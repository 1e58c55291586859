#pragma once
/// The booster manager: it counts the player's deaths and moving time in the current room,
/// offers the shield after a hard landing when the death count is one of the authored counts,
/// offers the speed booster once the player has run long enough in a room that allows it,
/// and runs granted boosters for their time, announcing their start and end. It also grants
/// vehicles (logged only).
///
/// An offer is accepted at once: there is no offer screen and no advertisement.

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "booster_data/booster_data.h"
#include "engine/asset.h"
#include "foundation/caller.h"
#include "foundation/singleton.h"

namespace parkour {

class PlayerPZ;
class RoomDataPZ;
struct PlayerMotionPZ;

class BoosterManagerPZ : public WLExtension::Singleton<BoosterManagerPZ>,
                         public BoosterStateEventPZ {
public:
    /// The folder of the boosters' pictures; a booster's picture is this followed by its ID.
    static constexpr const char* kIconFolder = "Icons/Booster/";

    BoosterManagerPZ();

    /// The flying vehicles (authored; not read).
    std::vector<engine::AssetRef<VehicleDataPZ>> flyVehicles;
    /// Granted by the fall help.
    std::shared_ptr<BoosterPZ> shieldBooster;
    /// Granted by the speed check.
    std::shared_ptr<BoosterPZ> speedBooster;
    /// How often the fall help looks at the player.
    WLExtension::DelayCaller fallHelpCaller;
    /// A grounded player moving down faster than this (m/s) counts as falling hard.
    float fallVelocityHelp = 0.f;
    /// Moving times (seconds) after which the speed booster is offered.
    std::vector<float> timeToShowSpeed;
    /// Death counts in a room at which a hard landing offers the shield.
    std::vector<int> numDieToShowShield;
    /// Cleared a second after each offer; never set.
    bool isShowingAds = false;
    /// The shield was offered since the last death or room start.
    bool isGetShield = false;
    /// The speed booster was offered since the last death or room start.
    bool isShowSpeed = false;
    /// Reset by `ResetTimeShowFly`, which nothing calls.
    int timeShowFly = 0;
    /// Seconds the player has run since the room began.
    float timePlayerMove = 0.f;
    /// Deaths since the room began.
    int numPlayerDieInRoom = 0;
    /// The room last reached; empty until a checkpoint is reached.
    engine::AssetRef<RoomDataPZ> currentRoom;
    /// A counter that `ResetBlockCount` clears; nothing else uses it.
    int BlockCount = 0;

    /// Offers the speed booster once per room attempt, after the player has run longer than
    /// one of `timeToShowSpeed` in a room whose data allows it.
    void CheckShowSpeed();
    /// Offers the shield when the room's death count is listed and it was not offered since
    /// the last death; `finish` (when given) learns whether it was offered. Nothing at all,
    /// `finish` included, when it was offered already.
    void CheckShowShield(const std::function<void(bool)>& finish = {});
    /// Not offered yet, and the death count is one of `numDieToShowShield`.
    bool CanShowShield() const;
    /// Offers `booster` (accepted at once) and uses it.
    void TriggerShowBooster(const std::shared_ptr<BoosterPZ>& booster);
    /// Runs `booster` for its time on the player, unless it is empty or already running (a
    /// running booster is neither extended nor restarted). `placement` is not used.
    void UseBooster(const std::shared_ptr<BoosterPZ>& booster, std::string_view placement = {});
    /// `booster` runs now.
    bool IsBoosting(const BoosterPZ* booster) const;
    /// The IDs of the boosters running now, in ID order.
    std::vector<std::string> RunningBoosterIDs() const;
    /// The fall help's rule on one reading of the player: a grounded reading after readings
    /// in the air of which one fell faster than `fallVelocityHelp` (a hard landing), or a
    /// grounded reading still moving down that fast, checks the shield offer.
    void CheckFallHelp(const PlayerMotionPZ& motion);

    /// Grants a vehicle: logs the request and the grant. No vehicle is attached this way.
    void ShowVehicle(const VehicleDataPZ* vehicle);
    /// Does nothing.
    void ShowGetSkin(const WLExtension::BaseData*) {}
    void ResetBlockCount() { BlockCount = 0; }

    void Start() override;
    /// The fall help, at most once per `fallHelpCaller` delay.
    void Update() override;

private:
    void OnPlayerMove();
    void OnPlayerDead();
    void OnReachRoom(RoomDataPZ* room);
    /// The offer step: logs "Ads", loads the booster's picture, clears `isShowingAds` a
    /// second later and accepts at once.
    void ShowAds(const std::shared_ptr<BoosterPZ>& booster, const std::function<void()>& success);
    void LoadIcon(const BoosterPZ& booster);
    engine::Routine RunBooster(std::shared_ptr<BoosterPZ> booster);
    void GrantVehicle(const VehicleDataPZ& vehicle, const std::function<void()>& succeeded);
    void ResetTimeShowFly() { timeShowFly = 0; }
    PlayerPZ* FindPlayer() const;

    /// The lowest vertical velocity of the readings in the air since the last one on the
    /// ground (0 when none fell).
    float fallVelocity_ = 0.f;
    /// Created at start; empty before.
    std::optional<std::set<std::string>> usingBoosterIDs;
};

}  // namespace parkour
