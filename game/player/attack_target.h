#pragma once
/// What the player's attack hits. Bosses implement it, so the player reaches a boss without
/// depending on the guards, which themselves depend on the player.

namespace parkour {

class AttackTargetPZ {
public:
    /// One hit of the player's attack.
    virtual void TakeDamage() = 0;

protected:
    ~AttackTargetPZ() = default;
};

}  // namespace parkour
