#pragma once
/// Tabs, the endless scroll family and the level selector built on it, kept for content. The
/// game shows its lists with `ListItemView`; these do nothing but hold what is given to them.

#include <string>
#include <utility>

#include "engine/asset.h"
#include "engine/component.h"
#include "engine/event.h"
#include "engine/object.h"
#include "engine/ui.h"

namespace WLExtension {

/// A tab of a tabbed popup holding one `T`; only `Data` does anything.
template <class T>
class BaseTab : public engine::Component {
public:
    /// The tab's title label.
    engine::Ref<engine::ui::Text> titleText;
    /// The tab's background image.
    engine::Ref<engine::ui::Image> backgroundImage;
    /// Background while selected and while not, resource paths.
    std::string selectedSprite;
    std::string unselectedSprite;
    /// Whether the tab is the selected one; nothing changes it.
    bool isSelected = false;
    /// Would be raised when the tab is chosen; nothing raises it.
    engine::Event<BaseTab*> OnSelect;

    /// The value held by the tab.
    const T& Data() const { return data_; }
    void SetData(T data) { data_ = std::move(data); }
    /// Does nothing.
    virtual void Select(bool /*selected*/) {}

private:
    T data_{};
};

/// An endless scroll list that recycles its rows; shows nothing.
class DynamicScroll : public engine::Component {};
/// A row of a `DynamicScroll`; shows nothing.
class DynamicScrollObject : public engine::Component {};
/// Scroll notifications of a `DynamicScroll`; raises nothing.
class DynamicScrollRectEvent : public engine::Component {};

/// One level of the level selector; holds nothing.
class SelectLevelItemData : public engine::Asset {};
/// The levels of the level selector; holds nothing.
class ListSelectLevelItemData : public engine::Asset {};
/// The level selector panel; selects nothing.
class SelectLevelPanel : public engine::Component {};
/// A row of level buttons; shows nothing.
class SelectLevelItemRow : public engine::Component {};
/// One level button; shows nothing.
class SelectLevelItem : public engine::Component {};
/// The sample scroll list; shows nothing.
class ExampleScroll : public engine::Component {};

}  // namespace WLExtension
