#pragma once
// The Bullet world of an engine: gravity (0, -9.81, 0), one step per fixed step, then contact
// callbacks. Colliders and rigid bodies join it while enabled and active; the world reconciles
// Bullet with the components (fields, hierarchy, transforms) before each step.
//
// Contacts: trigger enter/stay/exit between a trigger and any other collider when one of the two
// has a rigid body or is a character controller; collision enter/stay/exit between two solid
// colliders when one has a non-kinematic rigid body (a character controller counts as solid, and
// what it moves into reports too; against static or kinematic colliders it reports nothing).
// Callbacks reach the components of the collider's object and of its rigid body's object (once
// when they are the same), enabled or not, while that object is active; pairs are handled in the
// creation order of their colliders, exits first. Removing a collider or its body (disable,
// deactivate, destroy) sends the exits of its pairs at once.
#include "engine/core/Engine.h"
#include "engine/physics/Collision.h"
#include "engine/physics/LineCast.h"

#include <array>
#include <map>
#include <memory>
#include <utility>
#include <vector>

class btCollisionObject;
class btDiscreteDynamicsWorld;

namespace pb {

class CharacterController;
class Collider;
class Rigidbody;
enum class PhysicsRole : uint8_t;

enum class ContactPhase { Enter, Stay, Exit };

class PhysicsWorld : public EngineModule {
public:
    static constexpr float kGravity = -9.81f;
    // A moving object (a body, a trigger on one, a controller) takes on at most this many other
    // moving objects as broadphase pairs: a crowd piled in one place costs in proportion to its
    // size, not to its square. Pairs with static colliders are not limited.
    static constexpr int kMaxMovingPairs = 32;

    explicit PhysicsWorld(Engine& engine);
    ~PhysicsWorld() override;

    // One step of dt seconds and the contact callbacks after it: what the fixed-step hooks run.
    void step(float dt);
    void dispatchContacts();

    bool lineCast(const Vec3& from, const Vec3& to, RaycastHit* hit, uint32_t layerMask);
    // A mark that moves on whenever something a cast can meet moved, changed, joined or left;
    // and whether any such change since the mark `since` touched the box lo..hi (a change too
    // long ago to be listed counts as touching it). Where nothing did, a cast within the box
    // finds what it found at the mark.
    uint64_t castStamp() {
        syncIfChanged();
        return castStamp_;
    }
    bool changedWithin(uint64_t since, const Vec3& lo, const Vec3& hi);

    // Hands a contact to `self`'s components and to those of its rigid body's object, the way
    // the world does (scenario commands use this to deliver contacts without physics).
    static void deliverTrigger(GameObject& self, Rigidbody* selfBody, Collider& other, ContactPhase phase);
    static void deliverCollision(GameObject& self, Rigidbody* selfBody, const Collision& c, ContactPhase phase);

    size_t pairCount() const { return pairs_.size(); }
    size_t colliderCount() const { return colliders_.size(); }

    // ---- for the physics folder ----
    void addCollider(Collider& c);
    void removeCollider(Collider& c);
    void addBody(Rigidbody& b);
    void removeBody(Rigidbody& b);
    // A character controller moved its capsule.
    void controllerMoved() { noteChangeEverywhere(); }
    // Brings Bullet up to date when something joined or left since the last sync.
    void syncIfChanged();
    btDiscreteDynamicsWorld& bullet();
    // The collider behind a Bullet object (for a compound, its child `childIndex`), or null.
    static Collider* colliderOf(const btCollisionObject* obj, int childIndex);

private:
    struct Bullet;
    using PairKey = std::pair<uint64_t, uint64_t>;  // the colliders' serials, lower first
    struct Pair {
        Ref<Collider> a, b;  // a has the lower serial
        bool trigger = false;
        Vec3 relativeVelocity{0};  // a's relative to b's at the first contact
        bool seen = true;          // touching in this step's pass (cleared once it is done)
        PairKey key{};
        // While the pair is listed both colliders are in the world (leaving ends their pairs).
        const Collider* inWorldA = nullptr;
        const Collider* inWorldB = nullptr;
    };
    struct Found {
        PairKey key;
        Collider* a;
        Collider* b;
        ContactPoint point;  // normal towards a
        uint32_t order;      // as found: points of one pair keep it
    };
    struct Event {
        PairKey key;
        ContactPhase phase;
        size_t first, last;  // its points in found_
    };

    void sync();
    void syncCollider(Collider& c, bool joinedOrLeft);
    void placeCollider(Collider& c, bool lookUpOwner);
    void placeInCompound(Collider& c, Rigidbody& owner, const Vec3& pos, const Quat& rot);
    void placeStandalone(Collider& c, PhysicsRole role, Rigidbody* owner, const Vec3& pos, const Quat& rot);
    void syncBody(Rigidbody& b);
    void addBodyToBullet(Rigidbody& b);
    void applyBodySettings(Rigidbody& b);
    void applyBodyMotion(Rigidbody& b);
    void ensureBody(Rigidbody& b);
    void rebuildCompound(Rigidbody& b);
    void detachFromCompound(Collider& c);
    void removeStandalone(Collider& c);
    void wakeAround(const btCollisionObject& obj);
    // Triggers riding on bodies take their body's sleep or wakefulness.
    void matchRiders();
    void writeBack();
    Rigidbody* findOwner(const Collider& c) const;
    Vec3 velocityAt(const Collider& c, const Vec3& point) const;
    // The steps of dispatching contacts: the touching points found, sorted by pair; the pairs
    // they make, entered or staying; the pairs no longer touching, with those that ended.
    void addFound(Collider* x, Collider* y, const Vec3& point, Vec3 normalTowardsX, float separation);
    void gatherFound();
    void matchPairs(std::vector<Pair>& gone);
    void dropUnseenPairs(std::vector<Pair>& gone);
    void sendExits(const std::vector<Pair>& gone);
    // Pairs are listed by key and, on each of their colliders, by collider.
    void addPair(Pair p);
    std::map<std::pair<uint64_t, uint64_t>, Pair>::iterator erasePair(
        std::map<std::pair<uint64_t, uint64_t>, Pair>::iterator it);
    // The Bullet object a collider is part of, and whether both of a pair's are asleep or static.
    static const btCollisionObject* bulletObjectOf(const Collider& c);
    static bool asleep(const Pair& p);
    void deliverPair(const PairKey& key, const Pair& p, ContactPhase phase, const Found* first, const Found* last);

    Engine& engine_;
    std::unique_ptr<Bullet> bt_;
    std::vector<Collider*> colliders_;    // in the world, by serial
    std::vector<Collider*> controllers_;  // the character controllers among them
    std::vector<Collider*> riders_;       // the triggers riding on bodies among them
    std::vector<Rigidbody*> bodies_;      // in the world, by serial
    std::map<PairKey, Pair> pairs_;
    std::vector<Rigidbody*> awakeBodies_;  // the bodies awake after the last step, kinematic ones too
    std::vector<Found> found_;
    std::vector<Event> events_;
    std::vector<PairKey> candidates_;  // the pairs of what is awake, looked at after a step
    Collision scratchA_, scratchB_;
    bool changed_ = true;
    struct Change {
        Vec3 lo{0}, hi{0};
    };
    void noteChange(const Vec3& lo, const Vec3& hi);
    void noteChangeEverywhere();
    uint64_t castStamp_ = 0;
    std::array<Change, 128> changes_{};  // the latest, by stamp
};

}  // namespace pb
