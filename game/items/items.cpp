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

int ItemDataPZ::Quantity() const {
    if (InfinityQuantity) return INT_MAX;
    const engine::SettingsStore* store = WLExtension::RunningStoredSettings();
    return store ? store->GetInt(QuantityKey(), 0) : 0;
}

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
    SetQuantity(static_cast<int>(std::clamp<long long>(sum, 0, INT_MAX)));
    OnCollect.Invoke(this, quantity);
}

void MovingCTransformPZ::SetLocalPosition(const glm::vec3& position) {
    if (engine::Transform* target = graphic.Get()) target->SetLocalPosition(position);
}

void MovingCTransformPZ::LocalRotate(const glm::vec3& angles, float time) {
    engine::Transform* target = graphic.Get();
    if (!target) return;
    rotateTween_.Kill();
    rotateTween_ = engine::tween::LocalRotate(*target, angles, time);
}

void MovingCTransformPZ::OnDestroy() {
    rotateTween_.Kill();
}

void ItemPZ::SetConfig(const TransformConfigs& configs) {
    MovingCTransformPZ* mover = Mover.Get();
    if (!mover) return;
    mover->SetLocalPosition(configs.Position);
    mover->LocalRotate(configs.Angle, 0.5f);
    GetTransform().SetLocalScale(configs.Scale);
}

void ItemPZ::BeHold(engine::Transform* anchorParent) {
    if (!Mover || !anchorParent) return;
    // An item asked to hang under itself (an item action names the item) stays where it is.
    engine::Transform& self = GetTransform();
    if (anchorParent != &self && !anchorParent->IsChildOf(self)) self.SetParent(anchorParent, true);
    SetConfig(holdConfig);
    GetGameObject().SetActive(true);
}

}  // namespace parkour
