#pragma once
// What the level props share: the play mode, the single-play pet, the level's name, and the few
// object chores (hiding a subtree's meshes, switching a renderer's material) several of them do.
#include "shell/LevelCatalogue.h"

#include <string>
#include <string_view>

namespace pb {

class Engine;
class GameObject;
class Collider;
class Renderer;
class kockaskript;

// Saved "single" is 1.
bool singlePlay(Engine& engine);
// Online, a prop rewards through the network pet that sits beside the pet controller on its
// object: its operation `op` ("odmena", "odmenaTV") turns the reward into a score call. Without a
// pet, or without a network pet beside it, nothing happens.
void rewardNetworkPet(kockaskript* pet, std::string_view op);
// The pet controller of the local player's pet in a room: the room manager (tagged "Room")
// holds the pet's body once it has spawned it. Null until then.
kockaskript* roomLocalPet(Engine& engine);
// The pet of the object tagged "Player", or null.
kockaskript* playerPet(Engine& engine);
// The active scene's name, and its level's kind from the level catalogue.
const std::string& levelName(Engine& engine);
LevelKind levelKind(Engine& engine);

void showObject(GameObject* g, bool shown);  // null is skipped
// Hides every renderer of the object and its descendants.
void hideMeshes(GameObject& g);
// Gives the renderer the shared material asset of that name; a name that is no asset is logged.
void applyMaterial(Renderer& r, const std::string& material);

// The ball catchers (a slide's end, the pool): a ball tagged "Ball" entering in single play is
// untagged, so that it counts once, and the pet's counter for it runs.
void catchBall(Engine& engine, Collider& other, kockaskript* pet, void (kockaskript::*count)());

}  // namespace pb
