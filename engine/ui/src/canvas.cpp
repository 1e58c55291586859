#include "engine/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/ui/rect_transform.h"
#include "live_list.h"

namespace engine::ui {
namespace {

bool IsLive(const Camera* camera) {
    return camera && camera->IsActiveAndEnabled();
}

// Clamps to 0..1; NaN and both infinities give 1, so a broken alpha leaves its graphics opaque.
float Unit(float value) {
    return std::isfinite(value) ? std::clamp(value, 0.f, 1.f) : 1.f;
}

bool Positive(float value) {
    return std::isfinite(value) && value > 0.f;
}

}  // namespace

// ---- Canvas ----------------------------------------------------------------------------

Canvas::Canvas() {
    detail::LiveList<Canvas>::Add(this);
    // A new canvas can become the root of canvases below it, so their cached roots must expire.
    detail::BumpHierarchyEpoch();
}

Canvas::~Canvas() {
    detail::LiveList<Canvas>::Remove(this);
    detail::BumpHierarchyEpoch();
}

Canvas* Canvas::RootCanvas() const {
    // Both tests are needed: the epoch catches hierarchy changes, and the reference must still
    // hold a canvas.
    if (rootEpoch_ == detail::HierarchyEpoch() && root_) return root_.Get();
    Canvas* outermost = const_cast<Canvas*>(this);
    for (GameObject* object = GetGameObject().Parent(); object; object = object->Parent()) {
        // The walk doesn't stop at the first match: each higher canvas replaces the last, leaving
        // the outermost one, or this canvas when none is above.
        if (auto* canvas = object->GetComponent<Canvas>()) outermost = canvas;
    }
    root_ = outermost;
    rootEpoch_ = detail::HierarchyEpoch();
    return outermost;
}

float Canvas::ScaleFactor() const {
    return RootCanvas()->scaleFactor_;
}

RenderMode Canvas::EffectiveRenderMode() const {
    const Canvas* root = RootCanvas();
    // Without an active, enabled camera, a ScreenSpaceCamera root counts as an overlay, which also
    // changes its sort rank and makes EventCamera return null.
    if (root->renderMode == RenderMode::ScreenSpaceCamera && !IsLive(root->worldCamera.Get()))
        return RenderMode::ScreenSpaceOverlay;
    return root->renderMode;
}

Camera* Canvas::EventCamera() const {
    if (EffectiveRenderMode() == RenderMode::ScreenSpaceOverlay) return nullptr;
    Camera* camera = RootCanvas()->worldCamera.Get();
    // The overlay fallback covers ScreenSpaceCamera only, so in another mode the camera can still
    // be missing or disabled here.
    return IsLive(camera) ? camera : nullptr;
}

// ---- CanvasScaler ----------------------------------------------------------------------

float CanvasScaler::ScaleFactorFor(glm::vec2 screenSize) const {
    if (uiScaleMode == ScaleMode::ConstantPixelSize)
        return Positive(scaleFactor) ? scaleFactor : 1.f;
    const glm::vec2 reference = Positive(referenceResolution.x) && Positive(referenceResolution.y)
                                    ? referenceResolution
                                    : glm::vec2(1920.f, 1080.f);
    // A zero or negative size has no usable logarithm, so the scale stays at 1.
    if (!Positive(screenSize.x) || !Positive(screenSize.y)) return 1.f;
    // Blending in log space keeps halving and doubling symmetric: a screen twice as wide and
    // half as high as the reference, matched half-way, keeps scale 1.
    const float logWidth = std::log2(screenSize.x / reference.x);
    const float logHeight = std::log2(screenSize.y / reference.y);
    const float match = Unit(matchWidthOrHeight);
    // With a 1920x1080 reference, a 3840x1080 screen gives logs 1 and 0; match 0 scales by 2,
    // match 1 by 1, and match 0.5 by about 1.41.
    return std::exp2(logWidth + (logHeight - logWidth) * match);
}

CanvasGroup::CanvasGroup() {
    detail::LiveList<CanvasGroup>::Add(this);
}

CanvasGroup::~CanvasGroup() {
    detail::LiveList<CanvasGroup>::Remove(this);
}

// ---- Canvas groups ---------------------------------------------------------------------

namespace {
// Calls `visit` with each enabled group on `object` and above, nearest first, stopping after
// one that ignores its parents; `visit` returns false to stop early. Groups are few, so
// matching the live ones against the ancestors costs less than searching each ancestor's
// components (buttons ask every frame).
template <class Visit>
void ForEachGroup(const GameObject& object, Visit&& visit) {
    const std::vector<CanvasGroup*>& groups = detail::LiveList<CanvasGroup>::Items();
    if (groups.empty()) return;
    for (const GameObject* o = &object; o; o = o->Parent()) {
        for (const CanvasGroup* group : groups) {
            // A disabled group is skipped entirely, so its ignoreParentGroups doesn't end the walk
            // either.
            if (!group->IsActiveAndEnabled() || &group->GetGameObject() != o) continue;
            if (!visit(*group) || group->ignoreParentGroups) return;
            break;  // one group per object counts
        }
    }
}
}  // namespace

// Alphas multiply up the chain: 0.5 under a parent of 0.5 gives 0.25. With no groups the result is
// 1.
float GroupAlpha(const GameObject& object) {
    float alpha = 1.f;
    ForEachGroup(object, [&](const CanvasGroup& group) {
        alpha *= Unit(group.alpha);
        return true;
    });
    return alpha;
}

bool GroupsAllowInteraction(const GameObject& object) {
    bool allowed = true;
    ForEachGroup(object, [&](const CanvasGroup& group) {
        // Plain assignment is enough because the first false ends the walk, so true means every
        // group visited allowed it.
        allowed = group.interactable;
        return allowed;
    });
    return allowed;
}

bool GroupsBlockRaycasts(const GameObject& object) {
    bool blocks = true;
    ForEachGroup(object, [&](const CanvasGroup& group) {
        blocks = group.blocksRaycasts;
        return blocks;
    });
    return blocks;
}

// ---- Order -----------------------------------------------------------------------------

namespace detail {

const std::vector<Canvas*>& AllCanvases() {
    return LiveList<Canvas>::Items();
}

int ModeRank(RenderMode mode) {
    return mode == RenderMode::ScreenSpaceOverlay ? 1 : 0;
}

namespace {

// The key's first part: the scene's index among the loaded ones, the persistent scene after
// them, objects in no scene above everything.
int SceneIndexOf(const GameObject& root) {
    SceneManager& scenes = root.GetEngine().Scenes();
    const Scene* scene = root.GetScene();
    if (scene == &scenes.Persistent()) return scenes.SceneCount();
    for (int i = 0; i < scenes.SceneCount(); ++i) {
        if (scenes.GetSceneAt(i) == scene) return i;
    }
    return scenes.SceneCount() + 1;
}

int DepthOf(const GameObject& object) {
    int depth = 0;
    for (const GameObject* o = object.Parent(); o; o = o->Parent()) ++depth;
    return depth;
}

const GameObject* Up(const GameObject* object, int steps) {
    for (; steps > 0; --steps) object = object->Parent();
    return object;
}

}  // namespace

std::vector<int> HierarchyKey(const GameObject& object) {
    std::vector<int> key;
    HierarchyKeyInto(object, key);
    return key;
}

void HierarchyKeyInto(const GameObject& object, std::vector<int>& key) {
    key.clear();
    const GameObject* root = &object;
    for (const GameObject* o = &object; o; o = o->Parent()) {
        key.push_back(o->GetTransform().SiblingIndex());
        root = o;
    }
    key.push_back(SceneIndexOf(*root));
    std::reverse(key.begin(), key.end());
}

int CompareHierarchy(const GameObject& a, const GameObject& b) {
    if (&a == &b) return 0;
    const int depthA = DepthOf(a), depthB = DepthOf(b);
    // Bring both to the same depth: when one is the other's ancestor its key is a prefix of
    // the other's, and comes first.
    const GameObject* x = Up(&a, depthA - std::min(depthA, depthB));
    const GameObject* y = Up(&b, depthB - std::min(depthA, depthB));
    if (x == y) return depthA - depthB;
    // Climb to the children of the first common parent (or to the roots).
    while (x->Parent() != y->Parent()) {
        x = x->Parent();
        y = y->Parent();
    }
    if (!x->Parent()) {
        const int sceneA = SceneIndexOf(*x), sceneB = SceneIndexOf(*y);
        if (sceneA != sceneB) return sceneA - sceneB;
    }
    return x->GetTransform().SiblingIndex() - y->GetTransform().SiblingIndex();
}

}  // namespace detail

std::vector<Canvas*> RootCanvasesInOrder(const Engine& engine) {
    std::vector<Canvas*> canvases;
    RootCanvasesInOrder(engine, canvases);
    return canvases;
}

void RootCanvasesInOrder(const Engine& engine, std::vector<Canvas*>& out) {
    out.clear();
    for (Canvas* canvas : detail::AllCanvases()) {
        if (detail::LiveIn(*canvas, engine) && canvas->IsRootCanvas()) out.push_back(canvas);
    }
    std::sort(out.begin(), out.end(), [](const Canvas* a, const Canvas* b) {
        const int rankA = detail::ModeRank(a->EffectiveRenderMode());
        const int rankB = detail::ModeRank(b->EffectiveRenderMode());
        if (rankA != rankB) return rankA < rankB;
        if (a->sortOrder != b->sortOrder) return a->sortOrder < b->sortOrder;
        return detail::CompareHierarchy(a->GetGameObject(), b->GetGameObject()) < 0;
    });
}

}  // namespace engine::ui
