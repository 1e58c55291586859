#pragma once
/// Slots kept for content and later features: a list item showing one data asset, the hat
/// changer and the engagement tracker. None of them acts in this game yet.

#include "data/base_data.h"
#include "engine/component.h"
#include "engine/object.h"
#include "engine/ui.h"

namespace parkour {
class HatDataPZ;
}  // namespace parkour

namespace WLExtension {

/// A list item showing one data asset of type T: its name, description and picture.
template <class T>
class BaseDataView : public engine::Component {
public:
    /// Label for the data's `Name`.
    engine::Ref<engine::ui::Text> nameText;
    /// Label for the data's `Description`.
    engine::Ref<engine::ui::Text> descriptionText;
    /// Picture for the data's `Avatar`.
    engine::Ref<engine::ui::Image> avatarImage;

    /// Shows `data`; has no effect in this game (the item keeps its authored look).
    virtual void SetData(T* /*data*/) {}
};

/// Tracks how the player engages with the game; records nothing in this game.
class EngagementTrack : public engine::Component {};

}  // namespace WLExtension

namespace parkour {

/// Puts a hat on the player; no hats are worn in this game.
class HatManagerPZ : public engine::Component {
public:
    /// Wears `hat`; has no effect.
    void ChangeHat(HatDataPZ* /*hat*/) {}
};

}  // namespace parkour
