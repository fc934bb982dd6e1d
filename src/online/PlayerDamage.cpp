/*
 * Keeps a pet's health on each copy of it in the room and carries out its death. Touching a tagged
 * trigger lowers health directly on the copy that was touched, while TotalDamage and
 * ApplyFallDamage send DoDamage to all copies, and each subtracts for itself. Both paths share
 * currentHp and weKilled, and once weKilled is set neither takes health or counts a death again.
 * Hits also set fade values and a camera rotation target, which update eases frame by frame.
 */
#include "online/PlayerDamage.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/scene/SceneManager.h"
#include "online/FrameCamera.h"
#include "online/RoomMultiplayerMenu.h"
#include "platform/rooms/NetworkView.h"
#include "platform/rooms/RoomService.h"

#include <cmath>

namespace pb {

PB_REGISTER(PlayerDamage);

namespace {

// A missing key or a value of another type reads as 0, so the first addToProperty on a fresh key
// stores the increment itself.
int intOf(const rooms::Table& t, const std::string& key) {
    auto it = t.find(key);
    if (it == t.end()) return 0;
    if (const int32_t* v = std::get_if<int32_t>(&it->second)) return *v;
    return 0;
}

std::string textOf(const rooms::Table& t, const std::string& key) {
    auto it = t.find(key);
    if (it == t.end()) return {};
    if (const std::string* v = std::get_if<std::string>(&it->second)) return *v;
    return {};
}

// Moves v the fraction f of the way to zero: 2 with f = 0.2 gives 1.6. The clamp keeps a long
// frame from overshooting into negative values.
float towardsZero(float v, float f) { return v + (0 - v) * std::clamp(f, 0.0f, 1.0f); }

}  // namespace

void PlayerDamage::HitBox::reflect(StructBuilder<HitBox>& s) {
    s.member("box", &HitBox::box).member("damage", &HitBox::damage);
}

// The names registered as ops are the strings used by invoke and rpc, so they have to change
// together. networkCallable follows the two handlers that are sent over the network, DoDamage and
// DoSwapTeams.
void PlayerDamage::reflect(TypeBuilder<PlayerDamage>& t) {
    t.field("hp", &PlayerDamage::hp)
        .field("currentHp", &PlayerDamage::currentHp)
        .field("zivoty", &PlayerDamage::zivoty)
        .field("ragdoll", &PlayerDamage::ragdoll)
        .field("hitBoxes", &PlayerDamage::hitBoxes)
        .field("disableDamage", &PlayerDamage::disableDamage)
        .field("weKilled", &PlayerDamage::weKilled)
        .field("fadeValue", &PlayerDamage::fadeValue)
        .field("fadeValueB", &PlayerDamage::fadeValueB)
        .field("rmm", &PlayerDamage::rmm)
        .field("networkObject", &PlayerDamage::networkObject)
        .op("SwapTeams", &PlayerDamage::SwapTeams)
        .op("TotalDamage", &PlayerDamage::TotalDamage)
        .op("ApplyFallDamage", &PlayerDamage::ApplyFallDamage)
        .op("shake", &PlayerDamage::shake)
        .op("shakeBack", &PlayerDamage::shakeBack)
        .op("removeOverNetwork", &PlayerDamage::removeOverNetwork)
        .op("DoDamage", &PlayerDamage::DoDamage)
        .networkCallable()
        .op("DoSwapTeams", &PlayerDamage::DoSwapTeams)
        .networkCallable();
}

NetworkView* PlayerDamage::view() const {
    NetworkView* v = gameObject()->getComponent<NetworkView>();
    return v ? v : gameObject()->getComponentInParent<NetworkView>();
}

// A pet without a network view counts as one's own, so the pet also works outside a room.
bool PlayerDamage::isMine() const {
    const NetworkView* v = view();
    return !v || v->isMine();
}

// Zero means that the tag does no harm, and onTriggerEnter then skips the hit altogether.
float PlayerDamage::touchDamage(const std::string& tag) {
    if (tag == "raketa") return 80;
    if (tag == "bullet") return 2;
    if (tag == "DeadTrigger") return 1000;
    return 0;
}

// One's own copy destroys its hit boxes, while on other players' copies they become solid
// colliders. The camera's rotation at this moment is the rest position to which shakeBack returns.
void PlayerDamage::start() {
    currentHp = hp;
    if (isMine()) {
        if (Camera* cam = Camera::current(engine())) camDefaultRotation = cam->transform().localRotation();
        camRot = camDefaultRotation;
        for (HitBox& h : hitBoxes)
            if (h.box) engine().destroy(h.box.get());
        hitBoxes.clear();
    } else {
        for (HitBox& h : hitBoxes)
            if (h.box) h.box->isTrigger = false;
    }
    // References set beforehand are kept; the search by tag only fills in what is empty.
    if (!networkObject) networkObject = Ref<GameObject>(engine().findWithTag("Network"));
    if (networkObject && !rmm) rmm = Ref<RoomMultiplayerMenu>(networkObject->getComponent<RoomMultiplayerMenu>());
}

// The fades run on every copy, but only the owner's copy turns the camera, as otherwise each pet
// in the room would pull at it. The turn covers 15 * dt of the remaining angle, a quarter per
// frame at 60 frames a second.
void PlayerDamage::update() {
    const float dt = static_cast<float>(engine().time().deltaTime);
    fadeValue = towardsZero(fadeValue, 2 * dt);
    fadeValueB = towardsZero(fadeValueB, 2 * dt);
    if (!isMine()) return;
    if (Camera* cam = FrameCamera::of(engine())) {
        Transform& t = cam->transform();
        t.setLocalRotation(glm::slerp(t.localRotation(), camRot, std::clamp(15 * dt, 0.0f, 1.0f)));
    }
}

void PlayerDamage::onTriggerEnter(Collider& other) {
    const float d = touchDamage(other.gameObject()->tag());
    if (d > 0) applyTouchDamage(d);
}

void PlayerDamage::showHealth() {
    if (zivoty) zivoty->setText(std::to_string(static_cast<int>(currentHp)));
}

// Death comes below zero, not at zero: a pet with 80 health hit for 80 stays at 0 and falls at the
// next hit.
void PlayerDamage::applyTouchDamage(float damage) {
    if (weKilled) return;
    if (currentHp > 0) {
        // Called without a name, this drops all pending calls of the component, so an older
        // shakeBack cannot cut the new shake short. The removal is scheduled further down and is
        // not affected.
        cancelInvoke();
        shake();
    }
    fadeValueB = 2;
    currentHp -= damage;
    showHealth();
    if (currentHp < 0) {
        invoke("removeOverNetwork", 0.2);
        logf("{}", "DEAD");
        weKilled = true;
        currentHp = 0;
    }
}

// Sets only the target rotation; the visible movement comes from update. After 0.1 seconds
// shakeBack sets the target to the rest position again.
void PlayerDamage::shake() {
    auto& r = engine().random();
    camRot = glm::quat(glm::radians(Vec3(r.range(-10, 9), r.range(-10, 9), 0)));
    invoke("shakeBack", 0.1);
}

void PlayerDamage::shakeBack() { camRot = camDefaultRotation; }

// Removes the object that carries the view, which may be a parent of this one. If there is no room
// service, or it declines, the object is destroyed locally.
void PlayerDamage::removeOverNetwork() {
    RoomService* rooms = engine().findModule<RoomService>();
    GameObject& root = view() ? *view()->gameObject() : *gameObject();
    if (!rooms || !rooms->destroy(&root)) engine().destroy(&root);
}

// Returns null when no ragdoll is set, so callers test the result before sending it messages.
GameObject* PlayerDamage::dropRagdoll() {
    if (ragdoll.empty()) return nullptr;
    return engine().scenes().instantiate(ragdoll, nullptr, transform().position(), transform().rotation());
}

// Reads the current number, adds to it and writes it back, either in the room's table or in the
// local player's own.
void PlayerDamage::addToProperty(bool room, const std::string& key, int by) {
    RoomService* rooms = engine().findModule<RoomService>();
    if (!rooms) return;
    if (room) rooms->setRoomProperties({{key, int32_t{intOf(rooms->roomProperties(), key) + by}}});
    else rooms->setLocalPlayerProperties({{key, int32_t{intOf(rooms->localPlayer().props, key) + by}}});
}

void PlayerDamage::SwapTeams() {
    if (NetworkView* v = view()) v->rpc("DoSwapTeams", rooms::Target::All);
}

// Sends the local actor along as the player named for the damage; health is not touched here but
// in DoDamage.
void PlayerDamage::TotalDamage(float damage) {
    if (disableDamage) return;
    fadeValue = 2;
    RoomService* rooms = engine().findModule<RoomService>();
    if (NetworkView* v = view(); v && rooms)
        v->rpc("DoDamage", rooms::Target::All, {damage, rooms::Player{rooms->localActor()}});
}

// Every copy of the pet may see the fall, so only the owner's reports it; otherwise one fall would
// be charged several times.
void PlayerDamage::ApplyFallDamage(float damage) {
    if (!isMine()) return;
    RoomService* rooms = engine().findModule<RoomService>();
    if (NetworkView* v = view(); v && rooms)
        v->rpc("DoDamage", rooms::Target::All, {damage, rooms::Player{rooms->localActor()}});
}

// Expects exactly two arguments, the damage and the player it is credited to. They are checked
// before any state changes, so a refused call leaves only a log line.
void PlayerDamage::DoDamage(const ValueArray& a) {
    RoomService* rooms = engine().findModule<RoomService>();
    const NetworkView* v = view();
    if (!rooms || !v) return;
    const std::optional<float> value = a.size() == 2 ? a[0].toFloat() : std::nullopt;
    const std::optional<int32_t> named = a.size() == 2 ? a[1].toInt() : std::nullopt;
    const int sender = rooms->callSender();
    if (!value || !named) {
        logf("PlayerDamage: refused DoDamage from actor {}: the arguments are not a damage and a player", sender);
        return;
    }
    // A non-zero sender must name itself and own this pet. If actor 3 sends for a pet of actor 2,
    // or names actor 4, the call is refused. Sender 0 skips these comparisons.
    if (sender != 0 && (*named != sender || sender != v->ownerActor)) {
        logf("PlayerDamage: refused DoDamage from actor {}: it names actor {} and the pet belongs to actor {}", sender,
             *named, v->ownerActor);
        return;
    }
    const int damage = networkDamage(*value);
    logf("DMG2{}", damage);
    // Later calls stop here once the pet has died, so deaths, kills and scores are counted once
    // per life.
    if (weKilled) return;
    const bool mine = isMine();
    if (currentHp > 0 && mine) {
        cancelInvoke("shakeBack");
        shake();
    }
    fadeValueB = 2;
    currentHp -= static_cast<float>(damage);
    showHealth();
    if (currentHp < 0) {
        // The children are hidden at once because the ragdoll takes the pet's place, while the
        // object itself remains until it is removed.
        for (Transform* c : transform().children()) c->gameObject().setActive(false);
        GameObject* body = dropRagdoll();
        const bool byMe = *named == rooms->localActor();
        // Each client writes its own figures: the owner adds a death, and the player named in the
        // call adds a kill. Only the owner's copy schedules the removal, after 0.2 seconds.
        if (mine) {
            if (body) body->sendMessage("RespawnAfter");
            addToProperty(false, "Deaths", 1);
            invoke("removeOverNetwork", 0.2);
            if (byMe && networkObject) networkObject->sendMessage("PlayerFellDown", Value(rooms->nickname()));
        } else {
            if (body) body->sendMessage("clearCamera");
            if (byMe) {
                if (networkObject) networkObject->sendMessage("AddKillNotification", Value(gameObject()->name()));
                addToProperty(false, "Kills", 1);
                // The team score lives in the room's properties and is raised by the killer's
                // client alone, so one kill adds one point. A team name that matches neither side
                // adds nothing.
                const std::string team = textOf(rooms->localPlayer().props, "TeamName");
                if (rmm && team == rmm->team_1.teamName) addToProperty(true, "Team1Score", 1);
                else if (rmm && team == rmm->team_2.teamName) addToProperty(true, "Team2Score", 1);
            }
        }
        weKilled = true;
        currentHp = 0;
    }
}

// Swapping teams drops a ragdoll as a death does, but counts no death and leaves health alone. The
// owner's copy is removed at once, without the delay used in DoDamage.
void PlayerDamage::DoSwapTeams() {
    GameObject* body = dropRagdoll();
    if (isMine()) {
        if (body) body->sendMessage("RespawnAfter");
        removeOverNetwork();
    } else if (body) {
        body->sendMessage("clearCamera");
    }
}

}  // namespace pb
