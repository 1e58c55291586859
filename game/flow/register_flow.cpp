/*
 * Binds the flow's components, one struct and one asset type to the string names by which authored
 * content refers to them. Each Field call pairs such a name with a pointer to a member, so content
 * depends on the strings and not on the C++ identifiers: renaming a member alone leaves existing
 * content valid, while changing a string does not. Members that are not listed, such as the gate's
 * changing_ flag, are run-time state that is not exposed here.
 */
#include "flow/register_flow.h"
#include "engine/type_registry.h"
#include "flow/app_manager.h"
#include "flow/data_loader.h"
#include "flow/flow_hooks.h"
#include "flow/game_configs.h"
#include "flow/gameplay_manager.h"
#include "flow/start_menu.h"
#include "flow/world_gate.h"
#include "flow/world_loader.h"

namespace parkour {

void RegisterFlowTypes(engine::TypeRegistry& registry) {
    registry.Component<DataLoader>("DataLoader")
        .Field("OriginalJsonSite", &DataLoader::OriginalJsonSite)
        .Field("SceneToLoad", &DataLoader::SceneToLoad)
        .Field("version", &DataLoader::version)
        .Field("ApplicationURL", &DataLoader::ApplicationURL)
        .Field("ApplicationImageURL", &DataLoader::ApplicationImageURL);
    registry.Component<AppManagerPZ>("AppManagerPZ").Field("bgSound", &AppManagerPZ::bgSound);
    registry.Component<RemoteConfigManager>("RemoteConfigManager");
    registry.Component<ApiRemoteData>("ApiRemoteData")
        .Field("remoteConfigManager", &ApiRemoteData::remoteConfigManager)
        .Field("UseRate", &ApiRemoteData::UseRate)
        .Field("NotifySettings", &ApiRemoteData::NotifySettings);
    registry.Component<NoInternetGUI>("NoInternetGUI");
    // Either button may stay unset in a scene, because StartMenuPZ::Start tests both references
    // before using them.
    registry.Component<StartMenuPZ>("StartMenuPZ")
        .Field("playButton", &StartMenuPZ::playButton)
        .Field("quitButton", &StartMenuPZ::quitButton);

    registry.Struct<ViewConfigs>("ViewConfigs")
        .Field("PlayerRadius", &ViewConfigs::PlayerRadius)
        .Field("CameraDistance", &ViewConfigs::CameraDistance)
        .Field("CFTLocalPosition", &ViewConfigs::CFTLocalPosition)
        .Field("GraphicLocalPosition", &ViewConfigs::GraphicLocalPosition);
    registry.Asset<GameConfigsPZ>("GameConfigsPZ")
        .Field("Audio", &GameConfigsPZ::Audio)
        .Field("TPSConfigs", &GameConfigsPZ::TPSConfigs)
        .Field("FPSConfigs", &GameConfigsPZ::FPSConfigs);
    registry.Component<GameplayManagerPZ>("GameplayManagerPZ")
        .Field("player", &GameplayManagerPZ::player)
        .Field("configs", &GameplayManagerPZ::configs);
    // No fields: the loader's flag and current world are filled by a completed load, not by
    // content.
    registry.Component<WorldLoaderPZ>("WorldLoaderPZ");
    registry.Component<WorldGatePZ>("WorldGatePZ").Field("worldData", &WorldGatePZ::worldData);
}

}  // namespace parkour
