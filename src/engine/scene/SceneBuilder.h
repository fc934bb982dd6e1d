#pragma once
// Turning parsed descriptions into engine objects. Main thread only, between engine.beginBuild()
// and finishBuild(): nothing built here gets a lifecycle call before the caller finishes the
// build. On failure the result is false or null with one line in `error`, and the caller
// abandons the build. Only references can fail here: everything else was checked when parsing.
#include <string>
#include <string_view>

namespace pb {

class Engine;
class GameObject;
class PrefabLibrary;
struct SceneDesc;

// Builds every root of the scene. Prefab instances were expanded when parsing, so `prefabs` is
// not read again. "@/..." references find this scene's roots, then the persistent objects.
bool buildScene(Engine& engine, const SceneDesc& scene, PrefabLibrary& prefabs, std::string& error);

// Builds one instance of a prefab under `parent` (a root when null) and returns its root.
// "@/..." references find the instance itself, then the loaded scene's roots, then the persistent
// objects.
GameObject* buildPrefab(Engine& engine, std::string_view prefabName, PrefabLibrary& prefabs, GameObject* parent,
                        std::string& error);

}  // namespace pb
