#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine/ui.h"

namespace engine::ui {
namespace {

// A screen that counts the clicks of a button it does not own.
class ClickCounter : public Component {
public:
    int clicks = 0;
};

struct ButtonTest : ::testing::Test {
    Engine engine;
    Button* button = engine.CreateObject("Play").AddComponent<Button>();
    ClickCounter* counter = engine.CreateObject("Screen").AddComponent<ClickCounter>();
};

TEST_F(ButtonTest, ClickReachesALiveListener) {
    button->onClick.Add(*counter, [c = counter] { ++c->clicks; });
    EXPECT_TRUE(button->Click());
    EXPECT_EQ(counter->clicks, 1);
}

TEST_F(ButtonTest, ClickIntoADestroyedListenerCallsNothing) {
    // The listener reads the counter's memory: calling it after the screen is gone would be
    // a use after free.
    button->onClick.Add(*counter, [c = counter] { ++c->clicks; });
    engine.Destroy(&counter->GetGameObject());
    engine.RunFrame();
    EXPECT_TRUE(button->Click());
    EXPECT_EQ(button->onClick.ListenerCount(), 0u);
}

TEST_F(ButtonTest, ListenerBoundToTheScreenObjectDropsWithIt) {
    GameObject& screen = counter->GetGameObject();
    int clicks = 0;
    button->onClick.Add(screen, [&clicks] { ++clicks; });
    button->onClick.Add([&clicks] { clicks += 10; });
    engine.Destroy(&screen);
    engine.RunFrame();
    button->Click();
    EXPECT_EQ(clicks, 10) << "the unbound listener still runs";
}

}  // namespace
}  // namespace engine::ui
