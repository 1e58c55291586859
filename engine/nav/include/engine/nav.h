#pragma once
/// Navigation: walkable meshes built at run time from the solid colliders under a surface,
/// off-mesh links the game crosses itself, agents that steer in a crowd, and queries (paths,
/// nearest point).
///
/// Whoever sets the engine up adds the world: `engine.AddSubsystem<NavWorld>()`; components
/// reach it with `GetEngine().Get<NavWorld>()`. Every surface of the engine joins the world's
/// one query space (surfaces are joined to each other by the links between them). A
/// surface's build runs on the world's worker thread; its mesh arrives on the main thread
/// through the engine's completion queue, at the start of a later frame, so a build never
/// stalls a frame. Obstacles present when a surface builds are carved in that build; later
/// obstacle changes rebuild each surface they touch at most once a frame (in LateUpdate).
/// Agents move in Update, after the components' hooks; the crowd spends a fixed budget of
/// path-search steps per frame, so requests queue rather than stall a frame.
///
/// Surfaces join through links: each surface is its own layer of the query space, so the
/// polygons of two surfaces that touch are not walked across without a link between them.
/// A link joins any two surfaces it reaches (its end may lie up to 200 m beyond its start's
/// surface).
///
/// Units: metres, seconds, degrees. Axes: +Y up.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/component.h"
#include "engine/component_registry.h"
#include "engine/engine.h"
#include "engine/object.h"

class dtNavMesh;

namespace engine {

class NavAgent;
class NavLink;
class NavObstacle;
class NavSurface;

namespace nav_detail {
struct WorldParts;
struct BuiltTile;
}  // namespace nav_detail

/// How a path search or a build ended.
enum class NavStatus : std::uint8_t {
    Complete,  ///< reached what was asked
    Partial,   ///< got as near as the mesh allows (a path ending short of the goal)
    Failed,    ///< nothing usable (no mesh near the start, bad input, out of memory)
};

/// A path from `CalculatePath`: its corners from start to goal.
struct NavPath {
    NavStatus status = NavStatus::Failed;
    std::vector<glm::vec3> corners;
    /// Length along the corners, metres.
    float Length() const;
};

/// The nearest point on the mesh found by `SamplePosition`.
struct NavHit {
    glm::vec3 position{0.f};
    float distance = 0.f;
};

/// An off-mesh link an agent stands at, as the agent reports it.
struct NavLinkCrossing {
    glm::vec3 start{0.f};  ///< where the agent stopped (on the mesh)
    glm::vec3 end{0.f};    ///< where completing the crossing puts it (on the mesh)
    Ref<NavLink> link;     ///< the link's component; its object's tag tells the move
};

/// The navigation of one engine: the surfaces' meshes in one query space and the crowd.
class NavWorld : public Subsystem {
public:
    /// At most `maxAgents` agents move at once; later ones wait, off the crowd, with a warning.
    explicit NavWorld(int maxAgents = 256);
    ~NavWorld() override;
    NavWorld(const NavWorld&) = delete;
    NavWorld& operator=(const NavWorld&) = delete;

    PhaseMask Phases() const override;
    int Priority() const override { return priority::kNavigation; }
    void Run(FramePhase phase, float deltaSeconds) override;

    /// The path between two points, each first moved to the nearest mesh point within
    /// `searchRadius`. A goal that cannot be reached gives a partial path to the nearest
    /// reachable point; a start off the mesh fails.
    NavPath CalculatePath(const glm::vec3& start, const glm::vec3& goal,
                          float searchRadius = 2.f) const;
    /// The nearest mesh point within `maxDistance` of `point`; false when there is none.
    bool SamplePosition(const glm::vec3& point, float maxDistance, NavHit& hit) const;

    /// Surfaces whose meshes are in the query space now.
    int SurfaceCount() const;
    /// Builds running on the worker thread, waiting for delivery, or asked for by obstacles
    /// and waiting for the end of the frame.
    int PendingBuildCount() const { return pendingBuilds_ + wantedRebuilds_; }
    /// The Detour mesh of the query space, for tools and benchmarks that measure Detour itself
    /// on the game's own mesh; the game goes through the types above.
    const dtNavMesh* DetourMesh() const;
    /// With `on`, a build runs at once on the calling thread and arrives at the start of the
    /// next frame, whatever the machine's speed: for stepped runs that must repeat exactly.
    void SetDeterministic(bool on) { deterministic_ = on; }
    /// The links left unattached by the last check (after each build and each removal;
    /// only builds log them).
    const std::vector<Ref<NavLink>>& UnattachedLinks() const { return unattached_; }

private:
    friend class NavSurface;
    friend class NavAgent;
    friend class NavLink;
    friend class NavObstacle;

    void StartBuild(NavSurface& surface);
    void Deliver(NavSurface& surface, std::unique_ptr<nav_detail::BuiltTile> tile);
    void RemoveSurface(NavSurface& surface);
    /// Adds again the tiles of the surfaces but `addedLayer`'s, so their links land on it.
    void RelinkOthers(int addedLayer);
    /// Updates every link's attached flag; with `report`, warns of the unattached ones.
    void CheckLinks(bool report);
    void UpdateAgents(float deltaSeconds);
    void PlaceAgent(NavAgent& agent);
    void RequestDestinationAgain(NavAgent& agent);
    void UpdateObstacles();
    /// Asks for a rebuild, at the end of the frame, of the surfaces (built or building)
    /// whose bounds meet the box, but `except`.
    void RebuildSurfacesIn(const glm::vec3& min, const glm::vec3& max,
                           const NavSurface* except = nullptr);
    /// Starts the rebuilds asked for this frame, one per surface.
    void StartWantedRebuilds();
    void WantRebuild(NavSurface& surface, bool want);
    /// The obstacles a build of `surface` carves: the ones new to the meshes are carved now.
    void NoteCarving(const NavSurface& surface, const std::vector<NavObstacle*>& carving);
    void TakeOverAtLink(NavAgent& agent, float deltaSeconds);
    int NewLinkId(NavLink& link);

    std::unique_ptr<nav_detail::WorldParts> parts_;
    std::vector<Ref<NavLink>> unattached_;
    int pendingBuilds_ = 0;
    int wantedRebuilds_ = 0;
    bool deterministic_ = false;
};

/// Settings of the agents a surface is built for, metres and degrees. [Limits: radius and
/// climb >= 0, height > 0, slope 0..90, all finite, else `BuildNavMesh` refuses the build
/// with a warning]
struct NavBuildSettings {
    float agentRadius = 0.5f;
    float agentHeight = 2.f;
    float maxClimb = 0.4f;
    float maxSlope = 45.f;
    /// Horizontal voxel size; smaller is finer and slower. [Limits: > 0]
    float cellSize = 0.3f;
};

/// A walkable surface: builds a mesh from the solid (non-trigger) colliders on its object
/// and under it, with the links whose start lies over it.
class NavSurface : public Component {
public:
    NavBuildSettings settings;

    /// Starts a build on a worker thread; the mesh replaces the old one when it arrives.
    /// A build started while another runs supersedes it. False (with a warning) when there is
    /// no `NavWorld`, no geometry or the settings are unusable; the old mesh then stays.
    bool BuildNavMesh();
    /// Drops the surface's mesh from the query space (a build in flight is discarded).
    void RemoveData();
    /// True while the surface's mesh is in the query space.
    bool HasData() const { return layer_ >= 0; }
    /// How the last delivered build ended (Partial: some of the geometry was dropped).
    NavStatus LastBuildStatus() const { return lastStatus_; }
    /// Called on the main thread each time a build arrives (or fails).
    std::function<void(NavSurface&)> onBuilt;

    void OnDisable() override;

private:
    friend class NavWorld;
    int layer_ = -1;  // its tile's layer in the query space, -1 when none
    glm::vec3 boundsMin_{0.f}, boundsMax_{0.f};  // of its last build's geometry
    std::uint32_t generation_ = 0;               // builds older than this are discarded on arrival
    bool rebuildWanted_ = false;                 // an obstacle changed on it this frame
    NavStatus lastStatus_ = NavStatus::Failed;
};

/// An off-mesh link: two points (in its object's local space) an agent crosses with a
/// move of the game's own (a jump, a ladder). Read when a surface is built.
class NavLink : public Component {
public:
    glm::vec3 startPoint{0.f};
    glm::vec3 endPoint{0.f, 0.f, 1.f};
    bool bidirectional = true;

    /// How far from the mesh an end may lie and still attach, metres.
    float Radius() const { return radius_; }
    /// [Limits: >= 0 and finite, else an assert fails and nothing changes]
    void SetRadius(float metres);

    glm::vec3 WorldStart() const;
    glm::vec3 WorldEnd() const;
    /// True when the last build attached both ends to the mesh.
    bool Attached() const { return attached_; }
    /// Its number in the world while enabled (what the mesh stores), else -1.
    int Id() const { return id_; }

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class NavWorld;
    float radius_ = 0.5f;
    int id_ = -1;
    bool attached_ = false;
    RegistryEntry<NavLink> entry_;
};

/// A box that carves a hole in the surfaces it stands on. One present when a surface builds
/// is carved in that build; the surfaces it touches are rebuilt (on the worker, like any
/// build, once per frame however many obstacles change) when it comes to rest after moving,
/// and when it is enabled or disabled. Agents keep their radius away from it.
class NavObstacle : public Component {
public:
    /// The box in the object's local space, scaled and turned with the object. A change is
    /// seen at the next navigation update, as a move of the object is.
    const glm::vec3& Center() const { return center_; }
    /// [Limits: finite, else an assert fails and nothing changes]
    void SetCenter(const glm::vec3& center);
    const glm::vec3& Size() const { return size_; }
    /// [Limits: each >= 0 and finite, else an assert fails and nothing changes]
    void SetSize(const glm::vec3& size);
    /// The box's world-space bounds.
    void WorldBounds(glm::vec3& min, glm::vec3& max) const;

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class NavWorld;
    glm::vec3 center_{0.f};
    glm::vec3 size_{1.f};
    std::uint32_t seenPose_ = 0;
    bool dirty_ = true;
    bool carved_ = false;  // its bounds below are in the meshes
    glm::vec3 carvedMin_{0.f}, carvedMax_{0.f};
    RegistryEntry<NavObstacle> entry_;
};

/// How hard an agent looks for a way round the others each frame. High samples many
/// velocities (its cost grows fast with the number of agents near each other); Low a few;
/// None steers straight for its corners and only keeps apart from the others.
enum class NavAvoidance { None, Low, Medium, High };

/// An agent that walks the mesh in the world's crowd and writes its object's position.
class NavAgent : public Component {
public:
    NavAgent();
    ~NavAgent() override;

    /// Asks for a path to `destination` (searched over the next frames). False when the
    /// point is nowhere near the mesh. Where surfaces overlap, the point goes to the surface
    /// the agent stands on. [Limits: finite, else an assert fails, the path stays as it was
    /// and the answer is false]
    bool SetDestination(const glm::vec3& destination);
    const glm::vec3& Destination() const { return destination_; }
    /// Drops the destination and the path; the agent stays where it stands.
    void ResetPath();
    /// A stopped agent keeps its path but does not move.
    bool IsStopped() const { return stopped_; }
    void SetStopped(bool stopped);
    /// Moves the agent to `position` (nearest mesh point within 2 m); false when off the mesh.
    /// [Limits: finite, else an assert fails, the agent stays and the answer is false]
    bool Warp(const glm::vec3& position);

    // The crowd reads the values below at its next update.
    /// Top speed, metres per second. [Limits: >= 0 and finite, else an assert fails and
    /// nothing changes]
    float Speed() const { return speed_; }
    void SetSpeed(float metresPerSecond);
    /// Metres per second squared. [Limits: >= 0 and finite, else an assert fails and nothing
    /// changes]
    float Acceleration() const { return acceleration_; }
    void SetAcceleration(float metresPerSecondSquared);
    /// Degrees per second the object turns towards its motion. [Limits: >= 0 and finite, else
    /// an assert fails and nothing changes]
    float AngularSpeed() const { return angularSpeed_; }
    void SetAngularSpeed(float degreesPerSecond);
    /// Stops this far from the destination, metres. [Limits: >= 0 and finite, else an assert
    /// fails and nothing changes]
    float StoppingDistance() const { return stoppingDistance_; }
    void SetStoppingDistance(float metres);
    /// Metres; the crowd counts a radius or height below 1 cm as 1 cm. [Limits: each >= 0
    /// and finite, else an assert fails and nothing changes]
    float Radius() const { return radius_; }
    void SetRadius(float metres);
    float Height() const { return height_; }
    void SetHeight(float metres);

    /// 0 (most important) to 99: lower-priority agents give way more.
    int avoidancePriority = 50;
    NavAvoidance avoidance = NavAvoidance::High;
    /// Whether the agent writes its object's position and rotation.
    bool updatePosition = true;
    bool updateRotation = true;

    /// Path length left to the destination along the corners, metres (0 without a path).
    float RemainingDistance() const;
    bool PathPending() const;
    /// Complete, Partial (it goes as near as it can) or Failed (no path).
    NavStatus PathStatus() const;
    glm::vec3 Velocity() const;
    /// True when the agent stands on the mesh (placed in the crowd).
    bool IsOnNavMesh() const;
    /// The corners of the path left, from the agent's position to its end.
    std::vector<glm::vec3> PathCorners() const;
    /// The first corners of the path left, as many as `out` holds, written there; returns how
    /// many. Allocates nothing, for what asks every frame.
    std::size_t PathCorners(std::span<glm::vec3> out) const;

    /// True while the agent waits at a link for the game to cross it.
    bool IsOnOffMeshLink() const { return onLink_; }
    const NavLinkCrossing& CurrentLink() const { return crossing_; }
    /// Puts the agent at the link's end and lets it walk on. False when not on a link.
    bool CompleteOffMeshLink();

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class NavWorld;
    float speed_ = 3.5f;
    float acceleration_ = 8.f;
    float angularSpeed_ = 360.f;
    float stoppingDistance_ = 0.f;
    float radius_ = 0.5f;
    float height_ = 2.f;
    int crowdIndex_ = -1;
    int avoidanceRest_ = 0;  // frames the crowd's avoidance skips: it found nothing to steer round
    bool hasDestination_ = false;
    // Standing at the end of a partial path, its destination kept for when the way opens.
    bool waitingForWay_ = false;
    bool stopped_ = false;
    bool approaching_ = false;  // walking itself to a link's start
    bool onLink_ = false;
    std::uint32_t targetRef_ = 0;
    glm::vec3 destination_{0.f};
    NavLinkCrossing crossing_;
    RegistryEntry<NavAgent> entry_;
};

}  // namespace engine
