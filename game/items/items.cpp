/*
 * Takes carried items from a stored count to a place on the body. An item's data keeps its count
 * in the settings store; its scene object takes a free, hand or back pose through a mover, which
 * tweens the graphic child. The hand tracks one item and the back a list, both through references
 * that can go empty, and the storage manager passes items between them and tells listeners about
 * the holding. Leaving either place only drops the reference there: unless the hand consumes the
 * item, its object stays where it hangs until another call moves it.
 */
#include "items/items.h"

#include <algorithm>

#include "engine/game_object.h"
#include "engine/settings.h"
#include "foundation/stored_settings.h"

namespace parkour {

void TransformConfigs::CopyValue(const engine::Transform* transform) {
    if (!transform) return;
    Position = transform->LocalPosition();
    Angle = transform->LocalEulerAngles();
    Scale = transform->LocalScale();
}

// The count is read from the store on each call rather than cached, so data objects with the same
// ID share one count. The infinite case is answered first and needs no store.
int ItemDataPZ::Quantity() const {
    if (InfinityQuantity) return INT_MAX;
    const engine::SettingsStore* store = WLExtension::RunningStoredSettings();
    return store ? store->GetInt(QuantityKey(), 0) : 0;
}

// Without a running store the write is dropped silently, matching the 0 that `Quantity` then
// reports.
void ItemDataPZ::SetQuantity(int quantity) {
    engine::SettingsStore* store = WLExtension::RunningStoredSettings();
    if (!store) return;
    store->SetInt(QuantityKey(), std::max(0, quantity));
    store->Save();
}

void ItemDataPZ::Collect(int quantity) {
    if (InfinityQuantity) return;
    // A long sum is clamped into range rather than wrapping.
    const long long sum = static_cast<long long>(Quantity()) + quantity;
    // For example, 2147483640 owned plus 10 is stored as 2147483647. A negative amount larger than
    // the count ends at 0. Listeners still receive the amount asked for, not the clamped change.
    SetQuantity(static_cast<int>(std::clamp<long long>(sum, 0, INT_MAX)));
    OnCollect.Invoke(this, quantity);
}

bool ItemDataPZ::Consume(int quantity) {
    if (InfinityQuantity) return true;
    const int owned = Quantity();
    // Tested before the write, so a shortfall takes nothing: with 2 owned, asking for 3 leaves 2
    // and raises no event.
    if (owned < quantity) return false;
    SetQuantity(owned - quantity);
    OnConsume.Invoke(this, quantity);
    return true;
}

// Deletes the key rather than storing 0; `Quantity` reads both as 0. No event is raised.
void ItemDataPZ::ResetData() {
    engine::SettingsStore* store = WLExtension::RunningStoredSettings();
    if (!store) return;
    store->DeleteKey(QuantityKey());
    store->Save();
}

namespace tw = engine::tween;

// An empty `finish` is never attached, so callers can pass their default argument straight
// through.
void MovingCTransformPZ::Attach(tw::Tween tween, Finish finish) {
    if (finish) tween.OnComplete(std::move(finish));
}

void MovingCTransformPZ::ResetGraphicScale() {
    if (engine::Transform* target = graphic.Get()) target->SetLocalScale(glm::vec3(1.f));
}

void MovingCTransformPZ::ScaleUp() {
    engine::Transform* target = graphic.Get();
    if (!target) return;
    // The old tween must stop before the scale is zeroed, or it would go on writing its own values
    // over the new start.
    scaleTween_.Kill();
    target->SetLocalScale(glm::vec3(0.f));
    // OutBack overshoots full size a little before settling at 1.
    scaleTween_ = tw::Scale(*target, 1.f, timeScaleUp).SetEase(tw::Ease::OutBack);
}

void MovingCTransformPZ::ImpressScale() {
    engine::Transform* target = graphic.Get();
    if (!target) return;
    scaleTween_.Kill();
    // Both halves run one after the other, 0.3 seconds in total, starting from the current scale
    // and ending at 1. The sequence is stored as the scale tween, so the next scale call stops the
    // whole of it.
    tw::Sequence sequence = tw::NewSequence(target);
    sequence.Append(tw::Scale(*target, 1.2f, 0.15f).SetEase(tw::Ease::OutQuad));
    sequence.Append(tw::Scale(*target, 1.f, 0.15f).SetEase(tw::Ease::InQuad));
    scaleTween_ = sequence;
}

void MovingCTransformPZ::Scale(float scale, float time, Finish finish) {
    engine::Transform* target = graphic.Get();
    if (!target) return;
    scaleTween_.Kill();
    scaleTween_ = tw::Scale(*target, scale, time);
    Attach(scaleTween_, std::move(finish));
}

void MovingCTransformPZ::WorldRotate(const glm::vec3& targetRotation, float time) {
    engine::Transform* target = graphic.Get();
    if (!target) return;
    rotateTween_.Kill();
    rotateTween_ = tw::Rotate(*target, targetRotation, time, tw::RotateMode::Fast);
}

void MovingCTransformPZ::LocalRotate(const glm::vec3& angles, float time) {
    engine::Transform* target = graphic.Get();
    if (!target) return;
    rotateTween_.Kill();
    rotateTween_ = tw::LocalRotate(*target, angles, time, tw::RotateMode::Fast);
}

void MovingCTransformPZ::LocalMove(const glm::vec3& targetPosition, float time, Finish finish) {
    engine::Transform* target = graphic.Get();
    if (!target) return;
    movingTween_.Kill();
    movingTween_ = tw::LocalMove(*target, targetPosition, time);
    Attach(movingTween_, std::move(finish));
}

void MovingCTransformPZ::WorldMove(const glm::vec3& targetPosition, float time, Finish finish) {
    engine::Transform* target = graphic.Get();
    if (!target) return;
    movingTween_.Kill();
    movingTween_ = tw::Move(*target, targetPosition, time);
    Attach(movingTween_, std::move(finish));
}

void MovingCTransformPZ::LocalJump(const glm::vec3& targetPosition, float time, float force,
                                   Finish finish) {
    engine::Transform* target = graphic.Get();
    if (!target) return;
    movingTween_.Kill();
    // The library's jump works in world space; a local hop runs a plain progress value and
    // lifts the straight path by a parabola that peaks halfway.
    const glm::vec3 start = target->LocalPosition();
    // The step function holds a reference, not a raw pointer, so it can notice that the graphic
    // has gone and do nothing.
    engine::Ref<engine::Transform> moved(target);
    movingTween_ = tw::Value(
        0.f, 1.f, time,
        [moved, start, targetPosition, force](float t) {
            if (!moved) return;
            glm::vec3 position = start + (targetPosition - start) * t;
            // The factor 4 makes the peak equal `force`: with force 1 the lift is 0.75 at t =
            // 0.25, 1 at t = 0.5 and 0 at t = 1, so the hop lands exactly on the target.
            position.y += force * 4.f * t * (1.f - t);
            moved->SetLocalPosition(position);
        },
        target);
    Attach(movingTween_, std::move(finish));
}

void MovingCTransformPZ::Jump(const glm::vec3& targetPosition, float time, float force,
                              Finish finish) {
    engine::Transform* target = graphic.Get();
    if (!target) return;
    movingTween_.Kill();
    // The 1 is the number of hops, which share the whole `time`.
    movingTween_ = tw::Jump(*target, targetPosition, force, 1, time);
    Attach(movingTween_, std::move(finish));
}

void MovingCTransformPZ::SetLocalPosition(const glm::vec3& position) {
    if (engine::Transform* target = graphic.Get()) target->SetLocalPosition(position);
}

void MovingCTransformPZ::SetPosition(const glm::vec3& position) {
    if (engine::Transform* target = graphic.Get()) target->SetPosition(position);
}

// The tweens drive another object's transform, which may outlive this component, so they are
// stopped here.
void MovingCTransformPZ::OnDestroy() {
    movingTween_.Kill();
    scaleTween_.Kill();
    rotateTween_.Kill();
}

// The pose is split over two transforms: position and angle go to the mover's graphic, while the
// scale goes to the item's own root.
void ItemPZ::SetConfig(const TransformConfigs& configs) {
    MovingCTransformPZ* mover = Mover.Get();
    if (!mover) return;
    mover->SetLocalPosition(configs.Position);
    mover->LocalRotate(configs.Angle, 0.5f);
    GetTransform().SetLocalScale(configs.Scale);
}

void ItemPZ::Free(const glm::vec3& position) {
    engine::Transform& self = GetTransform();
    // Detached before the pose is applied, so the local scale in `freeConfig` is no longer
    // multiplied by a former parent's scale.
    self.SetParent(nullptr, true);
    self.SetPosition(position);
    SetConfig(freeConfig);
    GetGameObject().SetActive(true);
}

void ItemPZ::Free(engine::Transform* anchor) {
    engine::Transform& self = GetTransform();
    // Hanging the item under itself or one of its descendants would close a loop in the hierarchy.
    // In that case, or without an anchor, it keeps its present parent and still takes the free
    // pose.
    if (anchor && anchor != &self && !anchor->IsChildOf(self)) self.SetParent(anchor, true);
    SetConfig(freeConfig);
    GetGameObject().SetActive(true);
}

void ItemPZ::Attack(BossPZ* boss) {
    for (const engine::Ref<ItemAttachmentPZ>& attachment : attachments)
        if (attachment) attachment->Attack(boss);
}

void ItemPZ::BeHold(engine::Transform* anchorParent) {
    if (!Mover || !anchorParent) return;
    // An item asked to hang under itself (an item action names the item) stays where it is.
    engine::Transform& self = GetTransform();
    if (anchorParent != &self && !anchorParent->IsChildOf(self)) self.SetParent(anchorParent, true);
    SetConfig(holdConfig);
    GetGameObject().SetActive(true);
}

void ItemStoragePZ::SetNewSlot(engine::Transform* newSlot) {
    slot = engine::Ref<engine::Transform>(newSlot);
    UpdateSlot();
}

// A null item is ignored, so this cannot empty the hand; `Pop` and `ClearItems` do that. Without a
// slot the item keeps its parent but still takes the hand pose.
void ItemHolderPZ::Hold(ItemPZ* item) {
    if (!item) return;
    holdingItem_ = engine::Ref<ItemPZ>(item);
    if (engine::Transform* parent = Slot()) item->GetTransform().SetParent(parent, true);
    item->SetConfig(item->holdConfig);
    OnChangeHoldingItem.Invoke();
}

// Only forgets the item: its parent, pose and active state are left for the caller to change. The
// event is raised even when the hand was already empty and null is returned.
ItemPZ* ItemHolderPZ::Pop() {
    ItemPZ* item = HoldingItem();
    holdingItem_ = engine::Ref<ItemPZ>();
    OnChangeHoldingItem.Invoke();
    return item;
}

void ItemHolderPZ::ClearItems() {
    holdingItem_ = engine::Ref<ItemPZ>();
    OnChangeHoldingItem.Invoke();
}

void ItemHolderPZ::Consume() {
    ItemPZ* item = HoldingItem();
    // The tests run left to right, so the count is touched only once an item with data is known to
    // be held. An infinite item passes without any count changing and is recycled all the same.
    if (!item || !item->Data || !item->Data->Consume(1)) return;
    item->Recycle();
    holdingItem_ = engine::Ref<ItemPZ>();
    OnChangeHoldingItem.Invoke();
}

void ItemHolderPZ::UpdateSlot() {
    if (ItemPZ* item = HoldingItem()) item->SetConfig(item->holdConfig);
}

// One `distance` from the slot along the world's negative Z, whatever the slot's rotation or the
// size of the stack: a slot at (1, 2, 3) with 0.3 gives (1, 2, 2.7).
glm::vec3 BackPackPZ::CollectPosition() const {
    if (const engine::Transform* back = Slot())
        return back->Position() + glm::vec3(0.f, 0.f, -1.f) * distance;
    return GetTransform().Position();
}

void BackPackPZ::Collect(ItemPZ* item) {
    if (!item) return;
    // Listed before `AddItem`, whose closing `Reorder` places only listed items; the new one would
    // otherwise get no place in the stack.
    collectedItems_.emplace_back(item);
    AddItem(item);
    OnCollectItem.Invoke();
}

void BackPackPZ::Collect(const std::vector<ItemPZ*>& items) {
    for (ItemPZ* item : items) Collect(item);
}

void BackPackPZ::AddItem(ItemPZ* item) {
    if (!item) return;
    if (engine::Transform* parent = Slot()) item->GetTransform().SetParent(parent, true);
    item->SetConfig(item->backPackConfig);
    Reorder(true);
}

void BackPackPZ::Reorder(bool resetRotation) {
    // Items recycled or destroyed meanwhile drop out of the stack rather than leave a gap.
    std::erase_if(collectedItems_, [](const engine::Ref<ItemPZ>& item) { return !item; });
    // The purge above is what allows each reference to be followed here without a check.
    for (std::size_t i = 0; i < collectedItems_.size(); ++i) {
        engine::Transform& transform = collectedItems_[i]->GetTransform();
        // The oldest item sits at the slot and newer ones behind it: with a distance of 0.3 the
        // first three get z values of 0, -0.3 and -0.6.
        transform.SetLocalPosition({0.f, 0.f, -distance * static_cast<float>(i)});
        // This constructor takes w first, so the value is the identity rotation.
        if (resetRotation) transform.SetLocalRotation(glm::quat(1.f, 0.f, 0.f, 0.f));
    }
}

// Gives the newest living item, discarding empty references on the way. It can therefore return
// null although `CanPop` was true, since that counts empty references too.
ItemPZ* BackPackPZ::PopLast() {
    while (!collectedItems_.empty()) {
        ItemPZ* item = collectedItems_.back().Get();
        collectedItems_.pop_back();
        if (item) return item;
    }
    return nullptr;
}

namespace {
// Items match by ID text, not by data object. An empty reference or an item without data never
// matches.
bool HasID(const engine::Ref<ItemPZ>& item, const std::string& id) {
    return item && item->Data && item->Data->ID == id;
}
}  // namespace

// Searches from the front, so the oldest match is taken and any others stay. The remaining items
// keep their positions until the next `Reorder`.
ItemPZ* BackPackPZ::TryPop(const std::string& id) {
    auto found = std::find_if(collectedItems_.begin(), collectedItems_.end(),
                              [&](const engine::Ref<ItemPZ>& item) { return HasID(item, id); });
    if (found == collectedItems_.end()) return nullptr;
    // Read before the erase, which invalidates `found`.
    ItemPZ* item = found->Get();
    collectedItems_.erase(found);
    return item;
}

// Returns the living items, oldest first, and empties the list; the objects stay parented as they
// were.
std::vector<ItemPZ*> BackPackPZ::PopAll() {
    std::vector<ItemPZ*> items;
    for (const engine::Ref<ItemPZ>& item : collectedItems_)
        if (item) items.push_back(item.Get());
    collectedItems_.clear();
    return items;
}

bool BackPackPZ::HasItem(const ItemDataPZ* data) const {
    if (!data) return false;
    return std::any_of(collectedItems_.begin(), collectedItems_.end(),
                       [&](const engine::Ref<ItemPZ>& item) { return HasID(item, data->ID); });
}

// Unlists every match, where `TryPop` takes one. The scene objects are not recycled.
void BackPackPZ::Delete(const std::string& id) {
    std::erase_if(collectedItems_,
                  [&](const engine::Ref<ItemPZ>& item) { return HasID(item, id); });
}

// Relays the hand's event as this component's own. `holder` must be set by now, because the hook
// is made only here.
void StorageManagerPZ::Awake() {
    if (ItemHolderPZ* hand = holder.Get())
        hand->OnChangeHoldingItem.Add(*this, [this] { OnChangeHolding.Invoke(); });
}

void StorageManagerPZ::Init() {
    ClearSlot();
}

// Puts the item on the back without looking at its `Holdable` flag.
void StorageManagerPZ::Collect(ItemPZ* item) {
    if (BackPackPZ* back = backpack.Get()) back->Collect(item);
    OnChangeHolding.Invoke();
}

void StorageManagerPZ::ReplaceHolding(ItemPZ* item) {
    if (ItemHolderPZ* hand = holder.Get()) hand->Hold(item);
    OnChangeHolding.Invoke();
}

bool StorageManagerPZ::HoldIfContain(const ItemDataPZ* data) {
    BackPackPZ* back = backpack.Get();
    if (!back || !data) return false;
    // Taken off the back's list before the hand gets it, so an item is never tracked in both
    // places. A miss returns early and raises nothing.
    ItemPZ* item = back->TryPop(data->ID);
    if (!item) return false;
    if (ItemHolderPZ* hand = holder.Get()) hand->Hold(item);
    OnChangeHolding.Invoke();
    return true;
}

// The order of `datas` is the order of preference: the search stops at the first one found, so at
// most one item changes place.
bool StorageManagerPZ::HoldIfContain(const std::vector<const ItemDataPZ*>& datas) {
    for (const ItemDataPZ* data : datas)
        if (HoldIfContain(data)) return true;
    return false;
}

void StorageManagerPZ::HoldBackPackItem() {
    BackPackPZ* back = backpack.Get();
    ItemPZ* item = back ? back->PopLast() : nullptr;
    if (!item) return;
    if (ItemHolderPZ* hand = holder.Get()) hand->Hold(item);
    OnChangeHolding.Invoke();
}

// The event is raised even if nothing was used up, so listeners should read the state again rather
// than assume a change.
void StorageManagerPZ::ConsumeHoldingItem() {
    if (ItemHolderPZ* hand = holder.Get()) hand->Consume();
    OnChangeHolding.Invoke();
}

void StorageManagerPZ::StoreAllInBackpack() {
    ItemHolderPZ* hand = holder.Get();
    ItemPZ* item = hand ? hand->Pop() : nullptr;
    if (item) {
        if (BackPackPZ* back = backpack.Get()) back->AddItem(item);
    }
    OnChangeHolding.Invoke();
}

// Looks only on the back; an item in the hand does not count.
bool StorageManagerPZ::HasItem(const ItemDataPZ* data) const {
    const BackPackPZ* back = backpack.Get();
    return back && back->HasItem(data);
}

CarryType StorageManagerPZ::CarryingType() const {
    const ItemHolderPZ* hand = holder.Get();
    const ItemPZ* item = hand ? hand->HoldingItem() : nullptr;
    return item ? item->carryType : CarryType::Normal;
}

// Raises nothing itself: the hand's `Pop` raises its own event, which the hook from `Awake` passes
// on.
ItemPZ* StorageManagerPZ::PopHolding() {
    ItemHolderPZ* hand = holder.Get();
    return hand ? hand->Pop() : nullptr;
}

void StorageManagerPZ::Attack(BossPZ* boss) {
    ItemHolderPZ* hand = holder.Get();
    if (ItemPZ* item = hand ? hand->HoldingItem() : nullptr) item->Attack(boss);
}

// Forgets the tracked items but keeps both slot transforms, unlike the `ClearSlot` of the hand and
// the back, which drops the slot itself.
void StorageManagerPZ::ClearSlot() {
    if (ItemHolderPZ* hand = holder.Get()) hand->ClearItems();
    if (BackPackPZ* back = backpack.Get()) back->ClearItems();
}

void StorageManagerPZ::SetNewSlot(engine::Transform* handSlot, engine::Transform* backPackSlot) {
    if (ItemHolderPZ* hand = holder.Get()) hand->SetNewSlot(handSlot);
    if (BackPackPZ* back = backpack.Get()) back->SetNewSlot(backPackSlot);
}

}  // namespace parkour
