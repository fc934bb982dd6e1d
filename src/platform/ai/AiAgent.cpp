/*
 * Runs a game object's behaviour as a set of named states owned by its AiAgent. Each frame
 * update() advances the state's clock and ticks the current state, which may move on by calling
 * setState(). Idle leads to the patrol if that has points, or else to Seek if the agent wanders;
 * Seek, Cheer and Duck lead back to Idle, while a patrol with points loops until setState() is
 * called from elsewhere. Movement goes through the NavMeshAgent on the same object, poses through
 * its Animator or Animation.
 */
#include "platform/ai/AiAgent.h"

#include "engine/animation/Animation.h"
#include "engine/animation/Animator.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/navigation/NavMesh.h"
#include "engine/navigation/NavMeshAgent.h"

#include <numbers>

namespace pb {

PB_REGISTER(AiAgent);

namespace {

// Bounds the path searches made in one frame when Seek is entered.
constexpr int kSeekTries = 8;

// Walks towards a point; true once the navigation agent has arrived there. A disabled
// navigation agent keeps its destination and never arrives meanwhile.
bool walkTo(AiAgent& a, const Vec3& p) {
    NavMeshAgent* nav = a.navigation();
    if (!nav) return false;
    // Runs on every tick, so the destination is sent again only when it is missing or off by more
    // than 0.001 units.
    if (!nav->hasDestination() || glm::length(nav->destination() - p) > 1e-3f) nav->setDestination(p);
    return nav->isActiveAndEnabled() && nav->arrived();
}

void stopWalking(AiAgent& a) {
    if (NavMeshAgent* nav = a.navigation()) nav->resetPath();
}

class IdleState : public AiState {
public:
    IdleState() : AiState("Idle") {}
    void enter(AiAgent& a) override {
        stopWalking(a);
        a.pose(a.idlePose);
    }
    void tick(AiAgent& a, float) override {
        // An idleSeconds of 0 or less means the agent never leaves Idle by itself.
        if (a.idleSeconds <= 0 || a.stateTime() < a.idleSeconds) return;
        const AiPatrolState* patrol = a.patrolState();
        // A patrol without points is passed over, as it would return to Idle on its first tick.
        if (patrol && !patrol->points().empty()) a.setState(patrol->name());
        else if (a.wanders) a.setState("Seek");
    }
};

// A random point of the mesh within the radius that a complete path reaches.
bool reachablePoint(AiAgent& a, Vec3& out) {
    const NavMesh* mesh = a.engine().findModule<NavMesh>();
    if (!mesh || !mesh->ready()) return false;
    const Vec3 from = a.transform().position();
    Random& rng = a.engine().random();
    for (int i = 0; i < kSeekTries; ++i) {
        const float angle = rng.range(0.0f, 2 * std::numbers::pi_v<float>);
        const float r = a.seekRadius * rng.value();
        Vec3 p;
        if (!mesh->nearestPoint(from + Vec3(r * std::cos(angle), 0, r * std::sin(angle)), p)) continue;
        // A partial path won't do, because Seek ends only when walkTo reports arrival.
        if (mesh->findPath(from, p).status != NavPathStatus::Complete) continue;
        out = p;
        return true;
    }
    return false;
}

class SeekState : public AiState {
public:
    SeekState() : AiState("Seek") {}
    void enter(AiAgent& a) override {
        // The state object is reused, so both fields are set afresh on each entry. If no point is
        // found, the first tick goes back to Idle and its wait starts over.
        has_ = reachablePoint(a, goal_);
        if (has_) a.pose(a.walkPose);
    }
    void tick(AiAgent& a, float) override {
        if (!has_ || walkTo(a, goal_)) a.setState("Idle");
    }

private:
    Vec3 goal_{0};
    bool has_ = false;
};

// A pose held for the agent's reaction time, then "Idle".
class ReactState : public AiState {
public:
    // The pose is a pointer to a member, so one class serves both Cheer and Duck and reads the
    // agent's field as it stands on entry.
    ReactState(std::string name, std::string AiAgent::*pose) : AiState(std::move(name)), pose_(pose) {}
    void enter(AiAgent& a) override {
        stopWalking(a);
        a.pose(a.*pose_);
    }
    void tick(AiAgent& a, float) override {
        if (a.stateTime() >= a.reactSeconds) a.setState("Idle");
    }

private:
    std::string AiAgent::*pose_;
};

}  // namespace

void AiPatrolState::setPatrolPoints(const Transform* points) {
    points_.clear();
    next_ = 0;
    if (!points) return;
    // A transform without children is itself the only point. With children, their positions form
    // the route in child order and the parent's own is left out.
    if (points->childCount() == 0) points_.push_back(points->position());
    for (int i = 0; i < points->childCount(); ++i) points_.push_back(points->child(i)->position());
}

// next_ is not reset, so an interrupted patrol resumes towards the same point.
void AiPatrolState::enter(AiAgent& a) { a.pose(a.walkPose); }

void AiPatrolState::tick(AiAgent& a, float) {
    if (points_.empty()) {
        a.setState("Idle");
        return;
    }
    if (next_ >= points_.size()) next_ = 0;
    // Three points are visited as 0, 1, 2, 0; a single point stays at 0.
    if (walkTo(a, points_[next_])) next_ = (next_ + 1) % points_.size();
}

void AiAgent::reflect(TypeBuilder<AiAgent>& t) {
    t.field("startState", &AiAgent::startState)
        .field("idleSeconds", &AiAgent::idleSeconds)
        .field("wanders", &AiAgent::wanders)
        .field("seekRadius", &AiAgent::seekRadius)
        .field("reactSeconds", &AiAgent::reactSeconds)
        .field("idlePose", &AiAgent::idlePose)
        .field("walkPose", &AiAgent::walkPose)
        .field("cheerPose", &AiAgent::cheerPose)
        .field("duckPose", &AiAgent::duckPose)
        .op("setState", [](AiAgent& a, const std::string& name) { a.setState(name); });
}

AiAgent::AiAgent() {
    states_.push_back(std::make_unique<IdleState>());
    states_.push_back(std::make_unique<SeekState>());
    states_.push_back(std::make_unique<ReactState>("Cheer", &AiAgent::cheerPose));
    states_.push_back(std::make_unique<ReactState>("Duck", &AiAgent::duckPose));
    auto patrol = std::make_unique<AiPatrolState>();
    // Taken before the move. states_ owns the object, whose address stays the same as the vector
    // grows.
    patrol_ = patrol.get();
    states_.push_back(std::move(patrol));
}

AiAgent::~AiAgent() = default;

void AiAgent::start() {
    // A state set before start() is kept. An unknown startState is logged and Idle is used
    // instead.
    if (!current_ && !setState(startState)) setState("Idle");
}

void AiAgent::update() {
    if (!current_) return;
    const float dt = static_cast<float>(engine().time().deltaTime);
    // Added before the tick, so with frames of 0.5 s and reactSeconds of 1 a reaction ends on its
    // second tick.
    stateTime_ += dt;
    // The tick may replace current_ through setState(). The state still running survives that,
    // since states_ keeps them all.
    current_->tick(*this, dt);
}

const std::string& AiAgent::currentStateName() const {
    static const std::string none;
    return current_ ? current_->name() : none;
}

AiState* AiAgent::state(std::string_view name) const {
    for (const auto& s : states_)
        if (s->name() == name) return s.get();
    return nullptr;
}

bool AiAgent::setState(std::string_view name) {
    AiState* next = state(name);
    // An unknown name leaves the present state running, with its clock untouched.
    if (!next) {
        logf("{}: no AI state {}", gameObject()->name(), name);
        return false;
    }
    // The old state exits while still current, and the new one enters with its clock at 0. Naming
    // the current state restarts it in the same way.
    if (current_) current_->exit(*this);
    current_ = next;
    stateTime_ = 0;
    current_->enter(*this);
    return true;
}

NavMeshAgent* AiAgent::navigation() const { return gameObject()->getComponent<NavMeshAgent>(); }

void AiAgent::pose(std::string_view name) {
    if (name.empty()) return;
    if (auto* animator = gameObject()->getComponent<Animator>()) {
        // If the Animator's first layer has no such state, the search falls through to the
        // Animation component. A name found in neither changes nothing.
        if (const AnimatorGraph* g = animator->graphData(); g && g->layers[0].stateIndex(name) >= 0) {
            animator->play(name);
            return;
        }
    }
    if (auto* legacy = gameObject()->getComponent<Animation>(); legacy && legacy->find(name)) legacy->play(name);
}

}  // namespace pb
