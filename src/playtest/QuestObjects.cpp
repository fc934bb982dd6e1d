#include "playtest/QuestObjects.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "level/PetContacts.h"
#include "level/props/Destructible.h"
#include "level/props/Spadnutinazem.h"
#include "level/props/horeni2.h"
#include "level/props/micTrigger.h"
#include "level/props/padajiciCedule.h"
#include "level/props/voda.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

namespace pb::playtest {

namespace {

using Quest = kockaskript::Quest;

enum class Kind {
    Volume,     // a trigger or body by tag and name
    Vase,       // a breakable that counts as a vase
    Dish,       // a breakable that counts as food
    Monitor,    // an office monitor that scores when it falls
    Billboard,  // a market billboard that falls when hit
    Fire,       // the offices' storeroom cartons that catch fire when the pet comes in
    Ball,       // a ball, counted by the catcher it rolls into (a slide's foot, the pool's water)
};

struct Rule {
    Quest quest;
    Approach how;
    Kind kind;
    std::optional<PetContact> contact;  // for Kind::Volume: the pet's contact it is
    std::optional<PetContact> also;     // and a second one it must be too (a balloon's body)
    bool trigger;                       // the pet meets a trigger (else a solid body)
    bool singleOnly;                    // the pet offers it in single play only
};

constexpr std::optional<PetContact> kNone;

// In the order of the pet's own checks where one object could match two rules.
constexpr std::array kRules{
    Rule{Quest::Carpets, Approach::Scratch, Kind::Volume, PetContact::Carpet, kNone, true, true},
    Rule{Quest::Armchairs, Approach::Scratch, Kind::Volume, PetContact::Armchair, kNone, true, false},
    Rule{Quest::Mice, Approach::Touch, Kind::Volume, PetContact::Mouse, kNone, true, false},
    Rule{Quest::Food, Approach::Touch, Kind::Volume, PetContact::Meal, kNone, true, false},
    Rule{Quest::Food, Approach::Knock, Kind::Dish, kNone, kNone, false, false},
    Rule{Quest::Vases, Approach::Knock, Kind::Vase, kNone, kNone, false, false},
    Rule{Quest::Printers, Approach::Scratch, Kind::Volume, PetContact::Printer, kNone, true, true},
    Rule{Quest::Water, Approach::Press, Kind::Volume, PetContact::WaterCooler, kNone, true, true},
    Rule{Quest::Money, Approach::Press, Kind::Volume, PetContact::Till, kNone, true, true},
    Rule{Quest::Spiders, Approach::Touch, Kind::Volume, PetContact::Spider, kNone, true, true},
    Rule{Quest::SecretFood, Approach::Touch, Kind::Volume, PetContact::Chicken, kNone, true, false},
    Rule{Quest::Balloons, Approach::Touch, Kind::Volume, PetContact::Balloon, PetContact::BalloonBody, true, false},
    Rule{Quest::Rides, Approach::Touch, Kind::Volume, PetContact::Ride, kNone, true, false},
    Rule{Quest::Trampoline, Approach::Touch, Kind::Volume, PetContact::Trampoline, PetContact::CountedTrampoline, true,
         false},
    Rule{Quest::TrashCans, Approach::Knock, Kind::Volume, PetContact::TrashCan, kNone, false, false},
    // A pole counts at any touch of the pet's body, too tall to come down on: it is run into.
    Rule{Quest::Poles, Approach::Touch, Kind::Volume, PetContact::Pole, kNone, false, false},
    Rule{Quest::Monitors, Approach::Knock, Kind::Monitor, kNone, kNone, false, false},
    // A billboard's sign, pushed off its plinth, falls into the catcher round it.
    Rule{Quest::Billboards, Approach::Touch, Kind::Billboard, kNone, kNone, false, false},
    Rule{Quest::Warehouse, Approach::Touch, Kind::Fire, kNone, kNone, true, true},
    Rule{Quest::BallSlides, Approach::Push, Kind::Ball, kNone, kNone, false, true},
    Rule{Quest::BallPool, Approach::Push, Kind::Ball, kNone, kNone, false, true},
};

constexpr std::array<const char*, static_cast<size_t>(Quest::Warehouse) + 1> kQuestNames{
    "Carpets",    "Mice",       "Vases",    "Food",     "Armchairs",  "BallSlides", "Balloons",
    "Rides",      "Trampoline", "BallPool", "Money",    "Billboards", "TrashCans",  "Poles",
    "SecretFood", "Water",      "Spiders",  "Monitors", "Printers",   "Warehouse"};

Collider* volumeFor(const GameObject& obj, bool trigger) {
    for (Collider* c : obj.getComponents<Collider>())
        if (c->enabled() && c->isTrigger == trigger) return c;
    return nullptr;
}

// The collider a rule's object is met by, or null when the object does not (or no longer) match.
Collider* matchRule(const Rule& r, GameObject& obj, bool single) {
    if (!obj.activeInHierarchy() || obj.destroyPending()) return nullptr;
    if (r.singleOnly && !single) return nullptr;
    switch (r.kind) {
        case Kind::Volume:
            if (!r.contact || !isContact(*r.contact, obj) || (r.also && !isContact(*r.also, obj))) return nullptr;
            return volumeFor(obj, r.trigger);
        case Kind::Vase:
        case Kind::Dish: {
            auto* d = obj.getComponent<Destructible>();
            if (!d || d->frac || d->Vaza != (r.kind == Kind::Vase) || (r.kind == Kind::Dish && d->ukol)) return nullptr;
            return volumeFor(obj, false);
        }
        case Kind::Monitor: {
            // The offices count the monitors by name, whatever model (a television's) they have.
            auto* s = obj.getComponent<Spadnutinazem>();
            if (!s || s->done || !obj.name().starts_with("mesh_office_monitor")) return nullptr;
            return volumeFor(obj, false);
        }
        case Kind::Fire: {
            auto* f = obj.getComponent<horeni2>();
            if (!f || f->done) return nullptr;
            return volumeFor(obj, true);
        }
        case Kind::Ball:
            if (!obj.compareTag("Ball") || !obj.getComponent<Rigidbody>()) return nullptr;
            return volumeFor(obj, false);
        case Kind::Billboard: {
            // The sign (tagged until it is caught), beside the catcher that counts it.
            GameObject* stand = obj.parent();
            if (!obj.compareTag("cedule") || !stand) return nullptr;
            bool caught = false;
            for (Transform* child : stand->transform().children())
                caught = caught || child->gameObject().getComponent<padajiciCedule>() != nullptr;
            return caught ? volumeFor(obj, false) : nullptr;
        }
    }
    return nullptr;
}

bool questOpen(kockaskript& pet, Quest q) { return pet.onBoard(q) && !pet.done(q); }

// The catchers that count a ball for a quest: the slides' feet, the pool's water.
std::vector<Collider*> ballGoals(Engine& engine, Quest q) {
    std::vector<Collider*> out;
    for (GameObject* obj : engine.allObjects()) {
        if (!obj->activeInHierarchy()) continue;
        const bool counts =
            q == Quest::BallSlides ? obj->getComponent<micTrigger>() != nullptr : obj->getComponent<voda>() != nullptr;
        if (Collider* c = counts ? volumeFor(*obj, true) : nullptr) out.push_back(c);
    }
    return out;
}

}  // namespace

const char* approachName(Approach a) {
    switch (a) {
        case Approach::Touch: return "touch";
        case Approach::Scratch: return "scratch";
        case Approach::Press: return "press";
        case Approach::Knock: return "knock";
        case Approach::Push: return "push";
    }
    return "?";
}

const char* questName(kockaskript::Quest q) { return kQuestNames[static_cast<size_t>(q)]; }

Volume volumeOf(const Collider& c) {
    const Transform& t = c.transform();
    const Vec3 scale = glm::abs(t.lossyScale());
    Volume v;
    v.center = t.position() + t.rotation() * (scale * c.center);
    if (auto* box = dynamic_cast<const BoxCollider*>(&c)) {
        // The turned box's extent along each world axis.
        const glm::mat3 turn = glm::mat3_cast(t.rotation());
        const Vec3 local = scale * box->size * 0.5f;
        for (int axis = 0; axis < 3; ++axis)
            v.half[axis] = std::abs(turn[0][axis]) * local.x + std::abs(turn[1][axis]) * local.y +
                           std::abs(turn[2][axis]) * local.z;
    } else if (auto* sphere = dynamic_cast<const SphereCollider*>(&c)) {
        v.half = Vec3(sphere->radius * std::max({scale.x, scale.y, scale.z}));
    } else if (auto* capsule = dynamic_cast<const CapsuleCollider*>(&c)) {
        const float r = capsule->radius * std::max({scale.x, scale.y, scale.z});
        v.half = Vec3(r, std::max(r, capsule->height * scale.y * 0.5f), r);
    }
    return v;
}

std::vector<QuestObject> openQuestObjects(Engine& engine, kockaskript& pet) {
    std::vector<QuestObject> out;
    const bool single = pet.isSingle();
    for (GameObject* obj : engine.allObjects()) {
        for (const Rule& r : kRules) {
            if (!questOpen(pet, r.quest)) continue;
            Collider* c = matchRule(r, *obj, single);
            if (!c) continue;
            if (r.kind != Kind::Ball) {
                out.push_back({Ref<GameObject>(obj), Ref<Collider>(c), r.quest, r.how, {}, {}});
                break;  // one rule per object, the first, as the pet's checks run in order
            }
            // A ball serves each open quest that catches balls, towards its catchers, nearest first.
            const Vec3 at = volumeOf(*c).center;
            std::vector<std::pair<float, Collider*>> goals;
            for (Collider* g : ballGoals(engine, r.quest)) {
                const Vec3 d = volumeOf(*g).center - at;
                goals.emplace_back(std::hypot(d.x, d.z), g);
            }
            if (goals.empty()) continue;
            std::stable_sort(goals.begin(), goals.end(),
                             [](const auto& x, const auto& y) { return x.first < y.first; });
            QuestObject q{
                Ref<GameObject>(obj), Ref<Collider>(c), r.quest, r.how, Ref<Collider>(goals.front().second), {}};
            for (const auto& g : goals) q.goals.push_back(Ref<Collider>(g.second));
            out.push_back(std::move(q));
        }
    }
    return out;
}

bool stillCounts(const QuestObject& q, kockaskript& pet) {
    GameObject* obj = q.object.get();
    if (!obj || !q.volume || !questOpen(pet, q.quest)) return false;
    for (const Rule& r : kRules)
        if (r.quest == q.quest && r.how == q.how && matchRule(r, *obj, pet.isSingle())) return true;
    return false;
}

bool counted(const QuestObject& q, kockaskript& pet) {
    GameObject* obj = q.object.get();
    if (!obj || !q.volume) return true;
    for (const Rule& r : kRules)
        if (r.quest == q.quest && r.how == q.how && matchRule(r, *obj, pet.isSingle())) return false;
    return true;
}

std::vector<kockaskript::Quest> boardQuests(kockaskript& pet) {
    std::vector<Quest> out;
    for (size_t i = 0; i < kQuestNames.size(); ++i)
        if (pet.onBoard(static_cast<Quest>(i))) out.push_back(static_cast<Quest>(i));
    return out;
}

std::vector<kockaskript::Quest> unplayableQuests(kockaskript& pet) {
    std::vector<Quest> out;
    for (Quest q : boardQuests(pet))
        if (std::none_of(kRules.begin(), kRules.end(), [q](const Rule& r) { return r.quest == q; })) out.push_back(q);
    return out;
}

}  // namespace pb::playtest
