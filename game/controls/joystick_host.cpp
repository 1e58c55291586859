/*
 * Passes touches in its area on to a hosted joystick and publishes the joystick's direction. A
 * press moves the joystick under the finger and records the finger's id; drags and lifts go
 * through only when their id matches. Callbacks hooked on the joystick raise OnStartTouch or hide
 * it, and Update reads its direction each frame. Lifts, lost focus, pausing and switching off all
 * end the touch through Release.
 */
#include "controls/joystick_host.h"

#include <glm/geometric.hpp>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/transform.h"

namespace parkour {
namespace {

constexpr float kMinLength = 0.00001f;

}  // namespace

void ControlPositionJoyStick::Awake() {
    rect = &engine::ui::RectTransform::Of(GetGameObject());
    _mCanvas = GetGameObject().GetComponentInParent<engine::ui::Canvas>();
    _mCanvasRect = _mCanvas ? &engine::ui::RectTransform::Of(_mCanvas->GetGameObject()) : nullptr;
    // Stays null for other render modes, and OnPointerDown passes that null on when it converts
    // the touch point.
    _mCamera = _mCanvas && _mCanvas->renderMode == engine::ui::RenderMode::ScreenSpaceCamera
                   ? _mCanvas->worldCamera.Get()
                   : nullptr;
    eventSystem = GetEngine().Get<engine::ui::EventSystem>();
    if (auto* input = GetEngine().Get<engine::input::Input>()) {
        input->OnApplicationFocus.Add(*this, [this](bool hasFocus) {
            if (!hasFocus) Release(nullptr);
        });
        input->OnApplicationPause.Add(*this, [this](bool paused) {
            if (paused) Release(nullptr);
        });
    }
    SetUpJoystick();
}

void ControlPositionJoyStick::SetMainJoyStick(engine::ui::Joystick* joystick) {
    _mJoyStick = joystick;
    SetUpJoystick();
}

// Runs at creation and again for each new joystick. The old one is found through hooked_, because
// SetMainJoyStick has already overwritten _mJoyStick by the time this runs.
void ControlPositionJoyStick::SetUpJoystick() {
    // A replaced joystick no longer calls this host.
    if (engine::ui::Joystick* old = hooked_.Get()) {
        old->OnPointerDownCallBack.Remove(downHook_);
        old->OnDragCallBack.Remove(dragHook_);
        old->OnPointerUpCallBack.Remove(upHook_);
    }
    hooked_ = _mJoyStick;
    engine::ui::Joystick* joystick = _mJoyStick.Get();
    if (!joystick) return;
    downHook_ = joystick->OnPointerDownCallBack.Add(*this, [this] { OnPointerDownCallback(); });
    dragHook_ = joystick->OnDragCallBack.Add(*this, [this] { OnDragCallback(); });
    upHook_ = joystick->OnPointerUpCallBack.Add(*this, [this] { OnPointerUpCallback(); });
    JoyStickParent = &engine::ui::RectTransform::Of(joystick->GetGameObject());
    JoyStickRect = JoyStickParent;
    if (disableWhenNotUse) ShowJoystick(false);
}

void ControlPositionJoyStick::ShowJoystick(bool show) {
    if (engine::ui::Joystick* joystick = _mJoyStick.Get())
        joystick->GetGameObject().SetActive(show);
}

void ControlPositionJoyStick::OnPointerDown(const engine::PointerEventData& eventData) {
    engine::ui::Joystick* joystick = _mJoyStick.Get();
    if (!joystick) return;
    if (engine::ui::RectTransform* moved = JoyStickRect.Get()) {
        // The joystick's pivot goes under the finger, in its parent's rectangle (this area's).
        engine::GameObject* parent = moved->GetGameObject().Parent();
        glm::vec2 local(0.f);
        if (parent && engine::ui::ScreenPointToLocalPointInRectangle(
                          engine::ui::RectTransform::Of(*parent), eventData.position,
                          _mCamera.Get(), local)) {
            engine::Transform& transform = moved->GetTransform();
            // Only x and y follow the finger; z is kept so the joystick's depth does not change.
            transform.SetLocalPosition(glm::vec3(local, transform.LocalPosition().z));
        }
    }
    // The newest press takes over: if finger 0 is steering and finger 1 goes down, finger_ becomes
    // 1 and finger 0's later drags and lift are ignored.
    finger_ = eventData.pointerId;
    ShowJoystick(true);
    // The press can reach OnStartTouch listeners, and one of them may destroy this host. The
    // reference then reads as empty, and the method returns before it touches a member again.
    const engine::Ref<ControlPositionJoyStick> self(this);
    joystick->OnPointerDown(eventData);
    if (!self) return;
    if (engine::GameObject* hint = tutorial.Get()) hint->SetActive(false);
}

void ControlPositionJoyStick::OnDrag(const engine::PointerEventData& eventData) {
    engine::ui::Joystick* joystick = _mJoyStick.Get();
    // An empty finger_ is unequal to every id, so drags that arrive after a release are dropped
    // too.
    if (!joystick || finger_ != eventData.pointerId) return;
    joystick->OnDrag(eventData);
}

void ControlPositionJoyStick::OnPointerUp(const engine::PointerEventData& eventData) {
    if (finger_ != eventData.pointerId) return;
    Release(&eventData);
}

void ControlPositionJoyStick::Release(const engine::PointerEventData* eventData) {
    // Cleared before the joystick is told. If handling the lift switches this host off, OnDisable
    // finds no finger and does not release a second time.
    finger_.reset();
    const engine::Ref<ControlPositionJoyStick> self(this);
    if (engine::ui::Joystick* joystick = _mJoyStick.Get()) {
        // With no real lift to report, as on lost focus, the joystick gets default event data, so
        // its handler still runs.
        engine::PointerEventData none;
        joystick->OnPointerUp(eventData ? *eventData : none);
    }
    if (self && disableWhenNotUse) ShowJoystick(false);
}

void ControlPositionJoyStick::OnPointerDownCallback() {
    OnStartTouch.Invoke();
}

void ControlPositionJoyStick::OnPointerUpCallback() {
    if (disableWhenNotUse && JoyStickParent) ShowJoystick(false);
}

void ControlPositionJoyStick::Update() {
    const engine::ui::Joystick* joystick = _mJoyStick.Get();
    if (!joystick || !IsActiveAndEnabled()) return;
    const glm::vec2 direction = joystick->Direction();
    // A near-zero direction is not sent, so listeners do not get a zero from here when the
    // joystick returns to its centre.
    if (glm::length(direction) >= kMinLength) OnChangeMoveInput.Invoke(direction);
}

void ControlPositionJoyStick::OnDisable() {
    // A screen switched off under a held finger must not leave the player running.
    if (finger_) Release(nullptr);
    // Sent after the release, so zero is the last value this host publishes. The event is static
    // and shared by every host, so listeners cannot tell which one sent it.
    OnChangeMoveInput.Invoke(glm::vec2(0.f));
}

}  // namespace parkour
