/*
 * Writes a one-object template to a scratch folder, builds it through the game's type registry and
 * checks that the start-up components find each other and answer with neutral values. The registry
 * must be filled before the template is loaded, and one frame runs before the Ins() lookups.
 */
#include "flow/flow_hooks.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "case_folder.h"
#include "engine/engine.h"
#include "engine/resources.h"
#include "engine/type_registry.h"
#include "register_types.h"

namespace parkour {
namespace {

// The start-up slots build from content, wire their references and read every remote value
// as zero.
TEST(FlowHooks, BuildFromContentAndReadAsZero) {
    const auto root = parkour::test::CaseFolder();
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before LoadTemplate reads it.
    std::ofstream(root / "Remote.json")
        << R"({"template": {"name": "Remote", "id": "remote", "components": [
        {"type": "RemoteConfigManager"},
        {"type": "ApiRemoteData", "remoteConfigManager": {"ref": "remote"}, "UseRate": true,
         "NotifySettings": "daily"},
        {"type": "NoInternetGUI"}]}})";
    engine::TypeRegistry registry;
    app::RegisterAllTypes(registry);
    engine::Resources resources(root, registry);
    engine::Engine engine;
    engine.Provide<engine::Resources>(&resources);

    auto source = resources.LoadTemplate("Remote");
    ASSERT_NE(source, nullptr);
    engine::GameObject* object = resources.Instantiate(*source);
    ASSERT_NE(object, nullptr);
    engine.RunFrame();

    auto* remote = RemoteConfigManager::Ins();
    ASSERT_NE(remote, nullptr);
    ASSERT_NE(ApiRemoteData::Ins(), nullptr);
    EXPECT_EQ(ApiRemoteData::Ins()->remoteConfigManager.Get(), remote);
    EXPECT_TRUE(ApiRemoteData::Ins()->UseRate);
    EXPECT_EQ(ApiRemoteData::Ins()->NotifySettings, "daily");
    auto* noInternet = object->GetComponent<NoInternetGUI>();
    ASSERT_NE(noInternet, nullptr);
    noInternet->PingInternet();

    // These calls must leave the answers below unchanged: UseRate is true on ApiRemoteData through
    // content, yet the same key still reads as 0 and false from the remote side.
    remote->FetchRemoteValues();
    remote->SetDefaults();
    remote->BindRemoteValues(*noInternet);
    EXPECT_EQ(RemoteConfigManager::GetInt("UseRate"), 0);
    EXPECT_EQ(RemoteConfigManager::GetFloat("UseRate"), 0.f);
    EXPECT_FALSE(RemoteConfigManager::GetBool("UseRate"));
    EXPECT_EQ(RemoteConfigManager::GetString("NotifySettings"), "");
    // Removed with a further frame while resources and registry still exist.
    engine.Destroy(object);
    engine.RunFrame();
}

}  // namespace
}  // namespace parkour
