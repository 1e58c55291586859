/*
 * Binds the camera rig's component types to the names and members that content can set. State
 * worked out at run time is left out: RotatorPZ::Start fills the angles, strength and target
 * position from the fields listed here, and the controller's SetUp picks its current view from
 * `cameras`.
 */
#include "camera/register_camera.h"

#include "camera/rotator.h"
#include "camera/virtual_camera.h"
#include "engine/type_registry.h"

namespace parkour {

void RegisterCameraTypes(engine::TypeRegistry& registry) {
    // Each string is paired by hand with a member, so renaming the member in C++ does not change
    // the name content uses.
    registry.Component<RotatorPZ>("RotatorPZ")
        .Field("baseRotateStrength", &RotatorPZ::baseRotateStrength)
        .Field("rotateStrengthRange", &RotatorPZ::rotateStrengthRange)
        .Field("rotateSpeed", &RotatorPZ::rotateSpeed)
        .Field("cftUpdateSpeed", &RotatorPZ::cftUpdateSpeed)
        .Field("minAngleX", &RotatorPZ::minAngleX)
        .Field("maxAngleXTPS", &RotatorPZ::maxAngleXTPS)
        .Field("maxAngleXFPS", &RotatorPZ::maxAngleXFPS)
        .Field("cft", &RotatorPZ::cft)
        .Field("normalCftPos", &RotatorPZ::normalCftPos)
        .Field("climbLadderCftPos", &RotatorPZ::climbLadderCftPos)
        .Field("climbCftPos", &RotatorPZ::climbCftPos);
    registry.Component<VirtualCamera>("VirtualCamera")
        .Field("Follow", &VirtualCamera::Follow)
        .Field("LookAt", &VirtualCamera::LookAt)
        .Field("fieldOfView", &VirtualCamera::fieldOfView);
    registry.Component<VirtualCameraControllerPZ>("VirtualCameraControllerPZ")
        .Field("cameras", &VirtualCameraControllerPZ::cameras)
        .Field("minFOV", &VirtualCameraControllerPZ::minFOV)
        .Field("maxFOV", &VirtualCameraControllerPZ::maxFOV);
}

}  // namespace parkour
