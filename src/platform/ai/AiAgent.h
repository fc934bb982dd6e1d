#pragma once
// The AI state-machine package: an agent that keeps one named state active and drives the
// navigation agent on its object while its states pick the moves.
//
//   "Idle"    stands at its place, posing `idlePose`; after `idleSeconds` (0: for ever) it patrols
//             when it has patrol points, else it seeks when `wanders`, else it stays
//   "Seek"    walks to a random reachable point within `seekRadius`, then "Idle"
//   "Cheer"   poses `cheerPose` for `reactSeconds`, then "Idle"
//   "Duck"    poses `duckPose` for `reactSeconds`, then "Idle"
//   "Patrol"  walks from patrol point to patrol point, round and round, posing `walkPose`
//
// Poses play on the object's animator when its graph has the state, else on its legacy
// animations when they hold a clip of that name; an object with neither is not posed. The game
// may disable the navigation agent at any time: the states keep their destination and walk on
// when it is enabled again.
#include "engine/core/Component.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace pb {

class AiAgent;
class NavMeshAgent;

// One state of an agent. The agent enters it, ticks it once a frame while it is active and
// leaves it before the next state enters.
class AiState {
public:
    explicit AiState(std::string name) : name_(std::move(name)) {}
    virtual ~AiState() = default;
    const std::string& name() const { return name_; }
    virtual void enter(AiAgent&) {}
    virtual void tick(AiAgent&, float dt) { (void)dt; }
    virtual void exit(AiAgent&) {}

private:
    std::string name_;
};

// Walks the points it is given, in order, and starts again at the first.
class AiPatrolState : public AiState {
public:
    AiPatrolState() : AiState("Patrol") {}
    // The children of `points`, in order, are the points (their world positions now); a
    // transform without children is the one point. Null clears the points.
    void setPatrolPoints(const Transform* points);
    const std::vector<Vec3>& points() const { return points_; }
    size_t target() const { return next_; }

    void enter(AiAgent& a) override;
    void tick(AiAgent& a, float dt) override;

private:
    std::vector<Vec3> points_;
    size_t next_ = 0;
};

class AiAgent : public Component {
    PB_COMPONENT(AiAgent)
public:
    std::string startState = "Idle";
    float idleSeconds = 0;   // how long "Idle" lasts before the agent walks; 0: for ever
    bool wanders = false;    // without patrol points, "Idle" ends in "Seek"
    float seekRadius = 6;    // metres round the agent
    float reactSeconds = 3;  // "Cheer" and "Duck"
    std::string idlePose = "Idle1", walkPose = "MOVE", cheerPose = "Cheer", duckPose = "Duck";

    static void reflect(TypeBuilder<AiAgent>& t);
    AiAgent();
    ~AiAgent() override;

    void start() override;
    void update() override;

    // The active state's name; "" before the first state is entered.
    const std::string& currentStateName() const;
    // Makes the named state active (entering it again when it is active already); false, and
    // nothing changes, for a name the agent has no state of.
    bool setState(std::string_view name);
    AiState* state(std::string_view name) const;
    AiPatrolState* patrolState() const { return patrol_; }
    // The navigation agent on the agent's object, or null.
    NavMeshAgent* navigation() const;
    // Poses a state by name on the object's animator or legacy animations (see above).
    void pose(std::string_view name);
    // How long the active state has been active, in seconds of game time.
    float stateTime() const { return stateTime_; }

private:
    std::vector<std::unique_ptr<AiState>> states_;
    AiPatrolState* patrol_ = nullptr;
    AiState* current_ = nullptr;
    float stateTime_ = 0;
};

}  // namespace pb
