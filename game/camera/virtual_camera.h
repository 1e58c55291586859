#pragma once
/// The scene-wide owner of the player's views: it keeps the current virtual camera, switches
/// to the next one, sets the field of view and shakes the view.
///
/// Which view is live is decided by which virtual camera object is active (the brain takes
/// the live one, see engine/vcam.h): switching deactivates the current camera's object and
/// activates the next one's; no priority is changed.

#include <vector>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "engine/transform.h"
#include "engine/vcam.h"
#include "foundation/singleton.h"

namespace parkour {

class VirtualCameraControllerPZ : public WLExtension::Singleton<VirtualCameraControllerPZ> {
public:
    /// The views in switching order (authored).
    std::vector<engine::Ref<engine::vcam::VirtualCamera>> cameras;
    /// Field-of-view range of the setting, degrees.
    float minFOV = 50.f;
    float maxFOV = 80.f;
    /// Noise amplitude gains of a big and a small shake, and how long a small one lasts
    /// (seconds of game time).
    float bigShakeMagnitude = 3.f;
    float smallShakeMagnitude = 1.f;
    float smallShakeDuration = 0.2f;
    /// The noise shakes go through: found on the current view at the first shake and kept,
    /// also after a switch.
    engine::Ref<engine::vcam::MultiChannelPerlin> _channelPerlin;
    /// The main camera's brain; held.
    engine::Ref<engine::vcam::CameraBrain> mainCamera;
    /// The live view and its index in `cameras`.
    engine::Ref<engine::vcam::VirtualCamera> currentCamera;
    int currentCameraIndex = 0;
    /// The views' collision avoidance; held.
    std::vector<engine::Ref<engine::vcam::CameraCollider>> colliders;

    engine::vcam::VirtualCamera* CurrentCamera() const { return currentCamera.Get(); }
    int CurrentCameraIndex() const { return currentCameraIndex; }

    /// With `switchCam` moves to the next view first; then enables the current view. The
    /// target is not assigned: the views' follow and aim targets are authored on them.
    void SetCameraFollow(engine::Transform* target, bool switchCam = false);
    /// Deactivates the current view's object and activates the next one in the list (the
    /// same one again when there is only one); nothing with an empty list.
    void SwitchCamera();
    /// Sets the current view's field of view to `minFOV` + `percent` (clamped to 0..1) of
    /// the range; nothing without a current view.
    void SetFOV(float percent);
    /// Shakes with `bigShakeMagnitude` for `duration` seconds of game time.
    void CameraBigShake(float duration);
    /// Shakes with `smallShakeMagnitude` for `smallShakeDuration`.
    void CameraSmallShake();

    /// Seconds a view change takes: 0.
    float TimeChangeCamera() const { return 0.f; }
    /// False: the views' targets are authored, not followed by request.
    bool IsFollowing(engine::Transform* /*target*/) const { return false; }
    /// No effect in this game.
    void ToggleCollider(bool /*enabled*/) {}
    void ResetBaseViewDistance() {}
    void SetFollowDistance(float /*distance*/) {}

protected:
    /// The first listed view becomes current.
    void SetUp() override;

private:
    /// Sets the noise's gain to `magnitude` and back to 0 after `duration` seconds; nothing
    /// when no noise is found.
    void Shake(float magnitude, float duration);
    engine::Routine EndShake(float duration);
};

}  // namespace parkour
