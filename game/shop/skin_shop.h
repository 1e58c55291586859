#pragma once
/// The skin screen: a list of every skin, each with its look, its locked, unlocked and in-use
/// marks and a reward button that grants a locked skin. Tapping a skin plays a rewarded
/// video; when it was watched to the end the skin is previewed and the player wears it.

#include <memory>
#include <vector>

#include "data/skin_data.h"
#include "engine/component.h"
#include "engine/event.h"
#include "engine/game_object.h"
#include "engine/object.h"
#include "engine/transform.h"
#include "engine/ui.h"
#include "gui/base_gui.h"
#include "gui/list_item_view.h"
#include "gui/reward_button.h"

namespace parkour {

/// One skin of the skin screen's list.
class SkinItemPZ : public WLExtension::ItemView<std::shared_ptr<ShopDataPZ>> {
public:
    /// Shows the item's name picture, or its avatar.
    engine::Ref<engine::ui::Image> avatarImage;
    /// Shows the item's background picture, when it has one.
    engine::Ref<engine::ui::Image> bgImage;
    /// Not used.
    std::vector<std::string> bgSprites;
    /// Shows the data asset's file name.
    engine::Ref<engine::ui::Text> nameText;
    /// Shown while the item is locked, respectively unlocked.
    engine::Ref<engine::GameObject> lockedGroup;
    engine::Ref<engine::GameObject> unlockedGroup;
    /// Shown while the item is the one in use in its list.
    engine::Ref<engine::GameObject> usingGroup;
    /// Shown while the item is the selected one; may be empty.
    engine::Ref<engine::GameObject> selectedGroup;
    /// Selects the item.
    engine::Ref<engine::ui::Button> mainButton;
    /// Puts the item in use.
    engine::Ref<engine::ui::Button> useButton;
    /// Grants a locked item; shown only while the item is locked.
    engine::Ref<RewardButtonPZ> rewardButton;
    /// Raised with the item when it is tapped.
    engine::Event<SkinItemPZ*> OnSelected;
    /// The item shown.
    std::shared_ptr<ShopDataPZ> shopData;
    /// Whether it is the selected item.
    bool isSelecting = false;

    /// Shows `data` (see the skin screen's rules) and deselects the item.
    void SetData(const std::shared_ptr<ShopDataPZ>& data, int index) override;
    /// Raises `OnSelected`.
    void Select();
    /// Puts an unlocked or owned item in use in its list and shows it in use.
    void OnClickUse();
    /// Shows the in-use mark exactly when `id` is this item's ID.
    void OnChangeUsing(const std::string& id, ShopDataPZ* data);
    /// The reward: owns a locked item that is not owned yet and shows it unlocked.
    void OwnSkin();
    /// Keeps the flag and shows `selectedGroup` accordingly.
    void SetSelected(bool selected);

    /// Wires the buttons, the reward and the in-use mark.
    void Start() override;

private:
    /// Hears `ListShopDataPZ::OnChangeUsing`, once.
    void ListenToUsing();

    bool listeningToUsing_ = false;
};

/// Shows the selected skin on a stage: the skin's model made under `graphic`, in place of the
/// one shown before (which stays when the new one cannot be made).
class SkinPreviewPZ : public engine::Component {
public:
    /// Where the previewed model stands.
    engine::Ref<engine::Transform> graphic;

    /// Shows `skin`, when it is a skin and there is a stage.
    void Preview(ShopDataPZ* skin);
    /// The model shown, or null.
    engine::GameObject* Model() const { return model_.Get(); }

private:
    engine::Ref<engine::GameObject> model_;
};

/// The skin screen's list. Every tap of an item, whatever its state, plays a rewarded video;
/// a video watched to the end selects the item, previews it and dresses the player in it
/// (its flags do not change).
class SelectSkinListPZ : public WLExtension::ListItemView<SkinItemPZ, std::shared_ptr<ShopDataPZ>> {
public:
    /// Shows the selected skin; may be empty.
    engine::Ref<SkinPreviewPZ> preview;
    /// The item selected last.
    engine::Ref<SkinItemPZ> selectingSkin;
    /// The item waiting for its video.
    engine::Ref<SkinItemPZ> pendingSkinToUnlock;
    /// The items stand in a grid from the top-left corner of `itemParent`, this many to a row
    /// (at least one), each cell this large.
    int columns = 3;
    glm::vec2 cellSize{360.f, 400.f};

    /// An item was tapped: keeps it waiting and asks for a rewarded video.
    void OnSeleted(SkinItemPZ* item);
    /// The video ended, watched to the end or not.
    void OnAdCompleted(bool success);

protected:
    /// Hears the taps of each item, once however often it is shown again.
    void OnItemSpawned(SkinItemPZ* item) override;
    /// Marks the selected item and puts it in its grid cell.
    void OnItemDisplayed(SkinItemPZ* item, int index) override;

private:
    std::vector<engine::Ref<SkinItemPZ>> heardItems_;
};

/// The skin screen, created from "gui/SkinGUIPZ" by the play screen's shop button and
/// destroyed by its close buttons.
class SkinGUIPZ : public WLExtension::BasePauseGUI {
public:
    /// The resource every skin is loaded from.
    static constexpr const char* kSkinsFolder = "datas/skins";

    /// The list of skins.
    engine::Ref<SelectSkinListPZ> list;

    /// Shows the screen and lists every shop item under `kSkinsFolder`, in file order; the
    /// preview shows the skin the player wears.
    void Open() override;

private:
    /// The skin stored as worn, else the first.
    ShopDataPZ* WornSkin(const std::vector<std::shared_ptr<ShopDataPZ>>& skins) const;
};

}  // namespace parkour
