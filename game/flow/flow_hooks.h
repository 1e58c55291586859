#pragma once
/// Start-up slots the game declares but gives no behaviour: remote values beyond the ad
/// document, the rating switch and the no-internet screen. Content may carry them; every
/// remote value reads as 0, false or empty.

#include <string>
#include <string_view>

#include "engine/component.h"
#include "engine/object.h"
#include "foundation/singleton.h"

namespace parkour {

/// Marks a field as bound to the remote value `key`; binding changes nothing in this game.
struct RemoteValueAttribute {
    std::string key;
};

/// The remote-value service: fetching, defaults, stored copies and field binding. None of them
/// acts, so every value reads as its type's zero.
class RemoteConfigManager : public WLExtension::Singleton<RemoteConfigManager> {
public:
    /// Does nothing: no values are fetched.
    void FetchRemoteValues() {}
    /// Does nothing: there are no defaults to set.
    void SetDefaults() {}
    /// Does nothing: the fields marked with `RemoteValueAttribute` on `target` keep their values.
    void BindRemoteValues(engine::Component& /*target*/) {}

    /// 0 for every key.
    static int GetInt(std::string_view /*key*/) { return 0; }
    /// 0 for every key.
    static float GetFloat(std::string_view /*key*/) { return 0.f; }
    /// False for every key.
    static bool GetBool(std::string_view /*key*/) { return false; }
    /// Empty for every key.
    static std::string GetString(std::string_view /*key*/) { return {}; }
};

/// Remote switches of the start-up: rating and notification settings, unread in this game.
class ApiRemoteData : public WLExtension::Singleton<ApiRemoteData> {
public:
    /// The remote-value service it would read from.
    engine::Ref<RemoteConfigManager> remoteConfigManager;
    /// Whether to ask the player for a rating.
    bool UseRate = false;
    /// Notification settings as text.
    std::string NotifySettings;
};

/// A screen for a lost connection; the start screen logs "No internet connection." instead.
class NoInternetGUI : public engine::Component {
public:
    /// Does nothing: the connectivity test runs once, at start-up.
    void PingInternet() {}
};

}  // namespace parkour
