// The surface build: colliders to triangles (main thread), triangles to a Detour tile (worker).

#include <algorithm>
#include <cmath>
#include <memory>

#include <DetourAlloc.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>
#include <glm/mat4x4.hpp>

#include "engine/engine_access.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/physics.h"
#include "engine/transform.h"
#include "nav_internal.h"

namespace engine::nav_detail {

// Turns the geometry, obstacles and links of a navigation surface into one Detour tile.
// CollectInput copies what the build needs from the scene into a BuildInput, and BuildTile then
// works from that copy and the surface's SurfaceField. When geometry and settings match the last
// build, the kept voxels are reused; otherwise MakeField makes them again. Obstacles are carved
// into the voxels next, and regions, contours, polygons and detail heights are derived in that
// order, since one stage reads the result of another. A failed build comes back as a tile holding
// an error text, while CollectInput logs its reason and returns false.
BuiltTile::~BuiltTile() {
    if (data) dtFree(data);
}

namespace {

// Expects a non-negative half: a negative component would swap corners and turn the faces inside
// out.
void AddBox(BuildInput& input, const glm::mat4& toWorld, const glm::vec3& center,
            const glm::vec3& half) {
    const int base = static_cast<int>(input.vertices.size() / 3);
    // The bits of i choose the side: bit 0 for x, bit 1 for y, bit 2 for z. Corner 6 (binary 110)
    // is -x, +y, +z. The face table relies on this numbering: {2, 6, 7} lies on the +y side and
    // its normal points up.
    for (int i = 0; i < 8; ++i) {
        const glm::vec3 local =
            center + glm::vec3((i & 1) ? half.x : -half.x, (i & 2) ? half.y : -half.y,
                               (i & 4) ? half.z : -half.z);
        const glm::vec4 world = toWorld * glm::vec4(local, 1.f);
        input.vertices.insert(input.vertices.end(), {world.x, world.y, world.z});
    }
    // Counter-clockwise seen from outside (Recast treats clockwise from above as up).
    static constexpr int kFaces[12][3] = {{2, 6, 7}, {2, 7, 3}, {0, 1, 5}, {0, 5, 4},
                                          {0, 4, 6}, {0, 6, 2}, {1, 3, 7}, {1, 7, 5},
                                          {0, 2, 3}, {0, 3, 1}, {4, 5, 7}, {4, 7, 6}};
    for (const auto& face : kFaces)
        for (int corner : face) input.triangles.push_back(base + corner);
}

void AddMesh(BuildInput& input, const glm::mat4& toWorld, const MeshCollider& mesh) {
    const int count = static_cast<int>(mesh.vertices.size());
    // The indices are checked before anything is appended, so a bad mesh adds nothing instead of
    // leaving stray vertices or half its triangles.
    for (int index : mesh.indices)
        if (index < 0 || index >= count) return;  // the collider reported it already
    // Mesh indices count from the mesh's own first vertex; base shifts them past the vertices that
    // earlier colliders added.
    const int base = static_cast<int>(input.vertices.size() / 3);
    for (const glm::vec3& v : mesh.vertices) {
        const glm::vec4 world = toWorld * glm::vec4(v, 1.f);
        input.vertices.insert(input.vertices.end(), {world.x, world.y, world.z});
    }
    // Leftover indices that make no whole triangle are dropped: with 7 indices the loop runs for 0
    // and 3 and stops at 6. Writing i + 2 on the left also avoids an unsigned wrap when the list
    // is empty.
    for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3)
        for (int k = 0; k < 3; ++k) input.triangles.push_back(base + mesh.indices[i + k]);
}

void AddCollider(BuildInput& input, Collider& collider) {
    if (collider.IsTrigger() || !collider.IsActiveAndEnabled()) return;
    if (dynamic_cast<CharacterController*>(&collider)) return;  // characters are not ground
    const glm::mat4 toWorld = collider.GetTransform().LocalToWorldMatrix();
    if (auto* box = dynamic_cast<BoxCollider*>(&collider)) {
        // A size may be negative, and AddBox needs positive halves: a size of (2, -4, 2) gives (1,
        // 2, 1).
        AddBox(input, toWorld, box->Center(), glm::abs(box->Size()) * 0.5f);
    } else if (auto* mesh = dynamic_cast<MeshCollider*>(&collider)) {
        AddMesh(input, toWorld, *mesh);
    } else if (collider.InWorld()) {
        // Spheres and capsules stand in as their world bounding box.
        const Bounds bounds = collider.WorldBounds();
        // The bounds are in world space already, hence the identity matrix.
        AddBox(input, glm::mat4(1.f), bounds.Center(), bounds.Extents());
    }
}

// Cell size must be above zero because ConfigFor divides by it, directly and through the cell
// height. Radius and climb may be zero. The finite checks keep infinity and NaN out of the
// conversions to int.
bool UsableSettings(const NavBuildSettings& s) {
    auto positive = [](float v) { return std::isfinite(v) && v > 0.f; };
    return positive(s.cellSize) && positive(s.agentHeight) && std::isfinite(s.agentRadius) &&
           s.agentRadius >= 0.f && std::isfinite(s.maxClimb) && s.maxClimb >= 0.f &&
           std::isfinite(s.maxSlope) && s.maxSlope >= 0.f && s.maxSlope <= 90.f;
}

/// Recast's log lines become warnings of ours (from the worker thread: the log is safe).
class BuildContext : public rcContext {
public:
    BuildContext() : rcContext(true) {}

protected:
    void doLog(rcLogCategory category, const char* msg, int len) override {
        // Recast's progress and warning lines are dropped here; its errors alone reach the log.
        if (category == RC_LOG_ERROR) Log::Warning("navigation build: " + std::string(msg, len));
    }
};

// Takes the tile and hands the same one back, so a failing step in BuildTile can report and leave
// in one statement.
std::unique_ptr<BuiltTile> Fail(std::unique_ptr<BuiltTile> tile, std::string error) {
    tile->error = std::move(error);
    tile->status = NavStatus::Failed;
    return tile;
}

}  // namespace

// Appends to input and carving without emptying them, so pass fresh ones. The layer is not set
// here. On false, input may be partly filled and should not be built.
bool CollectInput(NavSurface& surface, const std::vector<NavLink*>& links, BuildInput& input,
                  std::vector<NavObstacle*>& carving) {
    input.settings = surface.settings;
    if (!UsableSettings(input.settings)) {
        Log::Warning("navigation surface '" + surface.Name() + "': unusable build settings");
        return false;
    }
    for (Collider* collider : surface.GetGameObject().GetComponentsInChildren<Collider>())
        AddCollider(input, *collider);
    // Tests triangles rather than colliders, since triggers, characters and rejected meshes add
    // none. Past this point there is at least one vertex to start the bounds from.
    if (input.triangles.empty()) {
        Log::Warning("navigation surface '" + surface.Name() + "': no solid colliders to build on");
        return false;
    }
    glm::vec3 lo(input.vertices[0], input.vertices[1], input.vertices[2]), hi = lo;
    for (std::size_t i = 0; i < input.vertices.size(); i += 3) {
        const glm::vec3 v(input.vertices[i], input.vertices[i + 1], input.vertices[i + 2]);
        lo = glm::min(lo, v);
        hi = glm::max(hi, v);
    }
    input.boundsMin = lo;
    input.boundsMax = hi;
    if (Engine* engine = &surface.GetEngine()) {
        EngineAccess::Registry<NavObstacle>(*engine).ForEach([&](NavObstacle& obstacle) {
            BoxInput box;
            obstacle.WorldBounds(box.min, box.max);
            // Boxes that merely touch the bounds still count. The top is raised by the agent
            // height: with the highest floor at 0 and an agent of 2, an obstacle starting at 1.5
            // is kept and one starting at 2.5 is skipped.
            if (box.max.x < lo.x || box.min.x > hi.x || box.max.z < lo.z || box.min.z > hi.z ||
                box.max.y < lo.y || box.min.y > hi.y + input.settings.agentHeight)
                return;
            // The walkable area is already shrunk by the radius when obstacles are marked.
            const glm::vec3 grow(input.settings.agentRadius, 0.f, input.settings.agentRadius);
            input.carve.push_back({box.min - grow, box.max + grow});
            carving.push_back(&obstacle);
        });
    }
    for (NavLink* link : links) {
        const glm::vec3 start = link->WorldStart();
        // A link belongs here by its start point, seen from above; its height and its end are not
        // tested, as the end may lie on another surface.
        if (start.x < lo.x || start.x > hi.x || start.z < lo.z || start.z > hi.z) continue;
        input.links.push_back({start, link->WorldEnd(), link->Radius(), link->bidirectional,
                               static_cast<unsigned int>(link->Id())});
    }
    return true;
}

SurfaceField::~SurfaceField() {
    Clear();
}

// Does not lock the mutex: MakeField calls this while BuildTile holds it, and a second lock on the
// same thread would deadlock. Calling it twice is harmless because the pointer is reset.
void SurfaceField::Clear() {
    if (field) rcFreeCompactHeightfield(field);
    field = nullptr;
    source.reset();
    erodedAreas.clear();
}

namespace {

// Obstacles, links and layer are left out because BuildTile applies them after the voxels exist.
// Comparison is exact, so the same colliders gathered in another order count as a change and
// merely cost a full rebuild. The cheap settings come first, ahead of the long vertex lists.
bool SameGeometry(const BuildInput& a, const BuildInput& b) {
    const NavBuildSettings& s = a.settings;
    const NavBuildSettings& t = b.settings;
    return s.agentRadius == t.agentRadius && s.agentHeight == t.agentHeight &&
           s.maxClimb == t.maxClimb && s.maxSlope == t.maxSlope && s.cellSize == t.cellSize &&
           a.vertices == b.vertices && a.triangles == b.triangles;
}

rcConfig ConfigFor(const BuildInput& input) {
    const NavBuildSettings& s = input.settings;
    rcConfig cfg{};
    cfg.cs = s.cellSize;
    // Cells are half as high as they are wide, but never lower than 0.05, which takes effect for
    // cell sizes below 0.1.
    cfg.ch = std::max(0.05f, s.cellSize * 0.5f);
    cfg.walkableSlopeAngle = s.maxSlope;
    // Rounding goes against the agent, so the mesh never promises more room than there is. With
    // cell size 0.3 and cell height 0.15, a height of 2 becomes 14 cells (13.3 up), a climb of 0.4
    // becomes 2 (2.7 down) and a radius of 0.5 becomes 2 (1.7 up).
    cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / cfg.ch));
    cfg.walkableClimb = static_cast<int>(std::floor(s.maxClimb / cfg.ch));
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cfg.cs));
    cfg.maxEdgeLen = static_cast<int>(12.f / cfg.cs);
    cfg.maxSimplificationError = 1.3f;
    // Region areas are counted in cells, so they grow with the cell size: at 0.5 the 64 cells
    // cover 16 square metres and the 400 below cover 100.
    cfg.minRegionArea = 8 * 8;
    cfg.mergeRegionArea = 20 * 20;
    cfg.maxVertsPerPoly = 6;
    cfg.detailSampleDist = 6.f * cfg.cs;
    cfg.detailSampleMaxError = cfg.ch;
    rcCalcBounds(input.vertices.data(), static_cast<int>(input.vertices.size() / 3), cfg.bmin,
                 cfg.bmax);
    cfg.bmax[1] += s.agentHeight;  // room above the highest floor
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
    return cfg;
}

// The colliders to eroded voxels, kept in `kept`; an empty string when it worked.
std::string MakeField(rcContext& ctx, const std::shared_ptr<const BuildInput>& input,
                      SurfaceField& kept) {
    // Cleared first and filled at the very end, so a failure on the way leaves no field and the
    // next build starts from the colliders.
    kept.Clear();
    const rcConfig cfg = ConfigFor(*input);
    // The product is taken in 64 bits because two large int sizes could overflow. A grid of
    // exactly 16 million cells still passes.
    if (static_cast<long long>(cfg.width) * cfg.height > 4000LL * 4000LL)
        return "surface too large for its cell size";
    const int nverts = static_cast<int>(input->vertices.size() / 3);
    const int ntris = static_cast<int>(input->triangles.size() / 3);
    using Heightfield = std::unique_ptr<rcHeightfield, void (*)(rcHeightfield*)>;
    Heightfield solid(rcAllocHeightfield(), rcFreeHeightField);
    if (!solid || !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax,
                                       cfg.cs, cfg.ch))
        return "out of memory for the heightfield";
    // Starts as zero, the null area, because Recast marks the triangles that are flat enough and
    // leaves the rest alone. Steep ones are still rasterised, so they block without being
    // walkable.
    std::vector<unsigned char> areas(static_cast<std::size_t>(ntris), 0);
    rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, input->vertices.data(), nverts,
                            input->triangles.data(), ntris, areas.data());
    if (!rcRasterizeTriangles(&ctx, input->vertices.data(), nverts, input->triangles.data(),
                              areas.data(), ntris, *solid, cfg.walkableClimb))
        return "rasterization failed";
    // This filter must run before the ledge filter: it makes low steps walkable again and would
    // otherwise undo what the ledge filter removed.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

    std::unique_ptr<rcCompactHeightfield, void (*)(rcCompactHeightfield*)> chf(
        rcAllocCompactHeightfield(), rcFreeCompactHeightfield);
    if (!chf ||
        !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf))
        return "compact heightfield failed";
    // The compact field holds what is needed from here on, so the large heightfield is freed
    // before erosion.
    solid.reset();
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf)) return "erosion failed";
    // Carving overwrites the areas in place, so this copy is what lets a later build bring back
    // ground under an obstacle that has gone.
    kept.erodedAreas.assign(chf->areas, chf->areas + chf->spanCount);
    kept.config = cfg;
    // Ownership passes to kept once nothing more can fail; until then the smart pointer frees the
    // field on an early return.
    kept.field = chf.release();
    kept.source = input;
    return {};
}

}  // namespace

std::unique_ptr<BuiltTile> BuildTile(const std::shared_ptr<const BuildInput>& shared,
                                     SurfaceField& kept) {
    // Held for the whole build, since carving and region building write into the kept voxels.
    std::lock_guard lock(kept.mutex);
    auto tile = std::make_unique<BuiltTile>();
    const BuildInput& input = *shared;
    const NavBuildSettings& s = input.settings;
    BuildContext ctx;
    // The field is tested first: when it is null there is no source to compare with.
    const bool reuse = kept.field && SameGeometry(*kept.source, input);
    if (std::string error = reuse ? std::string() : MakeField(ctx, shared, kept); !error.empty())
        return Fail(std::move(tile), std::move(error));
    const rcConfig& cfg = kept.config;
    rcCompactHeightfield* chf = kept.field;
    // Carving starts from the voxels as erosion left them; the rest of the build rewrites
    // every value it reads from the last one (distances, regions).
    std::copy(kept.erodedAreas.begin(), kept.erodedAreas.end(), chf->areas);
    // Spans marked null drop out of the regions, which leaves holes in the mesh. This has to come
    // before the distance field, which is measured from the edges of the walkable area.
    for (const BoxInput& box : input.carve)
        rcMarkBoxArea(&ctx, Ptr(box.min), Ptr(box.max), RC_NULL_AREA, *chf);
    if (!rcBuildDistanceField(&ctx, *chf) ||
        !rcBuildRegions(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea))
        return Fail(std::move(tile), "region build failed");
    std::unique_ptr<rcContourSet, void (*)(rcContourSet*)> contours(rcAllocContourSet(),
                                                                    rcFreeContourSet);
    if (!contours ||
        !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *contours))
        return Fail(std::move(tile), "contour build failed");
    std::unique_ptr<rcPolyMesh, void (*)(rcPolyMesh*)> pmesh(rcAllocPolyMesh(), rcFreePolyMesh);
    if (!pmesh || !rcBuildPolyMesh(&ctx, *contours, cfg.maxVertsPerPoly, *pmesh))
        return Fail(std::move(tile), "polygon mesh build failed");
    std::unique_ptr<rcPolyMeshDetail, void (*)(rcPolyMeshDetail*)> dmesh(rcAllocPolyMeshDetail(),
                                                                         rcFreePolyMeshDetail);
    if (!dmesh || !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist,
                                         cfg.detailSampleMaxError, *dmesh))
        return Fail(std::move(tile), "detail mesh build failed");
    if (pmesh->npolys == 0) return Fail(std::move(tile), "no walkable area");
    if (pmesh->npolys > kMaxPolysPerSurface)
        return Fail(std::move(tile),
                    "too many polygons: use a larger cell size or split the surface");
    // Detour's filters reject a polygon whose flags are zero, so without this no path could cross
    // the mesh.
    for (int i = 0; i < pmesh->npolys; ++i) {
        pmesh->flags[i] = kWalkFlag;
        pmesh->areas[i] = kGroundArea;
    }

    // Parallel arrays: entry i of each belongs to input.links[i], with six floats per link in
    // linkVerts. The parameters below hold bare pointers into them, so they must stay alive and
    // unchanged until the tile data is made.
    std::vector<float> linkVerts;
    std::vector<float> linkRadii;
    std::vector<unsigned short> linkFlags;
    std::vector<unsigned char> linkAreas, linkDirs;
    std::vector<unsigned int> linkIds;
    for (const LinkInput& link : input.links) {
        linkVerts.insert(linkVerts.end(), {link.start.x, link.start.y, link.start.z, link.end.x,
                                           link.end.y, link.end.z});
        linkRadii.push_back(link.radius);
        linkFlags.push_back(kWalkFlag);
        linkAreas.push_back(kGroundArea);
        linkDirs.push_back(link.bidirectional ? DT_OFFMESH_CON_BIDIR : 0);
        linkIds.push_back(link.id);
    }

    dtNavMeshCreateParams params{};
    params.verts = pmesh->verts;
    params.vertCount = pmesh->nverts;
    params.polys = pmesh->polys;
    params.polyAreas = pmesh->areas;
    params.polyFlags = pmesh->flags;
    params.polyCount = pmesh->npolys;
    params.nvp = pmesh->nvp;
    params.detailMeshes = dmesh->meshes;
    params.detailVerts = dmesh->verts;
    params.detailVertsCount = dmesh->nverts;
    params.detailTris = dmesh->tris;
    params.detailTriCount = dmesh->ntris;
    params.offMeshConVerts = linkVerts.data();
    params.offMeshConRad = linkRadii.data();
    params.offMeshConFlags = linkFlags.data();
    params.offMeshConAreas = linkAreas.data();
    params.offMeshConDir = linkDirs.data();
    params.offMeshConUserID = linkIds.data();
    params.offMeshConCount = static_cast<int>(input.links.size());
    // Detour takes these in metres, so the settings go in as given rather than the rounded cell
    // counts Recast used.
    params.walkableHeight = s.agentHeight;
    params.walkableRadius = s.agentRadius;
    params.walkableClimb = s.maxClimb;
    params.tileX = 0;
    params.tileY = 0;
    params.tileLayer = input.layer;
    // Links may end on another surface: Detour keeps a link's far end (and joins it to the
    // other surfaces) only when it lies inside this tile's bounds, so the bounds reach
    // kLinkReach beyond the mesh. The polygon vertices are stored in cells from the lower
    // corner, so they move by the same whole number of cells.
    const int marginXZ = static_cast<int>(std::ceil(kLinkReach / cfg.cs));
    const int marginY = static_cast<int>(std::ceil(kLinkReach / cfg.ch));
    // Done after the detail mesh, which needs the unshifted polygons and whose own vertices are in
    // world space and stay put.
    for (int i = 0; i < pmesh->nverts; ++i) {
        unsigned short* v = &pmesh->verts[i * 3];
        // Vertices are 16-bit cell numbers. The margin counts twice to leave room on the far side
        // too: with a margin of 400 cells, a vertex at 64735 fits and one at 64736 fails.
        if (v[0] + 2 * marginXZ > 0xffff || v[1] + 2 * marginY > 0xffff ||
            v[2] + 2 * marginXZ > 0xffff)
            return Fail(std::move(tile), "surface too large for its cell size");
        v[0] = static_cast<unsigned short>(v[0] + marginXZ);
        v[1] = static_cast<unsigned short>(v[1] + marginY);
        v[2] = static_cast<unsigned short>(v[2] + marginXZ);
    }
    // Built from whole cells, not from kLinkReach itself, so the vertices keep their world
    // position. With cells of 0.5 the margin is 400 cells or 200 metres: cell 10 from a corner at
    // 0 was at 5, and cell 410 from -200 is still at 5.
    const float margin[3] = {marginXZ * cfg.cs, marginY * cfg.ch, marginXZ * cfg.cs};
    for (int k = 0; k < 3; ++k) {
        params.bmin[k] = pmesh->bmin[k] - margin[k];
        params.bmax[k] = pmesh->bmax[k] + margin[k];
    }
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;
    // On success the tile owns the data and its destructor frees it; on failure data stays null.
    if (!dtCreateNavMeshData(&params, &tile->data, &tile->size))
        return Fail(std::move(tile), "navigation data could not be made");
    tile->status = NavStatus::Complete;
    return tile;
}

}  // namespace engine::nav_detail
