/*
 * Turns a scene name or build index into a parsed description, then replaces the running scene
 * with objects built from it. Each load path resolves the request against the catalogue and ends
 * in performSwitch, either at once or from endOfFrame. An asynchronous load parses on a worker
 * thread, while building, switching and updating the operation stay on the thread that calls
 * beginFrame and endOfFrame. The catalogue must be loaded first, because until then no name or
 * index resolves.
 */
#include "engine/scene/SceneManager.h"

#include "engine/core/Component.h"
#include "engine/core/DataReader.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/prefs/PrefStore.h"
#include "engine/scene/PrefabLibrary.h"
#include "engine/scene/SceneBuilder.h"
#include "engine/scene/SceneFile.h"

#include <algorithm>
#include <atomic>
#include <thread>

namespace pb {

// One asynchronous load, shared by the worker and the main thread. The worker writes `desc`,
// `error`, `progress` and `finished`; `op` and `frames` belong to the main thread. The destructor
// joins because destroying a joinable std::thread terminates the program, and the worker still
// writes into this object.
struct SceneManager::AsyncLoad {
    std::string name;
    AsyncOperationPtr op;
    std::thread worker;
    std::atomic<float> progress{0};
    std::atomic<bool> finished{false};
    std::shared_ptr<const SceneDesc> desc;  // written by the worker before `finished`
    std::string error;
    int frames = 0;

    ~AsyncLoad() {
        if (worker.joinable()) worker.join();
    }
};

SceneManager::SceneManager(Engine& engine)
    : engine_(engine), prefabs_(std::make_unique<PrefabLibrary>(engine.config().dataDir + "/prefabs")) {}

// Defined here, where AsyncLoad and PrefabLibrary are complete types. `async_` is declared last
// and so destroyed first, which joins the worker before the prefab library it uses goes away.
SceneManager::~SceneManager() = default;

bool SceneManager::loadCatalogue() {
    const std::string path = engine_.config().dataDir + "/scenes/catalogue.json";
    std::string text, error;
    std::vector<std::string> names;
    // Names collect in a local list, so a bad file leaves the current catalogue untouched. The
    // checks rely on `fail` and `expected` not returning, since later lines use what was just
    // checked.
    bool ok = readTextFile(path, text, error) && readData(text, path, error, [&](const DataReader& r, const Json& j) {
                  const Json* scenes = j.is_object() ? DataReader::find(j, "scenes") : nullptr;
                  if (!scenes || !scenes->is_array())
                      r.fail("", "expected an object with an array \"scenes\" of scene names");
                  r.onlyKeys(j, "", {"scenes"});
                  for (const Json& s : *scenes) {
                      // Each accepted entry has been pushed, so names.size() is the index of the
                      // current one: 2 while the third is checked.
                      std::string at = DataReader::at("scenes", names.size());
                      if (!s.is_string() || !isAssetName(s.get_ref<const std::string&>()))
                          r.expected(at, "a scene name (a file name without folders)", s);
                      const std::string& n = s.get_ref<const std::string&>();
                      // Digits select a scene by build index, so such a name could never be loaded by name.
                      if (std::all_of(n.begin(), n.end(), [](char c) { return c >= '0' && c <= '9'; }))
                          r.fail(at, "scene " + quoteText(n) + " is all digits, which select a scene by build index");
                      if (std::find(names.begin(), names.end(), n) != names.end())
                          r.fail("", "scene " + quoteText(n) + " is listed twice");
                      names.push_back(n);
                  }
              });
    if (!ok) {
        logLine("scene error: " + error);
        return false;
    }
    catalogue_ = std::move(names);
    return true;
}

int SceneManager::buildIndexOf(std::string_view name) const {
    auto it = std::find(catalogue_.begin(), catalogue_.end(), name);
    return it == catalogue_.end() ? -1 : static_cast<int>(it - catalogue_.begin());
}

std::string SceneManager::sceneFile(std::string_view name) const {
    return engine_.config().dataDir + "/scenes/" + std::string(name) + ".json";
}

// All digits means a position in the catalogue: with three scenes, "2" gives the last and "3"
// gives nothing. Other text must match a listed name exactly. The empty check matters because
// all_of is true for an empty range and stoi would throw on it.
std::optional<std::string> SceneManager::resolveName(std::string_view s) const {
    if (!s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        // At most six digits keeps the value within 999999, so stoi cannot overflow and throw.
        if (s.size() > 6) return std::nullopt;
        int index = std::stoi(std::string(s));
        if (index < static_cast<int>(catalogue_.size())) return catalogue_[index];
        return std::nullopt;
    }
    if (buildIndexOf(s) >= 0) return std::string(s);
    return std::nullopt;
}

namespace {
std::string unknownScene(std::string_view s) {
    return fmt::format("scene error: unknown scene \"{}\": not in the scene catalogue", s);
}
}  // namespace

bool SceneManager::loadScene(int buildIndex) {
    // Rejected here because the minus sign in "-1" would make resolveName treat it as a name
    // rather than an index.
    if (buildIndex < 0) {
        logLine(unknownScene(std::to_string(buildIndex)));
        return false;
    }
    return loadScene(std::to_string(buildIndex));
}

std::shared_ptr<const SceneDesc> SceneManager::readScene(std::string_view nameOrIndex, std::string& name) const {
    auto resolved = resolveName(nameOrIndex);
    if (!resolved) {
        logLine(unknownScene(nameOrIndex));
        return nullptr;
    }
    name = std::move(*resolved);
    std::string error;
    std::shared_ptr<const SceneDesc> desc = parseSceneFile(sceneFile(name), *prefabs_, error);
    if (!desc) logLine("scene error: " + error);
    return desc;
}

// Parses now but switches later. A second successful call in the same frame replaces the first,
// while a failed one leaves the earlier request queued.
bool SceneManager::loadScene(std::string_view nameOrIndex) {
    std::string name;
    auto desc = readScene(nameOrIndex, name);
    if (!desc) return false;
    pendingName_ = std::move(name);
    pendingDesc_ = std::move(desc);
    return true;
}

// The result is never null. A refused request comes back already done and failed, with the reason
// in `error`, so callers can handle it like a load that failed later.
AsyncOperationPtr SceneManager::loadSceneAsync(std::string_view nameOrIndex) {
    auto op = std::make_shared<AsyncOperation>();
    auto fail = [&](std::string why) {
        logLine(why);
        op->failed = true;
        op->isDone = true;
        op->error = std::move(why);
        return op;
    };
    auto name = resolveName(nameOrIndex);
    if (!name) return fail(unknownScene(nameOrIndex));
    if (async_)
        return fail(fmt::format("scene error: cannot load \"{}\": \"{}\" is still loading", *name, async_->name));

    async_ = std::make_unique<AsyncLoad>();
    async_->name = *name;
    async_->op = op;
    // The worker gets the address of the AsyncLoad itself, not of `async_`, so it stays valid when
    // ownership moves to another unique_ptr. Every path that destroys the object joins the worker
    // first.
    AsyncLoad* load = async_.get();
    PrefabLibrary* prefabs = prefabs_.get();
    std::string path = sceneFile(*name);
    load->worker = std::thread([load, prefabs, path] {
        load->desc = parseSceneFile(path, *prefabs, load->error, &load->progress);
        // The release store pairs with the acquire load in endOfFrame, making `desc` and `error`
        // visible to the thread that sees `finished` as true.
        load->finished.store(true, std::memory_order_release);
    });
    return op;
}

bool SceneManager::loadSceneNow(std::string_view nameOrIndex) {
    std::string name;
    auto desc = readScene(nameOrIndex, name);
    return desc && performSwitch(name, *desc);
}

AsyncOperationPtr SceneManager::asyncLoad() const { return async_ ? async_->op : nullptr; }

bool SceneManager::switchPending() const { return pendingDesc_ != nullptr || async_ != nullptr; }

void SceneManager::beginFrame() {
    if (!async_) return;
    AsyncLoad& a = *async_;
    ++a.frames;
    if (engine_.config().headless) {
        // A fixed schedule keeps headless runs repeatable whatever the worker's speed.
        const int total = std::max(1, engine_.config().asyncLoadFrames);
        // With 10 frames configured, the third frame shows 0.27 and the tenth 0.9. The last step
        // to 1 is left for a successful switch.
        a.op->progress = 0.9f * static_cast<float>(std::min(a.frames, total)) / static_cast<float>(total);
    } else {
        // Relaxed order is enough because this number is only displayed and guards no other data.
        a.op->progress = std::min(0.9f, a.progress.load(std::memory_order_relaxed));
    }
}

void SceneManager::endOfFrame() {
    if (async_) {
        AsyncLoad& a = *async_;
        // A headless run goes by the frame count alone, so the worker may still be parsing when
        // the load counts as ready; the join below then waits for it.
        bool ready = engine_.config().headless ? a.frames >= std::max(1, engine_.config().asyncLoadFrames)
                                               : a.finished.load(std::memory_order_acquire);
        if (ready) {
            if (a.worker.joinable()) a.worker.join();
            // Taken out of `async_` before switching, otherwise cancelAsync inside performSwitch
            // would drop the very load being completed.
            std::unique_ptr<AsyncLoad> done = std::move(async_);
            bool ok = done->desc && performSwitch(done->name, *done->desc);
            if (!done->desc) logLine("scene error: " + done->error);
            done->op->failed = !ok;
            if (!ok && done->op->error.empty())
                done->op->error = done->desc ? "the scene could not be built" : done->error;
            if (ok) done->op->progress = 1;
            done->op->isDone = true;
        }
    }
    // Runs after the asynchronous switch, so when both fall in one frame the scene from loadScene
    // is the one left active.
    if (pendingDesc_) {
        // The request is moved out first, so a loadScene call made during the switch is kept for
        // the next endOfFrame instead of being cleared. The local pointer keeps the description
        // alive meanwhile.
        std::shared_ptr<const SceneDesc> desc = std::move(pendingDesc_);
        std::string name = std::move(pendingName_);
        pendingDesc_.reset();
        performSwitch(name, *desc);
    }
}

// The worker has no stop signal, so this blocks until its parse ends, then discards the result and
// marks the operation failed with `why`.
void SceneManager::cancelAsync(const std::string& why) {
    if (!async_) return;
    std::unique_ptr<AsyncLoad> dropped = std::move(async_);
    if (dropped->worker.joinable()) dropped->worker.join();
    dropped->op->failed = true;
    dropped->op->error = why;
    dropped->op->isDone = true;
}

// Builds the new scene beside the old one under a fresh handle, and unloads the old only once the
// build has succeeded. A failure therefore restores the old handle and leaves that scene and any
// asynchronous load in place. The handle of a failed build is not used again.
bool SceneManager::performSwitch(const std::string& name, const SceneDesc& desc) {
    const int oldHandle = active_.handle;
    const int handle = nextHandle_++;
    engine_.beginBuild();
    engine_.setCurrentSceneHandle(handle);
    std::string error;
    if (!buildScene(engine_, desc, *prefabs_, error)) {
        engine_.abandonBuild();
        engine_.setCurrentSceneHandle(oldHandle);
        logLine("scene error: " + error);
        return false;
    }
    // The last load asked for wins: one still in flight from the scene being left is dropped.
    cancelAsync(fmt::format("superseded by the load of \"{}\"", name));
    engine_.prefs().commit();
    engine_.unloadSceneObjects(oldHandle);
    // Set before finishBuild, so code it runs already sees the new scene as active.
    active_ = Scene{name, buildIndexOf(name), handle};
    engine_.finishBuild();
    for (GameObject* g : engine_.allObjects()) {
        if (!g->isPersistent() || !g->activeInHierarchy()) continue;
        // Indexing with the size read again at each step tolerates a callback that adds a
        // component to this object, where an iterator could be invalidated.
        for (size_t i = 0; i < g->components().size(); ++i) g->components()[i]->onSceneLoaded(active_);
    }
    return true;
}

GameObject* SceneManager::instantiate(std::string_view prefab, GameObject* parent, std::optional<Vec3> position,
                                      std::optional<Quat> rotation) {
    std::string error;
    engine_.beginBuild();
    GameObject* g = buildPrefab(engine_, prefab, *prefabs_, parent, error);
    if (!g) {
        engine_.abandonBuild();
        logLine("scene error: " + error);
        return nullptr;
    }
    // The overrides go in before finishBuild, so the object is already in place when its
    // components wake. Without them the placement from the prefab stands.
    if (position) g->transform().setPosition(*position);
    if (rotation) g->transform().setRotation(*rotation);
    engine_.finishBuild();
    return g;
}

}  // namespace pb
