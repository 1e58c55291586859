#pragma once
/// Parts of the course kept for content and later features: the end gate, the finishing
/// car, the room list of a course map and the editor helpers. None of them acts in this game.

#include <vector>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/transform.h"
#include "engine/ui.h"
#include "gui/list_item_view.h"
#include "gui/looping_anim.h"
#include "rooms/world_data.h"

namespace parkour {

/// The gate at the end of the course; ends nothing (the world gate moves to the next world).
class EndGatePZ : public engine::Component {};

/// The car that would drive the player off at the end of the course; drives nothing.
class CarEndGamePZ : public engine::Component {
public:
    /// Where the player would sit.
    engine::Ref<engine::Transform> Point;
    /// The camera's view of the drive.
    engine::Ref<engine::Transform> viewPoint;
    /// The wheels' spins.
    std::vector<engine::Ref<WLExtension::SpinningAnim>> wheelRotators;
    /// The car's bounce.
    engine::Ref<WLExtension::YoYoAnimation> yoyoAnimation;
};

/// One room of a course map's list; shows nothing.
class CheckPointItemPZ : public WLExtension::ItemView<RoomDataPZ*> {
public:
    /// Would teleport the player to the room.
    engine::Ref<engine::ui::Button> teleportButton;
    /// Would show the room's name.
    engine::Ref<engine::ui::Text> nameText;
};

/// The rooms of a course map; nothing displays it.
class ListCheckPointItemPZ : public WLExtension::ListItemView<CheckPointItemPZ, RoomDataPZ*> {};

/// Editor helpers that lay out rooms and worlds; they do nothing when the game runs.
class MapEditPZ : public engine::Component {};
class WorldEditPZ : public engine::Component {};

}  // namespace parkour
