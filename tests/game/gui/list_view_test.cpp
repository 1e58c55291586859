/*
 * Puts a list view through repeated displays and checks which items it makes, reuses, hides and
 * reports. A display first moves the items in use behind those already hidden, then takes one from
 * the front for each record, and makes a new one when none is left. NameItem keeps the last record
 * it was given and NameList logs its hooks as text, so both reuse order and call order can be
 * compared directly. The fixture parses its item template from inline JSON.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/engine_types.h"
#include "engine/resources.h"
#include "engine/template_ref.h"
#include "engine/type_registry.h"
#include "gui/list_item_view.h"

namespace WLExtension::testing {
namespace {

/// An item that remembers what it was last given.
class NameItem : public ItemView<std::string> {
public:
    std::string shown;
    int shownIndex = -1;
    int sets = 0;
    void SetData(const std::string& data, int index) override {
        shown = data;
        shownIndex = index;
        ++sets;
    }
};

/// A list that writes down its hooks.
class NameList : public ListItemView<NameItem, std::string> {
public:
    std::vector<std::string> calls;

protected:
    void OnDisplay() override { calls.push_back("display"); }
    // The text is read inside the hook, so "spawned a0" can be logged only if the item got its
    // record before the hook ran.
    void OnItemSpawned(NameItem* item) override { calls.push_back("spawned " + item->shown); }
    void OnItemDisplayed(NameItem* item, int index) override {
        calls.push_back("displayed " + item->shown + " " + std::to_string(index));
    }
};

struct ListViewTest : ::testing::Test {
    // Registers in its constructor so that the registry is already full when the next member, the
    // resources, receives it.
    struct FilledRegistry {
        engine::TypeRegistry types;
        FilledRegistry() {
            engine::RegisterEngineTypes(types);
            types.Component<NameItem>("NameItem");
        }
    };
    FilledRegistry registry;  // before the engine, which tears its objects down first
    engine::Resources resources{PARKOUR_CONTENT_DIR, registry.types};
    engine::Engine engine;
    engine::GameObject& content = engine.CreateObject("Content");
    NameList* list = engine.CreateObject("List").AddComponent<NameList>();

    ListViewTest() {
        engine.Provide<engine::Resources>(&resources);
        // The "NameItem" type in the JSON must match the name registered in FilledRegistry, or the
        // template has no such component to build.
        list->itemTemplate = engine::TemplateRef<NameItem>(std::make_shared<engine::Template>(
            "test/NameItem",
            nlohmann::json::parse(R"({"name": "Item", "components": [{"type": "NameItem"}]})")));
        // New items become children of Content, which is what ItemsMade counts.
        list->itemParent = &content.GetTransform();
    }

    // Records(3, "b") gives b0, b1, b2. A different prefix for each display shows which one last
    // filled an item.
    static std::vector<std::string> Records(int count, const std::string& prefix) {
        std::vector<std::string> records;
        for (int i = 0; i < count; ++i) records.push_back(prefix + std::to_string(i));
        return records;
    }
    // Returns plain pointers in display order, so tests compare the identity of the items and not
    // just their text.
    std::vector<NameItem*> Shown() const {
        std::vector<NameItem*> items;
        for (const auto& item : list->usingItems) items.push_back(item.Get());
        return items;
    }
    // Hidden items stay children of the parent, so this counts the items made so far, shown or
    // not, less those destroyed.
    int ItemsMade() const { return content.GetTransform().ChildCount(); }
};

TEST_F(ListViewTest, FiveThenThreeThenFiveRecordsMakeFiveItemsReusedInHidingOrder) {
    list->Display(Records(5, "a"));
    ASSERT_EQ(ItemsMade(), 5);
    // Remembers the five items by address; the later displays are judged by where these same
    // objects turn up.
    const std::vector<NameItem*> first = Shown();
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(first[i]->shown, "a" + std::to_string(i));
        EXPECT_EQ(first[i]->shownIndex, i);
    }

    list->Display(Records(3, "b"));
    EXPECT_EQ(ItemsMade(), 5);
    EXPECT_EQ(Shown(), (std::vector<NameItem*>{first[0], first[1], first[2]}))
        << "the first three hidden are reused, oldest first";
    ASSERT_EQ(list->unuseItems.size(), 2u);
    EXPECT_EQ(list->unuseItems[0].Get(), first[3]);
    EXPECT_EQ(list->unuseItems[1].Get(), first[4]);
    EXPECT_FALSE(first[3]->GetGameObject().ActiveSelf());
    EXPECT_EQ(first[3]->shown, "a3") << "a hidden item keeps its last look";

    list->Display(Records(5, "c"));
    EXPECT_EQ(ItemsMade(), 5) << "no item is made while hidden ones are left";
    // Hidden by the second display: 3 and 4 (left over), then 0, 1, 2 (hidden at its start).
    EXPECT_EQ(Shown(), (std::vector<NameItem*>{first[3], first[4], first[0], first[1], first[2]}));
    for (NameItem* item : Shown()) EXPECT_TRUE(item->GetGameObject().ActiveSelf());
    EXPECT_TRUE(list->unuseItems.empty());
    EXPECT_EQ(first[3]->shown, "c0");
    EXPECT_EQ(first[3]->shownIndex, 0);
}

TEST_F(ListViewTest, EveryDisplayedItemIsReportedNewOrReusedAndAnEmptyListOnlyDisplays) {
    list->Display(Records(2, "a"));
    list->Display(Records(2, "b"));
    // The second display makes no items, yet "spawned" is logged for b0 and b1 too: that hook also
    // runs for reused items. "display" comes once, after the last item.
    EXPECT_EQ(list->calls,
              (std::vector<std::string>{"spawned a0", "displayed a0 0", "spawned a1",
                                        "displayed a1 1", "display", "spawned b0", "displayed b0 0",
                                        "spawned b1", "displayed b1 1", "display"}));
    list->calls.clear();
    // With no records the item hooks stay silent, but both items still move to the hidden list and
    // are switched off.
    list->Display({});
    EXPECT_EQ(list->calls, (std::vector<std::string>{"display"}));
    EXPECT_TRUE(list->usingItems.empty());
    EXPECT_EQ(list->unuseItems.size(), 2u);
    for (const auto& item : list->unuseItems) EXPECT_FALSE(item->GetGameObject().ActiveSelf());
    EXPECT_TRUE(list->UsingItems().empty());
}

TEST_F(ListViewTest, AddingAndRemovingItemsByHandNeverListsOneTwice) {
    list->Display(Records(2, "a"));
    const std::vector<NameItem*> items = Shown();
    // This item is already in use, so adding it again must change neither the count nor the order.
    list->AddUseItem(items[0]);
    EXPECT_EQ(Shown(), items);

    // The first call moves the item from the used to the hidden list and switches it off; the
    // second finds it there and must not add it again.
    list->AddUnuseItem(items[0]);
    list->AddUnuseItem(items[0]);
    EXPECT_EQ(Shown(), (std::vector<NameItem*>{items[1]}));
    ASSERT_EQ(list->unuseItems.size(), 1u);
    EXPECT_FALSE(items[0]->GetGameObject().ActiveSelf());
    // Null is ignored by both calls and leaves no empty entry behind.
    list->AddUseItem(nullptr);
    list->AddUnuseItem(nullptr);
    EXPECT_EQ(list->unuseItems.size(), 1u);
}

TEST_F(ListViewTest, ItemsDestroyedElsewhereAreSkippedAndAMissingTemplateMakesNone) {
    list->Display(Records(3, "a"));
    const std::vector<NameItem*> items = Shown();
    list->Display({});
    // The item is destroyed while it waits at the front of the hidden list. The frame completes
    // the destruction, so the next display meets a dead reference first and must pass over it to
    // items 1 and 2.
    engine.Destroy(&items[0]->GetGameObject());
    engine.RunFrame();
    list->Display(Records(2, "b"));
    EXPECT_EQ(Shown(), (std::vector<NameItem*>{items[1], items[2]}));

    list->itemTemplate = nullptr;
    // Four records meet two items and no template: c0 and c1 are shown, while c2 and c3 get no
    // item.
    list->Display(Records(4, "c"));
    EXPECT_EQ(Shown(), (std::vector<NameItem*>{items[1], items[2]}))
        << "records beyond the items left are skipped";
    EXPECT_EQ(items[2]->shown, "c1");
}

}  // namespace
}  // namespace WLExtension::testing
