/*
 * Sizes and places root canvases for the current screen, then lays out the rectangles beneath
 * them, parents before children. Each update gathers the live roots and places them all, but walks
 * the trees only when a placement changed or the layout epoch moved since the last pass. Placement
 * has to come first, because children are laid out against the canvas rectangle it sets. A change
 * of parent bumps the epoch, so the next update lays out again.
 */
#include "engine/ui/layout.h"

#include <algorithm>
#include <cmath>

#include <glm/trigonometric.hpp>

#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/screen.h"
#include "engine/transform.h"
#include "engine/ui/canvas.h"
#include "live_list.h"

namespace engine::ui {
namespace {

// The scale factor of a root canvas without a scaler of its own.
float DefaultScaleFactor(glm::vec2 screenSize) {
    const glm::vec2 reference{1920.f, 1080.f};
    // Only the height counts: the logarithm and the power cancel out to height / 1080, so 2160
    // gives 2 and 720 gives about 0.67.
    return std::exp2(std::log2(screenSize.y / reference.y));
}

// Places `transform` at a world pose with a uniform world scale, whatever its parent.
void SetWorldPose(Transform& transform, const glm::vec3& position, const glm::quat& rotation,
                  float scale) {
    transform.SetPositionAndRotation(position, rotation);
    glm::vec3 local(scale);
    if (const Transform* parent = transform.Parent()) {
        const glm::vec3 parentScale = parent->LossyScale();
        for (int axis = 0; axis < 3; ++axis) {
            // Under a parent scaled by 2, a world scale of 1 needs a local 0.5. An axis the parent
            // flattens to nearly zero is left undivided, which avoids an infinite scale.
            if (std::abs(parentScale[axis]) > 1e-12f) local[axis] /= parentScale[axis];
        }
    }
    transform.SetLocalScale(local);
}

}  // namespace

void LayoutSystem::Run(FramePhase, float) {
    Update();
}

void LayoutSystem::Update() {
    const glm::vec2 screenSize = ScreenSize(engine_);
    std::vector<Ref<Canvas>>& roots = roots_;
    roots.clear();
    for (Canvas* canvas : detail::AllCanvases()) {
        if (detail::LiveIn(*canvas, engine_) && canvas->IsRootCanvas()) roots.emplace_back(canvas);
    }
    bool changed = detail::LayoutEpoch() != seenEpoch_;
    for (const Ref<Canvas>& root : roots) {
        // `|=` does not short-circuit, so every root is placed even after one has reported a
        // change.
        if (Canvas* canvas = root.Get()) changed |= PlaceRootCanvas(*canvas, screenSize);
    }
    if (!changed) return;
    ++layoutCount_;
    for (const Ref<Canvas>& root : roots) {
        Canvas* canvas = root.Get();
        if (!canvas) continue;
        GameObject& object = canvas->GetGameObject();
        LayOutChildren(object, RectTransform::Of(object).GetRect());
    }
    // Rectangles this layout added announced themselves; they are laid out already.
    seenEpoch_ = detail::LayoutEpoch();
}

bool LayoutSystem::PlaceRootCanvas(Canvas& canvas, glm::vec2 screenSize) {
    GameObject& object = canvas.GetGameObject();
    RectTransform& rect = RectTransform::Of(object);
    const RenderMode mode = canvas.EffectiveRenderMode();
    if (mode == RenderMode::WorldSpace) {
        // It keeps its authored transform and size.
        const bool changed = rect.driven_ || canvas.scaleFactor_ != 1.f;
        canvas.scaleFactor_ = 1.f;
        if (rect.driven_) {
            rect.driven_ = false;
            rect.parentRect_ = {};
        }
        return changed;
    }
    const CanvasScaler* scaler = object.GetComponent<CanvasScaler>();
    const float scale = scaler && scaler->Enabled() ? scaler->ScaleFactorFor(screenSize)
                                                    : DefaultScaleFactor(screenSize);
    // Canvas units, not pixels: a 3840 by 2160 screen at scale 2 gives 1920 by 1080.
    const glm::vec2 size = screenSize / scale;
    const bool changed = !rect.driven_ || rect.drivenSize_ != size || canvas.scaleFactor_ != scale;
    rect.Drive(size);
    canvas.scaleFactor_ = scale;

    Transform& transform = object.GetTransform();
    if (mode == RenderMode::ScreenSpaceOverlay) {
        SetWorldPose(transform, {screenSize.x * 0.5f, screenSize.y * 0.5f, 0.f},
                     glm::quat(1.f, 0.f, 0.f, 0.f), scale);
    } else {
        // In front of the camera, facing the way it looks, as large as its view there.
        const Camera& camera = *canvas.worldCamera.Get();
        const Transform& eye = camera.GetTransform();
        // Never nearer than the near clip plane, which would cut the canvas away.
        const float distance = std::isfinite(canvas.planeDistance)
                                   ? std::max(canvas.planeDistance, camera.NearClipPlane())
                                   : 100.f;
        // At distance 100 and 60 degrees the view is about 115.5 high, so a canvas 1080 units high
        // gets a scale of about 0.107.
        const float viewHeight =
            2.f * distance * std::tan(glm::radians(camera.FieldOfView()) * 0.5f);
        SetWorldPose(transform, eye.Position() + eye.Forward() * distance, eye.Rotation(),
                     viewHeight / size.y);
    }
    // The pose is not part of `changed`: children follow a moving camera through their parent
    // transform and need no new layout.
    return changed;
}

void LayoutSystem::LayOutChildren(GameObject& parent, const Rect& parentRect) {
    const auto& children = parent.Children();
    for (std::size_t i = 0; i < children.size(); ++i) {
        GameObject& child = *children[i];
        // An inactive element is laid out when it comes back (its rectangle asks for it).
        if (!child.ActiveInHierarchy() || child.IsDestroyRequested()) continue;
        RectTransform& rect = RectTransform::Of(child);
        // Placed before the recursion, which reads the rectangle this sets.
        rect.Place(parentRect);
        LayOutChildren(child, rect.GetRect());
    }
}

void LayoutSystem::OnObjectChanged(GameObject& object, ObjectChange change) {
    if (change != ObjectChange::Parent) return;
    detail::BumpHierarchyEpoch();
    detail::BumpLayoutEpoch();
    if (auto* rect = object.GetComponent<RectTransform>()) rect->KeepLocalPositionOnNextPlace();
}

}  // namespace engine::ui
