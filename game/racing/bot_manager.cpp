/*
 * Prepares a race and then fills it with bots over time. JumperBotManagerPZ loads the skins, polls
 * until the world is ready, creates the player's profile, sets up the map and areas, and hands the
 * profile to ParkourBotManager. That manager's Update then makes one creation attempt per delay,
 * each drawing a start configuration, a name and a skin. Creation needs both isInitialized_ and
 * isOn_; the loading-screen routine switches only the second.
 */
#include "racing/bot_manager.h"

#include <algorithm>

#include "boosters/booster_manager.h"
#include "data/skin_data.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/resources.h"
#include "engine/time.h"
#include "flow/gameplay_manager.h"
#include "flow/world_loader.h"
#include "foundation/resources.h"
#include "player/character_graphic.h"
#include "racing/idle_player_bot.h"
#include "racing/jumper_bot.h"
#include "racing/parkour_area_manager.h"
#include "rooms/checkpoint.h"

namespace parkour {

ParkourBotManager::ParkourBotManager() {
    UseFrameHooks(engine::FrameHooks::Update);
}

// Refills the bag and forgets earlier bots without destroying them; ClearBots is the call that
// destroys. It also switches creation on, so anything that holds bots back has to run afterwards.
void ParkourBotManager::Initialize(std::shared_ptr<ProfileData> playerProfile) {
    playerProfile_ = std::move(playerProfile);
    configsClone_ = startConfigs;
    createdBots_.clear();
    isInitialized_ = true;
    isOn_ = true;
}

// References to bots that are gone are skipped, so the result can be shorter than the list.
// Created bots are given the same shared profile, so entries may point to one object.
std::vector<std::shared_ptr<ProfileData>> ParkourBotManager::GetProfiles() const {
    std::vector<std::shared_ptr<ProfileData>> profiles;
    for (const auto& bot : createdBots_)
        if (bot) profiles.push_back(bot->Profile);
    return profiles;
}

void ParkourBotManager::ClearBots() {
    for (const auto& bot : createdBots_)
        if (bot) GetEngine().Destroy(&bot->GetGameObject());
    createdBots_.clear();
}

void ParkourBotManager::Update() {
    if (!isOn_ || !isInitialized_) return;
    if (!createDelayer.CanCall(GetEngine())) return;
    // The delay restarts before the attempt, so an attempt that creates nothing also waits a full
    // interval.
    createDelayer.ResetNextTime(GetEngine());
    TryCreateBot();
}

// Draws without replacement: with three configurations, three draws use each once in random order,
// and the fourth refills the bag.
BotStartConfig ParkourBotManager::DrawStartConfig() {
    if (configsClone_.empty()) configsClone_ = startConfigs;
    // An empty bag even after the refill: no configuration was authored; a bot then starts
    // with a zero offset over a single area.
    if (configsClone_.empty()) return {};
    const auto index =
        static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(configsClone_.size())));
    // Taken as a copy, because the erase below would invalidate a reference.
    const BotStartConfig drawn = configsClone_[index];
    configsClone_.erase(configsClone_.begin() + static_cast<std::ptrdiff_t>(index));
    return drawn;
}

std::string ParkourBotManager::PickName() const {
    if (!NameDatas) return "Bot";
    // A name no bot of this world races under yet, while there are such names.
    std::vector<const std::string*> unused;
    for (const std::string& name : NameDatas->Names) {
        const bool taken =
            std::any_of(createdBots_.begin(), createdBots_.end(),
                        [&](const auto& bot) { return bot && bot->DisplayName == name; });
        if (!taken) unused.push_back(&name);
    }
    // With every name in use, repeats are allowed, so a display name is not a unique key.
    if (unused.empty()) return NameDatas->GetRandomName();
    return *unused[static_cast<std::size_t>(
        engine::Random::Range(0, static_cast<int>(unused.size())))];
}

void ParkourBotManager::TryCreateBot() {
    // Entries of destroyed bots stay in the list until it is cleared, so they still count toward
    // the limit.
    if (static_cast<int>(createdBots_.size()) >= maxBotNum || !botPrefab) return;
    ParkourAreaManager* areas = ParkourAreaManager::Ins();
    AreaIndex range = testIndex;
    if (!test) {
        const BotStartConfig config = DrawStartConfig();
        const int stage = playerProfile_ ? playerProfile_->Stage() : 0;
        range = areas ? areas->CalculateIndex(stage, config) : AreaIndex{};
    }
    ParkourArea* first = areas ? areas->GetArea(0) : nullptr;
    if (!first || first->Skip) return;
    auto* resources = GetEngine().Get<engine::Resources>();
    ParkourBot* bot = resources
                          ? resources->Instantiate(botPrefab, first->GetTransform().Position(),
                                                   glm::quat(1.f, 0.f, 0.f, 0.f))
                          : nullptr;
    if (!bot) return;
    // Range, area, profile and name are filled in before the bot is connected and started, so
    // those calls find them in place.
    bot->CurrentAreaIndex = range;
    bot->SetCurrentArea(first);
    bot->Profile = playerProfile_;
    bot->DisplayName = PickName();
    first->Connect(bot);
    bot->StartNewArea(true);

    // The look-alike is deactivated, not destroyed, so its randomSkin can still be read further
    // down.
    IdlePlayerBotPZ* idle = GetEngine().FindObjectOfType<IdlePlayerBotPZ>();
    if (idle) {
        if (AgentController* controller = bot->controller.Get())
            controller->SetPosition(&idle->GetTransform());
        else
            bot->GetTransform().SetPosition(idle->GetTransform().Position());
        idle->GetGameObject().SetActive(false);
    }

    const JumperBotManagerPZ* skins = JumperBotManagerPZ::Ins();
    std::shared_ptr<SkinDataPZ> skin = skins ? skins->GetRandomSkinData() : nullptr;
    auto* jumper = dynamic_cast<JumperBotPZ*>(bot);
    // A skin from the folder is needed to get here; the look-alike's own skin then replaces it.
    // Otherwise the bot keeps the model it was created with.
    if (skin && jumper && jumper->graphic) {
        if (idle && idle->randomSkin) skin = idle->randomSkin;
        jumper->graphic->ChangeModel(skin.get());
    }
    createdBots_.emplace_back(bot);
    // The handler captures nothing and takes the name from its argument, so it does not depend on
    // this function's locals. The join notice goes out last, once the bot is named, dressed and
    // listed.
    bot->OnDisconnect = [](ParkourBot* gone) { OnConnectNotify.Invoke(gone->DisplayName, false); };
    OnConnectNotify.Invoke(bot->DisplayName, true);
}

std::shared_ptr<SkinDataPZ> JumperBotManagerPZ::GetRandomSkinData() const {
    if (cloneSkinDatas_.empty()) return nullptr;
    return cloneSkinDatas_[static_cast<std::size_t>(
        engine::Random::Range(0, static_cast<int>(cloneSkinDatas_.size())))];
}

// The profile is shared with the bots, so the new name shows through their Profile too; their
// DisplayName is separate.
void JumperBotManagerPZ::OnUpdatePlayerName(const std::string& name) {
    if (playerProfile_) playerProfile_->Name = name;
}

void JumperBotManagerPZ::UpdateProgress() {
    BoosterManagerPZ::OnUpdateBoosterState.Invoke(nullptr, true);
}

void JumperBotManagerPZ::Start() {
    cloneSkinDatas_ = WLExtension::LoadAllAssets<SkinDataPZ>(GetEngine(), SkinFolder);
    // Missing skins are only logged: the race still starts, and random skin requests return null.
    if (cloneSkinDatas_.empty()) engine::Log::Error("No SkinDataPZ found in Resources/datas/skins");
    StartRoutine(WaitForWorld());
}

engine::Routine JumperBotManagerPZ::WaitForWorld() {
    for (;;) {
        // Bots need ground to stand on: the world's navigation builds must have arrived.
        const WorldLoaderPZ* loader = WorldLoaderPZ::Ins();
        const engine::NavWorld* nav = GetEngine().Get<engine::NavWorld>();
        // A missing navigation world does not block the start; a missing loader or current world
        // does.
        if (loader && loader->currentWorld() && (!nav || nav->PendingBuildCount() == 0)) break;
        co_await engine::NextFrame{};
    }
    StartWorld();
}

void JumperBotManagerPZ::StartWorld() {
    playerProfile_ = std::make_shared<ProfileData>("Player", 0, true, GetEngine().GetTime().time);
    checkpointManager_ = GetEngine().FindObjectOfType<CheckPointManagerPZ>();
    GameplayManagerPZ* gameplay = GameplayManagerPZ::Ins();
    // The player is left where the gameplay manager put it, at the start of the course: a
    // room's start point is where a revive past its checkpoint lands, so the first room's
    // would skip the whole first room.
    if (gameplay) gameplay->InitMap(checkpointManager_.Get());
    // Areas are loaded before the bot manager is initialized, because creating a bot needs area 0.
    if (ParkourAreaManager* areas = ParkourAreaManager::Ins()) areas->LoadAreas();
    if (ParkourBotManager* bots = ParkourBotManager::Ins()) {
        bots->Initialize(playerProfile_);
        // Follows Initialize, which would otherwise switch creation back on.
        if (gameplay && gameplay->IsLoadingScreenShown()) StartRoutine(HoldBotsWhileLoading());
    }
}

engine::Routine JumperBotManagerPZ::HoldBotsWhileLoading() {
    if (ParkourBotManager* bots = ParkourBotManager::Ins()) bots->SetIsOn(false);
    for (;;) {
        // The manager is looked up again after each suspension, so no pointer is held across
        // frames. If it is gone, the wait ends and bots are released.
        const GameplayManagerPZ* gameplay = GameplayManagerPZ::Ins();
        if (!gameplay || !gameplay->IsLoadingScreenShown()) break;
        co_await engine::NextFrame{};
    }
    if (ParkourBotManager* bots = ParkourBotManager::Ins()) bots->SetIsOn(true);
}

}  // namespace parkour
