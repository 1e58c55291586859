/*
 * Describes the booster, vehicle, button and point types to the type registry, pairing each type
 * and field with the name that content uses for it. RegisterBoostersTypes is the way in: it calls
 * the three local helpers and registers the manager between them. Base types are registered ahead
 * of the types here that build on them, and a derived type lists just the fields it adds.
 */
#include "boosters/register_boosters.h"

#include "boosters/booster_button.h"
#include "boosters/booster_manager.h"
#include "boosters/boosters.h"
#include "engine/type_registry.h"

namespace parkour {
namespace {

// Usage, TimeUse and Price are described once on BoosterPZ, and the concrete boosters reach them
// through Base. SpeedBoosterPZ, for example, adds only MoveSpeed.
void RegisterBoosterData(engine::TypeRegistry& registry) {
    registry.Asset<BoosterPZ>("BoosterPZ")
        .Base<WLExtension::BaseData>()
        .Field("Usage", &BoosterPZ::Usage)
        .Field("TimeUse", &BoosterPZ::TimeUse)
        .Field("Price", &BoosterPZ::Price);
    registry.Asset<SpeedBoosterPZ>("SpeedBoosterPZ")
        .Base<BoosterPZ>()
        .Field("MoveSpeed", &SpeedBoosterPZ::MoveSpeed);
    // These three have no settings of their own. They are registered separately because the type
    // alone selects which Boost and RemoveBoost run.
    registry.Asset<ShieldBoosterPZ>("ShieldBoosterPZ").Base<BoosterPZ>();
    registry.Asset<HighJumpBoosterPZ>("HighJumpBoosterPZ").Base<BoosterPZ>();
    registry.Asset<DoubleJumpBoosterPZ>("DoubleJumpBoosterPZ").Base<BoosterPZ>();
    registry.Asset<VehicleBoosterPZ>("VehicleBoosterPZ")
        .Base<BoosterPZ>()
        .Field("Vehicle", &VehicleBoosterPZ::Vehicle);
    // The three fields are inherited from the ListBaseData template. They are listed here because
    // the Base link goes to BaseData, not to that template.
    registry.Asset<ListBoosterPZ>("ListBoosterPZ")
        .Base<WLExtension::BaseData>()
        .Field("DataFolder", &ListBoosterPZ::DataFolder)
        .Field("AvatarsFolder", &ListBoosterPZ::AvatarsFolder)
        .Field("Datas", &ListBoosterPZ::Datas);
    // Both value structs inherit their fields from LevelBooster, which is not registered itself,
    // so each repeats the two entries. A field added to the template has to be added to both.
    registry.Struct<FloatBooster>("FloatBooster")
        .Field("BaseValue", &FloatBooster::BaseValue)
        .Field("IncreasePerLevel", &FloatBooster::IncreasePerLevel);
    registry.Struct<IntBooster>("IntBooster")
        .Field("BaseValue", &IntBooster::BaseValue)
        .Field("IncreasePerLevel", &IntBooster::IncreasePerLevel);
}

void RegisterVehicles(engine::TypeRegistry& registry) {
    // The two enums share the names Foot and Jetpack but are separate lists: Crouch exists only as
    // a type, Normal and HoverBike only as slots. A new enumerator needs an entry here before
    // content can name it.
    registry.Enum<VehicleType>({{"Foot", VehicleType::Foot},
                                {"Jetpack", VehicleType::Jetpack},
                                {"Crouch", VehicleType::Crouch}});
    registry.Enum<VehicleSlot>({{"Normal", VehicleSlot::Normal},
                                {"Foot", VehicleSlot::Foot},
                                {"Jetpack", VehicleSlot::Jetpack},
                                {"HoverBike", VehicleSlot::HoverBike}});
    // Each string is a key that content must match, so its spelling has to stay exact, AlwayTurnOn
    // included. Renaming a member does not require changing its string.
    registry.Asset<VehicleDataPZ>("VehicleDataPZ")
        .Base<WLExtension::BaseData>()
        .Field("Type", &VehicleDataPZ::Type)
        .Field("Slot", &VehicleDataPZ::Slot)
        .Field("Model", &VehicleDataPZ::Model)
        .Field("AlwayTurnOn", &VehicleDataPZ::AlwayTurnOn)
        .Field("IsFly", &VehicleDataPZ::IsFly)
        .Field("Price", &VehicleDataPZ::Price)
        .Field("TimeUse", &VehicleDataPZ::TimeUse);
}

// These types are registered as components, which sit on game objects, while the boosters and
// vehicles above are assets that such components can refer to.
void RegisterButtonsAndPoints(engine::TypeRegistry& registry) {
    registry.Component<CountDownGroupPZ>("CountDownGroupPZ")
        .Field("progressImage", &CountDownGroupPZ::progressImage)
        .Field("timeText", &CountDownGroupPZ::timeText);
    registry.Component<BoosterButtonPZ>("BoosterButtonPZ")
        .Field("booster", &BoosterButtonPZ::booster)
        .Field("rewardButton", &BoosterButtonPZ::rewardButton)
        .Field("bgImage", &BoosterButtonPZ::bgImage)
        .Field("avatarImage", &BoosterButtonPZ::avatarImage)
        .Field("countDown", &BoosterButtonPZ::countDown)
        .Field("useGroup", &BoosterButtonPZ::useGroup)
        .Field("unuseGroup", &BoosterButtonPZ::unuseGroup)
        .Field("useBG", &BoosterButtonPZ::useBG)
        .Field("normalBG", &BoosterButtonPZ::normalBG);
    registry.Component<BoosterCountDownPZ>("BoosterCountDownPZ")
        .Field("avatar", &BoosterCountDownPZ::avatar)
        .Field("booster", &BoosterCountDownPZ::booster)
        .Field("countDown", &BoosterCountDownPZ::countDown);
    registry.Component<GetPointPZ>("GetPointPZ")
        .Field("visual", &GetPointPZ::visual)
        .Field("modelParent", &GetPointPZ::modelParent);
    // This and the next two point types get visual and modelParent through GetPointPZ and add only
    // what the point gives.
    registry.Component<GetBoosterPointPZ>("GetBoosterPointPZ")
        .Base<GetPointPZ>()
        .Field("booster", &GetBoosterPointPZ::booster);
    registry.Component<GetVehiclePointPZ>("GetVehiclePointPZ")
        .Base<GetPointPZ>()
        .Field("vehicle", &GetVehiclePointPZ::vehicle);
    registry.Component<GetSkinPointPZ>("GetSkinPointPZ")
        .Base<GetPointPZ>()
        .Field("skin", &GetSkinPointPZ::skin);
    // Despite its name, GetPointBar is not linked to GetPointPZ and shares none of its fields.
    registry.Component<GetPointBar>("GetPointBar")
        .Field("destination", &GetPointBar::destination)
        .Field("icon", &GetPointBar::icon)
        .Field("jumpPower", &GetPointBar::jumpPower)
        .Field("range", &GetPointBar::range)
        .Field("iconPrefab", &GetPointBar::iconPrefab)
        .Field("duration", &GetPointBar::duration)
        .Field("delay", &GetPointBar::delay);
    registry.Component<VehicleButtonPZ>("VehicleButtonPZ")
        .Field("vehicle", &VehicleButtonPZ::vehicle)
        .Field("button", &VehicleButtonPZ::button);
}

}  // namespace

// Vehicles go first, ahead of VehicleBoosterPZ, whose Vehicle field refers to VehicleDataPZ.
void RegisterBoostersTypes(engine::TypeRegistry& registry) {
    RegisterVehicles(registry);
    RegisterBoosterData(registry);
    // Only the authored settings are listed. The death count, moving time and offer flags are
    // running state and start from the defaults in the class. If the two lists are left out of the
    // content they stay empty, and neither check ever makes an offer.
    registry.Component<BoosterManagerPZ>("BoosterManagerPZ")
        .Field("flyVehicles", &BoosterManagerPZ::flyVehicles)
        .Field("shieldBooster", &BoosterManagerPZ::shieldBooster)
        .Field("speedBooster", &BoosterManagerPZ::speedBooster)
        .Field("fallHelpCaller", &BoosterManagerPZ::fallHelpCaller)
        .Field("fallVelocityHelp", &BoosterManagerPZ::fallVelocityHelp)
        .Field("timeToShowSpeed", &BoosterManagerPZ::timeToShowSpeed)
        .Field("numDieToShowShield", &BoosterManagerPZ::numDieToShowShield);
    RegisterButtonsAndPoints(registry);
}

}  // namespace parkour
