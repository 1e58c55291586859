#pragma once
/// Drawing the world: mesh renderers (primitives and the triangle meshes of colliders) and
/// characters as simple figures, lit by one directional light that casts shadows (one shadow
/// map around where the camera looks, and a soft blob under each figure) with ambient light
/// and distance fog into a sky gradient, and particle systems as coloured points, seen
/// through the main camera. Mesh renderers' materials pattern their surfaces.
///
/// Each mesh renderer joins the renderer's list when it is enabled and leaves it when it is
/// disabled, so the renderer walks only what it draws; world matrices come from the
/// transforms' cached poses. The renderer (`Renderer`, added by whoever opens the window)
/// draws in the Draw phase: the world at `priority::kRenderer`, the interface over it at
/// `priority::kUiRenderer`. Without a renderer (tests, the simulator) the components are
/// plain data.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/engine.h"
#include "engine/render_components.h"

namespace engine::platform {
class Window;
}

namespace engine::render {

/// Frames in a row a mesh renderer must look the same (mesh, place, colour) before it is
/// merged into the static batch of still pieces; one that changes or is hidden afterwards
/// leaves it for good and is drawn with the moving things.
inline constexpr int kStaticBatchSettleFrames = 30;

/// Where the world is seen from: what the main camera gives the renderer.
struct ViewSetup {
    glm::mat4 view{1.f};
    glm::mat4 projection{1.f};
    glm::vec3 eye{0.f};
};

/// Counts of the last frame, for the readout and the benchmarks.
struct RenderStats {
    int objects = 0;
    int drawCalls = 0;
    /// Meshes bound: one per instanced draw of a mesh's copies (the static batch aside).
    int meshSwitches = 0;
    int particles = 0;
    /// Triangles sent to the GPU (what the driver's vertex stage works through).
    int triangles = 0;
    /// Of the objects, those drawn from the static batch (still level pieces merged into one
    /// draw).
    int batched = 0;
    /// Of the draw calls and triangles, those of the sun's shadow map.
    int shadowDraws = 0;
    int shadowTriangles = 0;
    /// Times the static batch was built since the renderer started (once per change of its
    /// set of members).
    std::int64_t batchBuilds = 0;
    /// Times the still level's shadow depth was drawn since the renderer started (when the
    /// sun, the map's snapped square or the static batch changed).
    std::int64_t stillShadowDraws = 0;
};

namespace detail {
struct WorldPass;
class PreviewTargets;
}  // namespace detail

/// Draws the world in the Draw phase through the main camera (`Camera::Main`; only the sky
/// without one; see the top of this file).
class Renderer : public Subsystem {
public:
    /// Draws into `window`'s context, which must stay current and outlive the renderer.
    Renderer(Engine& engine, platform::Window& window);
    ~Renderer() override;
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    PhaseMask Phases() const override { return PhaseBit(FramePhase::Draw); }
    int Priority() const override { return priority::kRenderer; }
    void Run(FramePhase phase, float deltaSeconds) override;

    /// Clears the frame to the sky and draws every enabled mesh renderer, figure and particle
    /// system as seen from `view`; the figures of enabled figure previews are drawn into
    /// their previews' pictures instead.
    void DrawWorld(const ViewSetup& view);
    /// Emits, moves and ages the particles by this frame's time (each frame, before drawing,
    /// whether or not a camera sees them).
    void StepEffects();
    /// Clears the frame to the sky only (no camera to see through).
    void DrawSkyOnly();

    const RenderStats& Stats() const { return stats_; }
    /// False (with the reason logged once) when the shaders could not be built: nothing draws.
    bool Ready() const;

private:
    /// Adds `figure`'s parts placed by `world` (its object's placement in the drawn space).
    /// Adds `figure` posed at `world`, its colours' alpha scaled by `alpha` (0 draws nothing).
    void AddFigure(FigureRenderer& figure, const glm::mat4& world, const ViewSetup& view,
                   float alpha);
    /// Draws each enabled figure preview's figures into its picture (after the frame's clear).
    void DrawPreviews();
    void DrawPreview(FigurePreview& preview);

    Engine& engine_;
    platform::Window& window_;
    std::unique_ptr<detail::WorldPass> world_;
    std::unique_ptr<detail::PreviewTargets> previews_;
    // The figures of the preview being drawn, kept so finding them allocates nothing.
    std::vector<FigureRenderer*> previewFigures_;
    std::int64_t frames_ = 0;
    RenderStats stats_;
};

/// Counts of the interface's last frame.
struct InterfaceStats {
    /// Images and text labels drawn.
    int graphics = 0;
    /// Draw calls: consecutive graphics with the same picture share one.
    int drawCalls = 0;
    /// Text textures made this frame (each distinct string is made once, then reused).
    int textRenders = 0;
};

namespace detail {
struct InterfacePass;
}

/// Draws the interface over the world in the Draw phase (`priority::kUiRenderer`): the
/// root canvases bottom to top, each one's images and text labels in hierarchy order
/// (later siblings on top), with their colours, tints, canvas-group alpha, pictures and
/// fill; text drawn in the DejaVu font, one texture per distinct string kept
/// while it is shown. Buttons show through their graphics: the pressed and disabled tints
/// and any scale the transform has.
class InterfaceRenderer : public Subsystem {
public:
    /// Draws into `window`'s context, which must stay current and outlive the renderer.
    InterfaceRenderer(Engine& engine, platform::Window& window);
    ~InterfaceRenderer() override;
    InterfaceRenderer(const InterfaceRenderer&) = delete;
    InterfaceRenderer& operator=(const InterfaceRenderer&) = delete;

    PhaseMask Phases() const override { return PhaseBit(FramePhase::Draw); }
    int Priority() const override { return priority::kUiRenderer; }
    void Run(FramePhase phase, float deltaSeconds) override;

    /// A line drawn over everything at the top left (the frame-time readout); empty draws none.
    void SetOverlayText(std::string text) { overlayText_ = std::move(text); }
    const std::string& OverlayText() const { return overlayText_; }

    const InterfaceStats& Stats() const { return stats_; }
    /// False (with the reason logged) when the shaders could not be built: nothing draws.
    bool Ready() const;

private:
    Engine& engine_;
    platform::Window& window_;
    std::unique_ptr<detail::InterfacePass> pass_;
    InterfaceStats stats_;
    std::string overlayText_;
};

}  // namespace engine::render
