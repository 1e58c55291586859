#pragma once
/// List views: a column (or grid) of item components, one per data record, made from one
/// object template and recycled between displays instead of destroyed.

#include <algorithm>
#include <deque>
#include <type_traits>
#include <vector>

#include "engine/component.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/object.h"
#include "engine/resources.h"
#include "engine/template_ref.h"
#include "engine/transform.h"

namespace WLExtension {

/// Base of the items of a list view; `T` is the data record an item shows.
template <class T>
class ItemView : public engine::Component {
public:
    /// The record shown; the base never fills it.
    const T& HoldingData() const { return holdingData_; }
    /// The item's place in the list; the base never fills it.
    int Index() const { return index_; }

    /// Shows `data`, the record at `index`; derived items fill their widgets here. A reused
    /// item keeps what its previous call left until this runs again.
    virtual void SetData(const T& /*data*/, int /*index*/) {}
    /// Clears the item's look; does nothing in the base.
    virtual void ResetView() {}

protected:
    ItemView() = default;

private:
    T holdingData_{};
    int index_ = 0;
};

/// Shows a list of `Z` records as `T` items under `itemParent`. Items hidden by one display
/// are reused by the next, oldest hidden first; new ones are made from `itemTemplate` only
/// when none is left. The list never destroys an item.
template <class T, class Z>
class ListItemView : public engine::Component {
    static_assert(std::is_base_of_v<ItemView<Z>, T>, "list items derive from ItemView<Z>");

public:
    /// The template new items are made from.
    engine::TemplateRef<T> itemTemplate;
    /// Where new items are made (a root of the active scene when empty).
    engine::Ref<engine::Transform> itemParent;
    /// Hidden items waiting for reuse, oldest first.
    std::deque<engine::Ref<T>> unuseItems;
    /// The items shown, in display order.
    std::vector<engine::Ref<T>> usingItems;

    /// Hides every item, then shows one item per record, in order, reusing hidden items first.
    void Display(const std::vector<Z>& datas) {
        ResetView();
        for (std::size_t i = 0; i < datas.size(); ++i) {
            T* item = TakeUnusedItem();
            if (!item) item = MakeItem();
            if (!item) continue;  // no template to make one from (already reported)
            const int index = static_cast<int>(i);
            usingItems.emplace_back(item);
            item->SetData(datas[i], index);
            OnItemSpawned(item);
            OnItemDisplayed(item, index);
        }
        OnDisplay();
    }

    /// Hides every shown item and keeps it for reuse.
    void ResetView() {
        for (const engine::Ref<T>& entry : usingItems) {
            T* item = entry.Get();
            if (!item) continue;  // destroyed by someone else meanwhile
            item->GetGameObject().SetActive(false);
            unuseItems.emplace_back(item);
        }
        usingItems.clear();
    }

    /// Adds `item` to the shown items unless it is there already.
    void AddUseItem(T* item) {
        if (item && !Contains(usingItems, item)) usingItems.emplace_back(item);
    }

    /// Moves `item` from the shown items (when there) to the hidden ones and deactivates it.
    void AddUnuseItem(T* item) {
        if (!item) return;
        std::erase_if(usingItems, [item](const engine::Ref<T>& entry) { return entry == item; });
        if (!Contains(unuseItems, item)) unuseItems.emplace_back(item);
        item->GetGameObject().SetActive(false);
    }

    /// Yields nothing: nothing reads the shown items through it.
    std::vector<T*> UsingItems() const { return {}; }

protected:
    /// After every display; does nothing in the base.
    virtual void OnDisplay() {}
    /// For every item shown by a display, new or reused; does nothing in the base.
    virtual void OnItemSpawned(T* /*item*/) {}
    /// For every item shown, with its index; does nothing in the base.
    virtual void OnItemDisplayed(T* /*item*/, int /*index*/) {}

private:
    template <class Items>
    static bool Contains(const Items& items, const T* item) {
        return std::any_of(items.begin(), items.end(),
                           [item](const engine::Ref<T>& entry) { return entry == item; });
    }

    /// The oldest hidden item, activated; null when none is left.
    T* TakeUnusedItem() {
        while (!unuseItems.empty()) {
            T* item = unuseItems.front().Get();
            unuseItems.pop_front();
            if (!item) continue;  // destroyed by someone else meanwhile
            item->GetGameObject().SetActive(true);
            return item;
        }
        return nullptr;
    }

    T* MakeItem() {
        auto* resources = GetEngine().template Get<engine::Resources>();
        if (!resources) {
            engine::Log::Error("\"" + Name() + "\": cannot make list items: no resources");
            return nullptr;
        }
        return resources->Instantiate(itemTemplate, itemParent.Get());
    }
};

}  // namespace WLExtension
