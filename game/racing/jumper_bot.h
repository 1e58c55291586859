#pragma once
/// The racing bot of the game: a character whose animator follows its speed, which climbs
/// ladders, climbs up ledges and jumps gaps on the links its agent reaches.

#include <functional>

#include <glm/vec3.hpp>

#include "engine/physics.h"
#include "engine/tween.h"
#include "racing/parkour_bot.h"

namespace parkour {

class CharacterGraphicPZ;

class JumperBotPZ : public ParkourBot {
public:
    /// Link tags that choose the crossing.
    static constexpr const char* LadderTag = "Ladder";
    static constexpr const char* ClimbTag = "Climb";

    engine::Ref<CharacterGraphicPZ> graphic;
    /// Seconds of the move to the climb point.
    float climbJumpTime = 0.f;
    float climbJumpForce = 0.f;
    /// From the bot to the climb point, metres.
    glm::vec3 climbStartOffset{0.f};
    /// Seconds of the move from the climb point to the link's end.
    float timeClimb = 0.f;
    /// Height (metres) and duration (seconds) of a ladder's first move.
    float climbLadderStartTime = 0.f;
    /// Duration of a ladder's second move, seconds.
    float climbLadderSpeed = 0.f;
    float groundCastRadius = 0.f;
    float frontCheckDistance = 0.f;
    float groundCheckDistance = 0.f;
    engine::LayerMask groundLayer = engine::kAllLayers;

    bool IsDoingOffMeshLink() const { return isDoingOffMeshLink_; }
    bool HasLanded() const { return hasLanded_; }

    /// Crosses a link by its object's tag: ladder, climb, or the controller's jump.
    void DoOffMeshLink(const glm::vec3& destination, engine::GameObject* link,
                       engine::Function<void()> finish);
    int GetNearestAreaIndex() const { return CurrentAreaIndex.Start; }

    bool CheckGround(engine::RaycastHit& hit, float fallSpeed) override;
    bool CheckFront(engine::RaycastHit& hit) override;
    void OnConnected() override;
    void Calculation() override;
    void OnCompleteTarget() override;
    void StopOffMeshLink() override;

    void Start() override;

private:
    void TwoMoves(const glm::vec3& first, float firstSeconds, const glm::vec3& destination,
                  float secondSeconds, engine::Function<void()> finish);

    std::vector<engine::Collider*> overlaps_;
    engine::tween::Sequence crossing_;
    bool isDoingOffMeshLink_ = false;
    bool hasLanded_ = false;
};

}  // namespace parkour
