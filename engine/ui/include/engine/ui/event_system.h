#pragma once
/// The event system: turns pointers (fingers, the mouse) into the interface's pointer
/// events. Each pointer is hit-tested against the raycast-target graphics, top-most first
/// (canvas order, then hierarchy order; see canvas.h), skipping graphics under a canvas
/// group that lets pointers through; the top-most one is hit, even when nothing on it
/// listens (so a popup's background keeps presses from the buttons under it).
///
/// What each receiver hears, with the pointer's id and screen position (pointer.h):
///  - down: the nearest object, from the hit up, with a down receiver; it is the press;
///  - up: the press, when the pointer is lifted (wherever it is then);
///  - click: the press, when the pointer is lifted without having dragged over an object
///    whose nearest click receiver is the press (a press released outside is no click);
///  - begin-drag, drag, end-drag: the nearest object from the hit (at the press) up with a
///    drag receiver, from the pointer's first move beyond `input::kDragThresholdPixels` to
///    its lift; a drag taken by another object than the press lifts the press first;
///  - enter, exit: every object from the hit up, as the pointer comes onto and leaves it
///    (a finger enters on its press and leaves on its lift).
/// Only active and enabled components hear anything. Each pointer is followed on its own,
/// so two fingers press two buttons at once.
///
/// Pointers come from the input subsystem's pointer events of the frame, dispatched in the
/// UI phase, and from the feeding calls below (tests and the simulator). Whoever sets the
/// engine up adds it (`engine.AddSubsystem<ui::EventSystem>(engine)`); the game reaches it as
/// `engine.Get<ui::EventSystem>()`.

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/engine.h"
#include "engine/object.h"
#include "engine/pointer.h"

namespace engine::ui {

class Button;
class Graphic;
class RectTransform;

/// One graphic under a screen point.
struct RaycastResult {
    Graphic* graphic = nullptr;
    GameObject* gameObject = nullptr;
};

/// What a tap (a press and release at one point) did.
struct TapResult {
    glm::vec2 position{0.f};
    /// The top-most raycast target under the point, if any.
    Ref<GameObject> hit;
    /// The object that took the press, if any.
    Ref<GameObject> pressed;
    /// The object that was clicked, if any.
    Ref<GameObject> clicked;
};

class EventSystem : public Subsystem {
public:
    /// The pointer id taps use unless told otherwise (fingers count from 0).
    static constexpr int kTapPointerId = -1;

    explicit EventSystem(Engine& engine);
    ~EventSystem() override;

    // Feeding pointers at once (tests, the simulator). The layout is brought up to date first.
    /// A pointer goes down at `screenPoint` (one already down is lifted first, without a click).
    void PointerDown(int pointerId, glm::vec2 screenPoint);
    /// It moves; beyond the drag threshold from its press it drags.
    void PointerMove(int pointerId, glm::vec2 screenPoint);
    /// It is lifted there: a click when it did not drag and is over the press.
    void PointerUp(int pointerId, glm::vec2 screenPoint);
    /// The platform took it away: up and end-drag, never a click.
    void PointerCancel(int pointerId);
    /// A press and release at `screenPoint`, now.
    TapResult Tap(glm::vec2 screenPoint, int pointerId = kTapPointerId);
    /// The same in the next UI phase (after that frame's input); `done` hears what it did.
    void QueueTap(glm::vec2 screenPoint, std::function<void(const TapResult&)> done = {},
                  int pointerId = kTapPointerId);

    /// Every raycast target under `screenPoint`, top-most first.
    std::vector<RaycastResult> RaycastAll(glm::vec2 screenPoint);
    /// The top-most raycast target's object under `screenPoint`, or null.
    GameObject* Raycast(glm::vec2 screenPoint);
    /// True while the pointer is down on (or was last over) a raycast target.
    bool IsPointerOverGameObject(int pointerId) const;
    /// True while the pointer is down.
    bool IsPointerDown(int pointerId) const;

    /// The top-most active and enabled button whose object is called `name`, or null.
    Button* FindButton(std::string_view name);
    /// The screen point of the centre of `rect` (in the current layout), seen through its
    /// canvas's event camera.
    glm::vec2 ScreenCenter(const RectTransform& rect);

    PhaseMask Phases() const override { return PhaseBit(FramePhase::UI); }
    int Priority() const override { return priority::kPointerDispatch; }
    /// Dispatches the frame's pointer events and queued taps, then refreshes button tints.
    void Run(FramePhase phase, float deltaSeconds) override;
    bool WatchesObjects() const override { return true; }
    void OnObjectChanged(GameObject& object, ObjectChange change) override;

private:
    struct Pointer;
    struct QueuedTap {
        glm::vec2 position;
        int pointerId;
        std::function<void(const TapResult&)> done;
    };

    std::shared_ptr<Pointer> Find(int pointerId) const;
    void BringLayoutUpToDate();
    void DispatchInputEvents();
    void Press(int pointerId, glm::vec2 screenPoint, TapResult* result);
    void Move(Pointer& pointer, glm::vec2 screenPoint);
    /// Lifts the pointer; `mayClick` is false for a cancel. Removes it.
    void Release(int pointerId, glm::vec2 screenPoint, bool mayClick, TapResult* result);
    /// Sends exit and enter as the pointer's hovered chain becomes the one from `target` up.
    void Hover(Pointer& pointer, GameObject* target);
    PointerEventData EventData(const Pointer& pointer) const;
    void RefreshTints();
    /// The hits under `screenPoint`, top-most first, into `hits_` (kept between calls).
    void FindHits(glm::vec2 screenPoint);
    std::shared_ptr<Pointer> NewPointer();

    Engine& engine_;
    // Shared, so a pointer being handled survives a receiver that lifts it meanwhile.
    std::vector<std::shared_ptr<Pointer>> pointers_;
    std::vector<QueuedTap> queuedTaps_;
    // Kept between presses, so a tap allocates nothing once the interface has been used:
    // lifted pointers, the hit-testing lists and the hovered chains.
    std::vector<std::shared_ptr<Pointer>> sparePointers_;
    struct Hit;
    std::vector<Hit> hits_;
    std::size_t hitCount_ = 0;
    std::vector<std::size_t> hitOrder_;
    std::vector<Ref<GameObject>> chain_;
    std::vector<Ref<GameObject>> previous_;
};

}  // namespace engine::ui
