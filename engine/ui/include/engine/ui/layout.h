#pragma once
/// The layout of every canvas: places root canvases on the screen (or in front of their
/// camera) and resolves the rectangles below them, in the UI phase, when something changed:
/// a rectangle's anchors, pivot or size, an element appearing or moving to another parent,
/// the screen size, a canvas's scaler or camera. Whoever sets the engine up adds it
/// (`engine.AddSubsystem<ui::LayoutSystem>(engine)`).

#include <cstdint>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/engine.h"
#include "engine/ui/rect_transform.h"

namespace engine::ui {

class Canvas;

class LayoutSystem : public Subsystem {
public:
    explicit LayoutSystem(Engine& engine) : engine_(engine) {}

    /// Places the root canvases, then lays out every canvas when anything changed since the
    /// last layout. The event system calls it before it hit-tests, so hits always see the
    /// current layout.
    void Update();
    /// How many times the rectangles were resolved (a frame where nothing changed adds none).
    std::uint64_t LayoutCount() const { return layoutCount_; }

    PhaseMask Phases() const override { return PhaseBit(FramePhase::UI); }
    int Priority() const override { return priority::kUiLayout; }
    void Run(FramePhase phase, float deltaSeconds) override;
    bool WatchesObjects() const override { return true; }
    void OnObjectChanged(GameObject& object, ObjectChange change) override;

private:
    /// Sets the root canvas's scale factor, rectangle and transform for the screen; true
    /// when its rectangle or scale changed.
    bool PlaceRootCanvas(Canvas& canvas, glm::vec2 screenSize);
    /// Lays out the children of `parent`, whose rectangle is `parentRect`, and below them.
    void LayOutChildren(GameObject& parent, const Rect& parentRect);

    Engine& engine_;
    std::uint64_t seenEpoch_ = 0;
    std::uint64_t layoutCount_ = 0;
    /// This update's root canvases; kept between updates so a frame allocates nothing.
    std::vector<Ref<Canvas>> roots_;
};

}  // namespace engine::ui
