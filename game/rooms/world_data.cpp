/*
 * Builds a room's resource path from its world's ID and unlocks a still locked room once it is
 * reached.
 */
#include "rooms/world_data.h"

namespace parkour {

std::string RoomDataPZ::ResourcePath() const {
    const WorldDataPZ* world = World.Get();
    return "Worlds/" + (world ? world->ID : std::string()) + "/Rooms/" + ID;
}

void RoomDataPZ::Reach() {
    if (!IsUnlocked()) Unlock();
}

}  // namespace parkour
