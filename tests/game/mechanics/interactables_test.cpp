#include <memory>

#include "items/items.h"
#include "mechanics/interactables.h"
#include "mechanics/togglers.h"
#include "mechanics_fixture.h"
#include "player/player.h"

namespace parkour {
namespace {

/// A lever whose own reaction only counts.
class Lever : public InteractableObjectPZ {
public:
    int uses = 0;

protected:
    void BeInteract(PlayerPZ&) override { ++uses; }
};

struct InteractablesTest : MechanicsTest {
    PlayerPZ* player = nullptr;
    StorageManagerPZ* storage = nullptr;
    std::shared_ptr<InteractDataPZ> leverData = std::make_shared<InteractDataPZ>();

    InteractablesTest() {
        leverData->ID = "GateLever";
        engine::GameObject& object = Object("Player");
        object.AddComponent<engine::CharacterController>();
        auto* pack = object.AddComponent<BackPackPZ>();
        auto* hand = object.AddComponent<ItemHolderPZ>();
        storage = object.AddComponent<StorageManagerPZ>();
        storage->backpack = engine::Ref<BackPackPZ>(pack);
        storage->holder = engine::Ref<ItemHolderPZ>(hand);
        player = object.AddComponent<PlayerPZ>();
        player->storage = engine::Ref<StorageManagerPZ>(storage);
        engine.RunFrame();
    }

    Lever& SavedLever() {
        // Authored fields first, as the content loader sets them before the object wakes.
        engine::GameObject& object = Object("Lever");
        object.SetActive(false);
        auto* lever = object.AddComponent<Lever>();
        lever->saveState = true;
        lever->data = leverData;
        object.SetActive(true);
        return *lever;
    }
};

TEST_F(InteractablesTest, AMissingRequiredItemStopsEverything) {
    Lever& lever = SavedLever();
    auto key = std::make_shared<ItemDataPZ>();
    key->ID = "Key";
    key->Collect(1);  // owned, but not carried on the back
    lever.RequireItem = key;
    lever.Interact(*player);
    EXPECT_EQ(lever.uses, 0);
    EXPECT_FALSE(settings.HasKey("GateLever_INTERACTED"));
    EXPECT_EQ(key->Quantity(), 1);

    auto* item = Object("KeyItem").AddComponent<ItemPZ>();
    item->Data = key;
    storage->Collect(item);
    lever.Interact(*player);
    EXPECT_EQ(lever.uses, 1);
    EXPECT_EQ(key->Quantity(), 0) << "one of the required item is used up";
}

TEST_F(InteractablesTest, AStoredUseMakesTheNextCreationInertUntilReset) {
    Lever& first = SavedLever();
    first.Interact(*player);
    first.Interact(*player);
    EXPECT_EQ(first.uses, 2) << "within one run the object reacts every time";
    EXPECT_EQ(settings.GetInt("GateLever_INTERACTED"), 1);

    Lever& reloaded = SavedLever();
    reloaded.Interact(*player);
    EXPECT_EQ(reloaded.uses, 0);

    leverData->ResetData();
    Lever& afresh = SavedLever();
    afresh.Interact(*player);
    EXPECT_EQ(afresh.uses, 1);
}

TEST_F(InteractablesTest, AChestStillTakesTheItemStoresItsUseAndTakesTheHeldItem) {
    auto key = std::make_shared<ItemDataPZ>();
    key->ID = "ChestKey";
    key->Collect(2);
    auto* carried = Object("KeyOnBack").AddComponent<ItemPZ>();
    carried->Data = key;
    storage->Collect(carried);
    auto* held = Object("KeyInHand").AddComponent<ItemPZ>();
    held->Data = key;
    storage->ReplaceHolding(held);

    engine::GameObject& object = Object("Chest");
    object.SetActive(false);
    auto* chest = object.AddComponent<ChestPZ>();
    chest->RequireItem = key;
    chest->ThrowItem = true;
    chest->saveState = true;
    chest->data = leverData;
    object.SetActive(true);
    chest->Interact(*player);
    EXPECT_EQ(settings.GetInt("GateLever_INTERACTED"), 1);
    EXPECT_EQ(key->Quantity(), 0) << "one for the use, one for the held item given up";
    EXPECT_EQ(storage->holder->HoldingItem(), nullptr);
    EXPECT_TRUE(held->IsInPool());
}

struct MapButtonTest : InteractablesTest {
    engine::GameObject& parent = Object("ButtonParent");
    engine::GameObject& bridge = Object("Bridge");  // shown by the outside toggler when open
    engine::GameObject& wall = Object("Wall");      // shown by the inside toggler when open

    MapButtonPZ& Button(bool parentActive, bool autoClose) {
        parent.SetActive(parentActive);
        auto* outside = Object("Outside").AddComponent<GroupTogglerPZ>();
        outside->onGroup = engine::Ref<engine::GameObject>(&bridge);
        auto* inside = Object("Inside").AddComponent<GroupTogglerPZ>();
        inside->onGroup = engine::Ref<engine::GameObject>(&wall);
        auto* button = Object("Button").AddComponent<MapButtonPZ>();
        button->objectParent = engine::Ref<engine::GameObject>(&parent);
        button->outsideToggles = {engine::Ref<TogglerPZ>(outside)};
        button->insideToggles = {engine::Ref<TogglerPZ>(inside)};
        button->autoClose = autoClose;
        button->timeWaitClose = 0.5f;
        engine.RunFrame();  // the button puts itself into its start state
        return *button;
    }
};

TEST_F(MapButtonTest, AnOffButtonStartsClosedAndSwitchesBackAfterItsWait) {
    MapButtonPZ& button = Button(false, true);
    EXPECT_EQ(button.TotalToggle(), 2);
    EXPECT_FALSE(bridge.ActiveSelf());
    EXPECT_TRUE(wall.ActiveSelf());
    button.Interact(*player);
    // Snapped on, then both animated open: group togglers open at once.
    EXPECT_TRUE(bridge.ActiveSelf());
    EXPECT_TRUE(wall.ActiveSelf());
    RunSeconds(0.6f);
    EXPECT_FALSE(bridge.ActiveSelf()) << "switched back after the wait";
    EXPECT_TRUE(wall.ActiveSelf());
}

TEST_F(MapButtonTest, AnOnButtonStartsOpenAndNeverClosesByItself) {
    MapButtonPZ& button = Button(true, true);
    EXPECT_TRUE(bridge.ActiveSelf());
    EXPECT_FALSE(wall.ActiveSelf());
    button.Interact(*player);
    EXPECT_TRUE(bridge.ActiveSelf());
    EXPECT_TRUE(wall.ActiveSelf());
    RunSeconds(1.f);
    EXPECT_TRUE(bridge.ActiveSelf());
    EXPECT_TRUE(parent.ActiveSelf()) << "the button never changes its parent's flag";
}

}  // namespace
}  // namespace parkour
