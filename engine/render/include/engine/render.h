#pragma once
/// Drawing the world: mesh renderers (primitives and the triangle meshes of colliders) and
/// characters as simple figures, lit by one directional light with ambient light and
/// distance fog, and particle systems as coloured points, seen through the main camera.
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

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/component.h"
#include "engine/component_registry.h"
#include "engine/engine.h"

namespace engine::platform {
class Window;
}

namespace engine::render {

/// What a mesh renderer draws.
enum class MeshShape : std::uint8_t {
    /// A box of `size` metres.
    Box,
    /// A sphere `size.x` metres across (other sizes stretch it).
    Sphere,
    /// A capsule along Y, `size.x` across and `size.y` long tip to tip.
    Capsule,
    /// A cylinder along Y, `size.x` across and `size.y` long.
    Cylinder,
    /// A flat square of `size.x` by `size.z` metres in the object's XZ plane.
    Plane,
    /// The shape of the object's first collider: a box, sphere or capsule collider (with its
    /// centre and size), a character controller's capsule or a mesh collider's triangles.
    /// `center` and `size` are ignored.
    Collider,
};

/// Draws one mesh on its object, placed by the object's transform, offset by `center` and
/// sized by `size` in the object's local space.
class MeshRenderer : public Component {
public:
    MeshShape mesh = MeshShape::Box;
    glm::vec3 center{0.f};
    glm::vec3 size{1.f};
    /// [r, g, b, a] in 0..1; alpha below 1 draws it see-through, after the solid things.
    glm::vec4 color{0.8f, 0.8f, 0.8f, 1.f};
    /// Drawn in its plain colour, without light (glowing things, markers).
    bool unlit = false;

    void OnEnable() override;
    void OnDisable() override;

    /// Tells the renderer that the collider's triangles changed (content-authored meshes
    /// never do; code that calls `MeshCollider::SetMesh` later calls this too).
    void MeshChanged() { ++meshVersion_; }
    std::uint32_t MeshVersion() const { return meshVersion_; }

private:
    RegistryEntry<MeshRenderer> entry_;
    std::uint32_t meshVersion_ = 0;
};

/// The light of a scene: one directional light, ambient light and the sky, which is also the
/// colour distant things fade into. The renderer uses an enabled one of the active scene, else
/// any enabled one; without one it uses these defaults.
class SceneLighting : public Component {
public:
    /// The direction the light travels, world space (need not be unit length).
    glm::vec3 lightDirection{-0.35f, -1.f, -0.55f};
    glm::vec4 lightColor{1.f, 0.96f, 0.88f, 1.f};
    glm::vec4 ambientColor{0.42f, 0.46f, 0.55f, 1.f};
    /// The clear colour and the fog's.
    glm::vec4 skyColor{0.56f, 0.74f, 0.92f, 1.f};
    /// Metres from the eye where fog begins and where it hides everything.
    float fogStart = 45.f;
    float fogEnd = 180.f;

    void OnEnable() override;
    void OnDisable() override;

private:
    RegistryEntry<SceneLighting> entry_;
};

/// Draws a character as a simple figure (head, body, arms and legs) standing on its object's
/// origin and facing its forward, posed from the animator on the same object: a running
/// stride that follows the speed parameter, arms up while falling, crouched, lying on its
/// back when dead, climbing, and a half-second arm thrust when the action trigger is set.
/// The parameter names and state values default to those the character animator writes.
class FigureRenderer : public Component {
public:
    /// Metres from the feet to the top of the head.
    float height = 1.8f;
    glm::vec4 bodyColor{0.2f, 0.45f, 0.85f, 1.f};
    glm::vec4 legColor{0.2f, 0.22f, 0.3f, 1.f};
    glm::vec4 skinColor{0.96f, 0.78f, 0.62f, 1.f};
    /// Metres per second at which the stride is at its widest.
    float runSpeed = 6.f;

    std::string speedParameter = "MoveSpeed";
    std::string stateParameter = "State";
    std::string vehicleParameter = "VehicleType";
    std::string actionParameter = "Action";
    /// Values of the state parameter, and of the vehicle parameter for crouching.
    int fallingState = 1;
    int climbingState = 2;
    int deadState = 3;
    int crouchVehicle = 2;

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class Renderer;
    RegistryEntry<FigureRenderer> entry_;
    // The last action seen starting, on the animator's playback time (the renderer's note).
    double actionStartedAt_ = -1.0;
    bool actionWasSet_ = false;
};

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
    /// Times a different mesh was bound (draws of the same mesh follow each other).
    int meshSwitches = 0;
    int particles = 0;
};

namespace detail {
struct WorldPass;
}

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
    /// system as seen from `view`.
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
    void AddFigure(FigureRenderer& figure, const ViewSetup& view);

    Engine& engine_;
    platform::Window& window_;
    std::unique_ptr<detail::WorldPass> world_;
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
/// fill; text through SDL2_ttf with the DejaVu font, one texture per distinct string kept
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
