/*
 * Fills a type registry with the racing types: for each component it gives a name and a list of
 * fields, each field being a text key paired with a pointer to the member it stands for.
 * RegisterRacingTypes is the sole entry point and passes one registry through three helpers: bots
 * first, then the managers that populate the course, then the ranking and course pieces. Nothing
 * is created or run here, and the registry is the only state touched. The keys repeat the member
 * names letter for letter, including their mixed capitals.
 */
#include "racing/register_racing.h"

#include "engine/type_registry.h"
#include "player/character_graphic.h"
#include "racing/bot_manager.h"
#include "racing/finish_line.h"
#include "racing/hide_near_camera.h"
#include "racing/idle_player_bot.h"
#include "racing/jumper_bot.h"
#include "racing/parkour_area_manager.h"
#include "racing/race_ranking.h"

namespace parkour {

namespace {

// Works from the plain value types up to the components: first the enum and the struct, then the
// bot, then the bot derived from it. The compiler checks the member pointers but not the text
// keys, so renaming a member forces an edit here, while a mistyped key still builds.
void RegisterBot(engine::TypeRegistry& registry) {
    // Pairs each text with its enumerator. An enumerator added to ParkourTestType later has no
    // text until it gets a pair here.
    registry.Enum<ParkourTestType>(
        {{"PathFinding", ParkourTestType::PathFinding}, {"Suicide", ParkourTestType::Suicide}});
    // A plain struct rather than a component, so its three values are described once, under its
    // own type name.
    registry.Struct<ParkourBotConfigs>("ParkourBotConfigs")
        .Field("DieRatio", &ParkourBotConfigs::DieRatio)
        .Field("RestRatio", &ParkourBotConfigs::RestRatio)
        .Field("MoveSpeed", &ParkourBotConfigs::MoveSpeed);
    // These fields form the shared part of a bot. JumperBotPZ below names this type as its base,
    // so a field added here need not be repeated there.
    registry.Component<ParkourBot>("ParkourBot")
        .Field("controller", &ParkourBot::controller)
        .Field("smokeEffect", &ParkourBot::smokeEffect)
        .Field("checkDieDelay", &ParkourBot::checkDieDelay)
        .Field("checkRestDelay", &ParkourBot::checkRestDelay)
        .Field("minTimeRest", &ParkourBot::minTimeRest)
        .Field("maxTimeRest", &ParkourBot::maxTimeRest)
        .Field("testConfig", &ParkourBot::testConfig)
        .Field("goingBackConfig", &ParkourBot::goingBackConfig)
        .Field("HigherConfigs", &ParkourBot::HigherConfigs)
        .Field("LowerConfigs", &ParkourBot::LowerConfigs)
        .Field("maxDie", &ParkourBot::maxDie)
        .Field("timeRevive", &ParkourBot::timeRevive)
        .Field("reachTargetRange", &ParkourBot::reachTargetRange)
        .Field("suicideSpeed", &ParkourBot::suicideSpeed)
        .Field("suicideForce", &ParkourBot::suicideForce)
        .Field("suicideJumpForce", &ParkourBot::suicideJumpForce)
        .Field("suicideDepth", &ParkourBot::suicideDepth)
        .Field("minFrontDistance", &ParkourBot::minFrontDistance)
        .Field("suicideAirMove", &ParkourBot::suicideAirMove)
        .Field("startSuicideVelocity", &ParkourBot::startSuicideVelocity)
        .Field("gravity", &ParkourBot::gravity)
        .Field("minVelocityY", &ParkourBot::minVelocityY)
        .Field("timeWaitDisconnect", &ParkourBot::timeWaitDisconnect);
    // Names ParkourBot as its base and lists just the climbing, ground check and graphic fields on
    // top. The base registration comes earlier in this same function, so keep that order when
    // moving blocks.
    registry.Component<JumperBotPZ>("JumperBotPZ")
        .Base<ParkourBot>()
        .Field("graphic", &JumperBotPZ::graphic)
        .Field("climbJumpTime", &JumperBotPZ::climbJumpTime)
        .Field("climbJumpForce", &JumperBotPZ::climbJumpForce)
        .Field("climbStartOffset", &JumperBotPZ::climbStartOffset)
        .Field("timeClimb", &JumperBotPZ::timeClimb)
        .Field("climbLadderStartTime", &JumperBotPZ::climbLadderStartTime)
        .Field("climbLadderSpeed", &JumperBotPZ::climbLadderSpeed)
        .Field("groundCastRadius", &JumperBotPZ::groundCastRadius)
        .Field("frontCheckDistance", &JumperBotPZ::frontCheckDistance)
        .Field("groundCheckDistance", &JumperBotPZ::groundCheckDistance)
        .Field("groundLayer", &JumperBotPZ::groundLayer);
    // Registered by name alone: with no Field call, this registration exposes no value to set.
    registry.Component<BotBoostSpeed>("BotBoostSpeed");
}

// Covers the managers and the idle bots. It runs after RegisterBot, so the bot types and the test
// enum are already in the registry by then.
void RegisterPopulation(engine::TypeRegistry& registry) {
    registry.Component<ParkourAreaManager>("ParkourAreaManager")
        .Field("FirstAreaIndex", &ParkourAreaManager::FirstAreaIndex);
    // Groups the bot source and the count limits with the test switches. The limits are registered
    // as two independent fields, and nothing at this point checks that minBotNum stays at or below
    // maxBotNum.
    registry.Component<ParkourBotManager>("ParkourBotManager")
        .Field("NameDatas", &ParkourBotManager::NameDatas)
        .Field("botPrefab", &ParkourBotManager::botPrefab)
        .Field("minBotNum", &ParkourBotManager::minBotNum)
        .Field("maxBotNum", &ParkourBotManager::maxBotNum)
        .Field("startConfigs", &ParkourBotManager::startConfigs)
        .Field("createDelayer", &ParkourBotManager::createDelayer)
        .Field("test", &ParkourBotManager::test)
        .Field("testType", &ParkourBotManager::testType)
        .Field("testFull", &ParkourBotManager::testFull)
        .Field("testIndex", &ParkourBotManager::testIndex);
    registry.Component<JumperBotManagerPZ>("JumperBotManagerPZ");
    // Listed without a base, unlike JumperBotPZ, so it shares none of the ParkourBot fields and
    // describes its own movement and graphic fields in full.
    registry.Component<IdlePlayerBotPZ>("IdlePlayerBotPZ")
        .Field("changePositionCaller", &IdlePlayerBotPZ::changePositionCaller)
        .Field("movePoints", &IdlePlayerBotPZ::movePoints)
        .Field("agentController", &IdlePlayerBotPZ::agentController)
        .Field("graphic", &IdlePlayerBotPZ::graphic);
}

// Goes from the small pieces to the whole: the connect text, one rank line, the list of lines, and
// then the panel that has fields for the list and the text. The course pieces that belong to no
// panel follow at the end.
void RegisterRanking(engine::TypeRegistry& registry) {
    registry.Component<ConnectText>("ConnectText")
        .Field("text", &ConnectText::text)
        .Field("timeShow", &ConnectText::timeShow)
        .Field("timeFade", &ConnectText::timeFade)
        .Field("connectColor", &ConnectText::connectColor)
        .Field("disconnectColor", &ConnectText::disconnectColor)
        .Field("showUpperCase", &ConnectText::showUpperCase);
    // The key UpperCase here and showUpperCase on ConnectText are separate fields with different
    // spellings, so neither key can stand in for the other.
    registry.Component<RankItem>("RankItem")
        .Field("orderText", &RankItem::orderText)
        .Field("nameText", &RankItem::nameText)
        .Field("stageText", &RankItem::stageText)
        .Field("topImage", &RankItem::topImage)
        .Field("bgImage", &RankItem::bgImage)
        .Field("playerBgSprite", &RankItem::playerBgSprite)
        .Field("botBgSprite", &RankItem::botBgSprite)
        .Field("topSprites", &RankItem::topSprites)
        .Field("UpperCase", &RankItem::UpperCase);
    registry.Component<ListRankItem>("ListRankItem")
        .Field("itemTemplate", &ListRankItem::itemTemplate)
        .Field("itemParent", &ListRankItem::itemParent);
    registry.Component<RankUI>("RankUI")
        .Field("rankItems", &RankUI::rankItems)
        .Field("rankText", &RankUI::rankText)
        .Field("connectText", &RankUI::connectText)
        .Field("delayUpdate", &RankUI::delayUpdate)
        .Field("maxLines", &RankUI::maxLines);
    registry.Component<HideNearCameraPZ>("HideNearCameraPZ")
        .Field("distance", &HideNearCameraPZ::distance)
        .Field("height", &HideNearCameraPZ::height);
    registry.Component<FinishLinePZ>("FinishLinePZ");
    registry.Component<BotNameTagPZ>("BotNameTagPZ")
        .Field("text", &BotNameTagPZ::text)
        .Field("fullSizeDistance", &BotNameTagPZ::fullSizeDistance);
}

}  // namespace

// The helpers have internal linkage, so a new group of types becomes reachable only through a call
// added here. RegisterBot stays first because the later groups build on the bot types.
void RegisterRacingTypes(engine::TypeRegistry& registry) {
    RegisterBot(registry);
    RegisterPopulation(registry);
    RegisterRanking(registry);
}

}  // namespace parkour
