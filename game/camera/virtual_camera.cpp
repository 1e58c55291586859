/*
 * Keeps one view of a list current and steps through the list in a ring, switching the views'
 * objects off and on.
 */
#include "camera/virtual_camera.h"

#include "engine/game_object.h"

namespace parkour {

void VirtualCameraControllerPZ::SetUp() {
    currentCameraIndex_ = 0;
    currentCamera_ = cameras.empty() ? nullptr : cameras.front();
}

void VirtualCameraControllerPZ::SetCameraFollow(engine::Transform* /*target*/, bool switchCam) {
    // Switching comes first so that the enabling below reaches the new view, not the one being
    // left.
    if (switchCam) SwitchCamera();
    if (VirtualCamera* camera = currentCamera_.Get()) camera->SetEnabled(true);
}

void VirtualCameraControllerPZ::SwitchCamera() {
    if (cameras.empty()) return;
    if (VirtualCamera* camera = currentCamera_.Get()) camera->GetGameObject().SetActive(false);
    // With three views, index 2 is followed by 0. A single view is switched off and on again.
    currentCameraIndex_ = (currentCameraIndex_ + 1) % static_cast<int>(cameras.size());
    currentCamera_ = cameras[static_cast<std::size_t>(currentCameraIndex_)];
    if (VirtualCamera* camera = currentCamera_.Get()) camera->GetGameObject().SetActive(true);
}

}  // namespace parkour
