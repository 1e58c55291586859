#pragma once
/// The bot population: once a world has loaded, bots are created one at a time at random
/// intervals up to a maximum, in the first parkour area, each dressed in a random skin and
/// given a name; a new bot takes the place and skin of an idle look-alike standing in the
/// level.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bots/parkour_area.h"
#include "bots/profile_data.h"
#include "engine/event.h"
#include "engine/routine.h"
#include "engine/template_ref.h"
#include "foundation/caller.h"
#include "foundation/singleton.h"
#include "racing/parkour_bot.h"

namespace parkour {

class CheckPointManagerPZ;
class SkinDataPZ;

class ParkourBotManager : public WLExtension::Singleton<ParkourBotManager> {
public:
    /// Raised with a bot's name and true when it joins the race (false when it leaves).
    static inline engine::Event<const std::string&, bool> OnConnectNotify;

    /// The names bots are given.
    std::shared_ptr<parkour::NameDatas> NameDatas;
    engine::TemplateRef<ParkourBot> botPrefab;
    int minBotNum = 0;
    /// The most bots ever created in one world.
    int maxBotNum = 0;
    std::vector<BotStartConfig> startConfigs;
    /// The interval between creation attempts.
    WLExtension::RandomDelayCaller createDelayer;
    /// When set, every bot gets `testIndex` as its area range.
    bool test = false;
    ParkourTestType testType = ParkourTestType::PathFinding;
    bool testFull = false;
    AreaIndex testIndex;
    /// Raised when the order of the ranking changes.
    engine::Event<> OnUpdateRank;

    ParkourBotManager();

    /// Starts creating bots for the world; `playerProfile` is shared by every bot.
    void Initialize(std::shared_ptr<ProfileData> playerProfile);
    /// The profile of each bot created, in creation order (the player's not added).
    std::vector<std::shared_ptr<ProfileData>> GetProfiles() const;
    /// Destroys every bot created and empties the list.
    void ClearBots();
    const std::vector<engine::Ref<ParkourBot>>& CreatedBots() const { return createdBots_; }
    const std::shared_ptr<ProfileData>& playerProfile() const { return playerProfile_; }
    bool IsOn() const { return isOn_; }
    void SetIsOn(bool on) { isOn_ = on; }
    /// The start configurations not yet drawn since the bag was last refilled.
    const std::vector<BotStartConfig>& Bag() const { return configsClone_; }
    /// The player crossed the finish line at game time `time`: from now on the ranking counts
    /// the player as finished then.
    void SetPlayerFinished(float time) { playerFinishTime_ = time; }
    std::optional<float> PlayerFinishTime() const { return playerFinishTime_; }

    void Update() override;

private:
    void TryCreateBot();
    BotStartConfig DrawStartConfig();
    std::string PickName() const;

    std::vector<engine::Ref<ParkourBot>> createdBots_;
    std::vector<BotStartConfig> configsClone_;
    std::shared_ptr<ProfileData> playerProfile_;
    std::optional<float> playerFinishTime_;
    bool isInitialized_ = false;
    bool isOn_ = false;
};

class JumperBotManagerPZ : public WLExtension::Singleton<JumperBotManagerPZ> {
public:
    /// The folder the skins are loaded from.
    static constexpr const char* SkinFolder = "datas/skins";

    /// A uniformly random skin, or null when there are none.
    std::shared_ptr<SkinDataPZ> GetRandomSkinData() const;
    void OnUpdatePlayerName(const std::string& name);
    /// Announces a change of the race's progress to the boosters' listeners.
    void UpdateProgress();
    const std::shared_ptr<ProfileData>& PlayerProfile() const { return playerProfile_; }
    const std::vector<std::shared_ptr<SkinDataPZ>>& SkinDatas() const { return cloneSkinDatas_; }

    void Start() override;

private:
    engine::Routine WaitForWorld();
    void StartWorld();

    std::shared_ptr<ProfileData> playerProfile_;
    std::vector<std::shared_ptr<SkinDataPZ>> cloneSkinDatas_;
    engine::Ref<CheckPointManagerPZ> checkpointManager_;
};

}  // namespace parkour
