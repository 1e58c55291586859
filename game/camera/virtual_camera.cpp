#include "camera/virtual_camera.h"

#include <algorithm>

#include "engine/game_object.h"

namespace parkour {

using engine::vcam::VirtualCamera;

void VirtualCameraControllerPZ::SetUp() {
    currentCameraIndex = 0;
    currentCamera = cameras.empty() ? nullptr : cameras.front();
}

void VirtualCameraControllerPZ::SetCameraFollow(engine::Transform* /*target*/, bool switchCam) {
    if (switchCam) SwitchCamera();
    if (VirtualCamera* camera = currentCamera.Get()) camera->SetEnabled(true);
}

void VirtualCameraControllerPZ::SwitchCamera() {
    if (cameras.empty()) return;
    if (VirtualCamera* camera = currentCamera.Get()) camera->GetGameObject().SetActive(false);
    currentCameraIndex = (currentCameraIndex + 1) % static_cast<int>(cameras.size());
    currentCamera = cameras[static_cast<std::size_t>(currentCameraIndex)];
    if (VirtualCamera* camera = currentCamera.Get()) camera->GetGameObject().SetActive(true);
}

void VirtualCameraControllerPZ::SetFOV(float percent) {
    VirtualCamera* camera = currentCamera.Get();
    if (!camera) return;
    camera->Lens.fieldOfView = minFOV + std::clamp(percent, 0.f, 1.f) * (maxFOV - minFOV);
}

void VirtualCameraControllerPZ::CameraBigShake(float duration) {
    Shake(bigShakeMagnitude, duration);
}

void VirtualCameraControllerPZ::CameraSmallShake() {
    Shake(smallShakeMagnitude, smallShakeDuration);
}

void VirtualCameraControllerPZ::Shake(float magnitude, float duration) {
    if (!_channelPerlin) {
        if (VirtualCamera* camera = currentCamera.Get())
            _channelPerlin = camera->GetComponent<engine::vcam::MultiChannelPerlin>();
    }
    engine::vcam::MultiChannelPerlin* noise = _channelPerlin.Get();
    if (!noise) return;
    noise->AmplitudeGain = magnitude;
    // Each shake ends the noise at its own time, also when a later one is still running.
    StartRoutine(EndShake(duration));
}

engine::Routine VirtualCameraControllerPZ::EndShake(float duration) {
    co_await engine::WaitForSeconds{duration};
    if (engine::vcam::MultiChannelPerlin* noise = _channelPerlin.Get()) noise->AmplitudeGain = 0.f;
}

}  // namespace parkour
