// The world: the shared mesh, builds handed to workers and back, links, queries.

#include <algorithm>
#include <cmath>
#include <cstring>

// The libraries are built with their asserts on; their headers hide the handler setters
// from NDEBUG builds of ours, so read them as a debug build would.
#pragma push_macro("NDEBUG")
#undef NDEBUG
#include <DetourAlloc.h>
#include <DetourAssert.h>
#include <RecastAssert.h>
#pragma pop_macro("NDEBUG")
#include <cassert>  // again, so assert() follows this build's NDEBUG once more

#include <glm/common.hpp>
#include <glm/mat4x4.hpp>

#include "engine/assert.h"
#include "engine/completion_queue.h"
#include "engine/engine_access.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/transform.h"
#include "nav_internal.h"

namespace engine {

using namespace nav_detail;

namespace {

// Low and Medium: fewer sampled directions and fewer refinement passes than the default the
// crowd starts with (kept as High).
void SetUpAvoidance(dtCrowd& crowd) {
    // Copied by value from High, so every field not changed below keeps High's setting. The crowd
    // must already be initialised, because its init is what fills the High slot.
    dtObstacleAvoidanceParams params = *crowd.getObstacleAvoidanceParams(kAvoidHigh);
    params.adaptiveDivs = 5;
    params.adaptiveRings = 2;
    params.adaptiveDepth = 1;
    crowd.setObstacleAvoidanceParams(kAvoidLow, &params);
    params.adaptiveDepth = 2;
    crowd.setObstacleAvoidanceParams(kAvoidMedium, &params);
}

// Recast and Detour keep their asserts compiled in; route them to ours.
void LibraryAssertFailed(const char* expression, const char* file, int line) {
    AssertFailed(expression, "navigation library assert", file, line);
}

// The handlers are global to the libraries, so each world that is constructed just sets the same
// pointers again.
void InstallAssertHandlers() {
    rcAssertFailSetCustom(&LibraryAssertFailed);
    dtAssertFailSetCustom(&LibraryAssertFailed);
}

// Failure is tested first, since partial is only a detail bit: success with DT_PARTIAL_RESULT set
// gives Partial, success without it gives Complete.
NavStatus FromDetour(dtStatus status) {
    if (dtStatusFailed(status)) return NavStatus::Failed;
    return dtStatusDetail(status, DT_PARTIAL_RESULT) ? NavStatus::Partial : NavStatus::Complete;
}

}  // namespace

nav_detail::BuildWorker::~BuildWorker() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        builds_.clear();
    }
    wake_.notify_one();
    if (thread_.joinable()) thread_.join();
}

void nav_detail::BuildWorker::Run(std::function<void()> build) {
#if defined(__EMSCRIPTEN__)
    // The page has one thread: a build runs at once and arrives at the next frame's start.
    build();
    return;
#endif
    {
        std::lock_guard lock(mutex_);
        builds_.push_back(std::move(build));
    }
    if (!thread_.joinable()) thread_ = std::thread([this] { Loop(); });
    wake_.notify_one();
}

void nav_detail::BuildWorker::Loop() {
    std::unique_lock lock(mutex_);
    while (true) {
        wake_.wait(lock, [this] { return stopping_ || !builds_.empty(); });
        if (stopping_) return;
        std::function<void()> build = std::move(builds_.front());
        builds_.pop_front();
        lock.unlock();
        build();
        lock.lock();
    }
}

nav_detail::WorldParts::~WorldParts() {
    dtFreeCrowd(crowd);
    dtFreeNavMeshQuery(query);
    dtFreeNavMesh(mesh);
}

// Sums the straight distances between neighbouring corners; no corner or a single one gives 0.
// Corners (0,0,0), (3,0,4), (3,2,4) give 5 + 2 = 7.
float NavPath::Length() const {
    float length = 0.f;
    for (std::size_t i = 1; i < corners.size(); ++i) {
        const glm::vec3 d = corners[i] - corners[i - 1];
        length += std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    }
    return length;
}

NavWorld::NavWorld(int maxAgents) : parts_(std::make_unique<WorldParts>()) {
    InstallAssertHandlers();
    parts_->maxAgents = std::max(1, maxAgents);
    dtNavMeshParams params{};
    params.orig[0] = -kWorldHalfSize;
    params.orig[2] = -kWorldHalfSize;
    params.tileWidth = 2.f * kWorldHalfSize;
    params.tileHeight = 2.f * kWorldHalfSize;
    params.maxTiles = kMaxSurfaces;
    params.maxPolys = kMaxPolysPerSurface;
    parts_->mesh = dtAllocNavMesh();
    parts_->query = dtAllocNavMeshQuery();
    parts_->crowd = dtAllocCrowd();
    const bool ready = parts_->mesh && parts_->query && parts_->crowd &&
                       dtStatusSucceed(parts_->mesh->init(&params)) &&
                       dtStatusSucceed(parts_->query->init(parts_->mesh, 2048)) &&
                       parts_->crowd->init(parts_->maxAgents, 2.f, parts_->mesh);
    ENGINE_ASSERT(ready, "navigation world could not be set up (out of memory)");
    SetUpAvoidance(*parts_->crowd);
    parts_->layers.resize(kMaxSurfaces);
    parts_->fields.resize(kMaxSurfaces);
    parts_->filter.setIncludeFlags(kWalkFlag);
}

NavWorld::~NavWorld() = default;

const dtNavMesh* NavWorld::DetourMesh() const {
    return parts_->mesh;
}

PhaseMask NavWorld::Phases() const {
    return PhaseBit(FramePhase::Update) | PhaseBit(FramePhase::LateUpdate);
}

// Rebuilds wait for LateUpdate, so the obstacles that change in the game's Update, routines
// and tweens of one frame share one rebuild per surface.
void NavWorld::Run(FramePhase phase, float deltaSeconds) {
    if (phase == FramePhase::LateUpdate) {
        StartWantedRebuilds();
        return;
    }
    UpdateObstacles();
    UpdateAgents(deltaSeconds);
}

// A layer is reserved when a build starts, so an owner alone is not enough: a surface still
// waiting for its first tile is not counted.
int NavWorld::SurfaceCount() const {
    int count = 0;
    for (const auto& surface : parts_->layers) count += surface.Get() && surface->HasData();
    return count;
}

// The id is the slot's index, and the first empty slot is reused before the list grows: with slots
// {A, empty, C} the new link gets 1. CheckLinks matches ids against the userId stored in the
// tiles.
int NavWorld::NewLinkId(NavLink& link) {
    auto& links = parts_->links;
    for (std::size_t i = 0; i < links.size(); ++i) {
        if (!links[i].Get()) {
            links[i] = Ref<NavLink>(&link);
            return static_cast<int>(i);
        }
    }
    links.emplace_back(&link);
    return static_cast<int>(links.size() - 1);
}

void NavWorld::StartBuild(NavSurface& surface) {
    WantRebuild(surface, false);  // this build reads every obstacle as it stands now
    std::vector<NavLink*> links;
    for (const auto& link : parts_->links)
        if (NavLink* l = link.Get()) links.push_back(l);
    auto input = std::make_shared<BuildInput>();
    std::vector<NavObstacle*> carving;
    if (!CollectInput(surface, links, *input, carving)) return;
    surface.boundsMin_ = input->boundsMin;
    surface.boundsMax_ = input->boundsMax;
    // The surface's layer is held from its first build on, so builds in flight never share one.
    int layer = -1;
    for (int i = 0; i < kMaxSurfaces && layer < 0; ++i)
        if (parts_->layers[static_cast<std::size_t>(i)].Get() == &surface) layer = i;
    for (int i = 0; i < kMaxSurfaces && layer < 0; ++i)
        if (!parts_->layers[static_cast<std::size_t>(i)].Get()) layer = i;
    if (layer < 0) {
        Log::Warning("navigation surface '" + surface.Name() + "': too many surfaces (at most " +
                     std::to_string(kMaxSurfaces) + ")");
        return;
    }
    input->layer = layer;
    parts_->layers[static_cast<std::size_t>(layer)] = Ref<NavSurface>(&surface);
    std::shared_ptr<SurfaceField>& field = parts_->fields[static_cast<std::size_t>(layer)];
    if (!field) field = std::make_shared<SurfaceField>();
    NoteCarving(surface, carving);
    CompletionQueue* queue = surface.GetEngine().Get<CompletionQueue>();
    if (!ENGINE_ASSERT(queue, "navigation builds need the engine's completion queue")) return;
    const std::uint32_t generation = ++surface.generation_;
    ++pendingBuilds_;
    CompletionQueue::Poster poster = queue->MakePoster();
    Ref<NavSurface> target(&surface);
    NavWorld* world = this;
    auto build = [input, kept = field, poster, target, generation, world]() mutable {
        std::unique_ptr<BuiltTile> tile = BuildTile(input, *kept);
        poster.Post([tile = std::move(tile), target, generation, world]() mutable {
            --world->pendingBuilds_;
            NavSurface* surface = target.Get();
            if (!surface || surface->generation_ != generation) return;  // superseded or gone
            world->Deliver(*surface, std::move(tile));
        });
    };
    if (deterministic_) {
        build();
        return;
    }
    parts_->worker.Run(std::move(build));
}

void NavWorld::NoteCarving(const NavSurface& surface, const std::vector<NavObstacle*>& carving) {
    for (NavObstacle* obstacle : carving) {
        if (obstacle->carved_) continue;  // in the meshes already: a change of it is seen apart
        obstacle->WorldBounds(obstacle->carvedMin_, obstacle->carvedMax_);
        obstacle->carved_ = true;
        obstacle->dirty_ = false;
        obstacle->seenPose_ = obstacle->GetTransform().WorldPoseVersion();
        // Surfaces built before it came need it too.
        RebuildSurfacesIn(obstacle->carvedMin_, obstacle->carvedMax_, &surface);
    }
}

void NavWorld::WantRebuild(NavSurface& surface, bool want) {
    if (surface.rebuildWanted_ == want) return;
    surface.rebuildWanted_ = want;
    wantedRebuilds_ += want ? 1 : -1;
}

void NavWorld::StartWantedRebuilds() {
    if (wantedRebuilds_ == 0) return;
    // A build clears its surface's wish, even one that cannot start (the old mesh stays).
    // One that carves an obstacle new to the meshes may wish for a surface met before it:
    // that one is built next frame.
    for (const auto& owner : parts_->layers) {
        NavSurface* surface = owner.Get();
        if (surface && surface->rebuildWanted_) surface->BuildNavMesh();
    }
    wantedRebuilds_ = 0;  // counted again, so a surface gone without leaving is not waited for
    for (const auto& owner : parts_->layers)
        if (NavSurface* surface = owner.Get()) wantedRebuilds_ += surface->rebuildWanted_;
}

void NavWorld::Deliver(NavSurface& surface, std::unique_ptr<BuiltTile> tile) {
    surface.lastStatus_ = tile->status;
    if (tile->status == NavStatus::Failed) {
        Log::Warning("navigation surface '" + surface.Name() + "': build failed: " + tile->error);
    } else {
        const int layer = reinterpret_cast<const dtMeshHeader*>(tile->data)->layer;
        if (surface.layer_ >= 0) {
            const dtTileRef old = parts_->mesh->getTileRefAt(0, 0, surface.layer_);
            if (old) parts_->mesh->removeTile(old, nullptr, nullptr);
        }
        const dtStatus added =
            parts_->mesh->addTile(tile->data, tile->size, DT_TILE_FREE_DATA, 0, nullptr);
        if (dtStatusFailed(added)) {
            surface.lastStatus_ = NavStatus::Failed;
            surface.layer_ = -1;
            Log::Warning("navigation surface '" + surface.Name() + "': mesh could not be added");
        } else {
            tile->data = nullptr;  // the mesh owns it now
            surface.layer_ = layer;
            parts_->meshChanged = true;
            RelinkOthers(layer);
            CheckLinks(true);
        }
    }
    if (surface.onBuilt) surface.onBuilt(surface);
}

// A link is joined to the surfaces in the mesh when its own surface's tile is added, and the
// library moves its landing point onto the last one it joined: adding the other surfaces'
// tiles again after a new one lets their links land on it as if it had been there first, so
// the mesh does not depend on the order the builds arrive in. Tile and polygon ids stay.
void NavWorld::RelinkOthers(int addedLayer) {
    dtNavMesh& mesh = *parts_->mesh;
    for (int layer = 0; layer < kMaxSurfaces; ++layer) {
        if (layer == addedLayer) continue;
        const dtTileRef ref = mesh.getTileRefAt(0, 0, layer);
        const dtMeshTile* tile = ref ? mesh.getTileByRef(ref) : nullptr;
        if (!tile || !tile->header || tile->header->offMeshConCount == 0) continue;
        const int size = tile->dataSize;
        auto* copy = static_cast<unsigned char*>(dtAlloc(size, DT_ALLOC_PERM));
        if (!copy) continue;  // out of memory: its links keep the landings they have
        std::memcpy(copy, tile->data, static_cast<std::size_t>(size));
        mesh.removeTile(ref, nullptr, nullptr);
        if (dtStatusFailed(mesh.addTile(copy, size, DT_TILE_FREE_DATA, ref, nullptr))) {
            dtFree(copy);
            NavSurface* lost = parts_->layers[static_cast<std::size_t>(layer)].Get();
            if (lost) lost->layer_ = -1;
            Log::Warning("navigation surface '" + (lost ? lost->Name() : std::string("?")) +
                         "': its mesh could not be linked again and is gone until it rebuilds");
        }
    }
}

void NavWorld::RemoveSurface(NavSurface& surface) {
    ++surface.generation_;  // a build in flight is discarded on arrival
    WantRebuild(surface, false);
    for (std::size_t i = 0; i < parts_->layers.size(); ++i) {
        if (parts_->layers[i].Get() != &surface) continue;
        parts_->layers[i] = Ref<NavSurface>();
        parts_->fields[i].reset();  // a build in flight keeps its own hold
    }
    if (surface.layer_ < 0) return;
    const dtTileRef old = parts_->mesh->getTileRefAt(0, 0, surface.layer_);
    if (old) parts_->mesh->removeTile(old, nullptr, nullptr);
    surface.layer_ = -1;
    parts_->meshChanged = true;
    CheckLinks(false);
}

// A link's polygon has a link on edge 0 when its start attached and on edge 1 when its end did.
void NavWorld::CheckLinks(bool report) {
    // Both are indexed by link id: `found` means some tile holds the link's connection, `attached`
    // that both of its ends joined a polygon.
    std::vector<bool> found(parts_->links.size(), false), attached(parts_->links.size(), false);
    const dtNavMesh& mesh = *parts_->mesh;
    for (int t = 0; t < mesh.getMaxTiles(); ++t) {
        const dtMeshTile* tile = mesh.getTile(t);
        // A tile slot without a header is unused.
        if (!tile->header) continue;
        for (int i = 0; i < tile->header->offMeshConCount; ++i) {
            const dtOffMeshConnection& con = tile->offMeshCons[i];
            if (con.userId >= found.size()) continue;
            const dtPoly& poly = tile->polys[con.poly];
            bool startOn = false, endOn = false;
            // A polygon's links form a chain of indices ended by DT_NULL_LINK. Seeing only edge 0
            // means the start joined but the end did not.
            for (unsigned int l = poly.firstLink; l != DT_NULL_LINK; l = tile->links[l].next) {
                startOn |= tile->links[l].edge == 0;
                endOn |= tile->links[l].edge == 1;
            }
            found[con.userId] = true;
            // Results are combined over all tiles, so one tile where both ends joined is enough.
            attached[con.userId] = attached[con.userId] || (startOn && endOn);
        }
    }
    unattached_.clear();
    for (std::size_t id = 0; id < parts_->links.size(); ++id) {
        NavLink* link = parts_->links[id].Get();
        if (!link) continue;
        link->attached_ = attached[id];
        if (attached[id]) continue;
        unattached_.emplace_back(link);
        // Reported once the builds in flight have all arrived (a link may join two surfaces).
        if (report && SurfaceCount() > 0 && pendingBuilds_ == 0)
            Log::Warning("navigation link '" + link->Name() + "' is not attached at both ends" +
                         (found[id] ? "" : " (its start lies over no surface)"));
    }
}

NavPath NavWorld::CalculatePath(const glm::vec3& start, const glm::vec3& goal,
                                float searchRadius) const {
    NavPath path;
    if (!IsFinite(start) || !IsFinite(goal) || !(searchRadius > 0.f)) return path;
    const float extents[3] = {searchRadius, searchRadius, searchRadius};
    dtPolyRef startRef = 0, goalRef = 0;
    float startPos[3], goalPos[3];
    const dtNavMeshQuery& query = *parts_->query;
    query.findNearestPoly(Ptr(start), extents, &parts_->filter, &startRef, startPos);
    if (!startRef) return path;
    query.findNearestPoly(Ptr(goal), extents, &parts_->filter, &goalRef, goalPos);
    const bool goalMissing = goalRef == 0;
    if (goalMissing) {
        // No mesh near the goal: the best there is is where the agent stands.
        goalRef = startRef;
        std::memcpy(goalPos, startPos, sizeof goalPos);
    }
    constexpr int kMaxPolys = 512;
    dtPolyRef polys[kMaxPolys];
    int polyCount = 0;
    const dtNavMeshQuery& q = query;
    dtStatus status = q.findPath(startRef, goalRef, startPos, goalPos, &parts_->filter, polys,
                                 &polyCount, kMaxPolys);
    path.status = FromDetour(status);
    if (path.status == NavStatus::Failed || polyCount == 0) {
        path.status = NavStatus::Failed;
        return path;
    }
    float end[3];
    std::memcpy(end, goalPos, sizeof end);
    if (polys[polyCount - 1] != goalRef) {
        path.status = NavStatus::Partial;
        q.closestPointOnPoly(polys[polyCount - 1], goalPos, end, nullptr);
    }
    if (goalMissing) path.status = NavStatus::Partial;
    constexpr int kMaxCorners = 256;
    float corners[kMaxCorners * 3];
    int cornerCount = 0;
    q.findStraightPath(startPos, end, polys, polyCount, corners, nullptr, nullptr, &cornerCount,
                       kMaxCorners);
    for (int i = 0; i < cornerCount; ++i) path.corners.push_back(Vec(corners + 3 * i));
    return path;
}

bool NavWorld::SamplePosition(const glm::vec3& point, float maxDistance, NavHit& hit) const {
    if (!IsFinite(point) || !(maxDistance > 0.f) || !std::isfinite(maxDistance)) return false;
    const float extents[3] = {maxDistance, maxDistance, maxDistance};
    dtPolyRef ref = 0;
    float nearest[3];
    parts_->query->findNearestPoly(Ptr(point), extents, &parts_->filter, &ref, nearest);
    if (!ref) return false;
    const glm::vec3 found = Vec(nearest);
    const glm::vec3 d = found - point;
    const float distance = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    if (distance > maxDistance) return false;
    hit.position = found;
    hit.distance = distance;
    return true;
}

void NavWorld::RebuildSurfacesIn(const glm::vec3& min, const glm::vec3& max,
                                 const NavSurface* except) {
    for (const auto& owner : parts_->layers) {
        NavSurface* surface = owner.Get();
        if (!surface || surface == except) continue;
        const glm::vec3& lo = surface->boundsMin_;
        const glm::vec3& hi = surface->boundsMax_;
        if (max.x < lo.x || min.x > hi.x || max.z < lo.z || min.z > hi.z) continue;
        WantRebuild(*surface, true);
    }
}

// An obstacle carves once it has stopped moving: rebuilding while it moves would only
// supersede one build with the next.
void NavWorld::UpdateObstacles() {
    if (!parts_->engine) return;
    EngineAccess::Registry<NavObstacle>(*parts_->engine).ForEach([&](NavObstacle& obstacle) {
        const std::uint32_t pose = obstacle.GetTransform().WorldPoseVersion();
        if (pose != obstacle.seenPose_) {
            obstacle.seenPose_ = pose;
            obstacle.dirty_ = true;
            return;
        }
        if (!obstacle.dirty_) return;
        obstacle.dirty_ = false;
        glm::vec3 min, max;
        obstacle.WorldBounds(min, max);
        if (obstacle.carved_) {
            min = glm::min(min, obstacle.carvedMin_);
            max = glm::max(max, obstacle.carvedMax_);
        }
        obstacle.WorldBounds(obstacle.carvedMin_, obstacle.carvedMax_);
        obstacle.carved_ = true;
        RebuildSurfacesIn(min, max);
    });
}

// Components.

void NavObstacle::WorldBounds(glm::vec3& min, glm::vec3& max) const {
    const glm::mat4 toWorld = GetTransform().LocalToWorldMatrix();
    const glm::vec3 half = size_ * 0.5f;
    for (int i = 0; i < 8; ++i) {
        const glm::vec3 local =
            center_ + glm::vec3((i & 1) ? half.x : -half.x, (i & 2) ? half.y : -half.y,
                                (i & 4) ? half.z : -half.z);
        const glm::vec3 world = glm::vec3(toWorld * glm::vec4(local, 1.f));
        min = i == 0 ? world : glm::min(min, world);
        max = i == 0 ? world : glm::max(max, world);
    }
}

void NavObstacle::SetCenter(const glm::vec3& center) {
    if (!ENGINE_ASSERT(IsFinite(center), "NavObstacle::SetCenter: the centre is not finite"))
        return;
    center_ = center;
    dirty_ = true;
}

void NavObstacle::SetSize(const glm::vec3& size) {
    if (!ENGINE_ASSERT(IsLength(size.x) && IsLength(size.y) && IsLength(size.z),
                       "NavObstacle::SetSize: a size is negative or not finite"))
        return;
    size_ = size;
    dirty_ = true;
}

void NavObstacle::OnEnable() {
    EngineAccess::Registry<NavObstacle>(GetEngine()).Add(*this, entry_);
    if (NavWorld* world = GetEngine().Get<NavWorld>()) world->parts_->engine = &GetEngine();
    dirty_ = true;
}

// Only asks for the rebuild: when the whole scene goes, its surfaces leave before the end of
// the frame and nothing is built for them.
void NavObstacle::OnDisable() {
    entry_.Leave();
    NavWorld* world = GetEngine().Get<NavWorld>();
    // Uses the bounds last carved, not the current pose, because that is where the hole in the
    // mesh lies.
    if (world && carved_) world->RebuildSurfacesIn(carvedMin_, carvedMax_);
    carved_ = false;
}

// True means a build was started, not that it succeeded; the outcome arrives later in lastStatus_
// and onBuilt. A raised generation_ is the sign that StartBuild got past its checks.
bool NavSurface::BuildNavMesh() {
    NavWorld* world = GetEngine().Get<NavWorld>();
    if (!world) {
        Log::Warning("navigation surface '" + Name() + "': no navigation world to build in");
        return false;
    }
    const std::uint32_t before = generation_;
    world->StartBuild(*this);
    return generation_ != before;
}

void NavSurface::RemoveData() {
    if (NavWorld* world = GetEngine().Get<NavWorld>()) world->RemoveSurface(*this);
}

// A disabled surface gives up its tile and its layer, and a build still in flight for it is
// dropped on arrival.
void NavSurface::OnDisable() {
    RemoveData();
}

glm::vec3 NavLink::WorldStart() const {
    return GetTransform().TransformPoint(startPoint);
}

glm::vec3 NavLink::WorldEnd() const {
    return GetTransform().TransformPoint(endPoint);
}

void NavLink::SetRadius(float metres) {
    if (!ENGINE_ASSERT(IsLength(metres),
                       "NavLink::SetRadius: the radius is negative or not finite"))
        return;
    radius_ = metres;
}

void NavLink::OnEnable() {
    if (NavWorld* world = GetEngine().Get<NavWorld>()) id_ = world->NewLinkId(*this);
}

void NavLink::OnDisable() {
    if (NavWorld* world = GetEngine().Get<NavWorld>()) {
        // The slot is emptied, not erased, because the other links' ids are indices into this
        // list.
        if (id_ >= 0 && static_cast<std::size_t>(id_) < world->parts_->links.size())
            world->parts_->links[static_cast<std::size_t>(id_)] = Ref<NavLink>();
    }
    // -1 means no slot is held, so a repeated disable cannot clear one that another link has since
    // taken.
    id_ = -1;
}

}  // namespace engine
