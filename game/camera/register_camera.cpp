/*
 * Gives the type registry the text name of each camera type and ties each authored field's name to
 * the C++ member it fills. One function does it all in chains: a Component or Struct call opens a
 * type, and the Field calls after it belong to that type until the statement ends. Members left
 * out of a chain get no name here, so their values come from defaults or from code at run time.
 */
#include "camera/register_camera.h"

#include "camera/camera_hooks.h"
#include "camera/camera_view.h"
#include "camera/rotator.h"
#include "camera/virtual_camera.h"
#include "engine/type_registry.h"

namespace parkour {

void RegisterCameraTypes(engine::TypeRegistry& registry) {
    // The rotator's targetAngle, cftTargetPos and rotateStrength are left out because its Start
    // overwrites them. With the default strengths of 0.1 and 0.1, rotateStrength becomes 0.2
    // whatever it held before.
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
    registry.Struct<CameraRotatorConfig>("CameraRotatorConfig")
        .Field("MinAngleX", &CameraRotatorConfig::MinAngleX)
        .Field("MaxAngleX", &CameraRotatorConfig::MaxAngleX);
    using Controller = VirtualCameraControllerPZ;
    registry.Component<Controller>("VirtualCameraControllerPZ")
        .Field("cameras", &Controller::cameras)
        .Field("minFOV", &Controller::minFOV, engine::content_limits::FieldOfView)
        .Field("maxFOV", &Controller::maxFOV, engine::content_limits::FieldOfView)
        .Field("bigShakeMagnitude", &Controller::bigShakeMagnitude)
        .Field("smallShakeMagnitude", &Controller::smallShakeMagnitude)
        .Field("smallShakeDuration", &Controller::smallShakeDuration)
        .Field("mainCamera", &Controller::mainCamera)
        .Field("colliders", &Controller::colliders);
    // OnView is an event rather than a value, so it has no entry here and listeners are added in
    // code.
    registry.Component<CameraViewPointPZ>("CameraViewPointPZ")
        .Field("viewTime", &CameraViewPointPZ::viewTime)
        .Field("viewDistance", &CameraViewPointPZ::viewDistance)
        .Field("smooth", &CameraViewPointPZ::smooth);
    registry.Component<CameraViewGroupPZ>("CameraViewGroupPZ")
        .Field("viewPoints", &CameraViewGroupPZ::viewPoints);

    // It has no fields, but the type name still has to be registered for content to refer to it.
    registry.Component<CameraPreviewPointPZ>("CameraPreviewPointPZ");
    // The leading underscore is part of the name content uses, not only of the member.
    registry.Component<FollowCameraObjectPZ>("FollowCameraObjectPZ")
        .Field("_camera", &FollowCameraObjectPZ::_camera);
    registry.Component<FollowTransformObjectPZ>("FollowTransformObjectPZ")
        .Field("followTransform", &FollowTransformObjectPZ::followTransform);
    registry.Component<AutoSizeCamera>("AutoSizeCamera")
        .Field("mainCamera", &AutoSizeCamera::mainCamera)
        .Field("defaultScreen", &AutoSizeCamera::defaultScreen)
        .Field("matchType", &AutoSizeCamera::matchType)
        .Field("defaultOrthoSize", &AutoSizeCamera::defaultOrthoSize)
        .Field("defaultFieldOfView", &AutoSizeCamera::defaultFieldOfView);
}

}  // namespace parkour
