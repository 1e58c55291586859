#pragma once
/// Virtual cameras and their scene-wide owner. A virtual camera is a view the main camera
/// takes while that camera's object is active; the controller keeps the current one.

#include <vector>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/transform.h"
#include "foundation/singleton.h"

namespace parkour {

/// One view: what it follows and looks at, and its lens. Live while its object is active and
/// the component enabled.
class VirtualCamera : public engine::Component {
public:
    engine::Ref<engine::Transform> Follow;
    engine::Ref<engine::Transform> LookAt;
    /// Vertical field of view, degrees.
    float fieldOfView = 60.f;
};

class VirtualCameraControllerPZ : public WLExtension::Singleton<VirtualCameraControllerPZ> {
public:
    /// The views in switching order.
    std::vector<engine::Ref<VirtualCamera>> cameras;
    /// Field-of-view range of the setting, degrees.
    float minFOV = 50.f;
    float maxFOV = 80.f;

    VirtualCamera* CurrentCamera() const { return currentCamera_.Get(); }
    int CurrentCameraIndex() const { return currentCameraIndex_; }

    /// With `switchCam` moves to the next view first; then enables the current view. The
    /// target is not assigned: the views' follow and aim targets are authored on them.
    void SetCameraFollow(engine::Transform* target, bool switchCam = false);
    /// Deactivates the current view's object and activates the next one in the list.
    void SwitchCamera();

protected:
    /// The first listed view becomes current.
    void SetUp() override;

private:
    engine::Ref<VirtualCamera> currentCamera_;
    int currentCameraIndex_ = 0;
};

}  // namespace parkour
