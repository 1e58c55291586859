/*
 * Turns player events and sampled motion readings into booster offers, and runs each granted
 * booster as a timed routine. Move, death and room events keep the counters and the
 * offered-already flags, while the per-frame update feeds falls and landings to the shield check.
 * Both checks go through the same offer step, whose success callback runs immediately and starts
 * the routine. That routine keeps the booster's ID in a shared set while it runs, which is what
 * refuses a second start. The set is created in Start, so a booster used before then is dropped.
 */
#include "boosters/booster_manager.h"

#include <algorithm>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/ui.h"
#include "player/player.h"
#include "player/player_readings.h"
#include "rooms/checkpoint.h"

namespace parkour {

BoosterManagerPZ::BoosterManagerPZ() {
    UseFrameHooks(engine::FrameHooks::Update);
}

void BoosterManagerPZ::Start() {
    usingBoosterIDs.emplace();
    fallHelpCaller.ResetNextTime(GetEngine());
    PlayerPZ::OnMove.Add(*this, [this] { OnPlayerMove(); });
    PlayerPZ::OnDead.Add(*this, [this] { OnPlayerDead(); });
    CheckPointPZ::OnReachRoom.Add(*this, [this](RoomDataPZ* room) { OnReachRoom(room); });
}

// ---- What the manager watches ----------------------------------------------------------

void BoosterManagerPZ::OnPlayerMove() {
    timePlayerMove += GetTime().deltaTime;
    // Looked at while the player runs: a room that allows the speed offer makes it once the
    // player has run long enough there.
    CheckShowSpeed();
}

void BoosterManagerPZ::OnPlayerDead() {
    // The death clears both flags but keeps the moving time. If a speed threshold was already
    // passed, the next move event in that room offers the speed booster again.
    isGetShield = false;
    isShowSpeed = false;
    ++numPlayerDieInRoom;
}

void BoosterManagerPZ::OnReachRoom(RoomDataPZ* room) {
    isGetShield = false;
    isShowSpeed = false;
    timePlayerMove = 0.f;
    numPlayerDieInRoom = 0;
    // Takes shared ownership from the raw pointer of the event. A room that no shared pointer owns
    // gives an empty reference, and the speed check then does nothing.
    currentRoom =
        room ? std::static_pointer_cast<RoomDataPZ>(room->weak_from_this().lock()) : nullptr;
}

void BoosterManagerPZ::Update() {
    // The delay is tested before the player is searched for, so the search is skipped on the
    // frames in between.
    if (!fallHelpCaller.Call(GetEngine())) return;
    if (const PlayerPZ* player = FindPlayer()) CheckFallHelp(ReadPlayerMotion(*player));
}

// With a limit of 10, air readings of -4 and -12 followed by a grounded 0 give a minimum of -12,
// below -10, so the landing is hard. A fall of exactly 10 is not.
void BoosterManagerPZ::CheckFallHelp(const PlayerMotionPZ& motion) {
    if (!motion.grounded) {
        fallVelocity_ = std::min(fallVelocity_, motion.velocity.y);
        return;
    }
    // The motor stops the capsule at the ground within the landing step, so the reading on
    // the ground no longer shows the fall; nor need the last reading in the air, when it is
    // taken within the landing step: the fastest fall since the last reading on the ground
    // does.
    const bool landedHard = std::min(fallVelocity_, motion.velocity.y) < -fallVelocityHelp;
    // Cleared on every grounded reading, so one fall is judged once and the next starts from 0.
    fallVelocity_ = 0.f;
    if (landedHard) CheckShowShield();
}

// ---- Offers ------------------------------------------------------------------------------

bool BoosterManagerPZ::CanShowShield() const {
    return !isGetShield && std::find(numDieToShowShield.begin(), numDieToShowShield.end(),
                                     numPlayerDieInRoom) != numDieToShowShield.end();
}

void BoosterManagerPZ::CheckShowShield(const std::function<void(bool)>& finish) {
    if (isGetShield) return;
    // Read before the flag is set, because CanShowShield answers false afterwards.
    const bool offered = CanShowShield();
    if (offered) {
        isGetShield = true;
        TriggerShowBooster(shieldBooster);
    }
    if (finish) finish(offered);
}

void BoosterManagerPZ::CheckShowSpeed() {
    const RoomDataPZ* room = currentRoom.Get();
    if (isShowSpeed || !room || !room->ShowSpeedBooster) return;
    // The comparison is strict and one match is enough, so the smallest threshold decides: with 30
    // and 60 the offer comes just after 30 seconds. An empty list gives no offer.
    const bool ranLongEnough =
        std::any_of(timeToShowSpeed.begin(), timeToShowSpeed.end(),
                    [this](float threshold) { return threshold < timePlayerMove; });
    if (!ranLongEnough) return;
    isShowSpeed = true;
    TriggerShowBooster(speedBooster);
}

void BoosterManagerPZ::TriggerShowBooster(const std::shared_ptr<BoosterPZ>& booster) {
    ShowAds(booster, [this, booster] { UseBooster(booster); });
}

void BoosterManagerPZ::ShowAds(const std::shared_ptr<BoosterPZ>& booster,
                               const std::function<void()>& success) {
    engine::Log::Message("Ads");
    if (booster) LoadIcon(*booster);
    if (GetGameObject().ActiveInHierarchy()) {
        // The manager is passed as an argument, not captured: a coroutine keeps its parameters in
        // its own frame, while the captures would be gone with the temporary lambda before the
        // wait ends.
        StartRoutine([](BoosterManagerPZ* self) -> engine::Routine {
            co_await engine::WaitForSeconds{1.f};
            self->isShowingAds = false;
        }(this));
    }
    success();
}

void BoosterManagerPZ::LoadIcon(const BoosterPZ& booster) {
    // The picture an offer screen would show; there is none, so it is only loaded.
    if (auto* sprites = GetEngine().Get<engine::ui::SpriteLibrary>())
        (void)sprites->Load(kIconFolder + booster.ID);
}

// ---- Running boosters --------------------------------------------------------------------

bool BoosterManagerPZ::IsBoosting(const BoosterPZ* booster) const {
    // Compared by ID, so two booster objects with the same ID count as one.
    return booster && usingBoosterIDs && usingBoosterIDs->contains(booster->ID);
}

std::vector<std::string> BoosterManagerPZ::RunningBoosterIDs() const {
    if (!usingBoosterIDs) return {};
    return {usingBoosterIDs->begin(), usingBoosterIDs->end()};
}

void BoosterManagerPZ::UseBooster(const std::shared_ptr<BoosterPZ>& booster,
                                  std::string_view /*placement*/) {
    if (!booster || IsBoosting(booster.get())) return;
    // On an inactive object the request is dropped, not kept for later.
    if (!GetGameObject().ActiveInHierarchy()) return;
    StartRoutine(RunBooster(booster));
}

engine::Routine BoosterManagerPZ::RunBooster(std::shared_ptr<BoosterPZ> booster) {
    // The wait can outlive the player, so a reference that can turn empty is held instead of a raw
    // pointer.
    const engine::Ref<PlayerPZ> player(FindPlayer());
    if (!player || !usingBoosterIDs) co_return;
    const std::string id = booster->ID;
    // Entered before listeners are told, so IsBoosting already answers true for them and a nested
    // UseBooster of the same booster is refused.
    usingBoosterIDs->insert(id);
    OnUpdateBoosterState.Invoke(booster.get(), true);
    booster->Boost(player.Get());

    const engine::WaitForSeconds wait{static_cast<float>(booster->TimeUse)};
    co_await wait;

    booster->RemoveBoost(player.Get());  // an empty player (gone meanwhile) is skipped
    // Removed under the ID copied at the start, and before the announcement, so a listener may
    // start the same booster again.
    usingBoosterIDs->erase(id);
    OnUpdateBoosterState.Invoke(booster.get(), false);
}

PlayerPZ* BoosterManagerPZ::FindPlayer() const {
    return GetEngine().FindObjectOfType<PlayerPZ>();
}

// ---- Vehicles ----------------------------------------------------------------------------

void BoosterManagerPZ::ShowVehicle(const VehicleDataPZ* vehicle) {
    if (!vehicle) return;
    engine::Log::Message("[Vehicle] Showing fly vehicle: " + vehicle->ID);
    GrantVehicle(*vehicle, {});
}

void BoosterManagerPZ::GrantVehicle(const VehicleDataPZ& vehicle,
                                    const std::function<void()>& succeeded) {
    engine::Log::Message("[BoosterManager] Vehicle granted: " + vehicle.ID);
    if (succeeded) succeeded();
}

}  // namespace parkour
