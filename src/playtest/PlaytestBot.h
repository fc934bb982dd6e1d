#pragma once
// A player that plays a loaded level by itself, through the inputs a player has: the stick's
// axes, the jump button (held for the charge a height needs) and the interface's action buttons.
// It reads the pet's board for the open quests, finds the objects those quests count, bakes a
// navigation mesh for the pet's size and tours the objects nearest first, re-planning whenever a
// quest advances or its target breaks or moves. Heights the mesh cannot walk up are jumped: a
// launch spot on the floor beside the target and the charge for the height. With no progress for
// `stallSeconds` of game time it backs off and re-plans; a target that fails `failuresToGiveUp`
// times is marked unreachable and left.
//
// Call beforeFrame() before every engine frame; it sets the inputs that frame samples.
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/navigation/NavMesh.h"
#include "level/kockaskript.h"
#include "playtest/JumpCharge.h"
#include "playtest/QuestObjects.h"

#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pb {
struct RaycastHit;
class Engine;
class Transform;
}  // namespace pb

namespace pb::playtest {

struct BotConfig {
    double stallSeconds = 5;    // game time without progress before backing off
    int failuresToGiveUp = 3;   // failures on one target before it is unreachable
    double startDelay = 1.2;    // the level's props find the pet in its first second
    double sampleEvery = 0.25;  // game seconds between points of the walked path
};

struct UnreachableObject {
    std::string name;
    std::string quest;
    Vec3 position{0};
};

// A quest object of the board as the bot first found it, and whether it counted by the end.
struct TargetMark {
    std::string name;
    std::string quest;
    Vec3 position{0};
    bool counted = false;
};

struct BotStats {
    bool ended = false;    // the level's end ran
    bool gaveUp = false;   // nothing left to try and the level did not end
    std::string reason;    // why it gave up
    double startedAt = 0;  // game time of the first frame played
    double gameTime = 0;   // game time played
    float distance = 0;    // metres walked, horizontally
    int jumps = 0;
    int presses = 0;  // action buttons pressed
    int stuck = 0;    // times it backed off
    int questsDone = 0, questsTotal = 0;
    std::vector<UnreachableObject> unreachable;
    std::vector<Vec3> path;           // the pet's carrier, every sampleEvery
    std::vector<TargetMark> targets;  // the board's quest objects at the first plan
    std::vector<Vec3> stuckAt;        // where the pet was each time it backed off
};

class PlaytestBot {
public:
    explicit PlaytestBot(Engine& engine, BotConfig config = {});
    ~PlaytestBot();

    // Reads the level and sets this frame's inputs; dt is the frame step about to run.
    void beforeFrame(double dt);
    // Lets go of every input (the bot's run is over).
    void releaseInputs();
    bool finished() const { return stats_.ended || stats_.gaveUp; }
    // The run ends without the level's end: the time given ran out, or the game stopped it.
    void stop(std::string why);
    const BotStats& stats() const { return stats_; }
    // The mesh the bot walks, for drawing; null before the first bake.
    const NavMesh* navMesh() const { return nav_; }
    // What a jump of this level does, from the pet; valid once the bot found the pet.
    JumpModel jumpModel() const;

private:
    enum class Phase { Wait, Plan, Walk, Face, Charge, Airborne, Finish, Act, BackOff, Descend, Push, Idle };

    struct Leg {
        QuestObject target;
        std::vector<Vec3> corners;
        size_t next = 0;
        bool jump = false;
        bool stepping = false;  // it ends on a surface from which the target is jumped at
        Vec3 goal{0};           // where the target is
        Vec3 aimedAt{0};        // where the target was when the leg was planned
        int holdFrames = 0;
        float comeDown = 0;  // a jump comes down through this height onto the goal
        float cost = 0;
        std::vector<Vec3> roll;  // a ball's way to its catcher, corner by corner
        size_t rollNext = 0;
    };

    bool findPet();
    void bake();
    void record();
    void plan();
    bool makeLeg(const QuestObject& q, Leg& leg) const;
    bool walkLeg(const Volume& v, Leg& leg) const;
    bool pushLeg(const QuestObject& q, const Volume& ball, Leg& leg) const;
    bool ballLine(const Volume& ball, const Vec3& to, const QuestObject& q) const;
    void dribble();  // rolls the leg's ball on towards its goal
    static Vec3 entryPoint(const Volume& ball, const Volume& goal, const Vec3& aim);
    bool jumpLeg(const QuestObject& q, const Volume& v, float comeDown, bool knock, Leg& leg) const;
    // anyWill: only whether some launch is reached counts (leg gets any of them).
    bool jumpLegFrom(const Vec3& from, const QuestObject& q, const Volume& v, float comeDown, bool knock, Leg& leg,
                     bool anyWill = false) const;
    struct Launch {
        float cost;  // the walk from the start plus the spot's extra
        std::vector<Vec3> corners;
        size_t index;  // the spot's place among the candidates
    };
    // Of `count` launch spots, the one a target's try `failed` takes (see jumpLegFrom), with
    // the walk to it; its cost is the nearest launch's.
    std::optional<Launch> pickLaunch(const Vec3& from, size_t count, const std::function<Vec3(size_t)>& spot,
                                     const std::function<float(size_t)>& extra, int failed, bool anyWill) const;
    bool steppingStone(const QuestObject& q, const Volume& v, float comeDown, bool knock, Leg& leg) const;
    bool sideLeg(const QuestObject& q, const Volume& v, Leg& leg) const;  // up beside it, into it
    void flyTo(const Vec3& goal, float comeDown);
    bool clearAbove(const Vec3& spot, float top, const std::function<bool(const RaycastHit&)>& ignore) const;
    NavPath wayTo(const Vec3& from, const Vec3& to) const;  // the mesh's path, none between its pieces
    float remaining() const;
    void noteProgress();
    void fail(const char* why);
    void enter(Phase p);
    void giveUp(std::string why);
    void closeTargets();  // marks the targets that counted, at the end of the run
    bool pressOfferedButton();
    bool onMainFloor() const;
    bool stepDownSpot(Vec3& out) const;
    bool chase();  // runs at a near volume to walk into; false when it is not near and in sight
    bool standsOn(const QuestObject& q) const;  // the pet's feet are on top of it

    // Inputs.
    void steer(const Vec3& aim, float cruise);
    void setStick(float vertical, float horizontal);
    void holdJump(bool on);

    Engine& engine_;
    BotConfig config_;
    BotStats stats_;
    NavMesh* nav_ = nullptr;  // the level's own when it fits the pet, else ownNav_
    std::unique_ptr<NavMesh> ownNav_;
    Ref<kockaskript> pet_;
    Transform* carrier_ = nullptr;
    Vec3 anchor_{0};  // a point of the floor the pet started on
    Phase phase_ = Phase::Wait;
    double phaseAt_ = 0;
    double now_ = 0;
    double dt_ = 1.0 / 60;
    Leg leg_;
    bool haveLeg_ = false;
    int heldFrames_ = 0;
    bool jumpHeld_ = false;
    bool stickDragged_ = false;
    int backOffTurn_ = 1;
    int descents_ = 0;
    int hops_ = 0;
    double insideSince_ = -1;
    int reentries_ = 0;
    int pushStep_ = 0;  // rolling a ball: 0 round to behind it, 1 turning to the goal, 2 through it
    double pushAt_ = 0;
    int pushTries_ = 0;  // line-ups since the ball last came nearer its goal  // times the pet came in again since
                         // something last counted  // since when the pet stands in the volume it chases
    Vec3 downTo_{0};
    // Progress: the last game time something got closer or counted.
    double progressAt_ = 0;
    float best_ = 0;
    int counted_ = -1;
    double allDoneAt_ = -1;  // when the bot first found every quest done
    Vec3 lastPos_{0};
    double lastSample_ = -1;
    std::vector<QuestObject> seen_;     // the targets of stats_.targets, in the same order
    std::map<uint64_t, int> failures_;  // by the target's creation order
    std::map<uint64_t, bool> given_up_;
    // While plan() weighs the targets: the cost of the best leg so far. A launch search for a leg
    // that cannot beat it only checks that there is a way (its cost is then a bound above this).
    mutable float beat_ = std::numeric_limits<float>::infinity();
};

// Plays from the current frame until the bot is finished or `limit` game seconds have passed;
// `frame` runs one engine frame of `dt` and returns false when the game must stop.
void autoplay(Engine& engine, PlaytestBot& bot, double dt, double limit, const std::function<bool()>& frame);

}  // namespace pb::playtest
