/*
 * Gathers the state of a running game into one JSON object, reading the engine, the player, the
 * boosters, the settings, the rooms and the bots in turn. Where the player, the motor or a manager
 * is absent, its fields are still written, as null, false, zero or empty, so a reader finds the
 * same keys in every line. ReachedCheckpoints is the one part that remembers: it listens to a
 * static event while it lives, so it must exist before the run it records, and TraceLine copies
 * its names.
 */
#include "trace_line.h"

#include <algorithm>
#include <cmath>

#include "boosters/booster_manager.h"
#include "engine/engine.h"
#include "engine/settings.h"
#include "engine/ui.h"
#include "flow/gameplay_manager.h"
#include "player/player.h"
#include "player/simple_character_controller.h"
#include "racing/bot_manager.h"
#include "racing/jumper_bot.h"
#include "rooms/checkpoint.h"

namespace parkour::app {

// The listener keeps this object's address, so the object must stay where it was made. The names
// are declared before the listener id and are therefore ready before the event can call.
ReachedCheckpoints::ReachedCheckpoints()
    : listener_(CheckPointPZ::OnEntered.Add([this](CheckPointPZ& checkpoint) {
          // Entering A, B and A again leaves A, B. Two checkpoints of the same name count as one.
          if (std::find(names_.begin(), names_.end(), checkpoint.Name()) == names_.end())
              names_.push_back(checkpoint.Name());
      })) {}

// The event is static and outlives this object; a listener left in it would write to freed names.
ReachedCheckpoints::~ReachedCheckpoints() {
    CheckPointPZ::OnEntered.Remove(listener_);
}

namespace {

// Millimetres (or mm/s) are enough to follow a run and keep the lines short.
double Rounded(float value) {
    // Widened to double before scaling. -0.0004 rounds to -0.0, and adding 0.0 turns that into
    // plain 0.0.
    return std::round(static_cast<double>(value) * 1000.0) / 1000.0 + 0.0;  // no "-0.0"
}

nlohmann::json Vector(const glm::vec3& v) {
    return nlohmann::json::array({Rounded(v.x), Rounded(v.y), Rounded(v.z)});
}

// Each racing bot: its name, where it is, the area its next target lies in, whether it is
// crossing a link, and whether it is alive, still racing and done with the route.
nlohmann::json BotsTrace() {
    // Made an array at once, so a game without a bot manager gives [] and not null.
    nlohmann::json bots = nlohmann::json::array();
    const ParkourBotManager* manager = ParkourBotManager::Ins();
    if (!manager) return bots;
    for (const auto& ref : manager->CreatedBots()) {
        const ParkourBot* bot = ref.Get();
        // Skipped bots leave no gap, so a bot's index may change between lines; its name is the
        // better key.
        if (!bot) continue;
        const AgentController* controller = bot->controller.Get();
        // Null for the other kinds of bot, whose agent controller alone then tells of a link.
        const auto* jumper = dynamic_cast<const JumperBotPZ*>(bot);
        bots.push_back({{"name", bot->DisplayName},
                        {"position", Vector(bot->GetTransform().Position())},
                        {"area", bot->RouteAreaIndex()},
                        {"link", (jumper && jumper->IsDoingOffMeshLink()) ||
                                     (controller && controller->isDoingOffMeshLink())},
                        {"alive", bot->IsAlive()},
                        {"connected", bot->IsConnected()},
                        {"finished", bot->HasFinished()}});
    }
    return bots;
}

}  // namespace

nlohmann::json TraceLine(engine::Engine& engine, const ReachedCheckpoints& reached) {
    nlohmann::json line;
    line["t"] = std::round(engine.GetTime().time * 1000.0) / 1000.0;
    auto& scenes = engine.Scenes();
    line["scene"] = scenes.ActiveScene() ? scenes.ActiveScene()->Name() : "";
    nlohmann::json loaded = nlohmann::json::array();
    for (int i = 0; i < scenes.SceneCount(); ++i) loaded.push_back(scenes.GetSceneAt(i)->Name());
    line["scenes"] = loaded;
    // The open screens: the root canvases, top-most last.
    nlohmann::json screens = nlohmann::json::array();
    for (const auto* canvas : engine::ui::RootCanvasesInOrder(engine))
        if (canvas->renderMode != engine::ui::RenderMode::WorldSpace)  // not the name tags
            screens.push_back(canvas->Name());
    line["screens"] = screens;

    // Without a player the position is null and the flags are false.
    PlayerPZ* player = PlayerPZ::Instance();
    line["player"] = player ? Vector(player->GetTransform().Position()) : nlohmann::json(nullptr);
    line["alive"] = player && player->IsAlive();
    line["activated"] = player && player->IsActivated();
    // Tested apart from the player, who may have no mover; the movement fields then fall back by
    // themselves.
    const SimpleCharacterController* motor = player ? player->Mover() : nullptr;
    line["velocity"] = motor ? Vector(motor->Velocity()) : nlohmann::json(nullptr);
    line["grounded"] = motor && motor->isGrounded();
    line["jumping"] = motor && motor->IsJumping();
    line["crouching"] = player && player->isCrouching();
    // Boosters: what they switch on the player, and those the booster manager runs.
    line["invincible"] = player && player->IsInvincible();
    line["run_speed"] = player ? std::round(player->targetMoveSpeed() * 1000.0) / 1000.0 : 0.0;
    const auto* boosters = BoosterManagerPZ::Ins();
    line["boosters"] = boosters ? boosters->RunningBoosterIDs() : std::vector<std::string>();
    const auto* settings = engine.Get<engine::SettingsStore>();
    line["skin"] = settings ? settings->GetString("skin") : std::string();

    std::string room;
    float playTime = 0;
    // The checkpoint manager found in the scenes is only the fallback: the gameplay manager's own
    // replaces it when there is one.
    const CheckPointManagerPZ* rooms = engine.FindObjectOfType<CheckPointManagerPZ>();
    if (auto* manager = GameplayManagerPZ::Ins()) {
        playTime = manager->playTime;
        if (manager->RoomManager()) rooms = manager->RoomManager();
    }
    // A room goes by its data's ID, or by the checkpoint's object name when it has no data. With
    // no current room the string stays empty.
    if (const CheckPointPZ* current = rooms ? rooms->GetCurrentRoom() : nullptr) {
        room = current->Data ? current->Data->ID : current->Name();
    }
    line["room"] = room;
    line["last_checkpoint"] = Vector(CheckPointPZ::LastCheckpointPosition);
    line["checkpoints"] = reached.Names();
    line["play_time"] = std::round(playTime * 1000.0) / 1000.0;
    line["bots"] = BotsTrace();
    return line;
}

}  // namespace parkour::app
