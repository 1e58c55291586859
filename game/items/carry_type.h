#pragma once
/// How the character carries what it holds ("CarryType"): written into the character's
/// animator, and what a carried item asks for. Lives with the items, below the player, so both
/// the items and the character can name it.

namespace parkour {

enum class CarryType { Normal = 0, Rocket = 1 };

}  // namespace parkour
