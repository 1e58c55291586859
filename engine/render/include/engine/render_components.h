#pragma once
/// What the world is drawn from: the components that say how a scene object looks (mesh
/// renderers, character figures, the scene's light). They are plain data with a place in a
/// per-type registry while enabled; the renderer (render.h) walks those registries. Headless
/// runs and the simulator load them like any other component and draw nothing.

#include <cstdint>
#include <string>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/component.h"
#include "engine/component_registry.h"
#include "engine/object.h"

namespace engine::render {

class Renderer;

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

/// How a mesh renderer's surface is patterned, computed where it is drawn from the world
/// position (no textures): its colour is the pattern's main colour.
enum class Material : std::uint8_t {
    /// One colour.
    Plain,
    /// Square tiles a metre across with grout between them (ground).
    Tiles,
    /// Courses of bricks half a metre high (walls).
    Bricks,
    /// Diagonal warning stripes, dark on the colour (hazards).
    Stripes,
    /// Upright planks with seams and grain (doors, bridges).
    Planks,
    /// Upright bars on a dark panel (gates).
    Bars,
    /// Light rungs across the sides, tiles on top (ladders, towers climbed).
    Rungs,
    /// Small bright tiles on the top faces, darker sides: a landing spot that shows
    /// (platforms, hurdles).
    Landing,
    /// Glowing, slowly varying patches (lava).
    Lava,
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
    Material material = Material::Plain;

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
    /// The sky at the horizon, which is also the fog's colour.
    glm::vec4 skyColor{0.56f, 0.74f, 0.92f, 1.f};
    /// The sky straight overhead: the sky is a gradient from the horizon up to it.
    glm::vec4 skyTopColor{0.3f, 0.5f, 0.85f, 1.f};
    /// Metres from the eye where fog begins and where it hides everything.
    float fogStart = 45.f;
    float fogEnd = 180.f;

    void OnEnable() override;
    void OnDisable() override;

private:
    RegistryEntry<SceneLighting> entry_;
};

/// What a figure wears that tells it apart besides its colours, drawn in `featureColor`.
enum class FigureFeature : std::uint8_t {
    None,
    /// A cap with a brim that points forward.
    Cap,
    /// A knitted hat with a bobble on top.
    Beanie,
    /// Hair over the top and back of the head.
    Hair,
    /// A ridge of hair from the forehead to the back of the head.
    Crest,
    /// A band around the forehead.
    Headband,
    /// Two bands across the body.
    Stripes,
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
    FigureFeature feature = FigureFeature::None;
    glm::vec4 featureColor{1.f};
    /// Metres per second at which the stride is at its widest.
    float runSpeed = 6.f;
    /// Every part's alpha is multiplied by this: 1 solid, 0 not drawn.
    float opacity = 1.f;
    /// A camera that comes closer than `fadeDistance` metres to the body (an upright line
    /// from the feet to `height`) sees the figure fade, and gone from `hideDistance` in, so a
    /// camera pressed against its head by a wall never has the head fill the screen.
    /// A `fadeDistance` of 0 never fades.
    float fadeDistance = 1.2f;
    float hideDistance = 0.6f;

    std::string speedParameter = "MoveSpeed";
    std::string stateParameter = "State";
    std::string vehicleParameter = "VehicleType";
    std::string actionParameter = "Action";
    /// Values of the state parameter, and of the vehicle parameter for crouching.
    int fallingState = 1;
    int climbingState = 2;
    int deadState = 3;
    int crouchVehicle = 2;

    /// The alpha factor of the whole figure seen from `eye` (world space): `opacity`, faded
    /// by the eye's distance from the body.
    float OpacitySeenFrom(const glm::vec3& eye) const;

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class Renderer;
    RegistryEntry<FigureRenderer> entry_;
    // The last action seen starting, on the animator's playback time (the renderer's note).
    double actionStartedAt_ = -1.0;
    bool actionWasSet_ = false;
    // The renderer's frame in which a preview drew this figure (not drawn in the world then).
    std::int64_t previewedInFrame_ = -1;
};

/// Shows the figures under `subject` in a picture of their own, turning slowly, in the
/// interface image on the same object: a stage for a character in a screen (a shop's preview,
/// an avatar). The renderer draws them into the picture each frame, lit from the front
/// and framed to fit the image (`subject`'s transform is the figures' ground, its up is up),
/// and not in the world. Without a renderer the image shows its own sprite.
class FigurePreview : public Component {
public:
    /// The stage: every enabled figure at or under it is shown.
    Ref<engine::Transform> subject;
    /// How fast the figures turn about their stage's up, degrees per second of real time
    /// (they turn while the game is paused too), from a three-quarter view of their front
    /// when the preview is shown.
    float turnDegreesPerSecond = 30.f;
    /// Degrees the eye looks down at the figures.
    float pitchDegrees = 8.f;
    /// Behind the figures; a clear one shows the image's own colour through.
    glm::vec4 background{0.f, 0.f, 0.f, 0.f};

    void OnEnable() override;
    void OnDisable() override;
    /// The picture's GPU texture name drawn this frame, 0 before the renderer drew one.
    std::uint32_t Texture() const { return texture_; }

private:
    friend class Renderer;
    RegistryEntry<FigurePreview> entry_;
    std::uint32_t texture_ = 0;
    // Real time when it was enabled: the turn starts from there.
    double shownAt_ = 0.0;
};

}  // namespace engine::render
