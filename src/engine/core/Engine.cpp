/*
 * Runs the game loop over objects and components kept in creation-order lists. createObject and
 * registerComponent append to these lists and give each entry its own index, so destruction can
 * null a slot in place and compact can close the gaps at the end of a frame. The frame method sets
 * the clocks, starts queued components, runs fixed steps, updates, timers and routines, draws, and
 * then carries out the queued destructions. Callbacks may create components or start routines
 * while a list is being walked, so those loops go by index. Objects made between beginBuild and
 * finishBuild are held back and woken together.
 */
#include "engine/core/Engine.h"

#include "engine/core/Assert.h"
#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/prefs/PrefStore.h"
#include "engine/scene/SceneManager.h"

#include <algorithm>
#include <cmath>
#include <exception>

namespace pb {

namespace {
Engine* g_current = nullptr;
// Game time is a sum of frame steps; a wait of exactly N steps must not miss by a rounding error.
constexpr double kTimeEpsilon = 1e-9;
}  // namespace

Engine::Engine(EngineConfig config)
    : config_(std::move(config)), random_(config_.seed), mainThread_(std::this_thread::get_id()) {
    Registry::instance().check();  // static registration cannot report a clash of names itself
    previous_ = g_current;
    // Engines nest like a stack: a second one becomes current while it lives, and its destructor
    // hands the place back to the one before.
    g_current = this;
    prefs_ = std::make_unique<PrefStore>();
    settings_ = std::make_unique<Settings>();
    scenes_ = std::make_unique<SceneManager>(*this);
}

Engine::~Engine() {
    // Objects go first, while everything they may reach on the way out still exists.
    for (GameObject* root : roots()) destroyNow(*root);
    // Destroying a suspended coroutine runs the destructors of its locals, so this is done while
    // the modules and scenes are still there.
    for (auto& r : routines_)
        if (r.handle) r.handle.destroy();
    routines_.clear();
    objects_.clear();
    // module() appends to this order after the constructor has returned, so a module that asks for
    // another in its constructor stands after it. Going backwards destroys the user before what it
    // uses.
    for (auto it = moduleOrder_.rbegin(); it != moduleOrder_.rend(); ++it) modules_.erase(*it);
    scenes_.reset();  // joins a load still running
    // Comes after the objects and modules, so that values written by their last callbacks are
    // committed too.
    prefs_->commit();
    if (g_current == this) g_current = previous_;
}

Engine* Engine::current() { return g_current; }

// ---- objects ------------------------------------------------------------------------------------

GameObject* Engine::createObject(std::string name, GameObject* parent) {
    auto obj = std::unique_ptr<GameObject>(new GameObject(*this, std::move(name), nextObjectOrder_++, sceneHandle_));
    GameObject* raw = obj.get();
    // The index into objects_, which destruction uses to null the entry without a search.
    // compact() rewrites it when entries move.
    raw->slot_ = objects_.size();
    objects_.push_back(std::move(obj));
    ++liveObjects_;
    // During a build the object stays unbuilt, which hides it from roots() and allObjects() until
    // finishBuild. Otherwise it counts as built at once.
    if (buildDepth_ > 0) buildSet_.push_back(raw);
    else raw->built_ = true;
    if (parent) raw->transform_.setParent(&parent->transform_, false);
    else raw->refreshActive(true);
    return raw;
}

void Engine::registerComponent(Component& c) {
    c.slot_ = components_.size();
    components_.push_back(&c);
    for (TrackedType& t : tracked_)
        if (c.typeInfo().isA(*t.type)) t.list.push_back(&c);
    const uint8_t hooks = c.lifecycleHooks();
    // Bit k of the mask stands for list k in the order of Hook: a mask of 0b0110 puts the
    // component in the Update and LateUpdate lists. The mask is read once, here, so a later change
    // to it would have no effect.
    for (size_t k = 0; k < hookLists_.size(); ++k) {
        if (!(hooks & (1u << k))) continue;
        // Stored as index plus one, so that 0 can mean "not in this list": the first component of
        // a list gets 1.
        c.hookSlots_[k] = hookLists_[k].size() + 1;
        hookLists_[k].push_back(&c);
    }
}

void Engine::queueStart(Component& c) {
    // A nonzero startSlot_ means the component is already queued, so repeated calls add no second
    // entry. Like hookSlots_, it holds the index plus one.
    if (c.started_ || c.startSlot_) return;
    pendingStart_.push_back(&c);
    c.startSlot_ = pendingStart_.size();
}

void Engine::destroy(GameObject* target, double delay) {
    if (!target) return;
    // At game time 10 a delay of 2.5 gives a due time of 12.5. Negative delays count as 0, and so
    // does NaN, because std::max returns its first argument when the comparison fails.
    pendingDestroy_.push_back({time_.time + std::max(0.0, delay), Ref<GameObject>(target), {}});
}

void Engine::destroy(Component* target, double delay) {
    if (!target) return;
    pendingDestroy_.push_back({time_.time + std::max(0.0, delay), {}, Ref<Component>(target)});
}

void Engine::dontDestroyOnLoad(GameObject* target) {
    if (!target) return;
    // Marks the whole tree from its root, even when the target is a child: unloadSceneObjects
    // looks at the root's scene alone and would otherwise take the child along with it.
    GameObject* root = &target->transform_.root()->gameObject();
    std::vector<GameObject*> stack{root};
    while (!stack.empty()) {
        GameObject* g = stack.back();
        stack.pop_back();
        g->scene_ = GameObject::kPersistentScene;
        for (Transform* t : g->transform_.children()) stack.push_back(&t->gameObject());
    }
}

void Engine::processDestructions(bool all) {
    if (pendingDestroy_.empty()) return;
    const double now = time_.time + kTimeEpsilon;
    std::vector<PendingDestroy> due;
    // Entries to keep go to the front and the due ones are moved out before any callback runs. An
    // onDestroy that calls destroy() appends to pendingDestroy_, which would upset a loop over
    // that vector; its request waits for a later pass.
    auto keep = std::partition(pendingDestroy_.begin(), pendingDestroy_.end(),
                               [&](const PendingDestroy& p) { return !all && p.due > now; });
    due.assign(std::make_move_iterator(keep), std::make_move_iterator(pendingDestroy_.end()));
    pendingDestroy_.erase(keep, pendingDestroy_.end());
    for (auto& p : due) {
        if (GameObject* g = p.object.get()) destroyNow(*g);
        else if (Component* c = p.component.get()) destroyNow(*c);
    }
}

// Works in passes over a fixed list of the subtree: mark everything, deactivate, call onDestroy,
// then release and free. No object of the subtree is freed until all the onDestroy calls are over,
// so those callbacks can still reach each other's objects.
void Engine::destroyNow(GameObject& obj) {
    if (obj.destroyPending_) return;
    // Collect the subtree first: callbacks below may re-parent or create objects.
    std::vector<GameObject*> subtree;
    std::vector<GameObject*> stack{&obj};
    while (!stack.empty()) {
        GameObject* g = stack.back();
        stack.pop_back();
        subtree.push_back(g);
        const auto& kids = g->transform_.children();
        // Children are pushed in reverse so that the first child is popped first. Parents
        // therefore come before their descendants in subtree, and walking it backwards frees
        // descendants first.
        for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back(&(*it)->gameObject());
    }
    // Set on the whole subtree before any callback, so that a nested destroyNow on one of these
    // objects returns at once and roots() and allObjects() leave them out.
    for (GameObject* g : subtree) g->destroyPending_ = true;
    // The argument is the parent's active state, as in finishBuild; false treats the subtree as if
    // it hung under an inactive parent.
    obj.refreshActive(false);
    // Goes by index and rereads the size, since an onDestroy may add components to the object and
    // move the vector's storage.
    for (GameObject* g : subtree)
        for (size_t i = 0; i < g->components_.size(); ++i) {
            Component* c = g->components_[i].get();
            if (c->destroyed_) continue;
            c->destroyed_ = true;
            timers_.cancelAll(*c);
            stopRoutines(*c);
            // A component that was never awoken gets no onDestroy, so the two calls stay paired.
            if (c->awoken_) c->onDestroy();
        }
    // Deepest first, so that every parent is still there when its child leaves it.
    for (auto it = subtree.rbegin(); it != subtree.rend(); ++it) {
        GameObject* g = *it;
        for (auto& c : g->components_) releaseComponent(*c);
        g->transform_.setParent(nullptr, false);
        // Children still attached here were moved in by the callbacks. They are detached so that
        // none keeps a pointer to a freed parent; the list is copied because setParent changes it.
        for (Transform* t : std::vector<Transform*>(g->transform_.children())) t->setParent(nullptr, false);
        size_t slot = g->slot_;
        // Nulled rather than erased, so the slot_ of every other object stays right and loops by
        // index can go on.
        objects_[slot].reset();
        ++deadSlots_;
        --liveObjects_;
    }
}

// Takes the component out of every list that points to it, and must run before its memory is
// freed. Hook and start entries are nulled through their stored slots, as a loop may be walking
// those lists; tracked lists hold no nulls, so their entries are erased.
void Engine::releaseComponent(Component& c) {
    components_[c.slot_] = nullptr;
    for (TrackedType& t : tracked_)
        if (c.typeInfo().isA(*t.type)) std::erase(t.list, &c);
    for (size_t k = 0; k < hookLists_.size(); ++k)
        if (c.hookSlots_[k]) hookLists_[k][c.hookSlots_[k] - 1] = nullptr;
    ++deadSlots_;
    // Its own slot, so that unloading a scene before it starts stays linear.
    if (c.startSlot_) pendingStart_[c.startSlot_ - 1] = nullptr;
    c.startSlot_ = 0;
    // Repeats what destroyNow did before the callbacks, because an onDestroy may have set new
    // timers. For abandonBuild this is the first cancellation.
    timers_.cancelAll(c);
    stopRoutines(c);
}

void Engine::destroyNow(Component& c) {
    if (c.destroyed_) return;
    c.destroyed_ = true;
    timers_.cancelAll(c);
    stopRoutines(c);
    if (c.enableCalled_) {
        // Cleared before the call, so that onDisable is not called a second time if the callback
        // leads back here.
        c.enableCalled_ = false;
        c.onDisable();
    }
    if (c.awoken_) c.onDestroy();
    releaseComponent(c);
    auto& list = c.object_->components_;
    // The list owns the component, so this frees it and c must not be used afterwards. The search
    // comes after the callbacks because they may have changed the list.
    list.erase(std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == &c; }));
}

// Closes the gaps while keeping creation order, which the find methods rely on for their first
// match. Every move must also update the stored slot. It runs last in the frame, when no loop is
// using the indexes.
void Engine::compact() {
    // Waits for at least 256 dead slots that make up a quarter of all slots, so the linear cost is
    // spread over many destructions. With 300 dead, 1000 slots are compacted (1200 is not below
    // 1000) but 2000 are not.
    if (deadSlots_ < 256 || deadSlots_ * 4 < objects_.size() + components_.size()) return;
    size_t w = 0;
    for (size_t r = 0; r < objects_.size(); ++r)
        if (objects_[r]) {
            objects_[r]->slot_ = w;
            objects_[w++] = std::move(objects_[r]);
        }
    objects_.resize(w);
    w = 0;
    for (size_t r = 0; r < components_.size(); ++r)
        if (components_[r]) {
            components_[r]->slot_ = w;
            components_[w++] = components_[r];
        }
    components_.resize(w);
    for (size_t k = 0; k < hookLists_.size(); ++k) {
        std::vector<Component*>& list = hookLists_[k];
        w = 0;
        for (size_t r = 0; r < list.size(); ++r)
            if (list[r]) {
                list[r]->hookSlots_[k] = w + 1;
                list[w++] = list[r];
            }
        list.resize(w);
    }
    deadSlots_ = 0;
}

void Engine::unloadSceneObjects(int sceneHandle) {
    // roots() returns a copy, so destroying objects here does not disturb the loop. Objects
    // parented under a root of another scene stay with that root.
    for (GameObject* root : roots())
        if (root->scene_ == sceneHandle) destroyNow(*root);
    // Delayed requests whose targets are gone would otherwise sit in the queue until their due
    // time.
    std::erase_if(pendingDestroy_, [](const PendingDestroy& p) { return !p.object && !p.component; });
}

// ---- building ----------------------------------------------------------------------------------

void Engine::beginBuild() { ++buildDepth_; }

std::vector<GameObject*> Engine::finishBuild() {
    PB_ASSERT(buildDepth_ > 0, "finishBuild without a beginBuild");
    if (buildDepth_ == 0) return {};
    // Builds nest, and only the outermost finish wakes anything: after two beginBuild calls the
    // first finishBuild returns an empty list and the second returns the roots.
    if (--buildDepth_ > 0) return {};
    // Taken out before anything wakes. The depth is 0 by now, so objects created by the waking
    // callbacks are built at once and do not join this set.
    std::vector<GameObject*> set = std::move(buildSet_);
    buildSet_.clear();
    for (GameObject* g : set) g->built_ = true;
    std::vector<GameObject*> roots;
    for (GameObject* g : set) {
        GameObject* p = g->parent();
        // A root of the build may still have a parent, if that parent existed before: a set built
        // under an existing object yields its top object here.
        if (!p || std::find(set.begin(), set.end(), p) == set.end()) roots.push_back(g);
    }
    // Everything built is awake (and enabled) before anything starts: starts run next frame.
    for (GameObject* r : roots) {
        GameObject* p = r->parent();
        // Under an inactive parent the new objects stay inactive; without a parent they are
        // treated as if under an active one.
        r->refreshActive(p ? p->activeInHierarchy_ : true);
    }
    return roots;
}

// Ends all nested builds at once by setting the depth to 0. No onDestroy is called, since these
// objects were never woken.
void Engine::abandonBuild() {
    std::vector<GameObject*> set = std::move(buildSet_);
    buildSet_.clear();
    buildDepth_ = 0;
    for (auto it = set.rbegin(); it != set.rend(); ++it) {
        GameObject* g = *it;
        for (auto& c : g->components_) {
            c->destroyed_ = true;
            releaseComponent(*c);
        }
        g->transform_.setParent(nullptr, false);
    }
    // Freed in a second pass, once every object has been detached, so no transform is left linked
    // to a freed one.
    for (GameObject* g : set) {
        objects_[g->slot_].reset();
        ++deadSlots_;
        --liveObjects_;
    }
}

// ---- finding -----------------------------------------------------------------------------------

namespace {
bool findable(const std::unique_ptr<GameObject>& g) { return g && g->activeInHierarchy(); }
}  // namespace

GameObject* Engine::find(std::string_view name) const {
    for (auto& g : objects_)
        if (findable(g) && g->name() == name) return g.get();
    return nullptr;
}

GameObject* Engine::findWithTag(std::string_view tag) const {
    for (auto& g : objects_)
        if (findable(g) && g->tag() == tag) return g.get();
    return nullptr;
}

std::vector<GameObject*> Engine::findAllWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    for (auto& g : objects_)
        if (findable(g) && g->tag() == tag) out.push_back(g.get());
    return out;
}

GameObject* Engine::findByPath(std::string_view path) const {
    while (!path.empty() && path.front() == '/') path.remove_prefix(1);
    if (path.empty()) return nullptr;
    size_t slash = path.find('/');
    // For "/Root/A/B" the root name is "Root" and the rest is "A/B".
    std::string_view rootName = path.substr(0, slash);
    std::string_view rest = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    for (auto& g : objects_) {
        if (!findable(g) || g->parent() || g->name() != rootName) continue;
        Transform* t = g->transform().find(rest);
        // A miss does not end the search: another root of the same name may hold the path.
        if (t && t->gameObject().activeInHierarchy()) return &t->gameObject();
    }
    return nullptr;
}

Component* Engine::findObjectOfType(const TypeInfo& type) const {
    for (Component* c : components_)
        if (c && !c->destroyed_ && c->object_->activeInHierarchy() && c->typeInfo().isA(type)) return c;
    return nullptr;
}

std::vector<Component*> Engine::findObjectsOfType(const TypeInfo& type) const {
    std::vector<Component*> out;
    findObjectsOfType(type, out);
    return out;
}

void Engine::findObjectsOfType(const TypeInfo& type, std::vector<Component*>& out) const {
    out.clear();
    for (const TrackedType& t : tracked_) {
        // Compared by address, so the list serves only the exact type that was tracked; asking for
        // a subtype of it falls through to the full scan.
        if (t.type != &type) continue;
        for (Component* c : t.list)
            if (!c->destroyed_ && c->object_->activeInHierarchy()) out.push_back(c);
        return;
    }
    for (Component* c : components_)
        if (c && !c->destroyed_ && c->object_->activeInHierarchy() && c->typeInfo().isA(type)) out.push_back(c);
}

void Engine::trackType(const TypeInfo& type) {
    for (const TrackedType& t : tracked_)
        if (t.type == &type) return;
    TrackedType t{&type, {}};
    // Collects the components that already exist; registerComponent adds the later ones, so the
    // list is complete and in creation order whenever tracking begins.
    for (Component* c : components_)
        if (c && c->typeInfo().isA(type)) t.list.push_back(c);
    tracked_.push_back(std::move(t));
}

std::vector<GameObject*> Engine::allObjects() const {
    std::vector<GameObject*> out;
    out.reserve(liveObjects_);
    for (auto& g : objects_)
        if (g && g->built_ && !g->destroyPending_) out.push_back(g.get());
    return out;
}

// Returns a snapshot, so callers can destroy objects while walking it.
std::vector<GameObject*> Engine::roots() const {
    std::vector<GameObject*> out;
    for (auto& g : objects_)
        if (g && g->built_ && !g->destroyPending_ && !g->parent()) out.push_back(g.get());
    return out;
}

int Engine::sendMessage(GameObject* target, std::string_view op, const Value& arg, bool requireReceiver) {
    if (!target) return 0;
    return target->sendMessage(op, arg, requireReceiver);
}

// ---- routines ----------------------------------------------------------------------------------

RoutineHandle Engine::startRoutine(Component& owner, Routine routine) {
    // The coroutine is owned here from now on: every way out must either destroy the handle or
    // store it in a slot.
    Routine::Handle h = routine.release();
    if (!h) return {};
    PB_ASSERT(!owner.destroyed_, "a routine started on a destroyed component");
    if (!owner.object_->activeInHierarchy() || owner.destroyed_) {
        logf("routine not started on {}: the object is inactive", owner.object_->path());
        h.destroy();
        return {};
    }
    h.promise().engine = this;
    uint64_t id = nextRoutineId_++;
    routines_.push_back({id, &owner, h});
    // Runs the routine up to its first wait before returning. The slot is stored first, so that
    // stopRoutines called from inside that stretch finds it.
    resumeRoutine(routines_.size() - 1);
    return {id};
}

bool Engine::resumeRoutine(size_t index) {
    PB_ASSERT(std::this_thread::get_id() == mainThread_, "a routine resumed off the engine's main thread");
    Routine::Handle h = routines_[index].handle;
    // A coroutine must not be destroyed while it is executing. With this set, freeRoutine only
    // marks the slot as stopped, and the frame is destroyed below once resume() has returned.
    routines_[index].running = true;
    h.resume();
    // The routine may have started others (the vector may have moved) but never removed any.
    RoutineSlot& s = routines_[index];
    s.running = false;
    // An exception ends this routine alone: it is logged and goes no further, so the rest of the
    // frame still runs.
    if (auto err = h.promise().error) {
        try {
            std::rethrow_exception(err);
        } catch (const std::exception& e) {
            logf("routine on {} failed: {}", s.owner->object_->path(), e.what());
        } catch (...) {
            logf("routine on {} failed", s.owner->object_->path());
        }
        s.stopped = true;
    }
    if (h.done() || s.stopped) {
        h.destroy();
        s.handle = {};
        s.stopped = true;
        return false;
    }
    return true;
}

// Leaves the slot itself in routines_, so indexes held by callers stay good; runRoutines removes
// it later.
void Engine::freeRoutine(RoutineSlot& slot) {
    slot.stopped = true;
    if (!slot.running && slot.handle) {
        slot.handle.destroy();
        slot.handle = {};
    }
}

void Engine::stopRoutine(RoutineHandle h) {
    for (auto& r : routines_)
        if (r.id == h.id && !r.stopped) freeRoutine(r);
}

void Engine::stopRoutines(const Component& owner) {
    for (auto& r : routines_)
        if (r.owner == &owner && !r.stopped) freeRoutine(r);
}

bool Engine::routineRunning(RoutineHandle h) const {
    return std::any_of(routines_.begin(), routines_.end(),
                       [&](const RoutineSlot& r) { return r.id == h.id && !r.stopped; });
}

size_t Engine::routineCount() const {
    return static_cast<size_t>(std::count_if(routines_.begin(), routines_.end(), [](auto& r) { return !r.stopped; }));
}

void Engine::runRoutines() {
    const uint64_t frame = time_.frameCount;
    const double now = time_.time + kTimeEpsilon;
    const double unscaledNow = time_.unscaledTime + kTimeEpsilon;
    // The count is fixed up front: routines started during this pass have already run their first
    // stretch and wait for the next one.
    const size_t n = routines_.size();
    for (size_t i = 0; i < n; ++i) {
        RoutineSlot& s = routines_[i];
        if (s.stopped || !s.handle) continue;
        const RoutineWait& w = s.handle.promise().wait;
        // A wait stamped with the current frame is passed over, so one made in frame 7 is first
        // checked in frame 8.
        if (w.frame >= frame) continue;
        bool ready = false;
        switch (w.kind) {
            case RoutineWait::Kind::None:
            case RoutineWait::Kind::Frame: ready = true; break;
            case RoutineWait::Kind::Seconds: ready = now >= w.untilTime; break;
            case RoutineWait::Kind::UnscaledSeconds: ready = unscaledNow >= w.untilTime; break;
            case RoutineWait::Kind::Condition: ready = w.condition.holds(); break;
            case RoutineWait::Kind::Operation: ready = !w.operation || w.operation->isDone; break;
            // If the awaited routine has a lower index and ends in this pass, the waiter resumes
            // in the same pass; with a higher index it resumes a frame later.
            case RoutineWait::Kind::Routine: ready = !routineRunning(w.routine); break;
        }
        if (ready) resumeRoutine(i);
    }
    std::erase_if(routines_, [](const RoutineSlot& r) { return r.stopped && !r.running; });
}

// ---- the frame ---------------------------------------------------------------------------------

template <typename F>
void Engine::forActive(Hook hook, F&& f) {
    const std::vector<Component*>& list = hookLists_[static_cast<size_t>(hook)];
    for (size_t i = 0; i < list.size(); ++i) {
        Component* c = list[i];
        // Checked right before each call, so a component disabled by an earlier callback is
        // skipped in the same pass. One added during the pass has not started yet and is skipped
        // too.
        if (c && c->started_ && c->enabled_ && c->object_->activeInHierarchy_) f(*c);
    }
}

void Engine::runStarts() {
    // Rereads the size, so a component queued by another's start() is started in the same pass.
    for (size_t i = 0; i < pendingStart_.size(); ++i) {
        Component* c = pendingStart_[i];
        if (!c) continue;
        // Cleared even if the component is inactive and not started now, so that queueStart can
        // queue it again later.
        c->startSlot_ = 0;
        if (c->started_ || c->destroyed_ || !c->isActiveAndEnabled()) continue;
        c->started_ = true;
        c->start();
    }
    pendingStart_.clear();
}

void Engine::runFixedSteps() {
    fixedAccumulator_ += time_.deltaTime;
    const double step = time_.fixedDeltaTime;
    // A step of zero or less would never bring the accumulator down, and the loop below would not
    // end.
    if (step <= 0) return;
    const double frameDelta = time_.deltaTime;
    // With a step of 0.02, a frame of 0.05 runs two steps and carries 0.01 over; the next frame of
    // 0.05 then has 0.06 and runs three.
    while (fixedAccumulator_ + kTimeEpsilon >= step) {
        fixedAccumulator_ -= step;
        time_.fixedTime += step;
        time_.inFixedStep = true;
        // Callbacks in a fixed step read the step length as deltaTime; the frame's own value is
        // put back after the loop.
        time_.deltaTime = step;
        forActive(Hook::FixedUpdate, [](Component& c) { c.fixedUpdate(); });
        for (auto& h : hooks_.physicsStep) h();
        for (auto& h : hooks_.contacts) h();
        time_.inFixedStep = false;
    }
    time_.deltaTime = frameDelta;
}

void Engine::setTimeScale(double s) {
    // std::clamp would let NaN through, since its comparisons are all false, and game time would
    // become NaN for good.
    if (std::isnan(s)) {
        logf("time scale NaN refused; it stays {}", time_.timeScale);
        return;
    }
    double clamped = std::clamp(s, 0.0, kMaxTimeScale);
    if (clamped != s) logf("time scale {} out of range 0..{}; set to {}", s, kMaxTimeScale, clamped);
    time_.timeScale = clamped;
}

void Engine::frame(double realDelta) {
    const double limit = time_.maximumDeltaTime;
    // Written as a negated comparison so that NaN is caught along with negative values.
    if (!(realDelta > 0)) realDelta = 0;
    // Zero is handled apart because an infinite realDelta times 0 would give NaN.
    const double asked = time_.timeScale == 0 ? 0 : realDelta * time_.timeScale;
    const double real = std::min(realDelta, limit);
    // Real and game time are limited separately. With a limit of 0.1, a frame of 0.15 at scale 0.5
    // cuts real time to 0.1 but keeps game time at 0.075.
    const double scaled = std::min(asked, limit);
    const bool dropping = asked > limit || realDelta > limit;
    if (dropping && !droppingTime_)
        logf("frame of {} s (game time {} s) cut to {} s; the rest is dropped", realDelta, asked, limit);
    droppingTime_ = dropping;

    ++time_.frameCount;
    time_.unscaledDeltaTime = real;
    time_.unscaledTime += real;
    time_.deltaTime = scaled;
    time_.time += time_.deltaTime;
    scenes_->beginFrame();

    for (auto& h : hooks_.input) h();  // 1
    executor_.drain();                 // 2
    for (auto& h : hooks_.network) h();
    // Comes before the fixed steps and updates, so that a component queued by now has had its
    // start() before its first update.
    runStarts();                                                // 3
    runFixedSteps();                                            // 4
    forActive(Hook::Update, [](Component& c) { c.update(); });  // 5
    timers_.fire(time_.time + kTimeEpsilon);                    // 6
    runRoutines();
    forActive(Hook::LateUpdate, [](Component& c) { c.lateUpdate(); });  // 7
    for (auto& h : hooks_.guiBegin) h();                                // 8
    forActive(Hook::OnGUI, [](Component& c) { c.onGUI(); });
    for (auto& h : hooks_.guiEnd) h();
    for (auto& h : hooks_.draw) h();  // 9
    // Comes after drawing, so an object destroyed by request during the frame stays usable until
    // everything else in the frame has seen it.
    processDestructions(false);       // 10
    scenes_->endOfFrame();
    prefs_->commit();
    for (auto& h : hooks_.endOfFrame) h();
    compact();
}

// Saves and raises the quit flag only; objects, modules and scenes stay until the destructor.
void Engine::shutdown() {
    prefs_->commit();
    quitRequested_ = true;
}

}  // namespace pb
