#pragma once
/// Receiver interfaces: what a component implements to hear of trigger volumes and pointer
/// events. The physics and interface subsystems call them directly on the components of the
/// object concerned, through `GameObject::ForEachReceiver`, without testing the type of every
/// component:
///
///     class Checkpoint : public Component, public TriggerReceiver {
///         void OnTriggerEnter(Collider& other) override;
///     };
///     object.ForEachReceiver<TriggerReceiver>([&](TriggerReceiver& r) { r.OnTriggerEnter(c); });
///
/// Which interfaces a component type implements is worked out once per type, when its first
/// component is added.

#include <cstdint>

#include <glm/vec2.hpp>

namespace engine {

class Collider;  // trigger volumes and shapes, from the physics module
class Component;
class GameObject;

/// One bit per receiver interface.
enum class ReceiverKind : std::uint8_t {
    Trigger,
    PointerDown,
    PointerUp,
    PointerClick,
    BeginDrag,
    Drag,
    EndDrag,
    PointerEnter,
    PointerExit,
};
inline constexpr int kReceiverKindCount = static_cast<int>(ReceiverKind::PointerExit) + 1;

/// Hears of other colliders entering and leaving a trigger volume of its object, or of its
/// collider entering and leaving another object's trigger. Reported from the fixed step, once
/// each; an exit also comes at once when either collider leaves the world (disabled,
/// deactivated or destroyed) while overlapping. Disabled components are told too, so they can
/// enable themselves in response.
class TriggerReceiver {
public:
    static constexpr ReceiverKind kKind = ReceiverKind::Trigger;
    virtual void OnTriggerEnter(Collider& /*other*/) {}
    virtual void OnTriggerExit(Collider& /*other*/) {}

protected:
    ~TriggerReceiver() = default;
};

/// One pointer (a finger) as the interface dispatch reports it.
struct PointerEventData {
    /// The finger's id.
    int pointerId = 0;
    /// Where it is now and where it went down, in screen pixels from the bottom-left corner.
    glm::vec2 position{0.f};
    glm::vec2 pressPosition{0.f};
    /// Movement since the previous event of this pointer, pixels; zero for down and up.
    glm::vec2 delta{0.f};
    /// The object that received this pointer's down, if it is still alive.
    GameObject* pointerPress = nullptr;
    /// The top-most raycast target under the pointer now, if any.
    GameObject* pointerCurrentRaycast = nullptr;
    /// True once the pointer has moved far enough to drag (it can no longer click).
    bool dragging = false;
};

/// A pointer went down over the object.
class PointerDownReceiver {
public:
    static constexpr ReceiverKind kKind = ReceiverKind::PointerDown;
    virtual void OnPointerDown(const PointerEventData& event) = 0;

protected:
    ~PointerDownReceiver() = default;
};

/// A pointer that went down over the object came up (wherever it is now).
class PointerUpReceiver {
public:
    static constexpr ReceiverKind kKind = ReceiverKind::PointerUp;
    virtual void OnPointerUp(const PointerEventData& event) = 0;

protected:
    ~PointerUpReceiver() = default;
};

/// A pointer went down and came up over the object.
class PointerClickReceiver {
public:
    static constexpr ReceiverKind kKind = ReceiverKind::PointerClick;
    virtual void OnPointerClick(const PointerEventData& event) = 0;

protected:
    ~PointerClickReceiver() = default;
};

/// A pointer that went down over the object started, continued and ended a drag.
class BeginDragReceiver {
public:
    static constexpr ReceiverKind kKind = ReceiverKind::BeginDrag;
    virtual void OnBeginDrag(const PointerEventData& event) = 0;

protected:
    ~BeginDragReceiver() = default;
};
class DragReceiver {
public:
    static constexpr ReceiverKind kKind = ReceiverKind::Drag;
    virtual void OnDrag(const PointerEventData& event) = 0;

protected:
    ~DragReceiver() = default;
};
class EndDragReceiver {
public:
    static constexpr ReceiverKind kKind = ReceiverKind::EndDrag;
    virtual void OnEndDrag(const PointerEventData& event) = 0;

protected:
    ~EndDragReceiver() = default;
};

/// A pointer moved onto the object, or off it.
class PointerEnterReceiver {
public:
    static constexpr ReceiverKind kKind = ReceiverKind::PointerEnter;
    virtual void OnPointerEnter(const PointerEventData& event) = 0;

protected:
    ~PointerEnterReceiver() = default;
};

class PointerExitReceiver {
public:
    static constexpr ReceiverKind kKind = ReceiverKind::PointerExit;
    virtual void OnPointerExit(const PointerEventData& event) = 0;

protected:
    ~PointerExitReceiver() = default;
};

namespace detail {
/// The receiver interfaces `component`'s type implements, one bit per `ReceiverKind`.
std::uint32_t ReceiverMaskOf(Component& component);
/// `component` as the interface of `kind` (an untyped pointer to it), or null.
void* AsReceiver(Component& component, ReceiverKind kind);
}  // namespace detail

}  // namespace engine
