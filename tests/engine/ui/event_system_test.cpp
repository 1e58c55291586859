/*
 * Checks how pointer input finds interface elements and becomes presses, clicks and drags. Each
 * test builds canvases and elements through the fixture, then queries hits directly or sends
 * pointer calls, taps or queued touches, the queued ones taking effect when a frame runs. Results
 * are read from click counters, button state, tap results and a journal filled by recorders.
 * Pointer positions are screen coordinates with the canvas centre at (960, 540), while elements
 * are placed by offsets from their parent's centre.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/input.h"
#include "ui_fixture.h"

namespace engine::ui {
namespace {

using Journal = std::vector<std::string>;

std::vector<std::string> Names(const std::vector<RaycastResult>& hits) {
    std::vector<std::string> names;
    for (const RaycastResult& hit : hits) names.push_back(hit.gameObject->Name());
    return names;
}

// Canvas sortOrder decides first, and equal orders fall back on the canvases' place among the
// scene's roots. The panels share a centre but differ in size, so one point can hit all of them or
// only the largest.
TEST_F(UiTest, HitTestingTakesTheTopMostGraphicByCanvasOrderThenSiblingOrder) {
    GameObject& back = MakeCanvas("Back", 0);
    GameObject& front = MakeCanvas("Front", 5);
    GameObject& later = MakeCanvas("Later", 0);  // same order as Back, made after it
    MakePanel("BackPanel", back, {0, 0}, {400, 400});
    MakePanel("FrontPanel", front, {0, 0}, {200, 200});
    MakePanel("LaterPanel", later, {0, 0}, {300, 300});
    const glm::vec2 centre{960, 540};

    EXPECT_EQ(Names(events->RaycastAll(centre)),
              (std::vector<std::string>{"FrontPanel", "LaterPanel", "BackPanel"}));
    // 175 to the right is beyond the half widths of FrontPanel (100) and LaterPanel (150) but
    // inside BackPanel's 200.
    EXPECT_EQ(Names(events->RaycastAll(centre + glm::vec2(175, 0))),
              (std::vector<std::string>{"BackPanel"}));
    EXPECT_TRUE(events->RaycastAll({10, 10}).empty());

    front.GetComponent<Canvas>()->sortOrder = -1;
    EXPECT_EQ(Names(events->RaycastAll(centre)),
              (std::vector<std::string>{"LaterPanel", "BackPanel", "FrontPanel"}));
    later.GetTransform().SetAsFirstSibling();  // among the scene's roots: now below Back
    EXPECT_EQ(events->Raycast(centre)->Name(), "BackPanel");
}

TEST_F(UiTest, LaterSiblingsAndChildrenAreOnTopAndReorderingChangesTheHit) {
    GameObject& canvas = MakeCanvas("Screen");
    GameObject& first = MakePanel("First", canvas, {0, 0}, {200, 200});
    MakePanel("Second", canvas, {50, 0}, {200, 200});
    // First spans x 860 to 1060 and Second 910 to 1110, so 980 lies in both. The later FirstChild
    // spans 935 to 985 and holds it too.
    const glm::vec2 overlap{980, 540};
    EXPECT_EQ(events->Raycast(overlap)->Name(), "Second");

    first.GetTransform().SetAsLastSibling();
    EXPECT_EQ(events->Raycast(overlap)->Name(), "First");
    MakePanel("FirstChild", first, {0, 0}, {50, 50});
    EXPECT_EQ(events->Raycast(overlap)->Name(), "FirstChild");

    // What takes no pointers, or is switched off, is looked through.
    first.GetTransform().Find("FirstChild")->GetGameObject().GetComponent<Image>()->raycastTarget =
        false;
    first.GetComponent<Image>()->SetEnabled(false);
    EXPECT_EQ(events->Raycast(overlap)->Name(), "Second");
    canvas.GetTransform().Find("Second")->GetGameObject().SetActive(false);
    EXPECT_EQ(events->Raycast(overlap), nullptr);
    // The canvas goes off before First's image comes back on, so an enabled target lies under the
    // point and the null result can come only from the canvas.
    canvas.GetComponent<Canvas>()->SetEnabled(false);
    first.GetComponent<Image>()->SetEnabled(true);
    EXPECT_EQ(events->Raycast(overlap), nullptr) << "a switched-off canvas takes nothing";
}

TEST_F(UiTest, APressGoesToTheNearestReceiverAboveTheHitAndAPopupCoversTheButtonsUnderIt) {
    GameObject& canvas = MakeCanvas("Menu");
    int clicks = 0;
    Button& play = MakeButton("Play", canvas, {0, 0}, {300, 100}, &clicks);
    GameObject& label = MakeElement("Label", play.GetGameObject(), {0, 0}, {280, 80});
    label.AddComponent<Text>()->text = "PLAY";

    // The label is the top-most hit but takes no press, so the search for a receiver climbs its
    // parents to the button. The result keeps both objects.
    TapResult tap = events->Tap(Centre(play.GetGameObject()));
    EXPECT_EQ(tap.hit.Get(), &label);
    EXPECT_EQ(tap.pressed.Get(), &play.GetGameObject());
    EXPECT_EQ(tap.clicked.Get(), &play.GetGameObject());
    EXPECT_EQ(clicks, 1);

    // A popup's background on a canvas above takes the press, though nothing on it listens.
    GameObject& popup = MakeCanvas("Popup", 10);
    // The search climbs only the shade's own parents and never drops to the canvas below, so hit
    // is set while pressed and clicked stay empty.
    GameObject& shade = MakePanel("Shade", popup, {0, 0}, {1920, 1080});
    tap = events->Tap(Centre(play.GetGameObject()));
    EXPECT_EQ(tap.hit.Get(), &shade);
    EXPECT_FALSE(tap.pressed);
    EXPECT_FALSE(tap.clicked);
    EXPECT_EQ(clicks, 1);
}

TEST_F(UiTest, ANonInteractableButtonIsNotClickedButStillCoversWhatIsUnderIt) {
    GameObject& canvas = MakeCanvas("Menu");
    int underClicks = 0, clicks = 0;
    MakeButton("Under", canvas, {0, 0}, {200, 100}, &underClicks);
    Button& button = MakeButton("Ok", canvas, {0, 0}, {200, 100}, &clicks);
    button.interactable = false;
    const glm::vec2 centre = Centre(button.GetGameObject());

    events->PointerDown(0, centre);
    EXPECT_FALSE(button.IsPressed());
    events->PointerUp(0, centre);
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(underClicks, 0);
    EXPECT_FALSE(button.Click());
    engine.RunFrame();
    EXPECT_EQ(button.TargetGraphic()->Tint(), button.disabledColor);

    // A canvas group above that is not interactable switches it off the same way.
    button.interactable = true;
    canvas.AddComponent<CanvasGroup>()->interactable = false;
    EXPECT_FALSE(button.IsInteractable());
    events->Tap(centre);
    EXPECT_EQ(clicks, 0);
    canvas.GetComponent<CanvasGroup>()->interactable = true;
    events->Tap(centre);
    EXPECT_EQ(clicks, 1);
}

// The popup stops the tap only if its own group blocks raycasts and, unless it ignores parent
// groups, the layer's group blocks too. The third and fourth cases differ only in that flag: with
// it off the layer's false wins, with it on the popup's true does.
TEST_F(UiTest, ACanvasGroupThatLetsPointersThroughUncoversTheButtonUnderIt) {
    struct Case {
        const char* name;
        bool parentBlocks;
        bool popupBlocks;
        bool popupIgnoresParents;
        bool clicked;
    };
    const Case cases[] = {
        {"blocking popup", true, true, false, false},
        {"popup that lets pointers through", true, false, false, true},
        {"parent group lets through", false, true, false, true},
        {"popup ignores its parent's group", false, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject& canvas = MakeCanvas("Game");
        int clicks = 0;
        Button& button = MakeButton("Jump", canvas, {0, 0}, {200, 200}, &clicks);
        GameObject& layer = MakeElement("Layer", canvas, {0, 0}, {1920, 1080});
        layer.AddComponent<CanvasGroup>()->blocksRaycasts = c.parentBlocks;
        GameObject& popup = MakePanel("Popup", layer, {0, 0}, {600, 600});
        auto* group = popup.AddComponent<CanvasGroup>();
        group->blocksRaycasts = c.popupBlocks;
        group->ignoreParentGroups = c.popupIgnoresParents;

        events->Tap(Centre(button.GetGameObject()));
        EXPECT_EQ(clicks, c.clicked ? 1 : 0);
        // The frame after Destroy clears the old canvas before the next case. Its button must not
        // outlive clicks, a local of this loop pass whose address MakeButton was given.
        engine.Destroy(&canvas);
        engine.RunFrame();
    }
}

TEST_F(UiTest, APressReleasedOutsideItsButtonIsNoClick) {
    GameObject& canvas = MakeCanvas("Menu");
    int clicks = 0;
    Button& button = MakeButton("Ok", canvas, {0, 0}, {200, 100}, &clicks);
    const glm::vec2 centre = Centre(button.GetGameObject());
    const glm::vec2 outside = centre + glm::vec2(400, 0);

    events->PointerDown(0, centre);
    EXPECT_TRUE(button.IsPressed());
    EXPECT_EQ(button.TargetGraphic()->Tint(), button.pressedColor);
    // The release goes to the object that took the press, not to what lies under the pointer. That
    // is how the button drops its pressed state although the finger lifts 400 from its centre.
    events->PointerUp(0, outside);
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(button.IsPressed()) << "the press still hears its release";
    EXPECT_EQ(button.TargetGraphic()->Tint(), button.normalColor);

    // Nor is a press elsewhere released over it, nor one that wandered off and came back.
    events->PointerDown(0, outside);
    events->PointerUp(0, centre);
    // This press starts and ends at the button's centre; the move in between is what costs it the
    // click.
    events->PointerDown(0, centre);
    events->PointerMove(0, outside);
    events->PointerUp(0, centre);
    EXPECT_EQ(clicks, 0);
    // Slipping off its edge by less than a drag is no click either; a slip within it is.
    const glm::vec2 edge = centre + glm::vec2(98, 0);
    // 98 is 2 inside the right edge at 100, so a slip of 5 ends 3 outside it.
    events->PointerDown(0, edge);
    events->PointerUp(0, edge + glm::vec2(5, 0));
    EXPECT_EQ(clicks, 0);
    events->PointerDown(0, centre);
    events->PointerUp(0, centre + glm::vec2(5, 3));
    EXPECT_EQ(clicks, 1);
}

TEST_F(UiTest, TwoFingersPressTwoButtonsEachOnItsOwn) {
    GameObject& canvas = MakeCanvas("Controls");
    int jumps = 0, crouches = 0;
    Button& jump = MakeButton("Jump", canvas, {600, -300}, {200, 200}, &jumps);
    Button& crouch = MakeButton("Crouch", canvas, {-600, -300}, {200, 200}, &crouches);
    Record(jump.GetGameObject());
    Record(crouch.GetGameObject());

    events->PointerDown(1, Centre(jump.GetGameObject()));
    events->PointerDown(2, Centre(crouch.GetGameObject()));
    EXPECT_TRUE(jump.IsPressed() && crouch.IsPressed());
    events->PointerUp(1, Centre(jump.GetGameObject()));
    EXPECT_EQ(jumps, 1);
    EXPECT_EQ(crouches, 0);
    EXPECT_TRUE(crouch.IsPressed()) << "lifting one finger leaves the other pressing";
    EXPECT_TRUE(events->IsPointerDown(2));
    events->PointerUp(2, Centre(crouch.GetGameObject()));
    EXPECT_EQ(crouches, 1);
    // For each finger, enter comes before down, and up and click before exit, since lifting a
    // finger also ends its hover. Jump's sequence finishes while Crouch is still held.
    EXPECT_EQ(journal, (Journal{"enter Jump #1", "down Jump #1", "enter Crouch #2",
                                "down Crouch #2", "up Jump #1", "click Jump #1", "exit Jump #1",
                                "up Crouch #2", "click Crouch #2", "exit Crouch #2"}));
}

TEST_F(UiTest, ADragGoesToTheElementThatBeganItWhereverThePointerGoes) {
    GameObject& canvas = MakeCanvas("Play");
    GameObject& stick = MakePanel("Stick", canvas, {-500, 0}, {400, 400});
    GameObject& other = MakePanel("Other", canvas, {500, 0}, {400, 400});
    Recorder& stickEvents = Record(stick);
    Record(other);
    const glm::vec2 start = Centre(stick);

    events->PointerDown(3, start);
    events->PointerMove(3, start + glm::vec2(4, 0));  // within the threshold: no drag yet
    EXPECT_EQ(journal, (Journal{"enter Stick #3", "down Stick #3"}));
    // Passing the threshold gives begin-drag and a first drag in the same move. On the next move
    // the hover changes first, exit then enter, and the drag still goes to Stick.
    events->PointerMove(3, start + glm::vec2(30, 0));
    events->PointerMove(3, Centre(other));
    events->PointerUp(3, Centre(other));
    EXPECT_EQ(journal, (Journal{"enter Stick #3", "down Stick #3", "begin-drag Stick #3",
                                "drag Stick #3", "exit Stick #3", "enter Other #3", "drag Stick #3",
                                "up Stick #3", "end-drag Stick #3", "exit Other #3"}))
        << "and a drag is no click";

    // Stick's recorder holds only its own events: enter 0, down 1, begin-drag 2, drag 3, exit 4,
    // drag 5. Other's enter is in the shared journal but not here, so this index is one lower than
    // the journal's.
    const PointerEventData& lastDrag = stickEvents.events[5];
    EXPECT_TRUE(lastDrag.dragging);
    EXPECT_EQ(lastDrag.position, Centre(other));
    // The delta counts from the previous move, not from the press: the centres are 1000 apart and
    // 30 was already covered, which leaves 970.
    EXPECT_EQ(lastDrag.delta, Centre(other) - (start + glm::vec2(30, 0)));
    EXPECT_EQ(lastDrag.pressPosition, start);
    EXPECT_EQ(lastDrag.pointerPress, &stick);
    EXPECT_EQ(lastDrag.pointerCurrentRaycast, &other);
}

TEST_F(UiTest, ADragTakenByAnotherObjectLetsThePressGo) {
    // A button on a scrolling list: dragging the list lets the button go, and does not click.
    GameObject& canvas = MakeCanvas("Shop");
    GameObject& list = MakePanel("List", canvas, {0, 0}, {800, 800});
    Record(list);
    int clicks = 0;
    Button& item = MakeButton("Item", list, {0, 0}, {300, 100}, &clicks);
    const glm::vec2 start = Centre(item.GetGameObject());

    events->PointerDown(0, start);
    EXPECT_TRUE(item.IsPressed());
    // 40 is still inside the item's half height of 50, so the press is let go because the list's
    // drag begins, not because the pointer leaves the button.
    events->PointerMove(0, start + glm::vec2(0, 40));
    EXPECT_FALSE(item.IsPressed());
    events->PointerUp(0, start);
    EXPECT_EQ(clicks, 0);
    // List hears enter for a pointer over its child, but no down or up, because Item took the
    // press. The second drag comes from the release: it lifts 40 away from the last position, and
    // that movement is delivered before end-drag.
    EXPECT_EQ(journal, (Journal{"enter List #0", "begin-drag List #0", "drag List #0",
                                "drag List #0", "end-drag List #0", "exit List #0"}));
}

TEST_F(UiTest, TouchesFromInputReachTheInterfaceInTheUiPhaseAndACancelIsNoClick) {
    auto& input = engine.AddSubsystem<input::Input>();
    GameObject& canvas = MakeCanvas("Menu");
    int clicks = 0;
    Button& button = MakeButton("Ok", canvas, {0, 0}, {200, 100}, &clicks);
    const glm::vec2 centre = Centre(button.GetGameObject());

    // Both phases are queued before a single frame, so a touch shorter than a frame must still be
    // played as a press and then a release.
    input.QueueTouch(4, input::TouchPhase::Began, centre);
    input.QueueTouch(4, input::TouchPhase::Ended, centre);
    engine.RunFrame();
    EXPECT_EQ(clicks, 1);

    input.QueueTouch(5, input::TouchPhase::Began, centre);
    engine.RunFrame();
    EXPECT_TRUE(button.IsPressed());
    EXPECT_TRUE(events->IsPointerOverGameObject(5));
    input.QueueTouch(5, input::TouchPhase::Canceled, centre);
    engine.RunFrame();
    EXPECT_FALSE(button.IsPressed());
    EXPECT_FALSE(events->IsPointerDown(5));
    EXPECT_EQ(clicks, 1);
}

TEST_F(UiTest, AQueuedTapRunsInTheNextUiPhaseAndSaysWhatItDid) {
    GameObject& canvas = MakeCanvas("Menu");
    int clicks = 0;
    Button& button = MakeButton("Ok", canvas, {0, 0}, {200, 100}, &clicks);
    std::vector<TapResult> results;
    // The callbacks run inside RunFrame, so the captured results must live until then. Taps run in
    // the order queued, and one that hits nothing still reports, with empty handles.
    events->QueueTap(Centre(button.GetGameObject()),
                     [&](const TapResult& result) { results.push_back(result); });
    events->QueueTap({5, 5}, [&](const TapResult& result) { results.push_back(result); });
    EXPECT_EQ(clicks, 0);
    engine.RunFrame();
    EXPECT_EQ(clicks, 1);
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0].clicked.Get(), &button.GetGameObject());
    EXPECT_FALSE(results[1].hit);
    EXPECT_FALSE(results[1].clicked);
}

TEST_F(UiTest, FindButtonTakesTheTopMostActiveButtonOfThatName) {
    GameObject& under = MakeCanvas("Under", 0);
    GameObject& over = MakeCanvas("Over", 3);
    Button& low = MakeButton("Close", under, {0, 0});
    Button& high = MakeButton("Close", over, {300, 0});
    EXPECT_EQ(events->FindButton("Close"), &high);
    // Deactivating the canvas object is enough to take the button under it out of the search.
    over.SetActive(false);
    EXPECT_EQ(events->FindButton("Close"), &low);
    EXPECT_EQ(events->FindButton("Open"), nullptr);
}

}  // namespace
}  // namespace engine::ui
