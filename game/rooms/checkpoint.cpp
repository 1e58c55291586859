/*
 * Handles checkpoints and the manager that keeps them in course order. Both ways into a
 * checkpoint, the trigger and the direct player call, end in Enter, which moves the shared respawn
 * position each time and runs the unlocking steps only once. The stored done key carries that
 * state into later runs, where Start reads it back. The manager tracks a current room and answers
 * neighbour lookups by its index in the list.
 */
#include "rooms/checkpoint.h"

#include "audio/audio_manager.h"
#include "booster_data/booster_data.h"
#include "bots/parkour_area.h"
#include "engine/engine.h"
#include "engine/physics.h"
#include "engine/tween.h"
#include "foundation/stored_settings.h"
#include "gui/screen_loader.h"
#include "rooms/player_body.h"

namespace parkour {

// Compares by ID, not by address. Missing data on either side gives false, so two checkpoints
// without data do not match.
bool CheckPointPZ::IsMine(const RoomDataPZ* data) const {
    return Data && data && Data->ID == data->ID;
}

bool CheckPointPZ::IsMine(std::string_view landID) const {
    return Data && Data->ID == landID;
}

void CheckPointPZ::Toggle(bool on) {
    if (auto* group = onGroup.Get()) group->SetActive(on);
    if (auto* group = offGroup.Get()) group->SetActive(!on);
    if (rotateMain && main) {
        // Turning on writes a full turn about the vertical axis: the same orientation.
        main->SetLocalEulerAngles(on ? glm::vec3(0.f, 360.f, 0.f) : glm::vec3(0.f));
    }
}

// The parts are joined without a separator: an object Room3 in a scene World1 gives Room3World1.
// Checkpoints in one scene need different object names, or they share one stored state.
std::string CheckPointPZ::DoneKey() const {
    const engine::Scene* active = GetEngine().Scenes().ActiveScene();
    return Name() + (active ? active->Name() : std::string());
}

// Toggle runs in both cases, so the groups match the flag even if the scene was saved with the
// wrong one showing. Without a settings store the checkpoint starts off.
void CheckPointPZ::Start() {
    const engine::SettingsStore* settings = WLExtension::StoredSettings(&GetEngine());
    isUnlocked = settings && settings->GetString(DoneKey()) == "done";
    Toggle(isUnlocked);
}

void CheckPointPZ::OnTriggerEnter(engine::Collider& other) {
    if (IsPlayerCollider(other)) Enter();
}

void CheckPointPZ::OnPlayerEnter(PlayerPZ& /*player*/) {
    Enter();
}

void CheckPointPZ::Enter() {
    // Comes before the isUnlocked test, so walking back into an old checkpoint makes it the
    // respawn place again. Without a start point the previous position stays.
    if (const engine::Transform* start = StartPoint.Get()) {
        LastCheckpointPosition = start->Position();
    }
    // A listener may destroy this checkpoint. The reference is therefore tested first, before
    // isUnlocked or another member is read.
    const engine::Ref<CheckPointPZ> self(this);
    OnEntered.Invoke(*this);
    if (!self || isUnlocked) return;

    // Taken now: the key names the scene the checkpoint was reached in.
    const std::string key = DoneKey();
    // Set before the listeners below run, so a nested entry stops at the test above and the steps
    // do not repeat.
    isUnlocked = true;
    Toggle(true);
    PlayEffect();
    if (sound) {
        if (auto* audio = WLExtension::AudioManager::Ins()) audio->PlaySFX(sound);
    }
    ScheduleScreen();
    const std::shared_ptr<RoomDataPZ> room = Data;  // held while the listeners run
    OnReachRoom.Invoke(room.get());
    if (engine::SettingsStore* settings = WLExtension::StoredSettings(&GetEngine())) {
        settings->SetString(key, "done");
        settings->Save();
    }
}

void CheckPointPZ::PlayEffect() {
    engine::GameObject* object = effect.Get();
    if (!object) return;
    object->SetActive(false);
    object->SetActive(true);
}

void CheckPointPZ::ScheduleScreen() {
    engine::Engine& engine = GetEngine();
    // The callback captures the engine alone and reads no checkpoint member.
    engine::tween::DelayedCall(
        kScreenDelaySeconds, [&engine] { WLExtension::OpenScreen(engine, kScreenPath); },
        /*unscaled=*/true, this);
}

// Three areas give the links 0 to 1 and 1 to 2. An empty middle entry gives none, since links do
// not jump over gaps. Writing i + 1 < size also keeps an empty list from wrapping below zero.
void CheckPointManagerPZ::Awake() {
    for (std::size_t i = 0; i + 1 < areas.size(); ++i) {
        ParkourArea* area = areas[i].Get();
        ParkourArea* next = areas[i + 1].Get();
        if (!area || !next) continue;
        AreaPointGroup* group = area->FirstPointGroup.Get();
        AreaPointGroup* nextGroup = next->FirstPointGroup.Get();
        if (group && nextGroup) group->NextGroups.emplace_back(nextGroup);
    }
}

void CheckPointManagerPZ::Start() {
    if (!rooms.empty()) currentRoom_ = rooms.front();
}

CheckPointPZ* CheckPointManagerPZ::FindRoom(std::string_view landID) const {
    for (const auto& room : rooms) {
        if (room && room->Data && room->Data->ID == landID) return room.Get();
    }
    return nullptr;
}

// Gives -1 when there is no current room or it is not listed; the neighbour lookups rely on that.
int CheckPointManagerPZ::IndexOfCurrent() const {
    CheckPointPZ* current = currentRoom_.Get();
    if (!current) return -1;
    for (std::size_t i = 0; i < rooms.size(); ++i) {
        if (rooms[i].Get() == current) return static_cast<int>(i);
    }
    return -1;
}

// With four rooms, index 2 gives the last one and index 3 gives null. An empty entry is returned
// as null, not skipped.
CheckPointPZ* CheckPointManagerPZ::GetNextRoom() const {
    const int index = IndexOfCurrent();
    if (index < 0 || index + 1 >= static_cast<int>(rooms.size())) return nullptr;
    return rooms[static_cast<std::size_t>(index + 1)].Get();
}

CheckPointPZ* CheckPointManagerPZ::GetLastRoom() const {
    const int index = IndexOfCurrent();
    if (index <= 0) return nullptr;
    return rooms[static_cast<std::size_t>(index - 1)].Get();
}

CheckPointPZ* CheckPointManagerPZ::GetRoom(const RoomDataPZ* data) const {
    for (const auto& room : rooms) {
        if (room && room->IsMine(data)) return room.Get();
    }
    return nullptr;
}

bool CheckPointManagerPZ::IsLastRoom(const RoomDataPZ* data) const {
    if (rooms.empty()) return false;
    const CheckPointPZ* last = rooms.back().Get();
    return last && last->IsMine(data);
}

// Toggle changes only the look: isUnlocked and the stored key stay as they were. The booster event
// is raised even when no room matches.
void CheckPointManagerPZ::OnReachRoom(const RoomDataPZ* roomData) {
    if (CheckPointPZ* room = GetRoom(roomData)) {
        currentRoom_ = room;
        room->Toggle(true);
    }
    BoosterStateEventPZ::OnUpdateBoosterState.Invoke(nullptr, false);
}

// The pointers are borrowed from the rooms' shared data, so they must not be deleted or kept
// beyond it.
std::vector<RoomDataPZ*> CheckPointManagerPZ::GetAllRoomData() const {
    std::vector<RoomDataPZ*> datas;
    for (const auto& room : rooms) {
        if (room && room->Data) datas.push_back(room->Data.get());
    }
    return datas;
}

}  // namespace parkour
