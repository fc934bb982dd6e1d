#pragma once
// The engine's navigation mesh: baked from the scene's static colliders (box colliders on no
// simulated body) by Recast, queried with Detour. Game code asks it for paths; NavMeshAgent
// walks them. Until a bake succeeds there is no mesh and every query answers None.
#include "engine/core/Engine.h"
#include "engine/core/Math.h"

#include <memory>
#include <unordered_map>
#include <vector>

class dtNavMesh;
class dtNavMeshQuery;
class dtQueryFilter;

namespace pb {

// How a path reaches its destination: all the way, only to the reachable point nearest to it,
// or not at all (an end off the mesh, no mesh).
enum class NavPathStatus { Complete, Partial, None };
const char* navPathStatusName(NavPathStatus s);

struct NavPath {
    NavPathStatus status = NavPathStatus::None;
    std::vector<Vec3> corners;  // from the start (on the mesh) to the last point reached
};

// What the mesh is baked for: the walking agent's size and what it can step over.
struct NavBakeSettings {
    float agentRadius = 0.5f;
    float agentHeight = 2.0f;
    float agentClimb = 0.4f;   // the highest step walked up, metres
    float agentSlope = 45.0f;  // the steepest walkable ground, degrees
    float cellSize = 0.2f;     // the voxel grid's horizontal and vertical resolution
    float cellHeight = 0.1f;
};

// One triangle soup in world space: three indices per triangle into `vertices`.
struct NavGeometry {
    std::vector<Vec3> vertices;
    std::vector<int> triangles;
};

class NavMesh : public EngineModule {
public:
    explicit NavMesh(Engine& engine);
    ~NavMesh() override;

    // The solid static boxes of the scene as triangles: enabled, active, not triggers, not under a
    // simulated (non-kinematic) rigid body, and not the agents' own.
    NavGeometry collectStaticGeometry() const;
    // Bakes from the scene's static geometry (logged with its time); false with a log line when
    // there is nothing walkable. A failed bake leaves no mesh.
    bool bake(const NavBakeSettings& settings);
    bool bake(const NavBakeSettings& settings, const NavGeometry& geometry);
    bool ready() const { return query_ != nullptr; }
    // Drops the mesh (the scene that asked for it is gone); agents stand still until a new bake.
    void clear();
    const NavBakeSettings& settings() const { return settings_; }
    int polygonCount() const;
    // Every polygon's outline, for drawing: each a loop of world points.
    std::vector<std::vector<Vec3>> polygonOutlines() const;

    NavPath findPath(const Vec3& start, const Vec3& end) const;
    // The polygons from a start polygon and point towards `end`: how far they reach, and in
    // `reached` the last point on them (the end itself when Complete). `polys` holds
    // kMaxPathPolys.
    NavPathStatus planPolygons(unsigned startRef, const Vec3& start, const Vec3& end, unsigned* polys, int& count,
                               Vec3& reached) const;
    // The mesh point nearest to p within the query box (half extents), or false.
    bool nearestPoint(const Vec3& p, Vec3& out) const;
    // The connected piece of the mesh that holds the polygon nearest to p, or -1 off the mesh. A
    // walk between points of two different pieces is never Complete, so this answers "is there
    // a way at all" without a search.
    int islandAt(const Vec3& p) const;
    // The query box around a point: an agent's width across, a few agent heights up and down.
    Vec3 searchExtents() const;

    dtNavMeshQuery* query() const { return query_; }
    const dtQueryFilter& filter() const { return *filter_; }
    dtNavMesh* mesh() const { return mesh_; }
    // Bumped at each bake, so that agents drop corridors on an older mesh.
    int generation() const { return generation_; }

    static constexpr int kMaxPathPolys = 256;

private:
    Engine& engine_;
    NavBakeSettings settings_;
    dtNavMesh* mesh_ = nullptr;
    dtNavMeshQuery* query_ = nullptr;
    std::unique_ptr<dtQueryFilter> filter_;
    int generation_ = 0;
    // Each polygon's piece, by polygon reference; made on first use for the current bake.
    mutable std::unordered_map<unsigned, int> islands_;
    mutable int islandsOf_ = -1;  // the generation islands_ was made for
};

}  // namespace pb
