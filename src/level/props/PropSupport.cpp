/*
 * Helpers shared by the props: they tell single play from network play, find the pet, and change
 * how objects look. The pet lookups return null as soon as a step finds nothing, so callers must
 * check the result.
 */
#include "level/props/PropSupport.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/physics/Collider.h"
#include "engine/prefs/PrefStore.h"
#include "engine/render/RenderAssets.h"
#include "engine/render/Renderer.h"
#include "engine/scene/SceneManager.h"
#include "level/kockaskript.h"
#include "shell/SavedState.h"

namespace pb {

bool singlePlay(Engine& engine) { return engine.prefs().getInt(keys::single) == 1; }

void rewardNetworkPet(kockaskript* pet, std::string_view op) {
    if (!pet) return;
    // Component and operation are both found by name, so this code needs no header of the network
    // component.
    if (Component* net = pet->gameObject()->getComponent("prenosinfa")) net->call(op);
}

kockaskript* roomLocalPet(Engine& engine) {
    GameObject* room = engine.findWithTag("Room");
    Component* manager = room ? room->getComponent("RoomMultiplayerMenu") : nullptr;
    if (!manager) return nullptr;
    // The manager's field is read through its type information; it holds an object, and the pet
    // component is then searched for from there.
    const FieldInfo* held = manager->typeInfo().field("kocka");
    GameObject* body = held ? held->get(*manager).toObject() : nullptr;
    return body ? body->getComponentInChildren<kockaskript>(true) : nullptr;
}

kockaskript* playerPet(Engine& engine) {
    GameObject* player = engine.findWithTag("Player");
    return player ? player->getComponent<kockaskript>() : nullptr;
}

const std::string& levelName(Engine& engine) { return engine.scenes().activeScene().name; }

LevelKind levelKind(Engine& engine) { return levelFacts(levelName(engine)).kind; }

void showObject(GameObject* g, bool shown) {
    if (g) g->setActive(shown);
}

void hideMeshes(GameObject& g) {
    for (Renderer* r : g.getComponents<Renderer>()) r->visible = false;
    for (Transform* child : g.transform().children()) hideMeshes(child->gameObject());
}

void applyMaterial(Renderer& r, const std::string& material) {
    auto asset = r.engine().module<RenderAssets>().material(material);
    // Looked up before the renderer is touched, so an unknown name keeps the old material and its
    // name together.
    if (!asset) {
        logf("renderer {}: unknown material \"{}\"", r.gameObject()->path(), material);
        return;
    }
    r.material = material;
    r.setSharedMaterial(std::move(asset));
}

void catchBall(Engine& engine, Collider& other, kockaskript* pet, void (kockaskript::*count)()) {
    if (!other.gameObject()->compareTag("Ball") || !singlePlay(engine)) return;
    // The tag goes before the count, so the same ball is not counted again; it goes even when
    // `pet` is null.
    other.gameObject()->setTag("Untagged");
    if (pet) (pet->*count)();
}

}  // namespace pb
