#pragma once
/// Items the player carries: their data with a stored count, the scene object that is held,
/// put on the back or left lying, the small mover that puts its model into a pose, and the
/// player's storage of carried items.

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "data/base_data.h"
#include "engine/component.h"
#include "engine/event.h"
#include "engine/object.h"
#include "engine/template_ref.h"
#include "engine/transform.h"
#include "engine/tween.h"
#include "foundation/recyclable_object.h"
#include "items/carry_type.h"

namespace parkour {

class ItemPZ;
class BossPZ;

/// A part of an item that acts when the item attacks a boss (a rocket launcher).
class ItemAttachmentPZ : public engine::Component {
public:
    virtual void Attack(BossPZ* boss) = 0;
};

/// A pose of a transform: local position, local euler angles (degrees) and local scale.
struct TransformConfigs {
    glm::vec3 Position{0.f};
    glm::vec3 Angle{0.f};
    glm::vec3 Scale{1.f};

    /// Fills the pose from `transform`'s local values; nothing for a missing transform.
    void CopyValue(const engine::Transform* transform);
};

/// An item's data. How many the player owns is stored under "<ID>_QTY".
class ItemDataPZ : public WLExtension::BaseData {
public:
    /// After a collect, with the amount added.
    static inline engine::Event<ItemDataPZ*, int> OnCollect;
    /// After a consume, with the amount taken.
    static inline engine::Event<ItemDataPZ*, int> OnConsume;

    engine::TemplateRef<ItemPZ> Prefab;
    /// Goes into the hand rather than onto the back.
    bool Holdable = false;
    /// Never runs out.
    bool InfinityQuantity = false;

    /// The stored count (0 while absent); INT_MAX for an infinite item.
    int Quantity() const;
    /// Stores `quantity`, clamped at 0, and saves at once.
    void SetQuantity(int quantity);
    /// Adds `quantity` (saved at once) and raises `OnCollect`; nothing for an infinite item.
    void Collect(int quantity = 1);
    /// Takes `quantity` when that many are owned (saved at once, `OnConsume` raised); false
    /// when too few. An infinite item always succeeds, silently.
    bool Consume(int quantity = 1);
    /// Forgets the stored count.
    void ResetData();
    /// The stored key of the count: `ID` followed by "_QTY". Made once per ID, so counting
    /// an item picked up allocates nothing.
    const std::string& QuantityKey() const {
        if (quantityKeyFor_ != ID || quantityKey_.empty()) {
            quantityKeyFor_ = ID;
            quantityKey_ = ID + "_QTY";
        }
        return quantityKey_;
    }

private:
    mutable std::string quantityKey_;
    mutable std::string quantityKeyFor_;
};

/// Moves, turns and scales one child, its graphic, at once or with tweens; the owner's own
/// transform is not touched. One running tween per channel: a new tween on a channel stops
/// the old one where it stands, without its `finish`.
class MovingCTransformPZ : public engine::Component {
public:
    using Finish = std::function<void()>;
    static constexpr float timeScaleUp = 0.5f;

    /// The child that is moved.
    engine::Ref<engine::Transform> graphic;

    engine::Transform* Graphic() const { return graphic.Get(); }
    void ResetGraphicScale();
    /// Pops the graphic up from nothing.
    void ScaleUp();
    /// A short swell and settle of the graphic's scale.
    void ImpressScale();
    void Scale(float scale, float time = 0.5f, Finish finish = {});
    void WorldRotate(const glm::vec3& targetRotation, float time = 0.5f);
    /// Turns the graphic's local rotation to `angles` (euler degrees) the shortest way over
    /// `time` seconds, replacing a running turn.
    void LocalRotate(const glm::vec3& angles, float time = 0.5f);
    void LocalMove(const glm::vec3& targetPosition, float time = 0.2f, Finish finish = {});
    void WorldMove(const glm::vec3& targetPosition, float time = 0.2f, Finish finish = {});
    /// One hop of height `force` to a local position.
    void LocalJump(const glm::vec3& targetPosition, float time = 0.3f, float force = 1.f,
                   Finish finish = {});
    /// One hop of height `force` to a world position.
    void Jump(const glm::vec3& targetPosition, float time = 0.3f, float force = 2.f,
              Finish finish = {});
    /// Sets the graphic's local position at once (a running move is not stopped).
    void SetLocalPosition(const glm::vec3& position);
    /// Sets the graphic's world position at once (a running move is not stopped).
    void SetPosition(const glm::vec3& position);

    void OnDestroy() override;

private:
    static void Attach(engine::tween::Tween tween, Finish finish);

    engine::tween::Tween movingTween_;
    engine::tween::Tween scaleTween_;
    engine::tween::Tween rotateTween_;
};

enum class ItemSlot { Hand = 0, Shoudler = 1 };

/// An item's scene object.
class ItemPZ : public WLExtension::RecyclableObject {
public:
    /// How the player carries it ("CarryType" in content).
    CarryType carryType = CarryType::Normal;
    ItemSlot Slot = ItemSlot::Hand;
    std::shared_ptr<ItemDataPZ> Data;
    /// Puts the model into each pose; required for the item to change pose.
    engine::Ref<MovingCTransformPZ> Mover;
    /// Authoring flag.
    bool Replace = false;
    TransformConfigs freeConfig;
    TransformConfigs holdConfig;
    TransformConfigs backPackConfig;
    std::vector<engine::Ref<ItemAttachmentPZ>> attachments;

    /// Hangs the item under `anchorParent` (keeping its world position) in the hand pose and
    /// activates it; nothing without a mover or an anchor.
    void BeHold(engine::Transform* anchorParent);
    /// Lies free in the world at `position`, unparented.
    void Free(const glm::vec3& position);
    /// Lies free under `anchor`, keeping its world position.
    void Free(engine::Transform* anchor);
    /// Lets every attachment act on `boss`.
    void Attack(BossPZ* boss);
    /// Applies a pose: the mover's position at once, its turn over half a second, the item's
    /// own scale at once. Nothing without a mover.
    void SetConfig(const TransformConfigs& configs);
};

/// Base of the hand and the back: where carried items hang.
class ItemStoragePZ : public engine::Component {
public:
    engine::Ref<engine::Transform> slot;

    engine::Transform* Slot() const { return slot.Get(); }
    void SetNewSlot(engine::Transform* newSlot);
    void ClearSlot() { slot = engine::Ref<engine::Transform>(); }
    /// Puts the carried items into their pose under the slot again.
    virtual void UpdateSlot() = 0;
};

/// The hand: at most one tracked item.
class ItemHolderPZ : public ItemStoragePZ {
public:
    engine::Event<> OnChangeHoldingItem;

    ItemPZ* HoldingItem() const { return holdingItem_.Get(); }
    bool IsHoldingItem() const { return HoldingItem() != nullptr; }
    /// Takes `item` into the hand; an item held before is forgotten where it hangs.
    void Hold(ItemPZ* item);
    ItemPZ* Pop();
    void ClearItems();
    /// Uses up the held item when one of it is owned; else keeps it in the hand.
    void Consume();
    void UpdateSlot() override;

private:
    engine::Ref<ItemPZ> holdingItem_;
};

/// The back: items stacked backwards from the slot, in the order collected.
class BackPackPZ : public ItemStoragePZ {
public:
    float distance = 0.3f;
    engine::Event<> OnCollectItem;

    const std::vector<engine::Ref<ItemPZ>>& collectedItems() const { return collectedItems_; }
    bool CanPop() const { return !collectedItems_.empty(); }
    glm::vec3 CollectPosition() const;
    void Collect(ItemPZ* item);
    void Collect(const std::vector<ItemPZ*>& items);
    /// Hangs `item` on the back in its pose without listing it.
    void AddItem(ItemPZ* item);
    void Reorder(bool resetRotation);
    ItemPZ* PopLast();
    ItemPZ* TryPop(const std::string& id);
    std::vector<ItemPZ*> PopAll();
    bool HasItem(const ItemDataPZ* data) const;
    void Delete(const std::string& id);
    void UpdateSlot() override { Reorder(true); }
    void ClearItems() { collectedItems_.clear(); }

private:
    std::vector<engine::Ref<ItemPZ>> collectedItems_;
};

/// The player's carried items: the hand and the back pack.
class StorageManagerPZ : public engine::Component {
public:
    engine::Ref<BackPackPZ> backpack;
    engine::Ref<ItemHolderPZ> holder;
    /// Raised when what the player holds changes.
    engine::Event<> OnChangeHolding;

    void Awake() override;
    void Init();
    void Collect(ItemPZ* item);
    void ReplaceHolding(ItemPZ* item);
    bool HoldIfContain(const ItemDataPZ* data);
    bool HoldIfContain(const std::vector<const ItemDataPZ*>& datas);
    void HoldBackPackItem();
    void ConsumeHoldingItem();
    void StoreAllInBackpack();
    bool HasItem(const ItemDataPZ* data) const;
    /// The held item's carry type; `Normal` with empty hands.
    CarryType CarryingType() const;
    ItemPZ* PopHolding();
    /// The held item's attachments act on `boss`.
    void Attack(BossPZ* boss);
    void ClearSlot();
    void SetNewSlot(engine::Transform* handSlot, engine::Transform* backPackSlot);
};

enum class StorageType { Inventory = 0, Backpack = 1 };
enum class ItemType { Consumable = 0, Weapon = 1 };

/// The item lists and inventories authored for the shop and the bosses; no behaviour yet.
class ListItemDataPZ : public WLExtension::ListBaseData<ItemDataPZ> {
public:
    std::string HoldingID;
};
class InventoryData : public WLExtension::BaseData {
public:
    static constexpr const char* kQuantitiesKey = "INVENTORY_QUANTITIES";
};
class LimitedInventory : public engine::Component {};
class TemporaryInventory : public engine::Component {};
class ListTemporaryInventory : public engine::Component {};
class InventoryBar : public engine::Component {};
class LimitedInventoryBar : public engine::Component {};
class InventoryUIPZ : public engine::Component {};
class InventoryItemUIPZ : public engine::Component {};
class ItemIconPZ : public engine::Component {};
class CoinPZ : public engine::Component {};
/// Base of obstacles opened with collected items (the boss-side monster).
class CollectItemObstaclePZ : public engine::Component {
public:
    virtual bool Interactable() const = 0;
};

}  // namespace parkour
