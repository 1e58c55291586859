/*
 * Tests what happens when a player uses a lever, a chest or a map button, or runs into an item.
 * The base fixture builds a player whose storage has a backpack and a holder, and the two derived
 * fixtures add a button with its togglers and items lying about. The levers, the chest and the
 * buttons share one data record, so a stored use lands under a single settings key. Creating a
 * second object from that record therefore plays the part of a later run. Such objects are filled
 * in while inactive and then switched on, because the stored use takes effect when they are
 * created.
 */
#include <memory>

#include "items/items.h"
#include "mechanics/interactables.h"
#include "mechanics/pickups.h"
#include "mechanics/togglers.h"
#include "mechanics_fixture.h"
#include "player/player.h"

namespace parkour {
namespace {

/// A lever whose own reaction only counts.
class Lever : public InteractableObjectPZ {
public:
    // Rises only when Interact gets past its own checks, so an unchanged count means the use was
    // refused.
    int uses = 0;

protected:
    void BeInteract(PlayerPZ&) override { ++uses; }
};

struct InteractablesTest : MechanicsTest {
    PlayerPZ* player = nullptr;
    StorageManagerPZ* storage = nullptr;
    // One ID for whatever a test creates: a use stored by one object is found by the next one made
    // with this record.
    std::shared_ptr<InteractDataPZ> leverData = std::make_shared<InteractDataPZ>();

    // Storage gets its backpack and holder, and the player gets its storage, before the frame at
    // the end runs, so the test bodies begin with a player that is already wired up.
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

    // Each call makes a new object with the same stored key. Calling it again within a test stands
    // for loading the level again, while levers made earlier keep the state they had.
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
    // Owning one key is not enough: the required item has to be found in the storage. The refusal
    // comes before any effect, so no use is counted, nothing is stored and the quantity stays 1.
    lever.Interact(*player);
    EXPECT_EQ(lever.uses, 0);
    EXPECT_FALSE(settings.HasKey("GateLever_INTERACTED"));
    EXPECT_EQ(key->Quantity(), 1);

    auto* item = Object("KeyItem").AddComponent<ItemPZ>();
    item->Data = key;
    // Putting the object in the storage does not raise the owned quantity. It stays at the 1
    // collected above, and the accepted use brings it to 0.
    storage->Collect(item);
    lever.Interact(*player);
    EXPECT_EQ(lever.uses, 1);
    EXPECT_EQ(key->Quantity(), 0) << "one of the required item is used up";
}

TEST_F(InteractablesTest, AStoredUseMakesTheNextCreationInertUntilReset) {
    Lever& first = SavedLever();
    first.Interact(*player);
    // The first use has already written the stored flag, yet this lever reacts again: the flag is
    // looked at when an object is created, not at each use.
    first.Interact(*player);
    EXPECT_EQ(first.uses, 2) << "within one run the object reacts every time";
    EXPECT_EQ(settings.GetInt("GateLever_INTERACTED"), 1);

    Lever& reloaded = SavedLever();
    reloaded.Interact(*player);
    EXPECT_EQ(reloaded.uses, 0);

    // The reset has to come before the next lever is created, since a lever that finds the stored
    // use stays inert.
    leverData->ResetData();
    Lever& afresh = SavedLever();
    afresh.Interact(*player);
    EXPECT_EQ(afresh.uses, 1);
}

TEST_F(InteractablesTest, AChestStillTakesTheItemStoresItsUseAndTakesTheHeldItem) {
    auto key = std::make_shared<ItemDataPZ>();
    key->ID = "ChestKey";
    // Two are owned so that both costs can be seen: 2 minus 1 for the required item minus 1 for
    // the held one leaves 0.
    key->Collect(2);
    auto* carried = Object("KeyOnBack").AddComponent<ItemPZ>();
    carried->Data = key;
    storage->Collect(carried);
    // A second object with the same data. The one on the back meets the requirement, and this one
    // is what the chest takes out of the hand.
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
    // ChestPZ has its own reaction, so this checks that the common steps still run around it: the
    // required item is used up and the use is stored.
    chest->Interact(*player);
    EXPECT_EQ(settings.GetInt("GateLever_INTERACTED"), 1);
    EXPECT_EQ(key->Quantity(), 0) << "one for the use, one for the held item given up";
    EXPECT_EQ(storage->holder->HoldingItem(), nullptr);
    EXPECT_TRUE(held->IsInPool());
}

// The two shown objects make the toggler states visible. A closed start hides the bridge and shows
// the wall, an open start does the reverse, and a press shows both.
struct MapButtonTest : InteractablesTest {
    engine::GameObject& parent = Object("ButtonParent");
    engine::GameObject& bridge = Object("Bridge");  // shown by the outside toggler when open
    engine::GameObject& wall = Object("Wall");      // shown by the inside toggler when open

    // parentActive picks the start state, and stored decides whether uses are saved. Each call
    // creates new togglers but points them at the same bridge and wall, so a later button acts on
    // what an earlier one left.
    MapButtonPZ& Button(bool parentActive, bool autoClose, bool stored = false) {
        parent.SetActive(parentActive);
        auto* outside = Object("Outside").AddComponent<GroupTogglerPZ>();
        outside->onGroup = engine::Ref<engine::GameObject>(&bridge);
        auto* inside = Object("Inside").AddComponent<GroupTogglerPZ>();
        inside->onGroup = engine::Ref<engine::GameObject>(&wall);
        engine::GameObject& object = Object("Button");
        object.SetActive(false);
        auto* button = object.AddComponent<MapButtonPZ>();
        button->saveState = stored;
        button->data = leverData;
        object.SetActive(true);
        // These references can follow the activation because the start state is only applied in
        // the frame below. saveState and data cannot wait, as they decide whether the button wakes
        // up inert.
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
    // 0.6 s is 36 frames, a little past the 30 frames of the button's 0.5 s wait.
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
    // Twice the wait passes with autoClose set, and the bridge still stays: only a button that
    // started off switches back.
    RunSeconds(1.f);
    EXPECT_TRUE(bridge.ActiveSelf());
    EXPECT_TRUE(parent.ActiveSelf()) << "the button never changes its parent's flag";
}

// A gate opened with a key stays open in the next run: the stored button is inert, so it
// must not put its togglers back into a closed start.
TEST_F(MapButtonTest, AButtonUsedInAnEarlierRunStartsWithEveryTogglerOpen) {
    // No automatic closing here, so the first run ends with both objects shown.
    MapButtonPZ& first = Button(false, false, true);
    EXPECT_FALSE(bridge.ActiveSelf());
    first.Interact(*player);
    EXPECT_EQ(settings.GetInt("GateLever_INTERACTED"), 1);

    // Without the stored use, an inactive parent would hide the bridge and an active one would
    // hide the wall. Trying both shows that the stored use overrides either start.
    for (const bool parentActive : {false, true}) {
        SCOPED_TRACE(parentActive);
        MapButtonPZ& reloaded = Button(parentActive, true, true);
        EXPECT_TRUE(bridge.ActiveSelf());
        EXPECT_TRUE(wall.ActiveSelf());
        reloaded.Interact(*player);
        RunSeconds(1.f);
        EXPECT_TRUE(bridge.ActiveSelf()) << "inert: no use, so no switch back either";
    }
}

struct PickupTest : InteractablesTest {
    // Builds an item with a trigger collider and a pickup, all in place before the object wakes.
    // Whether it is holdable decides if it goes to the hand or to the back.
    ItemPZ& Lying(const std::string& id, bool holdable) {
        engine::GameObject& object = Object(id + " Lying");
        object.SetActive(false);
        object.AddComponent<engine::BoxCollider>()->SetIsTrigger(true);
        auto* item = object.AddComponent<ItemPZ>();
        item->Data = std::make_shared<ItemDataPZ>();
        item->Data->ID = id;
        item->Data->Holdable = holdable;
        object.AddComponent<ItemPickupPZ>();
        object.SetActive(true);
        return *item;
    }
    // Calls the pickup's handler directly, so a test needs no real overlap and can repeat a
    // contact at will.
    void RunInto(ItemPZ& item) { item.GetComponent<ItemPickupPZ>()->OnPlayerEnter(*player); }
};

TEST_F(PickupTest, AnItemGoesToTheHandOrTheBackOnceAndCountsOneMore) {
    ItemPZ& key = Lying("Key", false);
    ItemPZ& torch = Lying("Torch", true);
    // Placed away from the origin, so the zero local position checked at the end can only come
    // from the pickup moving it.
    torch.GetTransform().SetPosition({2.f, 0.f, 3.f});
    torch.carryType = CarryType::Rocket;
    EXPECT_EQ(storage->CarryingType(), CarryType::Normal) << "empty hands";
    RunInto(key);
    RunInto(key);  // its trigger reports the player again: taken already
    RunInto(torch);
    // The pickup itself adds one to the owned quantity, which putting an item into the storage
    // does not do. The repeated contact adds nothing.
    EXPECT_EQ(key.Data->Quantity(), 1);
    EXPECT_EQ(torch.Data->Quantity(), 1);
    EXPECT_TRUE(storage->HasItem(key.Data.get()));
    EXPECT_EQ(storage->backpack->collectedItems().size(), 1u);
    EXPECT_EQ(storage->holder->HoldingItem(), &torch);
    EXPECT_EQ(storage->CarryingType(), CarryType::Rocket) << "what the held item asks for";
    EXPECT_FALSE(key.GetComponent<engine::Collider>()->Enabled());
    // Without a model the items hang on the player itself, so they follow it; the held one
    // is brought into the hand rather than left where it lay.
    EXPECT_EQ(key.GetTransform().Parent(), &player->GetTransform());
    EXPECT_EQ(torch.GetTransform().Parent(), &player->GetTransform());
    EXPECT_EQ(torch.GetTransform().LocalPosition(), glm::vec3(0.f));
}

TEST_F(PickupTest, AnItemWithoutDataIsLeftLying) {
    ItemPZ& empty = Lying("Nothing", false);
    // Cleared only after creation, because Lying writes the ID and the holdable flag through Data.
    empty.Data = nullptr;
    RunInto(empty);
    EXPECT_FALSE(empty.GetComponent<ItemPickupPZ>()->IsTaken());
    EXPECT_TRUE(storage->backpack->collectedItems().empty());
}

}  // namespace
}  // namespace parkour
