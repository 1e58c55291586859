#pragma once
// Shared between the world, the builder and the agents.

#include <cmath>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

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

/// The limits of the components' setters.
inline bool IsFinite(const glm::vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
/// A speed, distance or size: finite and not negative.
inline bool IsLength(float value) {
    return std::isfinite(value) && value >= 0.f;
}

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
    std::vector<BoxInput> carve;               // obstacles, world-space bounds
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

/// A surface's voxels as its last build left them before any obstacle was carved: an obstacle
/// that opens or shuts changes only the carving, so the rebuild starts there instead of from
/// the colliders (rasterising, filtering and eroding are most of a build). Kept while the
/// geometry and settings stay the same; builds of one surface use it one at a time.
struct SurfaceField {
    SurfaceField() = default;
    ~SurfaceField();
    SurfaceField(const SurfaceField&) = delete;
    SurfaceField& operator=(const SurfaceField&) = delete;
    /// Forgets the voxels: the next build starts from the colliders.
    void Clear();

    std::mutex mutex;
    std::shared_ptr<const BuildInput> source;  // the geometry the voxels came from
    rcConfig config{};
    rcCompactHeightfield* field = nullptr;
    std::vector<unsigned char> erodedAreas;  // by span, before carving
};

/// Collects the surface's solid colliders as triangles, the links over them and the boxes of
/// the obstacles on it (those obstacles are added to `carving`).
bool CollectInput(NavSurface& surface, const std::vector<NavLink*>& links, BuildInput& input,
                  std::vector<NavObstacle*>& carving);
/// Runs on a worker thread. `kept` holds the surface's voxels from build to build.
std::unique_ptr<BuiltTile> BuildTile(const std::shared_ptr<const BuildInput>& input,
                                     SurfaceField& kept);

/// The one thread that runs the world's builds, in the order they were handed over. It
/// starts with the first build and lives as long as the world.
class BuildWorker {
public:
    BuildWorker() = default;
    /// Lets the build that runs finish and drops the waiting ones.
    ~BuildWorker();
    BuildWorker(const BuildWorker&) = delete;
    BuildWorker& operator=(const BuildWorker&) = delete;

    void Run(std::function<void()> build);

private:
    void Loop();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> builds_;
    bool stopping_ = false;
    std::thread thread_;
};

struct WorldParts {
    dtNavMesh* mesh = nullptr;
    dtNavMeshQuery* query = nullptr;
    dtCrowd* crowd = nullptr;
    dtQueryFilter filter;
    BuildWorker worker;
    std::vector<Ref<NavSurface>> layers;                // by tile layer
    std::vector<std::shared_ptr<SurfaceField>> fields;  // by tile layer
    std::vector<Ref<NavLink>> links;                    // by link id
    int maxAgents = 0;
    Engine* engine = nullptr;  // learnt from the first agent, for its registry
    bool warnedFull = false;
    bool meshChanged = false;
    ~WorldParts();
};

inline const float* Ptr(const glm::vec3& v) {
    return &v.x;
}
inline glm::vec3 Vec(const float* v) {
    return {v[0], v[1], v[2]};
}

}  // namespace engine::nav_detail
