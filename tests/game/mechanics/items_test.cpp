/*
 * Checks how item quantities are stored and reported, how a pack stacks and returns items, and how
 * a storage moves an item from its pack to the hand. An item object that is carried and the owned
 * quantity of its data are separate things: the first is moved between pack and hand, the second
 * is an integer in the settings under the data's ID. The collect and consume events belong to the
 * class and not to one data object, so each test that listens removes its listeners before it
 * ends.
 */
#include <climits>
#include <memory>

#include "items/items.h"
#include "mechanics_fixture.h"

namespace parkour {
namespace {

struct ItemsTest : MechanicsTest {
    std::shared_ptr<ItemDataPZ> Data(const std::string& id) {
        auto data = std::make_shared<ItemDataPZ>();
        data->ID = id;
        return data;
    }
    // The item gets its data but no mover or graphic, which these tests do without. Items may
    // share one data object, as the two coins do below.
    ItemPZ& Item(const std::shared_ptr<ItemDataPZ>& data) {
        engine::GameObject& object = Object("Item " + data->ID);
        auto* item = object.AddComponent<ItemPZ>();
        item->Data = data;
        return *item;
    }
};

TEST_F(ItemsTest, QuantitiesLiveUnderTheItemsKeyAndStopAtZero) {
    auto key = Data("Key");
    std::vector<int> events;
    const auto collected =
        ItemDataPZ::OnCollect.Add([&](ItemDataPZ*, int n) { events.push_back(n); });
    // Scaled by -100 so that both kinds of event can share one list: consuming 1 would show as
    // -100, while collecting -5 shows as -5.
    const auto consumed =
        ItemDataPZ::OnConsume.Add([&](ItemDataPZ*, int n) { events.push_back(-100 * n); });

    EXPECT_EQ(key->Quantity(), 0);
    // Consuming more than is owned is refused as a whole, and the listeners hear nothing of it.
    EXPECT_FALSE(key->Consume(1));
    EXPECT_TRUE(events.empty());

    key->Collect(3);
    EXPECT_EQ(settings.GetInt("Key_QTY", -1), 3);
    // The stored quantity stops at zero (3 - 5 gives 0), but the event still carries the -5 that
    // was asked for.
    key->Collect(-5);
    EXPECT_EQ(key->Quantity(), 0);
    EXPECT_EQ(events, (std::vector<int>{3, -5}));

    key->Collect(2);
    EXPECT_TRUE(key->Consume(2));
    EXPECT_EQ(key->Quantity(), 0);
    key->ResetData();
    // A reset removes the key itself; a stored zero would fail here.
    EXPECT_FALSE(settings.HasKey("Key_QTY"));
    // The listeners capture locals by reference and the event outlives this test, so leaving them
    // registered would let a later test call into a dead stack frame.
    ItemDataPZ::OnCollect.Remove(collected);
    ItemDataPZ::OnConsume.Remove(consumed);
}

TEST_F(ItemsTest, AnInfiniteItemNeverRunsOutAndRaisesNothing) {
    auto ammo = Data("Ammo");
    ammo->InfinityQuantity = true;
    int events = 0;
    const auto collected = ItemDataPZ::OnCollect.Add([&](ItemDataPZ*, int) { ++events; });
    const auto consumed = ItemDataPZ::OnConsume.Add([&](ItemDataPZ*, int) { ++events; });
    EXPECT_EQ(ammo->Quantity(), INT_MAX);
    ammo->Collect(4);
    EXPECT_TRUE(ammo->Consume(1000));
    EXPECT_EQ(events, 0);
    // Neither collecting nor consuming writes a quantity, so switching the flag on leaves nothing
    // behind in the settings.
    EXPECT_FALSE(settings.HasKey("Ammo_QTY"));
    ItemDataPZ::OnCollect.Remove(collected);
    ItemDataPZ::OnConsume.Remove(consumed);
}

TEST_F(ItemsTest, TheBackPackStacksBackwardsAndPopsTheLatest) {
    auto* pack = Object("Pack").AddComponent<BackPackPZ>();
    pack->distance = 0.5f;
    engine::Transform& slot = Object("Back").GetTransform();
    pack->SetNewSlot(&slot);
    auto coin = Data("Coin");
    ItemPZ& first = Item(coin);
    ItemPZ& second = Item(Data("Gem"));
    ItemPZ& third = Item(coin);
    pack->Collect({&first, &second, &third});
    EXPECT_EQ(first.GetTransform().LocalPosition(), glm::vec3(0, 0, 0));
    EXPECT_EQ(second.GetTransform().LocalPosition(), glm::vec3(0, 0, -0.5f));
    // Each place is `distance` further back than the one before: the third item has index 2, and 2
    // x 0.5 gives z = -1.
    EXPECT_EQ(third.GetTransform().LocalPosition(), glm::vec3(0, 0, -1.f));
    EXPECT_TRUE(pack->HasItem(coin.get()));

    EXPECT_EQ(pack->PopLast(), &third);
    EXPECT_EQ(pack->TryPop("Coin"), &first) << "the earlier of two";
    EXPECT_EQ(pack->PopLast(), &second);
    // Popping an empty pack gives null, so callers have to check the result.
    EXPECT_EQ(pack->PopLast(), nullptr);
    EXPECT_FALSE(pack->CanPop());
}

TEST_F(ItemsTest, TheStorageHoldsFromThePackAndKeepsAnItemItCannotUse) {
    engine::GameObject& object = Object("Storage");
    auto* pack = object.AddComponent<BackPackPZ>();
    auto* hand = object.AddComponent<ItemHolderPZ>();
    engine::GameObject& owner = Object("Player");
    auto* storage = owner.AddComponent<StorageManagerPZ>();  // before its fields: set them first
    storage->backpack = engine::Ref<BackPackPZ>(pack);
    storage->holder = engine::Ref<ItemHolderPZ>(hand);
    // Called by hand because the component was added before its pack and holder were set; here it
    // runs with both in place.
    storage->Awake();
    int changes = 0;
    storage->OnChangeHolding.Add([&] { ++changes; });

    auto torch = Data("Torch");
    ItemPZ& item = Item(torch);
    storage->Collect(&item);
    EXPECT_TRUE(storage->HoldIfContain(torch.get()));
    EXPECT_EQ(hand->HoldingItem(), &item);
    EXPECT_EQ(changes, 3) << "one for the collect, the hold twice (forwarded and direct)";
    EXPECT_FALSE(storage->HasItem(torch.get())) << "the hand is not searched";

    // The torch was put in the pack as an object, which did not raise its owned quantity.
    // Consuming therefore fails and the item stays in the hand.
    storage->ConsumeHoldingItem();  // none owned
    EXPECT_EQ(hand->HoldingItem(), &item);
    // Raises the owned quantity to 1, which is what the next call spends before it lets go of the
    // item.
    torch->Collect(1);
    storage->ConsumeHoldingItem();
    EXPECT_EQ(hand->HoldingItem(), nullptr);
    EXPECT_TRUE(item.IsInPool());
}

}  // namespace
}  // namespace parkour
