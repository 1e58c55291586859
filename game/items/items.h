#pragma once
/// Items the player carries: their data with a stored count, the scene object that is held,
/// put on the back or left lying, the small mover that puts its model into a pose, and the
/// player's storage of carried items.

#include <climits>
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

namespace parkour {

class ItemPZ;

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
    /// The stored key of the count: `ID` followed by "_QTY".
    std::string QuantityKey() const { return ID + "_QTY"; }
};

/// Moves, turns and scales one child, its graphic, at once or with tweens; the owner's own
/// transform is not touched. One running tween per channel.
class MovingCTransformPZ : public engine::Component {
public:
    /// The child that is moved.
    engine::Ref<engine::Transform> graphic;

    engine::Transform* Graphic() const { return graphic.Get(); }
    /// Sets the graphic's local position at once (a running move is not stopped).
    void SetLocalPosition(const glm::vec3& position);
    /// Turns the graphic's local rotation to `angles` (euler degrees) the shortest way over
    /// `time` seconds, replacing a running turn.
    void LocalRotate(const glm::vec3& angles, float time = 0.5f);

    void OnDestroy() override;

private:
    engine::tween::Tween rotateTween_;
};

enum class ItemSlot { Hand = 0, Shoudler = 1 };

/// An item's scene object.
class ItemPZ : public WLExtension::RecyclableObject {
public:
    ItemSlot Slot = ItemSlot::Hand;
    std::shared_ptr<ItemDataPZ> Data;
    /// Puts the model into each pose; required for the item to change pose.
    engine::Ref<MovingCTransformPZ> Mover;
    /// Authoring flag.
    bool Replace = false;
    TransformConfigs freeConfig;
    TransformConfigs holdConfig;
    TransformConfigs backPackConfig;

    /// Hangs the item under `anchorParent` (keeping its world position) in the hand pose and
    /// activates it; nothing without a mover or an anchor.
    void BeHold(engine::Transform* anchorParent);
    /// Applies a pose: the mover's position at once, its turn over half a second, the item's
    /// own scale at once. Nothing without a mover.
    void SetConfig(const TransformConfigs& configs);
};

/// The player's carried items: the hand and the back pack arrive with the items' holders.
class StorageManagerPZ : public engine::Component {
public:
    /// Raised when what the player holds changes.
    engine::Event<> OnChangeHolding;
};

}  // namespace parkour
