#pragma once
// The runtime: owns every object, runs the frame in its fixed order, and holds the session's
// clocks, random source, timers, routines, scenes and saved state.
#include "engine/core/Executor.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Routine.h"
#include "engine/core/Time.h"
#include "engine/core/Timers.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace pb {

class Component;
class PrefStore;
class SceneManager;
class Settings;

struct EngineConfig {
    std::string dataDir;  // where the catalogue, scenes and prefabs live
    uint64_t seed = 1;
    bool headless = true;     // deterministic: asynchronous loads finish on a fixed frame schedule
    int asyncLoadFrames = 3;  // headless: frames an asynchronous load takes before it switches
};

// Extension points for the modules that plug into the frame (input, physics, GUI, drawing).
struct FrameHooks {
    std::vector<std::function<void()>> input;        // 1: sample devices or the script
    std::vector<std::function<void()>> network;      // 2: after the executor
    std::vector<std::function<void()>> physicsStep;  // 4: after fixedUpdate, each fixed step
    std::vector<std::function<void()>> contacts;     // 4: after the physics step
    std::vector<std::function<void()>> guiBegin;     // 8: around the onGUI calls
    std::vector<std::function<void()>> guiEnd;
    std::vector<std::function<void()>> draw;        // 9
    std::vector<std::function<void()>> endOfFrame;  // 10: after destructions and the switch
};

// A per-engine service (the physics world, the input state, the GUI recorder): created on first
// use with the engine, destroyed after every object, so components may use it to the end.
class EngineModule {
public:
    virtual ~EngineModule() = default;
};

class Engine {
public:
    explicit Engine(EngineConfig config = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The engine of the running session (the latest constructed that still exists).
    static Engine* current();

    const EngineConfig& config() const { return config_; }

    // ---- objects ----
    // A new active root (or child) in the current scene; it has no components yet.
    GameObject* createObject(std::string name, GameObject* parent = nullptr);
    // Takes effect at the end of the frame in which the delay (game time) has passed.
    void destroy(GameObject* target, double delay = 0);
    void destroy(Component* target, double delay = 0);
    void dontDestroyOnLoad(GameObject* target);

    // Finding: the first match among active objects in creation order, over the loaded scene
    // and the persistent objects.
    GameObject* find(std::string_view name) const;
    GameObject* findWithTag(std::string_view tag) const;
    std::vector<GameObject*> findAllWithTag(std::string_view tag) const;
    GameObject* findByPath(std::string_view path) const;  // "/Root/Child"
    Component* findObjectOfType(const TypeInfo& type) const;
    // From now on keeps the live components of `type` (and of its subtypes) in a list of their
    // own, so that findObjectsOfType(type) reads that list instead of every component: for the
    // types asked for every frame.
    void trackType(const TypeInfo& type);
    std::vector<Component*> findObjectsOfType(const TypeInfo& type) const;
    // The same into `out` (cleared first), for a caller that keeps the list's storage between frames.
    void findObjectsOfType(const TypeInfo& type, std::vector<Component*>& out) const;
    template <typename T>
    T* findObjectOfType() const {
        return static_cast<T*>(findObjectOfType(typeOf<T>()));
    }
    // Every live object in creation order, active or not (null entries skipped).
    std::vector<GameObject*> allObjects() const;
    std::vector<GameObject*> roots() const;
    size_t objectCount() const { return liveObjects_; }

    // ---- messages ----
    int sendMessage(GameObject* target, std::string_view op, const Value& arg = {}, bool requireReceiver = false);

    // ---- the frame ----
    // Advances by `realDelta` seconds of real time, at most Time::maximumDeltaTime (negative or
    // NaN counts as 0); scaled game time beyond that limit is dropped with a log line.
    void frame(double realDelta);
    // Clamps to 0..kMaxTimeScale with a log line when out of range; NaN is refused (logged) and
    // the scale kept.
    void setTimeScale(double s);
    const Time& time() const { return time_; }
    FrameHooks& hooks() { return hooks_; }
    Executor& executor() { return executor_; }
    Random& random() { return random_; }
    TimerQueue& timers() { return timers_; }
    SceneManager& scenes() { return *scenes_; }
    PrefStore& prefs() { return *prefs_; }
    void quit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }
    // Commits saved state and stops: for the executable's orderly shutdown.
    void shutdown();

    // ---- modules ----
    // The engine's one T, made on first use as T(Engine&); T derives from EngineModule.
    template <typename T>
    T& module() {
        auto it = modules_.find(std::type_index(typeid(T)));
        if (it != modules_.end()) return static_cast<T&>(*it->second);
        auto made = std::make_unique<T>(*this);
        T& ref = *made;
        modules_.emplace(std::type_index(typeid(T)), std::move(made));
        moduleOrder_.push_back(std::type_index(typeid(T)));
        return ref;
    }
    template <typename T>
    T* findModule() const {
        auto it = modules_.find(std::type_index(typeid(T)));
        return it == modules_.end() ? nullptr : static_cast<T*>(it->second.get());
    }

    // ---- routines ----
    RoutineHandle startRoutine(Component& owner, Routine routine);
    void stopRoutine(RoutineHandle h);
    void stopRoutines(const Component& owner);
    size_t routineCount() const;
    bool routineRunning(RoutineHandle h) const;  // false once it ended or was stopped

    // ---- used by the scene loader ----
    // Objects created between beginBuild and finishBuild get no lifecycle calls until finishBuild
    // wakes the whole set, in creation order, so that references between them resolve first.
    void beginBuild();
    std::vector<GameObject*> finishBuild();  // returns the roots built
    void abandonBuild();                     // frees what was built, silently
    bool building() const { return buildDepth_ > 0; }
    int currentSceneHandle() const { return sceneHandle_; }
    void setCurrentSceneHandle(int h) { sceneHandle_ = h; }
    // Destroys every object of that scene now (used by the scene switch).
    void unloadSceneObjects(int sceneHandle);
    Settings& settings() { return *settings_; }

private:
    friend class GameObject;
    friend class Component;

    struct RoutineSlot {
        uint64_t id;
        Component* owner;
        Routine::Handle handle;
        bool running = false;
        bool stopped = false;
    };

    void registerComponent(Component& c);
    void wake(GameObject& root);  // awake + onEnable through an activated subtree
    void queueStart(Component& c);
    void runStarts();
    void runFixedSteps();
    void runRoutines();
    bool resumeRoutine(size_t index);  // false when the routine ended
    void processDestructions(bool all);
    void destroyNow(GameObject& obj);
    void destroyNow(Component& c);
    void releaseComponent(Component& c);
    void compact();
    void freeRoutine(RoutineSlot& slot);
    // The callbacks with a list each, in the bit order of Component::lifecycleHooks().
    enum class Hook : size_t { FixedUpdate, Update, LateUpdate, OnGUI };
    // The components of `hook`'s list that are started, active and enabled, in creation order.
    template <typename F>
    void forActive(Hook hook, F&& f);

    EngineConfig config_;
    Time time_;
    FrameHooks hooks_;
    Executor executor_;
    Random random_;
    TimerQueue timers_;
    std::unique_ptr<PrefStore> prefs_;
    std::unique_ptr<SceneManager> scenes_;
    std::unique_ptr<Settings> settings_;
    std::unordered_map<std::type_index, std::unique_ptr<EngineModule>> modules_;
    std::vector<std::type_index> moduleOrder_;  // destroyed newest first

    std::vector<std::unique_ptr<GameObject>> objects_;  // creation order; null once destroyed
    std::vector<Component*> components_;                // creation order; null once destroyed
    // Per callback, the components whose type overrides it, in creation order; null once destroyed.
    std::array<std::vector<Component*>, 4> hookLists_;
    struct TrackedType {
        const TypeInfo* type;
        std::vector<Component*> list;  // creation order
    };
    std::vector<TrackedType> tracked_;
    std::vector<Component*> pendingStart_;
    struct PendingDestroy {
        double due;
        Ref<GameObject> object;
        Ref<Component> component;
    };
    std::vector<PendingDestroy> pendingDestroy_;
    std::vector<RoutineSlot> routines_;
    std::vector<GameObject*> buildSet_;
    double fixedAccumulator_ = 0;
    uint64_t nextObjectOrder_ = 1;
    uint64_t nextRoutineId_ = 1;
    size_t liveObjects_ = 0;
    size_t deadSlots_ = 0;
    int buildDepth_ = 0;
    std::thread::id mainThread_;  // the thread that made the engine runs its frames and routines
    int sceneHandle_ = 0;
    bool quitRequested_ = false;
    bool droppingTime_ = false;  // the last frame was cut to maximumDeltaTime (logged once per run of them)
    Engine* previous_ = nullptr;
};

}  // namespace pb
