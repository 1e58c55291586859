/*
 * Turns pointer input into enter, exit, press, lift, click and drag calls on the objects under
 * each pointer. Run replays the frame's input events, then the queued taps, then refreshes button
 * tints; direct calls go through the same Press, Move and Release. Press and Move raycast, update
 * hovering and only then notify press or drag receivers, while Release first makes a last move if
 * the position changed. A pointer is in pointers_ only from its press to its release, so moves and
 * lifts of an unknown id do nothing.
 */
#include "engine/ui/event_system.h"

#include <algorithm>
#include <tuple>

#include <glm/geometric.hpp>

#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/layout.h"
#include "engine/ui/rect_transform.h"
#include "live_list.h"
#include "receivers.h"

namespace engine::ui {

// Records are reused: NewPointer puts the fields back to these defaults but keeps the room of the
// hovered list.
struct EventSystem::Pointer {
    int id = 0;
    glm::vec2 position{0.f};
    // Stays fixed during the press. The drag threshold is measured from here and not from the last
    // move, so many small steps in one direction add up to a drag.
    glm::vec2 pressPosition{0.f};
    glm::vec2 delta{0.f};
    /// The object that took the press (or, when nothing takes the press, the click receiver).
    Ref<GameObject> press;
    /// The drag receiver found at the press.
    Ref<GameObject> drag;
    /// The top-most raycast target under the pointer now.
    Ref<GameObject> current;
    /// The objects the pointer has entered: the hit and every object above it.
    std::vector<Ref<GameObject>> hovered;
    // Once set it lasts until the release, even if the pointer comes back to where it was pressed.
    bool dragging = false;
    bool eligibleForClick = true;
};

namespace {

// Where a graphic stands in drawing order; greater is on top.
struct DrawOrder {
    // Below both values of ModeRank (0 and 1), so an element without a canvas sorts under those
    // that have one.
    int rank = -1;
    int sortOrder = 0;
    // Scene index first, then sibling indices from the root down. A parent's key is a prefix of
    // its child's, so {0, 2} sorts before {0, 2, 1} and the child is on top.
    std::vector<int> key;
    // Separates graphics on the same object: the later component is on top.
    int component = 0;

    friend bool operator<(const DrawOrder& a, const DrawOrder& b) {
        return std::tie(a.rank, a.sortOrder, a.key, a.component) <
               std::tie(b.rank, b.sortOrder, b.key, b.component);
    }
};

int ComponentIndex(const Component& component) {
    const auto& components = component.GetGameObject().Components();
    for (std::size_t i = 0; i < components.size(); ++i) {
        if (components[i].get() == &component) return static_cast<int>(i);
    }
    return 0;
}

// The drawing order of `object`'s element on its root canvas (`canvas` may be null: then
// below every canvas), into `order` (its key keeps its room).
void SetOrder(DrawOrder& order, const GameObject& object, const Canvas* canvas) {
    // The order may be a reused slot holding an earlier hit, so each field is written again;
    // HierarchyKeyInto clears the key itself.
    order.rank = -1;
    order.sortOrder = 0;
    order.component = 0;
    if (canvas) {
        // Mode and sort order come from the root canvas, so the sortOrder of a nested canvas plays
        // no part here.
        const Canvas* root = canvas->RootCanvas();
        order.rank = detail::ModeRank(root->EffectiveRenderMode());
        order.sortOrder = root->sortOrder;
    }
    detail::HierarchyKeyInto(object, order.key);
}

DrawOrder OrderOf(const GameObject& object, const Canvas* canvas) {
    DrawOrder order;
    SetOrder(order, object, canvas);
    return order;
}

// True when the graphic can take pointers at all (before looking where they are).
bool IsCandidate(const Graphic& graphic, const Engine& engine) {
    if (!graphic.raycastTarget || !detail::LiveIn(graphic, engine)) return false;
    const Canvas* canvas = graphic.GetCanvas();
    return canvas && canvas->IsActiveAndEnabled() && canvas->RootCanvas()->IsActiveAndEnabled();
}

bool Contains(const std::vector<Ref<GameObject>>& objects, const GameObject* object) {
    return std::any_of(objects.begin(), objects.end(),
                       [&](const Ref<GameObject>& ref) { return ref.Get() == object; });
}

}  // namespace

// One slot of hits_. Slots from hitCount_ onwards are left over from earlier searches and are kept
// for the room in their keys.
struct EventSystem::Hit {
    RaycastResult result;
    DrawOrder order;
};

EventSystem::EventSystem(Engine& engine) : engine_(engine) {}

EventSystem::~EventSystem() = default;

// ---- Hit-testing -----------------------------------------------------------------------

void EventSystem::FindHits(glm::vec2 screenPoint) {
    // Has to come before the rectangles are tested, or the point would be compared with places the
    // layout is about to change.
    BringLayoutUpToDate();
    // Only the count goes back to zero. If five hits are followed by a search with two, slots 2 to
    // 4 keep old data, but hitOrder_ is cut to two entries and does not reach them.
    hitCount_ = 0;
    for (Graphic* graphic : detail::AllGraphics()) {
        if (!IsCandidate(*graphic, engine_)) continue;
        const Canvas* canvas = graphic->GetCanvas();
        const Camera* camera = canvas->EventCamera();
        // Only a world-space canvas can lack a camera it needs: a camera-space one without a live
        // camera already counts as an overlay, for which a null camera is right.
        if (canvas->EffectiveRenderMode() == RenderMode::WorldSpace && !camera) continue;
        if (!RectangleContainsScreenPoint(graphic->GetRectTransform(), screenPoint, camera))
            continue;
        GameObject& object = graphic->GetGameObject();
        // Asked after the rectangle test because it climbs through the object's ancestors.
        if (!GroupsBlockRaycasts(object)) continue;
        if (hitCount_ == hits_.size()) hits_.emplace_back();
        Hit& hit = hits_[hitCount_++];
        hit.result = {graphic, &object};
        SetOrder(hit.order, object, canvas);
        // Must follow SetOrder, which sets the component back to 0.
        hit.order.component = ComponentIndex(*graphic);
    }
    // Top-most first; among equals in the order found (a sort of indices, which unlike a
    // stable sort needs no buffer of its own).
    hitOrder_.resize(hitCount_);
    for (std::size_t i = 0; i < hitCount_; ++i) hitOrder_[i] = i;
    std::sort(hitOrder_.begin(), hitOrder_.end(), [&](std::size_t a, std::size_t b) {
        // The operands are swapped to sort downwards: an overlay hit (rank 1) comes before a
        // world-space hit (rank 0).
        if (hits_[b].order < hits_[a].order) return true;
        if (hits_[a].order < hits_[b].order) return false;
        return a < b;
    });
}

std::vector<RaycastResult> EventSystem::RaycastAll(glm::vec2 screenPoint) {
    FindHits(screenPoint);
    std::vector<RaycastResult> results;
    results.reserve(hitCount_);
    // Copied out because the next raycast overwrites the slots.
    for (const std::size_t i : hitOrder_) results.push_back(hits_[i].result);
    return results;
}

GameObject* EventSystem::Raycast(glm::vec2 screenPoint) {
    FindHits(screenPoint);
    return hitOrder_.empty() ? nullptr : hits_[hitOrder_.front()].result.gameObject;
}

// Answers only for a pointer that is down; hovering is not tracked between presses, so an id that
// is not held gives false.
bool EventSystem::IsPointerOverGameObject(int pointerId) const {
    const auto pointer = Find(pointerId);
    return pointer && pointer->current;
}

bool EventSystem::IsPointerDown(int pointerId) const {
    return Find(pointerId) != nullptr;
}

Button* EventSystem::FindButton(std::string_view name) {
    Button* best = nullptr;
    DrawOrder bestOrder;
    for (Button* button : detail::AllButtons()) {
        if (!detail::LiveIn(*button, engine_) || button->Name() != name) continue;
        const GameObject& object = button->GetGameObject();
        DrawOrder order = OrderOf(object, object.GetComponentInParent<Canvas>());
        // Among buttons of the same name the top-most wins, and the strict comparison keeps the
        // first one found when two rank equally.
        if (!best || bestOrder < order) {
            best = button;
            bestOrder = std::move(order);
        }
    }
    return best;
}

glm::vec2 EventSystem::ScreenCenter(const RectTransform& rect) {
    BringLayoutUpToDate();
    const glm::vec3 centre =
        rect.GetTransform().TransformPoint(glm::vec3(rect.GetRect().Center(), 0.f));
    const Canvas* canvas = rect.GetGameObject().GetComponentInParent<Canvas>();
    return WorldToScreenPoint(canvas ? canvas->EventCamera() : nullptr, centre);
}

void EventSystem::BringLayoutUpToDate() {
    if (auto* layout = engine_.Get<LayoutSystem>()) layout->Update();
}

// ---- Feeding pointers ------------------------------------------------------------------

std::shared_ptr<EventSystem::Pointer> EventSystem::Find(int pointerId) const {
    // Callers get a shared_ptr, which keeps the record alive while receivers run, even if one of
    // them releases this pointer.
    for (const auto& pointer : pointers_) {
        if (pointer->id == pointerId) return pointer;
    }
    return nullptr;
}

void EventSystem::PointerDown(int pointerId, glm::vec2 screenPoint) {
    Press(pointerId, screenPoint, nullptr);
}

void EventSystem::PointerMove(int pointerId, glm::vec2 screenPoint) {
    if (const auto pointer = Find(pointerId)) Move(*pointer, screenPoint);
}

void EventSystem::PointerUp(int pointerId, glm::vec2 screenPoint) {
    Release(pointerId, screenPoint, true, nullptr);
}

void EventSystem::PointerCancel(int pointerId) {
    // Releasing at the last known position adds no move. The up, end-drag and exit calls are still
    // made, but no click.
    if (const auto pointer = Find(pointerId)) Release(pointerId, pointer->position, false, nullptr);
}

TapResult EventSystem::Tap(glm::vec2 screenPoint, int pointerId) {
    TapResult result;
    result.position = screenPoint;
    // Press and lift share one position, so the tap itself never crosses the drag threshold.
    Press(pointerId, screenPoint, &result);
    Release(pointerId, screenPoint, true, &result);
    return result;
}

void EventSystem::QueueTap(glm::vec2 screenPoint, std::function<void(const TapResult&)> done,
                           int pointerId) {
    queuedTaps_.push_back({screenPoint, pointerId, std::move(done)});
}

// A snapshot of the pointer. It is built anew before each kind of call that follows a change,
// since press, dragging and delta differ between them.
PointerEventData EventSystem::EventData(const Pointer& pointer) const {
    PointerEventData data;
    data.pointerId = pointer.id;
    data.position = pointer.position;
    data.delta = pointer.delta;
    data.pressPosition = pointer.pressPosition;
    data.pointerPress = pointer.press.Get();
    data.pointerCurrentRaycast = pointer.current.Get();
    data.dragging = pointer.dragging;
    return data;
}

void EventSystem::Press(int pointerId, glm::vec2 screenPoint, TapResult* result) {
    // An id that is already down is first let go without a click, so the old record does not
    // linger and answer Find in place of the new one.
    if (const auto held = Find(pointerId)) Release(pointerId, held->position, false, nullptr);
    auto pointer = NewPointer();
    pointer->id = pointerId;
    pointer->position = pointer->pressPosition = screenPoint;
    // Listed before the raycast and the enter calls, so a receiver that asks IsPointerDown is told
    // true.
    pointers_.push_back(pointer);

    GameObject* hit = Raycast(screenPoint);
    pointer->current = hit;
    if (result) result->hit = hit;
    Hover(*pointer, hit);

    // Enter handlers may have destroyed the hit; `Destroy` waits for the frame's end, so the
    // object is still there, and it still takes the press as a player's finger would.
    GameObject* downTarget = detail::FindReceiverObject<PointerDownReceiver>(hit);
    // With no down receiver the click receiver is remembered instead. It gets no down call, but
    // Release needs it here to match the press with the lift.
    pointer->press =
        downTarget ? downTarget : detail::FindReceiverObject<PointerClickReceiver>(hit);
    // Fixed at the press, so the drag stays with this object after the pointer has left it.
    pointer->drag = detail::FindReceiverObject<DragReceiver>(hit);
    if (result) result->pressed = pointer->press;
    const PointerEventData data = EventData(*pointer);
    detail::Execute<PointerDownReceiver>(
        downTarget, [&](PointerDownReceiver& receiver) { receiver.OnPointerDown(data); });
}

void EventSystem::Move(Pointer& pointer, glm::vec2 screenPoint) {
    // Taken before the position is overwritten, or it would come out as zero.
    pointer.delta = screenPoint - pointer.position;
    pointer.position = screenPoint;
    GameObject* hit = Raycast(screenPoint);
    pointer.current = hit;
    Hover(pointer, hit);

    GameObject* drag = pointer.drag.Get();
    if (!pointer.dragging &&
        glm::distance(screenPoint, pointer.pressPosition) >= input::kDragThresholdPixels) {
        // Beyond the threshold the pointer drags and can no longer click, whether or not
        // anything takes the drag.
        pointer.dragging = true;
        pointer.eligibleForClick = false;
        const PointerEventData begin = EventData(pointer);
        detail::Execute<BeginDragReceiver>(
            drag, [&](BeginDragReceiver& receiver) { receiver.OnBeginDrag(begin); });
        // If the press and the drag belong to the same object, it keeps the press and gets its up
        // call at the release.
        GameObject* press = pointer.press.Get();
        if (drag && press && press != drag) {
            // The drag takes the pointer over: the press is let go.
            const PointerEventData up = EventData(pointer);
            detail::Execute<PointerUpReceiver>(
                press, [&](PointerUpReceiver& receiver) { receiver.OnPointerUp(up); });
            // Emptied only after the up call, whose data still names the press; with it empty,
            // Release sends no second up and no click.
            pointer.press.Reset();
        }
    }
    // The move that crosses the threshold goes on from here too, so its receiver gets OnBeginDrag
    // and OnDrag in the same call.
    if (!pointer.dragging || !drag) return;
    const PointerEventData data = EventData(pointer);
    detail::Execute<DragReceiver>(drag, [&](DragReceiver& receiver) { receiver.OnDrag(data); });
}

// Calls go out in a fixed order: the last move, up, click or end of drag, then the exits.
void EventSystem::Release(int pointerId, glm::vec2 screenPoint, bool mayClick, TapResult* result) {
    const auto pointer = Find(pointerId);
    if (!pointer) return;
    // The lifting position counts as a last move, so a swipe is never a click.
    if (screenPoint != pointer->position) Move(*pointer, screenPoint);
    // The last move has been reported, so the up, click and end-drag data carry no movement.
    pointer->delta = glm::vec2(0.f);
    GameObject* over = pointer->current.Get();
    GameObject* clickReceiver = detail::FindReceiverObject<PointerClickReceiver>(over);

    GameObject* press = pointer->press.Get();
    const PointerEventData up = EventData(*pointer);
    detail::Execute<PointerUpReceiver>(
        press, [&](PointerUpReceiver& receiver) { receiver.OnPointerUp(up); });
    // The object that took the press must also be the click receiver found under the lift:
    // pressing one button and lifting over another clicks neither.
    if (mayClick && pointer->eligibleForClick && press && press == clickReceiver) {
        const PointerEventData click = EventData(*pointer);
        const bool clicked = detail::Execute<PointerClickReceiver>(
            press, [&](PointerClickReceiver& receiver) { receiver.OnPointerClick(click); });
        if (clicked && result) result->clicked = press;
    }
    if (pointer->dragging) {
        const PointerEventData end = EventData(*pointer);
        detail::Execute<EndDragReceiver>(
            pointer->drag.Get(), [&](EndDragReceiver& receiver) { receiver.OnEndDrag(end); });
    }
    // Cleared before the exit calls, so their data names no pressed object.
    pointer->press.Reset();
    // With no target, each object still hovered is exited.
    Hover(*pointer, nullptr);
    // Matches the record itself and not its id, so a press that a receiver has just started under
    // the same id is not removed.
    std::erase(pointers_, pointer);
    sparePointers_.push_back(pointer);
}

std::shared_ptr<EventSystem::Pointer> EventSystem::NewPointer() {
    if (sparePointers_.empty()) return std::make_shared<Pointer>();
    std::shared_ptr<Pointer> pointer = std::move(sparePointers_.back());
    sparePointers_.pop_back();
    // Taken out before the record is reset, as assigning a fresh Pointer would drop the list's
    // storage.
    std::vector<Ref<GameObject>> hovered = std::move(pointer->hovered);
    hovered.clear();
    *pointer = Pointer{};
    pointer->hovered = std::move(hovered);
    return pointer;
}

void EventSystem::Hover(Pointer& pointer, GameObject* target) {
    // The kept lists are taken for the call, as a receiver may hover another pointer.
    std::vector<Ref<GameObject>> chain = std::move(chain_);
    chain.clear();
    // The target and its ancestors, nearest first. Moving from C to D, both children of B, exits C
    // and enters D; B is in both chains and hears nothing.
    for (GameObject* object = target; object; object = object->Parent()) chain.emplace_back(object);
    std::vector<Ref<GameObject>> previous = std::move(pointer.hovered);
    pointer.hovered = std::move(previous_);
    // Stored before the receivers run, so a nested Hover of this pointer compares against the new
    // chain.
    pointer.hovered.assign(chain.begin(), chain.end());
    const PointerEventData data = EventData(pointer);
    for (const Ref<GameObject>& left : previous) {
        GameObject* object = left.Get();
        if (!object || Contains(chain, object)) continue;
        detail::Execute<PointerExitReceiver>(
            object, [&](PointerExitReceiver& receiver) { receiver.OnPointerExit(data); });
    }
    for (const Ref<GameObject>& entered : chain) {
        GameObject* object = entered.Get();
        if (!object || Contains(previous, object)) continue;
        detail::Execute<PointerEnterReceiver>(
            object, [&](PointerEnterReceiver& receiver) { receiver.OnPointerEnter(data); });
    }
    previous.clear();
    previous_ = std::move(previous);
    chain_ = std::move(chain);
}

// ---- The frame -------------------------------------------------------------------------

void EventSystem::Run(FramePhase, float) {
    DispatchInputEvents();
    // Taken out of the member so that a callback can queue another tap without changing the list
    // being walked; that tap waits for the next Run.
    std::vector<QueuedTap> taps = std::move(queuedTaps_);
    // A moved-from vector has no promised content, so it is emptied explicitly.
    queuedTaps_.clear();
    for (QueuedTap& tap : taps) {
        const TapResult result = Tap(tap.position, tap.pointerId);
        if (tap.done) tap.done(result);
    }
    // If callbacks queued new taps, their list stays and the old room is given up.
    if (queuedTaps_.empty()) {
        taps.clear();
        queuedTaps_ = std::move(taps);  // its room, for the next taps
    }
    RefreshTints();
}

void EventSystem::DispatchInputEvents() {
    const auto* input = engine_.Get<input::Input>();
    if (!input) return;
    using Type = input::PointerEventType;
    const std::vector<input::PointerEvent>& events = input->PointerEvents();
    for (std::size_t i = 0; i < events.size(); ++i) {
        const input::PointerEvent& event = events[i];
        switch (event.type) {
            case Type::Down:
                PointerDown(event.pointerId, event.position);
                break;
            case Type::Drag:
                PointerMove(event.pointerId, event.position);
                break;
            case Type::Up: {
                // Input follows the lift of a tap with a click; a cancel has none.
                const bool tapped = i + 1 < events.size() && events[i + 1].type == Type::Click &&
                                    events[i + 1].pointerId == event.pointerId;
                // The flag only permits a click. Up then Click for pointer 1 permits it; Up for 1
                // then Up for 2 does not. Release still checks the drag and the receiver.
                Release(event.pointerId, event.position, tapped, nullptr);
                break;
            }
            case Type::Click:
                break;  // decided with its lift
        }
    }
}

void EventSystem::RefreshTints() {
    for (Button* button : detail::AllButtons()) {
        if (detail::LiveIn(*button, engine_)) button->RefreshTint();
    }
}

void EventSystem::OnObjectChanged(GameObject&, ObjectChange change) {
    // Makes Graphic::GetCanvas and Canvas::RootCanvas search again, as their cached answers hold
    // only for one epoch.
    if (change == ObjectChange::Parent) detail::BumpHierarchyEpoch();
}

}  // namespace engine::ui
