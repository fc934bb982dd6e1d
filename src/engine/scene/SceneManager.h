#pragma once
// Scenes by name and build index: the catalogue, synchronous and asynchronous loads, the switch
// at the end of the frame, prefab instantiation at run time, and the scene-loaded notification.
#include "engine/core/AsyncOperation.h"
#include "engine/core/Math.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pb {

class Engine;
class GameObject;
class PrefabLibrary;
struct SceneDesc;

struct Scene {
    std::string name;
    int buildIndex = -1;
    int handle = 0;
};

class SceneManager {
public:
    explicit SceneManager(Engine& engine);
    ~SceneManager();

    // Reads <data>/scenes/catalogue.json. False (and a log line) when it is missing or bad.
    bool loadCatalogue();
    const std::vector<std::string>& catalogue() const { return catalogue_; }
    int buildIndexOf(std::string_view name) const;  // -1 when not in the catalogue
    std::string sceneFile(std::string_view name) const;

    const Scene& activeScene() const { return active_; }

    // Switches at the end of this frame. An unknown scene or a bad file logs one precise error,
    // returns false and leaves the current scene running. A number names a build index.
    bool loadScene(std::string_view nameOrIndex);
    bool loadScene(int buildIndex);
    // Reads and parses off the main thread, reports progress every frame, switches when done.
    AsyncOperationPtr loadSceneAsync(std::string_view nameOrIndex);
    // Switches now, between frames: the launch and the scenario runner use it.
    bool loadSceneNow(std::string_view nameOrIndex);

    // Instantiates <data>/prefabs/NAME.json into the current scene; woken at once. Null (and a
    // log line) when the prefab is missing or bad.
    GameObject* instantiate(std::string_view prefab, GameObject* parent = nullptr,
                            std::optional<Vec3> position = std::nullopt, std::optional<Quat> rotation = std::nullopt);

    bool switchPending() const;
    // The asynchronous load in progress, or null: what a loading screen shows.
    AsyncOperationPtr asyncLoad() const;
    PrefabLibrary& prefabs() { return *prefabs_; }

    // Called by the engine's frame.
    void beginFrame();  // publishes asynchronous progress for this frame
    void endOfFrame();  // performs a pending switch

private:
    struct AsyncLoad;
    std::optional<std::string> resolveName(std::string_view nameOrIndex) const;
    // Resolves the name or build index into `name` and parses its file; null, with one log line,
    // when the scene is unknown or its file is bad.
    std::shared_ptr<const SceneDesc> readScene(std::string_view nameOrIndex, std::string& name) const;
    bool performSwitch(const std::string& name, const SceneDesc& desc);
    void cancelAsync(const std::string& why);

    Engine& engine_;
    std::vector<std::string> catalogue_;
    Scene active_;
    int nextHandle_ = 1;
    std::unique_ptr<PrefabLibrary> prefabs_;
    std::string pendingName_;
    std::shared_ptr<const SceneDesc> pendingDesc_;
    std::unique_ptr<AsyncLoad> async_;
};

}  // namespace pb
