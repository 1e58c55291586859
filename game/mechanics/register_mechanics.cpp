/*
 * Fills the registry with the level mechanics' types: each entry ties a quoted name to a class
 * and, where there are authored values, quoted field names to member pointers. The work is split
 * by area into helpers private to this file, and RegisterMechanicsTypes runs them all on the one
 * registry it is given; no state is kept here. Quoted names are independent of the C++ ones.
 * Renaming a member stops the build until its pointer is updated, while changing a quoted name
 * still compiles and changes the name that authored data has to use.
 */
#include "mechanics/register_mechanics.h"

#include "engine/type_registry.h"
#include "gui/register_gui.h"
#include "mechanics/interactables.h"
#include "mechanics/movers.h"
#include "mechanics/pickups.h"
#include "mechanics/red_green.h"
#include "mechanics/togglers.h"
#include "mechanics/traps.h"

namespace parkour {

namespace {

void RegisterTogglers(engine::TypeRegistry& registry) {
    // Abstract, since SetState, Open and Close are pure virtual, so no object is ever of exactly
    // this class; the entry gives the togglers below a base to name.
    registry.Component<TogglerPZ>("TogglerPZ");
    // The unit of timeOpen depends on setSpeedBase, so the two are authored together. With the
    // flag false, 3 means a 3 s animation. With it true, 3 is a speed: a pose 6 units away takes 6
    // / 3 = 2 s, with a floor of 0.1 s. Only position counts toward that distance, so a toggler
    // that merely turns or scales by speed takes 0.1 s.
    registry.Component<TransformTogglerPZ>("TransformTogglerPZ")
        .Base<TogglerPZ>()
        .Field("main", &TransformTogglerPZ::main)
        .Field("timeOpen", &TransformTogglerPZ::timeOpen)
        .Field("setSpeedBase", &TransformTogglerPZ::setSpeedBase)
        .Field("ease", &TransformTogglerPZ::ease)
        .Field("closeConfig", &TransformTogglerPZ::closeConfig)
        .Field("openConfig", &TransformTogglerPZ::openConfig);
    // Either reference may stay empty: the toggler checks each one before switching it, so one
    // object can be shown or hidden alone.
    registry.Component<GroupTogglerPZ>("GroupTogglerPZ")
        .Base<TogglerPZ>()
        .Field("onGroup", &GroupTogglerPZ::onGroup)
        .Field("offGroup", &GroupTogglerPZ::offGroup);
    registry.Component<ActiveTogglerPZ>("ActiveTogglerPZ")
        .Base<TogglerPZ>()
        .Field("activeOnOpen", &ActiveTogglerPZ::activeOnOpen);
    // Derives from the engine component and not from TogglerPZ, so it names no base and a group
    // cannot be an entry in another group's toggles.
    registry.Component<TogglerGroupPZ>("TogglerGroupPZ").Field("toggles", &TogglerGroupPZ::toggles);
    registry.Component<ToggleAlphaGroup>("ToggleAlphaGroup");
}

void RegisterTraps(engine::TypeRegistry& registry) {
    // effect and effectSound are optional; a strike skips whichever is empty and still kills.
    registry.Component<TrapPZ>("TrapPZ")
        .Field("effect", &TrapPZ::effect)
        .Field("effectSound", &TrapPZ::effectSound)
        .Field("spawnEffectAtPlayer", &TrapPZ::spawnEffectAtPlayer)
        .Field("disapearAfterAffect", &TrapPZ::disapearAfterAffect)
        .Field("trackEvent", &TrapPZ::trackEvent)
        .Field("forceDie", &TrapPZ::forceDie)
        .Field("stringEventName", &TrapPZ::stringEventName);
    // May be left empty: Awake then takes the collider on the same object.
    registry.Component<TrapGroundPZ>("TrapGroundPZ")
        .Field("trapCollider", &TrapGroundPZ::trapCollider);
    // Names its base before that class has its own entry, which RegisterInteractables adds later,
    // so Base has to accept a class not yet registered. isOpen is both the authored starting state
    // and the live flag. initialRotation is public too but has no entry, because Awake overwrites
    // it with the door's placed rotation.
    registry.Component<DoorPZ>("DoorPZ")
        .Base<InteractableObjectPZ>()
        .Field("openTime", &DoorPZ::openTime)
        .Field("reverseAngle", &DoorPZ::reverseAngle)
        .Field("angle", &DoorPZ::angle)
        .Field("isOpenReplay", &DoorPZ::isOpenReplay)
        .Field("isOpen", &DoorPZ::isOpen)
        .Field("agentOpenRange", &DoorPZ::agentOpenRange)
        .Field("doorwayCenter", &DoorPZ::doorwayCenter);
    // From here to the end of the helper the entries carry a name alone, as these classes declare
    // no data members. A member added to one of them needs a Field line here before it can be
    // authored.
    registry.Component<CollapseGroundPZ>("CollapseGroundPZ");
    registry.Component<DisableObjectGroundPZ>("DisableObjectGroundPZ");
    registry.Component<DisapearGroundPZ>("DisapearGroundPZ");
    registry.Component<GlassPZ>("GlassPZ");
    registry.Component<HiddenTrapPZ>("HiddenTrapPZ");
    registry.Component<TrapCharacterPZ>("TrapCharacterPZ");
    registry.Component<TrapCharacterAnimatorPZ>("TrapCharacterAnimatorPZ");
    registry.Component<TrapEffectPZ>("TrapEffectPZ");
    registry.Component<DoorTriggerPZ>("DoorTriggerPZ");
    registry.Component<BreakableObjectPZ>("BreakableObjectPZ");
    registry.Component<BlockPopupAreaPZ>("BlockPopupAreaPZ");
    registry.Component<CheatingGroupPZ>("CheatingGroupPZ");
}

void RegisterInteractables(engine::TypeRegistry& registry) {
    // Each enumerator is paired with its text by hand, so a new ActionType value needs its own row
    // here.
    registry.Enum<ActionType>({{"Attack", ActionType::Attack},
                               {"Click", ActionType::Click},
                               {"Open", ActionType::Open},
                               {"Item", ActionType::Item}});
    registry.Asset<InteractDataPZ>("InteractDataPZ").Base<WLExtension::BaseData>();
    registry.Asset<ListInteractDataPZ>("ListInteractDataPZ")
        .Base<WLExtension::BaseData>()
        .Field("DataFolder", &ListInteractDataPZ::DataFolder)
        .Field("AvatarsFolder", &ListInteractDataPZ::AvatarsFolder)
        .Field("Datas", &ListInteractDataPZ::Datas);
    // The quoted "ActionType" differs in case from the member actionType; the quoted form is the
    // registered one. Doors, map buttons, chests and attackable boxes name this class as their
    // base, so check them when changing these fields.
    registry.Component<InteractableObjectPZ>("InteractableObjectPZ")
        .Field("ActionType", &InteractableObjectPZ::actionType)
        .Field("ActionPoint", &InteractableObjectPZ::ActionPoint)
        .Field("mainCollider", &InteractableObjectPZ::mainCollider)
        .Field("saveState", &InteractableObjectPZ::saveState)
        .Field("data", &InteractableObjectPZ::data)
        .Field("RequireItem", &InteractableObjectPZ::RequireItem)
        .Field("ThrowItem", &InteractableObjectPZ::ThrowItem)
        .Field("effect", &InteractableObjectPZ::effect)
        .Field("recylableEffect", &InteractableObjectPZ::recylableEffect)
        .Field("interactSound", &InteractableObjectPZ::interactSound);
    // Lists only what the button adds; the ten interactable fields stay with the base's entry
    // above.
    registry.Component<MapButtonPZ>("MapButtonPZ")
        .Base<InteractableObjectPZ>()
        .Field("autoClose", &MapButtonPZ::autoClose)
        .Field("timeWaitClose", &MapButtonPZ::timeWaitClose)
        .Field("closeWhenPlayerRevive", &MapButtonPZ::closeWhenPlayerRevive)
        .Field("objectParent", &MapButtonPZ::objectParent)
        .Field("outsideToggles", &MapButtonPZ::outsideToggles)
        .Field("insideToggles", &MapButtonPZ::insideToggles);
    registry.Component<InteractableTriggerPZ>("InteractableTriggerPZ");
    registry.Component<ItemPickupPZ>("ItemPickupPZ").Field("item", &ItemPickupPZ::item);
    registry.Component<ChestPZ>("ChestPZ").Base<InteractableObjectPZ>();
    registry.Component<AttackableBoxPZ>("AttackableBoxPZ").Base<InteractableObjectPZ>();
    registry.Component<ChestItemPZ>("ChestItemPZ");
    registry.Component<ChestBombItemPZ>("ChestBombItemPZ");
    registry.Component<ItemCreatorPZ>("ItemCreatorPZ");
    registry.Component<Speech>("Speech");
    registry.Component<RaycastManagerPZ>("RaycastManagerPZ");
    registry.Component<PrefabCreatorPZ>("PrefabCreatorPZ");
}

void RegisterMovers(engine::TypeRegistry& registry) {
    registry.Component<MoveObjectPZ>("MoveObjectPZ")
        .Field("points", &MoveObjectPZ::points)
        .Field("time", &MoveObjectPZ::time)
        .Field("delay", &MoveObjectPZ::delay)
        .Field("lookAt", &MoveObjectPZ::lookAt)
        .Field("closedPath", &MoveObjectPZ::closedPath)
        .Field("reversed", &MoveObjectPZ::reversed)
        .Field("loopType", &MoveObjectPZ::loopType)
        .Field("ease", &MoveObjectPZ::ease);
    registry.Component<TransporterPZ>("TransporterPZ");
    registry.Component<LiftPZ>("LiftPZ");
    registry.Component<ShipPZ>("ShipPZ");
    registry.Component<TransportReseterPZ>("TransportReseterPZ");
    registry.Component<MovingZonePZ>("MovingZonePZ");
    registry.Component<SpringPZ>("SpringPZ");
    registry.Component<SpringBombPZ>("SpringBombPZ");
    registry.Component<SpiralSortPZ>("SpiralSortPZ");
}

void RegisterRedGreen(engine::TypeRegistry& registry) {
    registry.Component<ProgressBarPZ>("ProgressBarPZ").Field("bar", &ProgressBarPZ::bar);
    registry.Component<BasicBulletPZ>("BasicBulletPZ")
        .Base<WLExtension::RecyclableObject>()
        .Field("speed", &BasicBulletPZ::speed)
        .Field("timeRecyle", &BasicBulletPZ::timeRecyle);
    registry.Component<ShooterModelPZ>("ShooterModelPZ")
        .Field("shootPoint", &ShooterModelPZ::shootPoint)
        .Field("model", &ShooterModelPZ::model)
        .Field("bulletPrefab", &ShooterModelPZ::bulletPrefab)
        .Field("shootSound", &ShooterModelPZ::shootSound);
    registry.Component<RedGreenDollPZ>("RedGreenDollPZ");
    registry.Component<ShowWhilePlayerInAreaPZ>("ShowWhilePlayerInAreaPZ")
        .Field("area", &ShowWhilePlayerInAreaPZ::area)
        .Field("target", &ShowWhilePlayerInAreaPZ::target);
    // Quoted field names need to be unique only within their class: "bar" here and "bar" on
    // ProgressBarPZ are separate fields.
    registry.Component<RedGreenGamePZ>("RedGreenGamePZ")
        .Field("timeWait", &RedGreenGamePZ::timeWait)
        .Field("readyTime", &RedGreenGamePZ::readyTime)
        .Field("readyWarning", &RedGreenGamePZ::readyWarning)
        .Field("readySound", &RedGreenGamePZ::readySound)
        .Field("bar", &RedGreenGamePZ::bar)
        .Field("warning", &RedGreenGamePZ::warning)
        .Field("killArea", &RedGreenGamePZ::killArea)
        .Field("playArea", &RedGreenGamePZ::playArea)
        .Field("dollToggler", &RedGreenGamePZ::dollToggler)
        .Field("shooters", &RedGreenGamePZ::shooters);
}

}  // namespace

void RegisterMechanicsTypes(engine::TypeRegistry& registry) {
    // Runs ahead of the helpers, whose entries include tween-typed fields such as
    // TransformTogglerPZ::ease.
    WLExtension::RegisterTweenEnums(registry);
    RegisterTogglers(registry);
    RegisterTraps(registry);
    RegisterInteractables(registry);
    RegisterRedGreen(registry);
    RegisterMovers(registry);
}

}  // namespace parkour
