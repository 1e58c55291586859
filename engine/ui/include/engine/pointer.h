#pragma once
/// What interface elements hear of pointers (fingers or the mouse), and the receiver
/// interfaces through which they hear it. The event system calls a receiver directly on the
/// object it hit; a component takes part by deriving from the receivers it needs.

#include <glm/vec2.hpp>

namespace engine {
class GameObject;
}

namespace engine::ui {

/// One pointer event as an element receives it. Positions are screen pixels from the
/// bottom-left corner.
struct PointerEventData {
    /// The finger (the mouse is pointer 0).
    int pointerId = 0;
    glm::vec2 position{0.f};
    /// Movement since this pointer's previous event; zero for down and up.
    glm::vec2 delta{0.f};
    /// Where this pointer went down.
    glm::vec2 pressPosition{0.f};
    /// The object that received this pointer's down, if it is still alive.
    GameObject* pointerPress = nullptr;
    /// The top-most raycast target under the pointer now, if any.
    GameObject* pointerCurrentRaycast = nullptr;
    /// True once the pointer has moved far enough to drag (it can no longer click).
    bool dragging = false;
};

class PointerDownReceiver {
public:
    virtual void OnPointerDown(const PointerEventData& eventData) = 0;

protected:
    ~PointerDownReceiver() = default;
};

class PointerUpReceiver {
public:
    virtual void OnPointerUp(const PointerEventData& eventData) = 0;

protected:
    ~PointerUpReceiver() = default;
};

/// A press and release on the same element, without dragging.
class PointerClickReceiver {
public:
    virtual void OnPointerClick(const PointerEventData& eventData) = 0;

protected:
    ~PointerClickReceiver() = default;
};

class PointerEnterReceiver {
public:
    virtual void OnPointerEnter(const PointerEventData& eventData) = 0;

protected:
    ~PointerEnterReceiver() = default;
};

class PointerExitReceiver {
public:
    virtual void OnPointerExit(const PointerEventData& eventData) = 0;

protected:
    ~PointerExitReceiver() = default;
};

class BeginDragReceiver {
public:
    virtual void OnBeginDrag(const PointerEventData& eventData) = 0;

protected:
    ~BeginDragReceiver() = default;
};

class DragReceiver {
public:
    virtual void OnDrag(const PointerEventData& eventData) = 0;

protected:
    ~DragReceiver() = default;
};

class EndDragReceiver {
public:
    virtual void OnEndDrag(const PointerEventData& eventData) = 0;

protected:
    ~EndDragReceiver() = default;
};

}  // namespace engine::ui
