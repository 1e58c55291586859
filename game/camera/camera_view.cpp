/*
 * Takes the main camera to a pose worked out from each view point and keeps it there for a time.
 * The group's routine awaits each point's routine, so one view finishes before the next starts.
 * Both routines can sleep for many frames, during which objects may go away, so they hold
 * references and test them again after a wait before touching members.
 */
#include "camera/camera_view.h"

#include <algorithm>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/time.h"
#include "engine/transform.h"
#include "engine/vcam.h"

namespace parkour {
namespace {

// The rotation facing along `forward` with the world up; `fallback` when it points straight
// up or down.
glm::quat LookRotation(const glm::vec3& forward, const glm::quat& fallback) {
    const glm::vec3 up(0.f, 1.f, 0.f);
    // The cross product shrinks to zero as `forward` nears the vertical, or has no length itself.
    // No sideways axis can be built then, so this test must come before the normalising.
    if (glm::length(glm::cross(forward, up)) < 1e-5f) return fallback;
    return glm::quatLookAtLH(glm::normalize(forward), up);
}

// Holds the main camera's brain for as long as it lives: a view routine that is stopped
// halfway still gives the camera back.
class BrainHold {
public:
    // A null brain is accepted, and then nothing is held or released.
    explicit BrainHold(engine::vcam::CameraBrain* brain) : brain_(brain) {
        if (brain) brain->Hold();
    }
    // A copy would call Release a second time for a single Hold.
    BrainHold(const BrainHold&) = delete;
    BrainHold& operator=(const BrainHold&) = delete;
    ~BrainHold() {
        // Asked through the reference because the brain may be gone before the routine ends.
        if (engine::vcam::CameraBrain* brain = brain_.Get()) brain->Release();
    }

private:
    engine::Ref<engine::vcam::CameraBrain> brain_;
};

}  // namespace

engine::Routine CameraViewPointPZ::IEView() {
    const engine::Ref<engine::Camera> camera(engine::Camera::Main(GetEngine()));
    if (!camera) co_return;
    const BrainHold hold(camera->GetComponent<engine::vcam::CameraBrain>());
    const engine::Ref<CameraViewPointPZ> self(this);
    const engine::Transform& point = GetTransform();
    // The pose is taken once, so moving the point later does not shift the view. A point at the
    // origin facing +Z with `viewDistance` 3 puts the camera at (0, 0, -3).
    const glm::vec3 targetPosition = point.Position() - point.Forward() * viewDistance;
    const glm::quat targetRotation = LookRotation(point.Forward(), point.Rotation());
    if (smooth) {
        engine::Transform& view = camera->GetTransform();
        const glm::vec3 startPosition = view.Position();
        const glm::quat startRotation = view.Rotation();
        // With `viewTime` 1 and frames of 0.25 s, t runs 0, 0.25, 0.5, 0.75; the line after the
        // loop sets the exact end pose. A `viewTime` of 0 skips the loop, and with it the
        // division.
        for (float elapsed = 0.f; elapsed < viewTime;) {
            const float t = std::clamp(elapsed / viewTime, 0.f, 1.f);
            view.SetPositionAndRotation(startPosition + (targetPosition - startPosition) * t,
                                        glm::slerp(startRotation, targetRotation, t));
            elapsed += GetTime().deltaTime;
            co_await engine::NextFrame{};
            // `view` refers into the camera and `viewTime` belongs to this point, so neither may
            // be used once its owner is gone. Returning also ends `hold`, which releases the
            // brain.
            if (!camera || !self) co_return;
        }
    }
    camera->GetTransform().SetPositionAndRotation(targetPosition, targetRotation);
    // A listener may destroy this component, hence the test of `self` before `viewTime` is read
    // again.
    OnView.Invoke();
    // A view of no time waits no frame either.
    if (self && viewTime > 0.f) co_await engine::WaitForSeconds{viewTime};
}

void CameraViewGroupPZ::View() {
    StartRoutine(IEView());
}

engine::Routine CameraViewGroupPZ::IEView() {
    const engine::Ref<CameraViewGroupPZ> self(this);
    // `self` is tested before the list is read, since the group may vanish during a point's view.
    // Indexing, unlike an iterator, stays valid if the list grows meanwhile.
    for (std::size_t i = 0; self && i < viewPoints.size(); ++i) {
        CameraViewPointPZ* point = viewPoints[i].Get();
        if (!point) continue;
        co_await point->IEView();
    }
}

}  // namespace parkour
