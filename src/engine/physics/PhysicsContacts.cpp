// Contacts after a step: the touching points gathered by pair, enter/stay/exit against the pairs
// held from the last step, and their delivery to components.
#include "engine/core/Component.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/PhysicsBullet.h"
#include "engine/physics/Rigidbody.h"

#include <algorithm>

namespace pb {

namespace {

// Bullet keeps manifold points a little apart; one this close counts as touching.
constexpr float kTouchDistance = 0.01f;

}  // namespace

Vec3 PhysicsWorld::velocityAt(const Collider& c, const Vec3& point) const {
    if (c.isController()) return static_cast<const CharacterController&>(c).velocity();
    Rigidbody* owner = c.state_->owner;
    if (!owner || !owner->state_->body) return Vec3(0);
    const BodyState& s = *owner->state_;
    const Vec3 arm = point - fromBt(s.body->getWorldTransform().getOrigin());
    if (s.kinematic) return fromBt(s.body->getVelocityInLocalPoint(toBt(arm)));
    return s.preStepVelocity + glm::cross(s.preStepAngularVelocity, arm);
}

const btCollisionObject* PhysicsWorld::bulletObjectOf(const Collider& c) {
    const ColliderState& s = *c.state_;
    if (s.object) return s.object.get();
    return s.compoundOf ? s.compoundOf->state_->body.get() : nullptr;
}

bool PhysicsWorld::asleep(const Pair& p) {
    const btCollisionObject* x = bulletObjectOf(*p.inWorldA);
    const btCollisionObject* y = bulletObjectOf(*p.inWorldB);
    return x && y && !x->isActive() && !y->isActive();
}

void PhysicsWorld::addFound(Collider* x, Collider* y, const Vec3& point, Vec3 normalTowardsX, float separation) {
    if (!x || !y || x == y) return;
    if (x->state_->serial > y->state_->serial) {
        std::swap(x, y);
        normalTowardsX = -normalTowardsX;
    }
    found_.push_back({{x->state_->serial, y->state_->serial},
                      x,
                      y,
                      {point, normalTowardsX, separation},
                      static_cast<uint32_t>(found_.size())});
}

void PhysicsWorld::gatherFound() {
    // Every touching point, then grouped by pair: flat lists reused from step to step.
    found_.clear();
    btDispatcher& dispatcher = bt_->dispatcher;
    const int manifolds = dispatcher.getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        // Between two sleeping (or static) objects nothing changes: their pairs hold, unheard.
        if (!m->getBody0()->isActive() && !m->getBody1()->isActive()) continue;
        for (int j = 0; j < m->getNumContacts(); ++j) {
            const btManifoldPoint& pt = m->getContactPoint(j);
            if (pt.getDistance() > kTouchDistance) continue;
            // Bullet's normal lies on body 1 and points towards body 0.
            addFound(colliderOf(m->getBody0(), pt.m_index0), colliderOf(m->getBody1(), pt.m_index1),
                     fromBt(pt.getPositionWorldOnB()), fromBt(pt.m_normalWorldOnB), pt.getDistance());
        }
    }
    const double now = engine_.time().time;
    for (Collider* c : controllers_) {
        auto* cc = static_cast<CharacterController*>(c);
        for (const CharacterController::Hit& h : cc->hits()) {
            Collider* other = h.collider.get();
            if (now - h.time > CharacterController::kContactHold + 1e-9 || !other || other->state_->world != this)
                continue;
            addFound(cc, other, h.point, h.normal, 0);
        }
    }
    // Sorted in place: a stable sort would take a buffer from the heap each step.
    std::sort(found_.begin(), found_.end(),
              [](const Found& x, const Found& y) { return x.key != y.key ? x.key < y.key : x.order < y.order; });
}

void PhysicsWorld::matchPairs(std::vector<Pair>& gone) {
    events_.clear();
    auto moving = [](const Collider& c) { return c.isController() || c.state_->owner != nullptr; };
    auto dynamic = [](const Collider& c) { return c.state_->owner && !c.state_->owner->state_->kinematic; };
    for (size_t i = 0; i < found_.size();) {
        size_t j = i + 1;
        while (j < found_.size() && found_[j].key == found_[i].key) ++j;
        const Found& f = found_[i];
        const bool trigger = solidTrigger(*f.a, f.a->isController()) || solidTrigger(*f.b, f.b->isController());
        const bool reported = trigger ? moving(*f.a) || moving(*f.b) : dynamic(*f.a) || dynamic(*f.b);
        if (reported) {
            auto old = pairs_.find(f.key);
            if (old != pairs_.end() && old->second.trigger == trigger) {
                old->second.seen = true;
                events_.push_back({f.key, ContactPhase::Stay, i, j});
            } else {
                if (old != pairs_.end()) {
                    gone.push_back(old->second);
                    erasePair(old);
                }
                addPair({f.a, f.b, trigger, velocityAt(*f.a, f.point.point) - velocityAt(*f.b, f.point.point), true,
                         f.key, f.a, f.b});
                events_.push_back({f.key, ContactPhase::Enter, i, j});
            }
        }
        i = j;
    }
}

void PhysicsWorld::addPair(Pair p) {
    p.inWorldA->state_->pairKeys.push_back(p.key);
    p.inWorldB->state_->pairKeys.push_back(p.key);
    const PairKey key = p.key;
    pairs_.emplace(key, std::move(p));
}

std::map<PhysicsWorld::PairKey, PhysicsWorld::Pair>::iterator PhysicsWorld::erasePair(
    std::map<PairKey, Pair>::iterator it) {
    std::erase(it->second.inWorldA->state_->pairKeys, it->first);
    std::erase(it->second.inWorldB->state_->pairKeys, it->first);
    return pairs_.erase(it);
}

void PhysicsWorld::dropUnseenPairs(std::vector<Pair>& gone) {
    // A pair between two sleeping or static objects holds unseen, so only the pairs of what is
    // awake need a look: the colliders of the bodies awake after the step, the triggers riding
    // on bodies that are awake and the controllers, which never sleep.
    candidates_.clear();
    auto take = [this](const Collider& c) {
        for (const PairKey& key : c.state_->pairKeys) candidates_.push_back(key);
    };
    for (const Rigidbody* b : awakeBodies_)
        for (const Collider* c : b->state_->children) take(*c);
    for (const Collider* c : riders_)
        if (c->state_->object->isActive()) take(*c);
    for (const Collider* c : controllers_) take(*c);
    std::sort(candidates_.begin(), candidates_.end());
    candidates_.erase(std::unique(candidates_.begin(), candidates_.end()), candidates_.end());
    for (const PairKey& key : candidates_) {
        auto it = pairs_.find(key);
        if (it == pairs_.end() || it->second.seen || asleep(it->second)) continue;
        gone.push_back(it->second);
        erasePair(it);
    }
    // Whatever touched in this step was heard as an enter or a stay; it starts the next unseen.
    for (const Event& e : events_)
        if (auto it = pairs_.find(e.key); it != pairs_.end()) it->second.seen = false;
    std::sort(gone.begin(), gone.end(), [](const Pair& x, const Pair& y) { return x.key < y.key; });
}

void PhysicsWorld::dispatchContacts() {
    gatherFound();
    std::vector<Pair> gone;
    matchPairs(gone);
    dropUnseenPairs(gone);

    // Callbacks may disable, deactivate or move things; each event checks its pair still holds.
    sendExits(gone);
    for (const Event& e : events_) {
        auto it = pairs_.find(e.key);
        if (it == pairs_.end()) continue;
        Pair p = it->second;
        deliverPair(e.key, p, e.phase, &found_[e.first], &found_[0] + e.last);
    }
}

void PhysicsWorld::sendExits(const std::vector<Pair>& gone) {
    for (const Pair& p : gone) deliverPair(p.key, p, ContactPhase::Exit, nullptr, nullptr);
}

namespace {
// Active, and not inside a subtree being deactivated right now (parents hear onDisable first).
bool listening(const GameObject& g) {
    for (const GameObject* p = &g; p; p = p->parent())
        if (!p->activeInHierarchy()) return false;
    return true;
}

// Calls `call` on the components of `self` and of its body's object; stops once `on` says the
// contact has ended meanwhile (a callback disabled one of the colliders).
template <typename F, typename On>
void toObjectAndBody(GameObject& self, Rigidbody* selfBody, F&& call, On&& on) {
    auto each = [&](GameObject& g) {
        const auto& list = g.components();
        for (size_t i = 0; i < list.size() && listening(g) && on(); ++i) call(*list[i]);
    };
    each(self);
    if (selfBody && selfBody->gameObject() != &self) each(*selfBody->gameObject());
}

void callTrigger(Component& c, Collider& other, ContactPhase phase) {
    switch (phase) {
        case ContactPhase::Enter: c.onTriggerEnter(other); break;
        case ContactPhase::Stay:
            if (c.hearsTriggerStay()) c.onTriggerStay(other);
            break;
        case ContactPhase::Exit: c.onTriggerExit(other); break;
    }
}

void callCollision(Component& c, const Collision& collision, ContactPhase phase) {
    switch (phase) {
        case ContactPhase::Enter: c.onCollisionEnter(collision); break;
        case ContactPhase::Stay:
            if (c.hearsCollisionStay()) c.onCollisionStay(collision);
            break;
        case ContactPhase::Exit: c.onCollisionExit(collision); break;
    }
}

bool always() { return true; }

// Whether a stay would reach anyone on `self` or its body's object.
bool anyHearsStay(const GameObject& self, const Rigidbody* selfBody, bool trigger) {
    auto hears = [&](const GameObject& g) {
        for (const auto& c : g.components())
            if (trigger ? c->hearsTriggerStay() : c->hearsCollisionStay()) return true;
        return false;
    };
    return hears(self) || (selfBody && selfBody->gameObject() != &self && hears(*selfBody->gameObject()));
}
}  // namespace

void PhysicsWorld::deliverPair(const PairKey& key, const Pair& p, ContactPhase phase, const Found* first,
                               const Found* last) {
    Collider* a = p.a.get();
    Collider* b = p.b.get();
    if (!a || !b) return;
    if (phase == ContactPhase::Stay && !anyHearsStay(*a->gameObject(), a->state_->owner, p.trigger) &&
        !anyHearsStay(*b->gameObject(), b->state_->owner, p.trigger))
        return;
    auto on = [&] { return phase == ContactPhase::Exit || pairs_.count(key) > 0; };
    if (p.trigger) {
        toObjectAndBody(
            *a->gameObject(), a->state_->owner, [&](Component& c) { callTrigger(c, *b, phase); }, on);
        toObjectAndBody(
            *b->gameObject(), b->state_->owner, [&](Component& c) { callTrigger(c, *a, phase); }, on);
        return;
    }
    // Exits carry no points; the others reuse two collisions' point lists from step to step.
    Collision exitA, exitB;
    Collision& toA = phase == ContactPhase::Exit ? exitA : scratchA_;
    Collision& toB = phase == ContactPhase::Exit ? exitB : scratchB_;
    toA.collider = b;
    toA.gameObject = b->gameObject();
    toA.rigidbody = b->state_->owner;
    toA.relativeVelocity = p.relativeVelocity;
    toB.collider = a;
    toB.gameObject = a->gameObject();
    toB.rigidbody = a->state_->owner;
    toB.relativeVelocity = -p.relativeVelocity;
    toA.contacts.clear();
    toB.contacts.clear();
    for (const Found* f = first; f && f != last; ++f) {
        toA.contacts.push_back(f->point);
        toB.contacts.push_back({f->point.point, -f->point.normal, f->point.separation});
    }
    toObjectAndBody(
        *a->gameObject(), a->state_->owner, [&](Component& c) { callCollision(c, toA, phase); }, on);
    toObjectAndBody(
        *b->gameObject(), b->state_->owner, [&](Component& c) { callCollision(c, toB, phase); }, on);
}

void PhysicsWorld::deliverTrigger(GameObject& self, Rigidbody* selfBody, Collider& other, ContactPhase phase) {
    toObjectAndBody(
        self, selfBody, [&](Component& c) { callTrigger(c, other, phase); }, always);
}

void PhysicsWorld::deliverCollision(GameObject& self, Rigidbody* selfBody, const Collision& collision,
                                    ContactPhase phase) {
    toObjectAndBody(
        self, selfBody, [&](Component& c) { callCollision(c, collision, phase); }, always);
}

}  // namespace pb
