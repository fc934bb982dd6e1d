/*
 * Bakes triangles into a mesh of walkable polygons and answers nearest-point, path and
 * connectivity queries on it. A bake sends the geometry through Recast's voxel grid to polygons,
 * packs those into one Detour tile, then creates the mesh and the query that reads it. The queries
 * share one filter and one search box, so they agree on which polygon a point belongs to. The
 * generation number changes with the mesh, which tells the island cache and the agents that
 * polygon references they hold are out of date.
 */
#include "engine/navigation/NavMesh.h"

#include "engine/core/Log.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

#include <chrono>
#include <cmath>
#include <type_traits>

namespace pb {

namespace {

// The bake gives this bit to walkable polygons and the query filter requires it, so a polygon
// without it is invisible to every search.
constexpr unsigned short kWalkFlag = 1;
// The header passes references as plain unsigned, in planPolygons and in the keys of islands_. A
// Detour build with 64-bit references has to stop here rather than cut them short.
static_assert(std::is_same_v<dtPolyRef, unsigned>, "polygon references are 32 bits");

// Recast's objects freed by their own functions.
struct RecastParts {
    rcHeightfield* solid = rcAllocHeightfield();
    rcCompactHeightfield* compact = rcAllocCompactHeightfield();
    rcContourSet* contours = rcAllocContourSet();
    rcPolyMesh* poly = rcAllocPolyMesh();
    rcPolyMeshDetail* detail = rcAllocPolyMeshDetail();
    ~RecastParts() {
        rcFreeHeightField(solid);
        rcFreeCompactHeightfield(compact);
        rcFreeContourSet(contours);
        rcFreePolyMesh(poly);
        rcFreePolyMeshDetail(detail);
    }
};

// A body that is kinematic or disabled is not moved by the simulation, so colliders under it still
// count as static ground.
bool onSimulatedBody(const Collider& c) {
    auto* rb = c.gameObject()->getComponentInParent<Rigidbody>();
    return rb && rb->isActiveAndEnabled() && !rb->isKinematic;
}

void addBox(NavGeometry& g, const BoxCollider& box) {
    const Transform& t = box.transform();
    const Vec3 scale = t.lossyScale(), pos = t.position();
    const Quat rot = t.rotation();
    // Indices count from the first corner of this box, because the soup already holds the boxes
    // added before it.
    const int base = static_cast<int>(g.vertices.size());
    for (int i = 0; i < 8; ++i) {
        // The bits of i choose the side on x, y and z: i = 5 is binary 101 and gives (0.5, -0.5,
        // 0.5).
        Vec3 corner((i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f, (i & 4) ? 0.5f : -0.5f);
        g.vertices.push_back(pos + rot * (scale * (box.center + corner * box.size)));
    }
    const Vec3 middle = pos + rot * (scale * box.center);
    // Each face as corner indices; the winding is chosen below so that every normal points out.
    static const int faces[6][4] = {{0, 2, 6, 4}, {1, 3, 7, 5}, {0, 1, 5, 4}, {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 5, 7, 6}};
    for (const auto& f : faces) {
        auto tri = [&](int a, int b, int c) {
            const Vec3 &va = g.vertices[static_cast<size_t>(base + a)], &vb = g.vertices[static_cast<size_t>(base + b)],
                       &vc = g.vertices[static_cast<size_t>(base + c)];
            Vec3 n = glm::cross(vb - va, vc - va);
            // Recast judges slope by the triangle's normal, so a floor wound the wrong way would
            // count as a ceiling. For an unrotated box the top face's first triangle (2, 3, 7) has
            // a normal pointing down while its centre lies above the middle; the dot product is
            // negative and the swap gives (2, 7, 3), facing up. Testing against the middle also
            // covers mirrored scales.
            if (glm::dot(n, (va + vb + vc) / 3.0f - middle) < 0) std::swap(b, c);
            g.triangles.insert(g.triangles.end(), {base + a, base + b, base + c});
        };
        tri(f[0], f[1], f[2]);
        tri(f[0], f[2], f[3]);
    }
}

// Recast's grid for the agent: cells, the agent's size in cells, and the bounds of the geometry.
rcConfig recastConfig(const NavBakeSettings& s, const NavGeometry& geo) {
    rcConfig cfg{};
    cfg.cs = s.cellSize;
    cfg.ch = s.cellHeight;
    cfg.walkableSlopeAngle = s.agentSlope;
    // Sizes are rounded against the agent: height and radius up, climb down, so the mesh never
    // promises room that is not there. A radius of 0.5 with cells of 0.2 is 2.5 cells and becomes
    // 3, or 0.6 metres.
    cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / cfg.ch));
    cfg.walkableClimb = static_cast<int>(std::floor(s.agentClimb / cfg.ch));
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cfg.cs));
    // Twelve metres expressed in cells: 60 at the default cell size of 0.2.
    cfg.maxEdgeLen = static_cast<int>(12.0f / cfg.cs);
    cfg.maxSimplificationError = 1.3f;
    // Region areas are counted in cells, so they shrink with the cell size. At 0.2 metres, 64
    // cells cover 2.56 square metres; isolated regions smaller than that are dropped.
    cfg.minRegionArea = 8 * 8;
    cfg.mergeRegionArea = 20 * 20;
    // Six is the most vertices Detour accepts per polygon; packMesh would fail with more.
    cfg.maxVertsPerPoly = 6;
    cfg.detailSampleDist = 6 * cfg.cs;
    cfg.detailSampleMaxError = cfg.ch;
    // Needs at least one vertex. The bake turns away an empty triangle list before it gets here.
    rcCalcBounds(&geo.vertices[0].x, static_cast<int>(geo.vertices.size()), cfg.bmin, cfg.bmax);
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
    return cfg;
}

// Recast's pipeline: rasterise the walkable triangles, filter what the agent cannot stand on,
// then regions, contours, polygons and the detail mesh.
bool buildPolygons(const rcConfig& cfg, const NavGeometry& geo, RecastParts& r) {
    const float* verts = &geo.vertices[0].x;
    const int* tris = geo.triangles.data();
    const int nv = static_cast<int>(geo.vertices.size()), nt = static_cast<int>(geo.triangles.size() / 3);
    rcContext ctx(false);
    // Triangles start as unwalkable, and marking changes only those within the slope limit. The
    // steep ones are still rasterised, so walls block the space they fill.
    std::vector<unsigned char> areas(static_cast<size_t>(nt), RC_NULL_AREA);
    if (!r.solid || !r.compact || !r.contours || !r.poly || !r.detail ||
        !rcCreateHeightfield(&ctx, *r.solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
        return false;
    rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts, nv, tris, nt, areas.data());
    if (!rcRasterizeTriangles(&ctx, verts, nv, tris, areas.data(), nt, *r.solid, cfg.walkableClimb)) return false;
    // This filter can make low obstacles walkable again, such as kerbs within the climb height. It
    // runs first so that the ledge and headroom filters can still reject what it let in.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *r.solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *r.solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *r.solid);
    // Each step reads the result of the one before, and the chain stops at the first failure.
    // Erosion comes before the regions: it pulls the walkable area back from walls and drops by
    // the agent's radius, so that the agent can be treated as a point from then on. The regions in
    // turn need the distance field.
    return rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *r.solid, *r.compact) &&
           rcErodeWalkableArea(&ctx, cfg.walkableRadius, *r.compact) && rcBuildDistanceField(&ctx, *r.compact) &&
           rcBuildRegions(&ctx, *r.compact, 0, cfg.minRegionArea, cfg.mergeRegionArea) &&
           rcBuildContours(&ctx, *r.compact, cfg.maxSimplificationError, cfg.maxEdgeLen, *r.contours) &&
           rcBuildPolyMesh(&ctx, *r.contours, cfg.maxVertsPerPoly, *r.poly) &&
           rcBuildPolyMeshDetail(&ctx, *r.poly, *r.compact, cfg.detailSampleDist, cfg.detailSampleMaxError, *r.detail);
}

// Detour's tile data for the polygons, which its mesh takes over.
bool packMesh(const RecastParts& r, const NavBakeSettings& s, const rcConfig& cfg, unsigned char*& data, int& size) {
    dtNavMeshCreateParams p{};
    p.verts = r.poly->verts;
    p.vertCount = r.poly->nverts;
    p.polys = r.poly->polys;
    p.polyAreas = r.poly->areas;
    p.polyFlags = r.poly->flags;
    p.polyCount = r.poly->npolys;
    p.nvp = r.poly->nvp;
    p.detailMeshes = r.detail->meshes;
    p.detailVerts = r.detail->verts;
    p.detailVertsCount = r.detail->nverts;
    p.detailTris = r.detail->tris;
    p.detailTriCount = r.detail->ntris;
    // These three are in world units, unlike the cell counts in cfg.
    p.walkableHeight = s.agentHeight;
    p.walkableRadius = s.agentRadius;
    p.walkableClimb = s.agentClimb;
    // Polygon vertices are stored as cell steps from this corner, so the bounds must come from the
    // polygon mesh along with them.
    rcVcopy(p.bmin, r.poly->bmin);
    rcVcopy(p.bmax, r.poly->bmax);
    p.cs = cfg.cs;
    p.ch = cfg.ch;
    p.buildBvTree = true;
    // The arrays are copied into one new block, so the Recast parts may be freed afterwards. On
    // success the caller owns that block.
    return dtCreateNavMeshData(&p, &data, &size);
}

}  // namespace

const char* navPathStatusName(NavPathStatus s) {
    switch (s) {
        case NavPathStatus::Complete: return "Complete";
        case NavPathStatus::Partial: return "Partial";
        case NavPathStatus::None: break;
    }
    return "None";
}

// The filter does not depend on a mesh, so it is made once and outlives every bake.
NavMesh::NavMesh(Engine& engine) : engine_(engine), filter_(std::make_unique<dtQueryFilter>()) {
    filter_->setIncludeFlags(kWalkFlag);
    filter_->setExcludeFlags(0);
}

// Defined here because the header only declares dtQueryFilter, and the unique_ptr needs the full
// type to delete it.
NavMesh::~NavMesh() { clear(); }

void NavMesh::clear() {
    // Counts only when a mesh is really dropped, so repeated calls change nothing.
    if (mesh_) ++generation_;
    // The query points into the mesh, so it goes first.
    dtFreeNavMeshQuery(query_);
    dtFreeNavMesh(mesh_);
    query_ = nullptr;
    mesh_ = nullptr;
}

NavGeometry NavMesh::collectStaticGeometry() const {
    NavGeometry g;
    for (Component* c : engine_.findObjectsOfType(typeOf<BoxCollider>())) {
        auto* box = static_cast<BoxCollider*>(c);
        if (!box->isActiveAndEnabled() || box->isTrigger || onSimulatedBody(*box)) continue;
        // An agent's own box would otherwise be baked in as an obstacle at the spot where it
        // happens to stand.
        if (box->gameObject()->getComponent<NavMeshAgent>()) continue;
        addBox(g, *box);
    }
    return g;
}

bool NavMesh::bake(const NavBakeSettings& settings) { return bake(settings, collectStaticGeometry()); }

bool NavMesh::bake(const NavBakeSettings& s, const NavGeometry& geo) {
    const auto began = std::chrono::steady_clock::now();
    clear();
    // Counted here as well, because clear() skips the count when there was no mesh. A rebake
    // therefore moves the number by two, which does no harm: holders only test whether it differs
    // from theirs.
    ++generation_;
    settings_ = s;
    const int nt = static_cast<int>(geo.triangles.size() / 3);
    // Also protects recastConfig, which divides by both cell sizes and reads the first vertex.
    if (nt == 0 || s.cellSize <= 0 || s.cellHeight <= 0) {
        logLine("navigation: nothing to bake (no static colliders)");
        return false;
    }
    const rcConfig cfg = recastConfig(s, geo);
    RecastParts r;
    if (!buildPolygons(cfg, geo, r) || r.poly->npolys == 0) {
        logLine("navigation: nothing walkable to bake");
        return false;
    }
    // Recast leaves the flags for its caller to fill. This must happen before packing copies them;
    // with zero flags the filter would reject every polygon.
    for (int i = 0; i < r.poly->npolys; ++i) r.poly->flags[i] = r.poly->areas[i] == RC_WALKABLE_AREA ? kWalkFlag : 0;
    unsigned char* data = nullptr;
    int size = 0;
    if (!packMesh(r, s, cfg, data, size)) {
        logLine("navigation: the baked mesh could not be packed");
        return false;
    }
    mesh_ = dtAllocNavMesh();
    // With this flag a successfully loaded tile belongs to the mesh, which frees the data together
    // with it, so the data must not be freed again here.
    if (!mesh_ || dtStatusFailed(mesh_->init(data, size, DT_TILE_FREE_DATA))) {
        if (!mesh_) dtFree(data);
        clear();
        logLine("navigation: the baked mesh could not be loaded");
        return false;
    }
    query_ = dtAllocNavMeshQuery();
    // The number limits the nodes one path search may visit. A search that runs out gives its best
    // path so far, which planPolygons reports as Partial.
    if (!query_ || dtStatusFailed(query_->init(mesh_, 2048))) {
        clear();
        logLine("navigation: the mesh query could not be made");
        return false;
    }
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count();
    logf("navigation: baked {} polygons from {} triangles in {:.1f} ms", r.poly->npolys, nt, ms);
    return true;
}

int NavMesh::polygonCount() const {
    if (!mesh_) return 0;
    const dtNavMesh& m = *mesh_;
    int n = 0;
    for (int i = 0; i < m.getMaxTiles(); ++i) {
        const dtMeshTile* tile = m.getTile(i);
        // Tile slots without a header are empty.
        if (tile && tile->header) n += tile->header->polyCount;
    }
    return n;
}

std::vector<std::vector<Vec3>> NavMesh::polygonOutlines() const {
    std::vector<std::vector<Vec3>> out;
    if (!mesh_) return out;
    const dtNavMesh& m = *mesh_;
    for (int i = 0; i < m.getMaxTiles(); ++i) {
        const dtMeshTile* tile = m.getTile(i);
        if (!tile || !tile->header) continue;
        for (int k = 0; k < tile->header->polyCount; ++k) {
            const dtPoly& poly = tile->polys[k];
            std::vector<Vec3> loop;
            for (int v = 0; v < poly.vertCount; ++v) {
                // Vertices lie as flat x, y, z floats in world space, so vertex 7 begins at float
                // 21.
                const float* f = &tile->verts[poly.verts[v] * 3];
                loop.emplace_back(f[0], f[1], f[2]);
            }
            out.push_back(std::move(loop));
        }
    }
    return out;
}

Vec3 NavMesh::searchExtents() const {
    // These are half extents: the defaults give (1, 4, 1), a box 2 metres wide and 8 high. The
    // lower limits keep the box usable for very small agents.
    return Vec3(std::max(settings_.agentRadius * 2, 1.0f), std::max(settings_.agentHeight * 2, 2.0f),
                std::max(settings_.agentRadius * 2, 1.0f));
}

bool NavMesh::nearestPoint(const Vec3& p, Vec3& out) const {
    if (!query_) return false;
    const Vec3 ext = searchExtents();
    dtPolyRef ref = 0;
    float nearest[3];
    // Finding nothing in the box still counts as success in Detour, with a zero reference, so both
    // are tested. On false, out is left untouched.
    if (dtStatusFailed(query_->findNearestPoly(&p.x, &ext.x, filter_.get(), &ref, nearest)) || !ref) return false;
    out = Vec3(nearest[0], nearest[1], nearest[2]);
    return true;
}

int NavMesh::islandAt(const Vec3& p) const {
    if (!query_ || !mesh_) return -1;
    // The flood runs once per generation, on the first question after a bake; later calls cost one
    // nearest-polygon search and a map lookup.
    if (islandsOf_ != generation_) {
        // Flood each piece over the polygons' links, as the path search walks them.
        islands_.clear();
        islandsOf_ = generation_;
        const dtNavMesh& mesh = *mesh_;
        // The filter's own test, by the polygon's flags.
        const dtQueryFilter& filter = *filter_;
        auto walkable = [&filter](const dtPoly& poly) {
            return (poly.flags & filter.getIncludeFlags()) != 0 && (poly.flags & filter.getExcludeFlags()) == 0;
        };
        int next = 0;
        std::vector<dtPolyRef> open;
        for (int t = 0; t < mesh.getMaxTiles(); ++t) {
            const dtMeshTile* tile = mesh.getTile(t);
            if (!tile || !tile->header) continue;
            const dtPolyRef base = mesh.getPolyRefBase(tile);
            for (int i = 0; i < tile->header->polyCount; ++i) {
                // A polygon reference is the tile's base with the polygon's index in the low bits.
                const dtPolyRef seed = base | static_cast<dtPolyRef>(i);
                if (islands_.count(seed) || !walkable(tile->polys[i])) continue;
                const int id = next++;
                islands_[seed] = id;
                // Polygons are labelled when they are put on the list, not when taken off, so each
                // enters it at most once. Two floors with no link between them get ids 0 and 1.
                open.assign(1, seed);
                while (!open.empty()) {
                    const dtPolyRef ref = open.back();
                    open.pop_back();
                    const dtMeshTile* at = nullptr;
                    const dtPoly* poly = nullptr;
                    // The variant without checks is enough, since these references come straight
                    // from the current mesh.
                    mesh.getTileAndPolyByRefUnsafe(ref, &at, &poly);
                    for (unsigned k = poly->firstLink; k != DT_NULL_LINK; k = at->links[k].next) {
                        const dtPolyRef to = at->links[k].ref;
                        if (!to || islands_.count(to)) continue;
                        const dtMeshTile* toTile = nullptr;
                        const dtPoly* toPoly = nullptr;
                        mesh.getTileAndPolyByRefUnsafe(to, &toTile, &toPoly);
                        if (!walkable(*toPoly)) continue;
                        islands_[to] = id;
                        open.push_back(to);
                    }
                }
            }
        }
    }
    const Vec3 ext = searchExtents();
    dtPolyRef ref = 0;
    float nearest[3];
    if (dtStatusFailed(query_->findNearestPoly(&p.x, &ext.x, filter_.get(), &ref, nearest)) || !ref) return -1;
    const auto it = islands_.find(ref);
    return it == islands_.end() ? -1 : it->second;
}

NavPathStatus NavMesh::planPolygons(unsigned startRef, const Vec3& start, const Vec3& end, unsigned* polys, int& count,
                                    Vec3& reached) const {
    count = 0;
    if (!query_ || !startRef) return NavPathStatus::None;
    const Vec3 ext = searchExtents();
    dtPolyRef to = 0;
    float b[3];
    if (dtStatusFailed(query_->findNearestPoly(&end.x, &ext.x, filter_.get(), &to, b)) || !to)
        return NavPathStatus::None;
    // The start point must already lie on startRef, as no search is made for it here. The end is
    // replaced by its nearest mesh point.
    dtStatus st = query_->findPath(startRef, to, &start.x, b, filter_.get(), polys, &count, kMaxPathPolys);
    if (dtStatusFailed(st) || count == 0) {
        count = 0;
        return NavPathStatus::None;
    }
    // Both tests matter: a path cut off at kMaxPathPolys or by the node limit ends on some other
    // polygon than the goal's.
    const bool complete = polys[count - 1] == to && !dtStatusDetail(st, DT_PARTIAL_RESULT);
    // The end point is pulled onto the last polygon reached, so a Partial path stops at that
    // polygon's closest point to the goal.
    if (!complete) query_->closestPointOnPoly(polys[count - 1], b, b, nullptr);
    reached = Vec3(b[0], b[1], b[2]);
    return complete ? NavPathStatus::Complete : NavPathStatus::Partial;
}

NavPath NavMesh::findPath(const Vec3& start, const Vec3& end) const {
    NavPath path;
    if (!query_) return path;
    const Vec3 ext = searchExtents();
    dtPolyRef from = 0;
    float a[3];
    if (dtStatusFailed(query_->findNearestPoly(&start.x, &ext.x, filter_.get(), &from, a)) || !from) return path;
    dtPolyRef polys[kMaxPathPolys];
    int n = 0;
    Vec3 target;
    const NavPathStatus status = planPolygons(from, Vec3(a[0], a[1], a[2]), end, polys, n, target);
    if (status == NavPathStatus::None) return path;
    float corners[kMaxPathPolys * 3];
    int count = 0;
    // Pulls the polygon path taut into corner points, start and end included. The status is copied
    // only after this succeeds, so a failure returns None with no corners.
    if (dtStatusFailed(
            query_->findStraightPath(a, &target.x, polys, n, corners, nullptr, nullptr, &count, kMaxPathPolys)))
        return path;
    for (int i = 0; i < count; ++i) path.corners.emplace_back(corners[i * 3], corners[i * 3 + 1], corners[i * 3 + 2]);
    path.status = status;
    return path;
}

}  // namespace pb
