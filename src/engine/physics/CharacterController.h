#pragma once
// An upright capsule moved by move(delta) with collide-and-slide sweeps: it stops at walls and
// slides along them, climbs steps up to stepOffset, walks slopes up to slopeLimit (degrees) and
// slides down steeper ones, and pushes the dynamic bodies it walks into. Triggers never block it
// but see it enter and leave. It is a collider (solid) without a rigid body of its own.
#include "engine/physics/Collider.h"

#include <array>
#include <limits>
#include <vector>

class btCollisionObject;

namespace pb {

class CharacterController : public Collider {
    PB_COMPONENT(CharacterController)
public:
    float height = 2;
    float radius = 0.5f;
    float slopeLimit = 45;
    float stepOffset = 0.3f;
    float skinWidth = 0.02f;  // the gap kept to what it touches

    static void reflect(TypeBuilder<CharacterController>& t);
    std::string validateLoaded() const override {
        return firstNegative(
            {{"height", height}, {"radius", radius}, {"stepOffset", stepOffset}, {"skinWidth", skinWidth}});
    }

    void move(Vec3 delta);
    // Whether the last move ended standing on a surface within the slope limit.
    bool isGrounded() const { return grounded_; }
    // The last move's displacement per second of game time.
    Vec3 velocity() const { return velocity_; }

    // Dynamic bodies it ran into during a move, for the world's collision events. A pushed body
    // runs ahead and is caught up with a few frames later; a contact lasts while hits keep
    // coming within kContactHold seconds of game time.
    static constexpr double kContactHold = 0.15;
    struct Hit {
        Ref<Collider> collider;
        Vec3 point{0};
        Vec3 normal{0};  // towards the controller
        double time = 0;
    };
    const std::vector<Hit>& hits() const { return hits_; }
    // How many objects the last move's query gathered.
    size_t nearCount() const { return near_.size(); }

protected:
    std::unique_ptr<btCollisionShape> makeShape(const Vec3& scale) const override;
    void shapeParameters(float out[5]) const override;
    bool isController() const override { return true; }

private:
    struct Sweep;
    struct Block;
    // What may block it within reach of one move, from one broadphase query; every sweep of the
    // move tests this list only.
    struct Near {
        const btCollisionObject* object;
        Vec3 min, max;  // the shape's box where it is
        bool dynamic;
    };
    // A blocking object around the capsule where the last move ended, as it was then.
    struct Seen {
        const btCollisionObject* object;
        const btCollisionShape* shape;
        std::array<float, 13> pose;  // position, rotation and box, compared exactly
        bool operator==(const Seen&) const = default;
    };

    struct Surroundings {
        bool same;           // as the last move left them
        bool staticChanged;  // something that does not get pushed changed (or it was teleported)
    };

    void gatherNear(const Vec3& lo, const Vec3& hi);
    void gatherForMove(const Vec3& base, const Vec3& across, float up, float below, float step);
    Surroundings compareSurroundings(const Vec3& base);
    // The query again around `base`, for a slide down that may carry it `drop` down and twice
    // that sideways.
    void gatherAround(const Vec3& base, float drop);
    void seenAround(const Vec3& base, std::vector<Seen>& out) const;
    Sweep sweep(const Vec3& from, const Vec3& to) const;
    float moveAlong(Vec3& pos, const Vec3& motion, Sweep* hitOut);
    Block slideHorizontally(Vec3& pos, Vec3 motion, const Vec3& wanted, float stepTop);
    float topOf(const Sweep& s) const;
    // False when the landing shows a step up went wrong (see move).
    bool descend(Vec3& pos, float drop, bool probe, float stepCeiling);
    void depenetrate(Vec3& pos);
    bool walkable(const Vec3& normal) const;
    void noteHit(const Sweep& s, const Vec3& push);

    bool grounded_ = false;
    Vec3 velocity_{0};
    Vec3 lastDelta_{0};
    Vec3 lastBase_{std::numeric_limits<float>::quiet_NaN()};  // capsule centre after the last move
    std::array<float, 5> lastSettings_{};  // what the last move's outcome depends on besides the world
    bool lastHitSomething_ = false;        // the last move touched a dynamic body
    bool hitThisMove_ = false;
    std::vector<Near> near_;
    std::vector<Seen> seen_, seenNow_;
    std::vector<Hit> hits_;
};

}  // namespace pb
