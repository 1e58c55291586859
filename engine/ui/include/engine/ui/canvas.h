#pragma once
/// Canvases (the roots of interfaces), the scaler that keeps a reference resolution on any
/// screen, and canvas groups (fading and switching off input for a whole subtree).
///
/// A root canvas is a canvas with no canvas above it. A screen-space root canvas covers
/// the screen: its rectangle is the screen size divided by its scale factor (so, scaled
/// with the default scaler, 1080 units high on every screen) and the layout places its
/// transform. An overlay canvas sits at the screen's centre with its scale factor as scale,
/// so its world space is screen pixels; a camera canvas sits `planeDistance` in front of its
/// `worldCamera`, filling the view. A world-space canvas keeps its authored transform and
/// size. A canvas inside another draws and hit-tests as part of its root canvas (its own
/// sort order and mode are not used).
///
/// Order, bottom to top: world-space and camera canvases under overlay canvases; then by
/// `sortOrder`; then by hierarchy (scenes in load order, the persistent scene last, then
/// sibling order, later siblings on top).

#include <cstdint>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/camera.h"
#include "engine/component.h"
#include "engine/object.h"

namespace engine {
class Engine;
class GameObject;
}  // namespace engine

namespace engine::ui {

enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace };

class Canvas : public Component {
public:
    Canvas();
    ~Canvas() override;

    /// Higher draws above (and takes pointers before) lower, among root canvases.
    int sortOrder = 0;
    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    /// The camera of a camera canvas (without one it behaves as an overlay) and the event
    /// camera of a world-space canvas (without one it takes no pointers).
    Ref<Camera> worldCamera;
    /// How far in front of its camera a camera canvas sits, metres.
    float planeDistance = 100.f;

    /// The canvas with no canvas above it that this one belongs to (itself for a root).
    Canvas* RootCanvas() const;
    bool IsRootCanvas() const { return RootCanvas() == this; }
    /// The root canvas's scale factor: screen pixels per canvas unit (1 for world space),
    /// as of the last layout.
    float ScaleFactor() const;
    /// The camera screen points go through for this canvas's elements: null for overlay
    /// canvases (and camera canvases without a live camera).
    Camera* EventCamera() const;
    /// The root canvas's render mode, with a camera canvas without a live camera counted
    /// as an overlay.
    RenderMode EffectiveRenderMode() const;

private:
    friend class LayoutSystem;

    mutable Ref<Canvas> root_;
    mutable std::uint64_t rootEpoch_ = 0;
    float scaleFactor_ = 1.f;
};

/// Keeps a root canvas at a reference resolution on any screen. A screen-space root canvas
/// without a scaler scales as a default one: 1920×1080 matched by height.
class CanvasScaler : public Component {
public:
    enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };

    ScaleMode uiScaleMode = ScaleMode::ScaleWithScreenSize;
    /// The resolution the interface is authored for, pixels.
    glm::vec2 referenceResolution{1920.f, 1080.f};
    /// 0 keeps the reference width, 1 the reference height, between: a blend (in log space).
    float matchWidthOrHeight = 1.f;
    /// Screen pixels per canvas unit in constant pixel size mode.
    float scaleFactor = 1.f;

    /// The scale factor for a screen of `screenSize` pixels. [Limits: positive]
    float ScaleFactorFor(glm::vec2 screenSize) const;
};

/// Fades and switches off input for its subtree: alpha multiplies into every graphic below;
/// with `interactable` off no button below can be used; with `blocksRaycasts` off pointers
/// go through every graphic below. Groups combine with those above unless
/// `ignoreParentGroups`. A disabled group has no effect; of several groups on one object
/// only the first counts.
class CanvasGroup : public Component {
public:
    CanvasGroup();
    ~CanvasGroup() override;

    /// [Limits: 0..1 when used]
    float alpha = 1.f;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;
};

/// The product of the alphas of the groups on `object` and above it. [0..1]
float GroupAlpha(const GameObject& object);
/// False when a group on `object` or above it is not interactable.
bool GroupsAllowInteraction(const GameObject& object);
/// False when a group on `object` or above it lets pointers through.
bool GroupsBlockRaycasts(const GameObject& object);

/// The root canvases of `engine` that are active and enabled, bottom to top.
std::vector<Canvas*> RootCanvasesInOrder(const Engine& engine);
/// The same into `out` (emptied first): a caller that keeps `out` from frame to frame
/// allocates nothing once it is big enough.
void RootCanvasesInOrder(const Engine& engine, std::vector<Canvas*>& out);

namespace detail {
/// The hierarchy place of `object`: its scene's index (loaded scenes in load order, the
/// persistent scene after them), then the sibling index of each object from its root down.
/// Lexicographic order of two keys is their drawing order.
std::vector<int> HierarchyKey(const GameObject& object);
/// The same into `key`, which allocates only when it must grow.
void HierarchyKeyInto(const GameObject& object, std::vector<int>& key);
/// The order of two objects' hierarchy keys without making them: below 0 when `a` comes
/// first, 0 for the same object, above 0 when `b` does.
int CompareHierarchy(const GameObject& a, const GameObject& b);
/// Lower ranks draw below: world-space and camera canvases 0, overlay canvases 1.
int ModeRank(RenderMode mode);
/// Every canvas of this thread, in the order they were made (they enter when constructed
/// and leave when destroyed, so no overridden hook can leave one behind).
const std::vector<Canvas*>& AllCanvases();
}  // namespace detail

}  // namespace engine::ui
