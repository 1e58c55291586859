/*
 * Gathers the engine's types and those of the game's modules into one registry by passing it
 * through each module's own register function. The session's constructor runs this on its registry
 * before it makes the content loader that is given the same registry.
 */
#include "register_types.h"

#include "audio/register_audio.h"
#include "boosters/register_boosters.h"
#include "bots/register_bots.h"
#include "camera/register_camera.h"
#include "controls/register_controls.h"
#include "data/register_data.h"
#include "engine/engine_types.h"
#include "flow/register_flow.h"
#include "foundation/register_foundation.h"
#include "guards/register_guards.h"
#include "gui/register_gui.h"
#include "items/register_items.h"
#include "mechanics/register_mechanics.h"
#include "player/register_character.h"
#include "player/register_player.h"
#include "racing/register_racing.h"
#include "rooms/register_rooms.h"
#include "screens/register_screens.h"
#include "shop/register_shop.h"

namespace parkour::app {

// Fills the caller's registry in place and returns nothing. Each module decides for itself which
// types it adds, so a new type in an existing module needs no change here, while a new module
// needs both its include and a call.
void RegisterAllTypes(engine::TypeRegistry& registry) {
    engine::RegisterEngineTypes(registry);
    WLExtension::RegisterFoundationTypes(registry);
    WLExtension::RegisterAudioTypes(registry);
    WLExtension::RegisterDataTypes(registry);
    WLExtension::RegisterGuiTypes(registry);
    parkour::RegisterBotsTypes(registry);
    parkour::RegisterBoostersTypes(registry);
    parkour::RegisterRoomsTypes(registry);
    parkour::RegisterCameraTypes(registry);
    parkour::RegisterControlsTypes(registry);
    parkour::RegisterItemsTypes(registry);
    parkour::RegisterPlayerTypes(registry);
    parkour::RegisterJumpButtonTypes(registry);
    parkour::RegisterCharacterTypes(registry);
    parkour::RegisterGuardsTypes(registry);
    parkour::RegisterShopTypes(registry);
    parkour::RegisterFlowTypes(registry);
    parkour::RegisterMechanicsTypes(registry);
    parkour::RegisterScreensTypes(registry);
    parkour::RegisterRacingTypes(registry);
}

}  // namespace parkour::app
