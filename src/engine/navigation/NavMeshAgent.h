#pragma once
// Walks its object over the navigation mesh: given a destination, it plans a corridor of mesh
// polygons, steers at `speed` through the corridor's corners, speeding up and braking at
// `acceleration`, and stops `stoppingDistance` short of the end. Its object stays on the mesh:
// a push off it is cut back to the mesh's edge on the next frame. While disabled it does nothing.
#include "engine/core/Component.h"
#include "engine/navigation/NavMesh.h"

#include <memory>
#include <vector>

class dtPathCorridor;

namespace pb {

class NavMeshAgent : public Component {
    PB_COMPONENT(NavMeshAgent)
public:
    float speed = 3.5f;          // metres per second
    float acceleration = 8.0f;   // metres per second squared
    float stoppingDistance = 0;  // metres short of the destination

    static void reflect(TypeBuilder<NavMeshAgent>& t);
    NavMeshAgent();
    ~NavMeshAgent() override;
    std::string validateLoaded() const override;
    void update() override;

    // Plans towards a point on the next update; the status tells how far the plan reaches.
    void setDestination(const Vec3& p);
    // Forgets the destination: the agent brakes and stays.
    void resetPath();
    bool hasDestination() const { return hasDestination_; }
    const Vec3& destination() const { return destination_; }
    NavPathStatus pathStatus() const { return status_; }
    // Along the corridor's corners to its end (the destination, or the nearest reachable point).
    float remainingDistance() const { return remaining_; }
    const Vec3& velocity() const { return velocity_; }
    bool onMesh() const { return placed_; }
    // True once the agent has come within the stopping distance of its corridor's end (never
    // without a path).
    bool arrived() const {
        return hasDestination_ && !repath_ && status_ != NavPathStatus::None &&
               remaining_ <= stoppingDistance + kArriveSlack;
    }
    // The corners still ahead (the current position first), for drawing.
    std::vector<Vec3> pathCorners() const;

    static constexpr float kArriveSlack = 0.01f;

private:
    bool place(const NavMesh& nav);
    void plan(const NavMesh& nav);
    int corners(const NavMesh& nav, float* out, int max) const;

    std::unique_ptr<dtPathCorridor> corridor_;
    Vec3 destination_{0};
    Vec3 velocity_{0};
    Vec3 lastPosition_{0};
    NavPathStatus status_ = NavPathStatus::None;
    float remaining_ = 0;
    int generation_ = -1;
    bool placed_ = false;
    bool hasDestination_ = false;
    bool repath_ = false;
};

}  // namespace pb
