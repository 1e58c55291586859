#pragma once
/// The scene-wide holder of the player's wallet, view settings and the game's data lists. It
/// is kept for content and later features: nothing in the game reads it or raises its events.

#include <string>

#include "engine/asset.h"
#include "engine/event.h"
#include "foundation/singleton.h"

namespace parkour {

class ListSkinDataPZ;
class ListItemDataPZ;
class ListWorldDataPZ;

/// Coins, camera view, field of view and touch sensitivity, and the skin, item and world lists.
/// Its values are plain fields: setting one stores nothing and raises no event.
class DataManagerPZ : public WLExtension::Singleton<DataManagerPZ> {
public:
    /// Field of view changed (degrees); never raised.
    static inline engine::Event<float> OnChangeFOV;
    /// Touch sensitivity changed (multiplier); never raised.
    static inline engine::Event<float> OnChangeSensitive;
    /// Coin balance changed (new balance); never raised.
    static inline engine::Event<int> OnChangeCoin;
    /// Coins were earned (amount); never raised.
    static inline engine::Event<int> OnGetCoin;
    /// Camera view changed (view index); never raised.
    static inline engine::Event<int> OnChangeView;
    /// Skin in use changed (skin ID); never raised.
    static inline engine::Event<const std::string&> OnChangeUsingSkin;
    /// Hat in use changed (hat ID); never raised.
    static inline engine::Event<const std::string&> OnChangeUsingHat;

    /// The shop's skins.
    engine::AssetRef<ListSkinDataPZ> ShopSkins;
    /// Every item the player can hold.
    engine::AssetRef<ListItemDataPZ> Items;
    /// The worlds in play order.
    engine::AssetRef<ListWorldDataPZ> Worlds;

    /// Coin balance.
    int Coin = 0;
    /// Camera view index.
    int View = 0;
    /// Field of view (degrees).
    float FOV = 60.f;
    /// Touch sensitivity (multiplier).
    float Sensitive = 1.f;
};

}  // namespace parkour
