#pragma once
// Shared between the world, the builder and the agents.

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include "engine/nav.h"

namespace engine::nav_detail {

/// Poly flags and areas the builder writes.
inline constexpr unsigned short kWalkFlag = 1;
inline constexpr unsigned char kGroundArea = 0;
/// All surfaces share one tile column; each is a layer of it.
inline constexpr float kWorldHalfSize = 50000.f;
inline constexpr int kMaxSurfaces = 64;
inline constexpr int kMaxPolysPerSurface = 1 << 14;
/// The crowd's avoidance settings by quality. High is Detour's own default; the others
/// sample fewer velocities in fewer refinement passes.
inline constexpr unsigned char kAvoidLow = 0;
inline constexpr unsigned char kAvoidMedium = 1;
inline constexpr unsigned char kAvoidHigh = 3;

/// How far beyond its surface's mesh a link may end, metres.
inline constexpr float kLinkReach = 200.f;

struct LinkInput {
    glm::vec3 start{0.f}, end{0.f};
    float radius = 0.5f;
    bool bidirectional = true;
    unsigned int id = 0;
};

/// What a build reads, copied on the main thread so the worker touches no scene object.
struct BoxInput {
    glm::vec3 min{0.f}, max{0.f};
};

struct BuildInput {
    std::vector<BoxInput> carve;  // obstacles, world-space bounds
    glm::vec3 boundsMin{0.f}, boundsMax{0.f};  // of the geometry
    NavBuildSettings settings;
    std::vector<float> vertices;  // xyz, world space
    std::vector<int> triangles;
    std::vector<LinkInput> links;
    int layer = 0;
};

/// A finished build: Detour tile data (freed with dtFree unless handed to the mesh).
struct BuiltTile {
    unsigned char* data = nullptr;
    int size = 0;
    NavStatus status = NavStatus::Failed;
    std::string error;
    ~BuiltTile();
};

/// Collects the surface's solid colliders as triangles and the links over them.
bool CollectInput(NavSurface& surface, const std::vector<NavLink*>& links, BuildInput& input);
/// Runs on a worker thread.
std::unique_ptr<BuiltTile> BuildTile(const BuildInput& input);

struct Worker {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> done;
};

struct WorldParts {
    dtNavMesh* mesh = nullptr;
    dtNavMeshQuery* query = nullptr;
    dtCrowd* crowd = nullptr;
    dtQueryFilter filter;
    std::vector<Worker> workers;
    std::vector<Ref<NavSurface>> layers;  // by tile layer
    std::vector<Ref<NavLink>> links;      // by link id
    int maxAgents = 0;
    Engine* engine = nullptr;  // learnt from the first agent, for its registry
    bool warnedFull = false;
    bool meshChanged = false;
    ~WorldParts();
};

inline const float* Ptr(const glm::vec3& v) { return &v.x; }
inline glm::vec3 Vec(const float* v) { return {v[0], v[1], v[2]}; }

}  // namespace engine::nav_detail
