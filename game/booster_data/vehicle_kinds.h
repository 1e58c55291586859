#pragma once
/// How a vehicle sits on a character and how the character animates with it.

namespace parkour {

/// How the character animates: written into the animator's "VehicleType". Crouching counts
/// as a vehicle so that it goes through the same animator switch.
enum class VehicleType { Foot = 0, Jetpack = 1, Crouch = 2 };

/// Which attachment points of the character model receive the vehicle's model.
enum class VehicleSlot { Normal = 0, Foot = 1, Jetpack = 2, HoverBike = 3 };

}  // namespace parkour
