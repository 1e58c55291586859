/*
 * Builds one object that carries the data slots side by side, wires a text label into the view,
 * then drives the slots with a skin and a null hat for two frames. The checks confirm which
 * manager is registered and that nothing visible changed.
 */
#include "data/data_hooks.h"

#include <gtest/gtest.h>

#include "data/data_manager.h"
#include "engine/engine.h"

namespace parkour {
namespace {

// The slots content may carry must build into a scene and stay inert there.
TEST(DataHooks, SlotsAttachAndDoNothing) {
    engine::Engine engine;
    auto& object = engine.CreateObject("data");
    auto* manager = object.AddComponent<DataManagerPZ>();
    auto* view = object.AddComponent<WLExtension::BaseDataView<WLExtension::BaseData>>();
    auto* hats = object.AddComponent<HatManagerPZ>();
    object.AddComponent<WLExtension::EngagementTrack>();
    auto* label = object.AddComponent<engine::ui::Text>();
    // Differs from the skin's "Ninja", so a view that wrote the name into its label would fail the
    // last check.
    label->text = "authored";
    view->nameText = label;

    WLExtension::BaseData skin;
    skin.Name = "Ninja";
    view->SetData(&skin);
    hats->ChangeHat(nullptr);
    engine.RunFrames(2);

    EXPECT_EQ(DataManagerPZ::Ins(), manager);
    EXPECT_FALSE(manager->ShopSkins);
    EXPECT_EQ(label->text, "authored");
}

}  // namespace
}  // namespace parkour
