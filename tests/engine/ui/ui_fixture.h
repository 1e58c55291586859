#pragma once
// A headless engine with a screen, the layout and the event system, and helpers that build
// canvases, elements and buttons, and a component that writes down every pointer event.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine/screen.h"
#include "engine/ui.h"

namespace engine::ui {

/// Writes "<event> <object> #<pointer>" into a shared journal for each pointer event.
class Recorder : public Component,
                 public PointerDownReceiver,
                 public PointerUpReceiver,
                 public PointerClickReceiver,
                 public PointerEnterReceiver,
                 public PointerExitReceiver,
                 public BeginDragReceiver,
                 public DragReceiver,
                 public EndDragReceiver {
public:
    std::vector<std::string>* journal = nullptr;
    std::vector<PointerEventData> events;

    void OnPointerDown(const PointerEventData& data) override { Note("down", data); }
    void OnPointerUp(const PointerEventData& data) override { Note("up", data); }
    void OnPointerClick(const PointerEventData& data) override { Note("click", data); }
    void OnPointerEnter(const PointerEventData& data) override { Note("enter", data); }
    void OnPointerExit(const PointerEventData& data) override { Note("exit", data); }
    void OnBeginDrag(const PointerEventData& data) override { Note("begin-drag", data); }
    void OnDrag(const PointerEventData& data) override { Note("drag", data); }
    void OnEndDrag(const PointerEventData& data) override { Note("end-drag", data); }

private:
    void Note(const char* what, const PointerEventData& data) {
        events.push_back(data);
        if (journal)
            journal->push_back(std::string(what) + " " + Name() + " #" +
                               std::to_string(data.pointerId));
    }
};

/// Takes only clicks.
class ClickOnly : public Component, public PointerClickReceiver {
public:
    int clicks = 0;
    void OnPointerClick(const PointerEventData&) override { ++clicks; }
};

class UiTest : public ::testing::Test {
protected:
    UiTest() {
        screen = &engine.Provide(std::make_unique<Screen>());
        layout = &engine.AddSubsystem<LayoutSystem>(engine);
        events = &engine.AddSubsystem<EventSystem>(engine);
    }

    /// A root overlay canvas (a root object).
    GameObject& MakeCanvas(const std::string& name, int sortOrder = 0) {
        GameObject& object = engine.CreateObject(name);
        object.AddComponent<Canvas>()->sortOrder = sortOrder;
        return object;
    }

    /// An element pinned at its parent's centre, `position` from it, of `size`.
    GameObject& MakeElement(const std::string& name, GameObject& parent, glm::vec2 position,
                            glm::vec2 size) {
        GameObject& object = engine.CreateObject(name, &parent.GetTransform());
        auto* rect = object.AddComponent<RectTransform>();
        rect->SetSizeDelta(size);
        rect->SetAnchoredPosition(position);
        return object;
    }

    /// An element with an image that takes pointers.
    GameObject& MakePanel(const std::string& name, GameObject& parent, glm::vec2 position,
                          glm::vec2 size) {
        GameObject& object = MakeElement(name, parent, position, size);
        object.AddComponent<Image>();
        return object;
    }

    /// A button with an image that counts its clicks into `clicks` (when given).
    Button& MakeButton(const std::string& name, GameObject& parent, glm::vec2 position,
                       glm::vec2 size = {200.f, 100.f}, int* clicks = nullptr) {
        GameObject& object = MakePanel(name, parent, position, size);
        auto* button = object.AddComponent<Button>();
        if (clicks) button->onClick.Add([clicks] { ++*clicks; });
        return *button;
    }

    Recorder& Record(GameObject& object) {
        auto* recorder = object.AddComponent<Recorder>();
        recorder->journal = &journal;
        return *recorder;
    }

    /// The screen point of an element's centre.
    glm::vec2 Centre(GameObject& object) { return events->ScreenCenter(RectTransform::Of(object)); }

    Engine engine;
    Screen* screen = nullptr;
    LayoutSystem* layout = nullptr;
    EventSystem* events = nullptr;
    std::vector<std::string> journal;
};

}  // namespace engine::ui
