#include "player/register_player.h"

#include "engine/type_registry.h"
#include "player/player.h"

namespace parkour {

void RegisterPlayerTypes(engine::TypeRegistry& registry) {
    registry.Component<PlayerPZ>("PlayerPZ");
}

}  // namespace parkour
