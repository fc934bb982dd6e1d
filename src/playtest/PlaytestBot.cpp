#include "playtest/PlaytestBot.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/LineCast.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/JoystickKit.h"
#include "engine/ui/JumpButton.h"
#include "engine/ui/UIButton.h"
#include "shell/LevelCatalogue.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace pb::playtest {

namespace {

using Quest = kockaskript::Quest;

constexpr float kMoved = 0.3f;           // metres a target moves before the way to it is planned again
constexpr float kCornerReached = 0.15f;  // metres: a path corner counts as passed
constexpr float kProgressStep = 0.2f;    // metres nearer the goal that count as progress
constexpr float kTouchReach = 0.3f;      // a volume this far beside the mesh is walked into
constexpr float kBodyHeight = 0.35f;     // a volume whose bottom is this far above the feet is met
constexpr float kLandClearance = 0.15f;  // the feet clear an edge to land on its top by this much
constexpr float kKnockLeast = 0.12f;     // and at least this far: a slower touch-down breaks nothing
constexpr float kEdgeLanding = 0.3f;     // a landing clears the edge of a top by this much
constexpr float kLowTop = 0.45f;         // a top this low is landed on past its edge
constexpr float kKnockOver = 0.3f;       // the feet come down on a breakable from this far above it
constexpr float kAirSpeed = 1.05f;
constexpr float kPushInset = 0.12f;   // a ball is rolled this far inside its catcher's corner
constexpr float kBehind = 0.2f;       // the pet lines up this far behind the ball it rolls
constexpr float kPushStick = 0.3f;    // how hard the stick is pushed to roll a ball
constexpr float kRollCorner = 0.35f;  // metres: a ball this near a corner of its way has passed it
constexpr float kPushNear = 1.2f;
constexpr float kBallLanding = 0.4f;
constexpr float kSideGap = 0.06f;  // a jump up beside a thing starts this far from it
constexpr float kThin = 0.5f;      // a thing thinner than this share of the pet's radius is jumped into
constexpr int kMostPushTries =
    4;  // line-ups on a ball that did not roll it nearer before a stall     // metres behind a ball up on something
        // where the pet lands        // metres from the ball where the pet takes over from the mesh
constexpr float kChaseReach = 1.5f;  // metres: a target this near in plain sight is run at
constexpr double kInsideTime = 0.3;
constexpr int kMostReentries =
    4;  // comings-in again with nothing counted before it is a failure      // seconds in a volume that still counts
        // before leaving it       // the stick's share of the forward speed factor in the air
constexpr double kFaceTimeout = 2.5;
constexpr double kFinishTime = 2.0;
constexpr double kBackOffTime = 0.6;
constexpr double kHungTime = 0.5;  // planning waits this long for the pet to land
constexpr double kHungJump = 2.0;  // and steers this long before it taps the jump too
constexpr double kEndWait = 2.0;   // game seconds the level gets to end once every quest is done
constexpr double kDescendTime = 2.0;
constexpr int kMostDescents = 12;  // tries to get down before the bot calls the pet stranded
constexpr double kAirborneTimeout = 3.0;
constexpr float kFacedDegrees = 6;
constexpr int kLaunchDirections = 16;
constexpr int kMostHops = 4;  // hops on a breakable that the pet landed on whole
constexpr float kLandRadii[] = {0.4f, 0.55f, 0.8f, 1.1f};
constexpr float kKnockRadii[] = {0.35f, 0.5f, 0.7f};
constexpr float kStoneRadii[] = {0.9f, 1.4f, 1.9f, 2.4f};  // launch spots for a stepping stone
constexpr float kStoneHop = 0.45f;                         // how far in from its launch the stone lies
constexpr float kBoundSlack = 0.01f;  // metres the straight-line bound on a walk is eased by (rounding)

float horizontal(const Vec3& a, const Vec3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

float wrap180(float deg) {
    deg = std::fmod(deg + 180.0f, 360.0f);
    if (deg < 0) deg += 360;
    return deg - 180;
}

float pathLength(const std::vector<Vec3>& c) {
    float sum = 0;
    for (size_t i = 1; i < c.size(); ++i) sum += glm::length(c[i] - c[i - 1]);
    return sum;
}

UIButton* buttonOf(const std::vector<Ref<GameObject>>& list, size_t i) {
    if (i >= list.size() || !list[i] || !list[i]->activeInHierarchy()) return nullptr;
    return list[i]->getComponent<UIButton>();
}

// The quest that the offer at the pet's spot serves, by the flags the contacts set.
bool offerOpen(kockaskript& pet, bool actionButton) {
    auto open = [&pet](Quest q) { return pet.onBoard(q) && !pet.done(q); };
    if (actionButton) return (pet.CoolerTrigger && open(Quest::Water)) || (pet.pokladna && open(Quest::Money));
    return (pet.koberec && open(Quest::Carpets)) || (pet.kreslo && open(Quest::Armchairs)) ||
           (pet.kopirkaTrigger && open(Quest::Printers));
}

int countedSoFar(kockaskript& pet) {
    int sum = 0;
    for (Quest q : boardQuests(pet)) sum += pet.counter(q);
    return sum;
}

}  // namespace

PlaytestBot::PlaytestBot(Engine& engine, BotConfig config) : engine_(engine), config_(config) {}

PlaytestBot::~PlaytestBot() = default;

JumpModel PlaytestBot::jumpModel() const {
    JumpModel m;
    kockaskript* pet = pet_.get();
    if (!pet) return m;
    m.gravity = pet->gravity;
    m.restSpeed = 6;  // the pet's launch speed at rest, restored on every landing
    // The level's launch: what a jump request adds to the rest speed at a charge.
    const JumpLaunch launch = levelFacts(engine_.scenes().activeScene().name).launch;
    m.increment = [launch](float charge) { return launch.base + launch.perCharge * charge; };
    return m;
}

bool PlaytestBot::findPet() {
    if (pet_) return true;
    GameObject* obj = engine_.findWithTag("Player");
    kockaskript* pet = obj ? obj->getComponent<kockaskript>() : nullptr;
    if (!pet || !pet->controller) return false;
    pet_ = Ref<kockaskript>(pet);
    carrier_ = &pet->controller->transform();
    lastPos_ = carrier_->position();
    stats_.startedAt = now_;
    bake();
    return true;
}

void PlaytestBot::bake() {
    const CharacterController& cc = *pet_->controller;
    NavBakeSettings s;
    s.agentRadius = cc.radius;
    s.agentHeight = cc.height;
    s.agentClimb = cc.stepOffset;
    s.agentSlope = cc.slopeLimit;
    s.cellSize = std::clamp(cc.radius / 2, 0.03f, 0.2f);
    s.cellHeight = std::clamp(cc.stepOffset / 3, 0.02f, 0.1f);
    // A mesh the level baked for an agent of the pet's size serves as it is.
    NavMesh* level = engine_.findModule<NavMesh>();
    auto fits = [&s](const NavBakeSettings& b) {
        return std::abs(b.agentRadius - s.agentRadius) < 1e-3f && std::abs(b.agentHeight - s.agentHeight) < 1e-3f &&
               std::abs(b.agentClimb - s.agentClimb) < 1e-3f;
    };
    if (level && level->ready() && fits(level->settings())) {
        nav_ = level;
    } else {
        ownNav_ = std::make_unique<NavMesh>(engine_);
        nav_ = ownNav_.get();
    }
    if (!nav_->ready() && !nav_->bake(s)) {
        giveUp("no navigation mesh could be baked for the pet");
        return;
    }
    if (!nav_->nearestPoint(carrier_->position(), anchor_)) giveUp("the pet does not stand on the navigation mesh");
}

void PlaytestBot::record() {
    const Vec3 p = carrier_->position();
    stats_.distance += horizontal(p, lastPos_);
    lastPos_ = p;
    if (lastSample_ < 0 || now_ - lastSample_ >= config_.sampleEvery - 1e-9) {
        stats_.path.push_back(p);
        lastSample_ = now_;
    }
    stats_.gameTime = now_ - stats_.startedAt;
    kockaskript& pet = *pet_;
    stats_.questsTotal = stats_.questsDone = 0;
    for (Quest q : boardQuests(pet)) {
        ++stats_.questsTotal;
        if (pet.done(q)) ++stats_.questsDone;
    }
}

void PlaytestBot::closeTargets() {
    if (!pet_) return;
    for (size_t i = 0; i < seen_.size() && i < stats_.targets.size(); ++i)
        stats_.targets[i].counted = counted(seen_[i], *pet_);
}

void PlaytestBot::giveUp(std::string why) {
    closeTargets();
    stats_.gaveUp = true;
    stats_.reason = std::move(why);
    releaseInputs();
}

void PlaytestBot::enter(Phase p) {
    phase_ = p;
    phaseAt_ = now_;
    if (p == Phase::Walk || p == Phase::Face || p == Phase::Finish || p == Phase::Push) noteProgress();
    if (p == Phase::Plan) hops_ = 0;
    if (p == Phase::Push) pushStep_ = pushTries_ = 0;
}

void PlaytestBot::noteProgress() {
    progressAt_ = now_;
    const float r = remaining();
    if (phase_ == Phase::Push && r < best_ - kProgressStep) pushTries_ = 0;
    best_ = r;
}

void PlaytestBot::beforeFrame(double dt) {
    dt_ = dt;
    now_ = engine_.time().time;
    if (finished()) return;
    if (!findPet()) return;
    if (finished()) return;
    kockaskript& pet = *pet_;
    record();
    if (pet.konec) {
        closeTargets();
        stats_.ended = true;
        releaseInputs();
        return;
    }
    if (now_ - stats_.startedAt < config_.startDelay) return;
    if (phase_ == Phase::Wait) enter(Phase::Plan);

    // An action holds the controls for its while: wait it out.
    if (pet.actionRunning) {
        setStick(0, 0);
        holdJump(false);
        if (phase_ != Phase::Act) enter(Phase::Act);
        noteProgress();
        return;
    }
    if (phase_ == Phase::Act) enter(Phase::Plan);

    const int counted = countedSoFar(pet);
    if (counted != counted_) {
        counted_ = counted;
        reentries_ = 0;
        noteProgress();
        // A quest advanced: the nearest target may be another now. Not in the middle of a jump.
        if (haveLeg_ && (phase_ == Phase::Walk || phase_ == Phase::Face || !stillCounts(leg_.target, pet)) &&
            phase_ != Phase::Airborne && phase_ != Phase::Charge)
            enter(Phase::Plan);
    }
    // The target was pushed or fell: the way planned leads to where it was. A ball to roll is
    // followed by sight once the pet is near it.
    if (haveLeg_ && (phase_ == Phase::Walk || phase_ == Phase::Face) && leg_.target.volume) {
        const Vec3 at = volumeOf(*leg_.target.volume).center;
        if (leg_.target.how == Approach::Push && horizontal(carrier_->position(), at) < kPushNear) enter(Phase::Push);
        else if (horizontal(at, leg_.aimedAt) > kMoved) enter(Phase::Plan);
    }
    if (pressOfferedButton()) return;

    if (phase_ != Phase::BackOff && phase_ != Phase::Charge && phase_ != Phase::Airborne && phase_ != Phase::Idle) {
        const float r = remaining();
        if (r < best_ - kProgressStep) noteProgress();
        if (now_ - progressAt_ > config_.stallSeconds) {
            ++stats_.stuck;
            stats_.stuckAt.push_back(carrier_->position());
            if (phase_ != Phase::Descend) fail("no progress");
            progressAt_ = now_;  // the next stall is another 5 s from here
            enter(Phase::BackOff);
            backOffTurn_ = -backOffTurn_;
        }
    }

    switch (phase_) {
        case Phase::Wait:
        case Phase::Act:
        case Phase::Idle: break;
        case Phase::Plan: plan(); break;
        case Phase::BackOff:
            setStick(-1, static_cast<float>(backOffTurn_));
            if (now_ - phaseAt_ >= kBackOffTime) enter(Phase::Plan);
            break;
        case Phase::Descend:
            // Off the edge of whatever the pet stands on, onto the floor it can walk from.
            steer(downTo_, 0.6f);
            if (now_ - phaseAt_ >= kDescendTime || (pet.grounded() && onMainFloor() && now_ - phaseAt_ > 0.3))
                enter(Phase::Plan);
            break;
        case Phase::Walk: {
            if (chase()) break;
            const Vec3 p = carrier_->position();
            // Near the ball to roll, the way round it is the pet's own: the mesh knows no ball.
            if (leg_.target.how == Approach::Push && horizontal(p, volumeOf(*leg_.target.volume).center) < kPushNear) {
                enter(Phase::Push);
                break;
            }
            while (leg_.next < leg_.corners.size() && horizontal(p, leg_.corners[leg_.next]) < kCornerReached)
                ++leg_.next;
            if (leg_.next >= leg_.corners.size()) {
                enter(leg_.jump ? Phase::Face : (leg_.target.how == Approach::Push ? Phase::Push : Phase::Finish));
                setStick(0, 0);
                break;
            }
            const bool last = leg_.next + 1 == leg_.corners.size();
            const float ahead = horizontal(p, leg_.corners[leg_.next]);
            steer(leg_.corners[leg_.next], last && ahead < 1.0f ? 0.45f : (ahead > 2.0f ? 1.0f : 0.6f));
            break;
        }
        case Phase::Face: {
            const Vec3 p = carrier_->position();
            const float want = glm::degrees(std::atan2(leg_.goal.x - p.x, leg_.goal.z - p.z));
            const float err = wrap180(want - carrier_->eulerAngles().y);
            setStick(0, std::clamp(err / 20.0f, -1.0f, 1.0f));
            if (std::abs(err) < kFacedDegrees && pet.grounded() && !pet.skokkk) {
                heldFrames_ = 0;
                enter(Phase::Charge);
            } else if (now_ - phaseAt_ > kFaceTimeout) {
                fail("could not face the launch");
                enter(Phase::Plan);
            }
            break;
        }
        case Phase::Charge:
            setStick(0, 0);
            if (heldFrames_ < leg_.holdFrames) {
                holdJump(true);
                ++heldFrames_;
            } else {
                holdJump(false);
                ++stats_.jumps;
                enter(Phase::Airborne);
                steer(leg_.goal, 1.0f);
            }
            break;
        case Phase::Push:
            if (!stillCounts(leg_.target, pet)) {
                enter(Phase::Plan);
                break;
            }
            dribble();
            break;
        case Phase::Airborne:
            flyTo(leg_.goal, leg_.comeDown);
            if ((now_ - phaseAt_ > 0.25 && !pet.skokk) || now_ - phaseAt_ > kAirborneTimeout) enter(Phase::Finish);
            break;
        case Phase::Finish: {
            // Up on the stepping stone: the target is planned from here.
            if (!stillCounts(leg_.target, pet) || (leg_.stepping && pet.grounded() && !onMainFloor())) {
                enter(Phase::Plan);
                break;
            }
            steer(leg_.goal, 0.6f);
            holdJump(false);
            // Landed on a breakable without breaking it: hop and come down on it again.
            if (leg_.target.how == Approach::Knock && hops_ < kMostHops && pet.grounded() && !pet.skokkk &&
                standsOn(leg_.target)) {
                setStick(0, 0);
                holdJump(true);
                ++hops_;
                ++stats_.jumps;
                phaseAt_ = now_;
                break;
            }
            if (now_ - phaseAt_ > kFinishTime) {
                fail("reached it without counting it");
                enter(Phase::Plan);
            }
            break;
        }
    }
}

bool PlaytestBot::pressOfferedButton() {
    kockaskript& pet = *pet_;
    for (bool action : {false, true}) {
        UIButton* b = buttonOf(pet.ovladani, action ? 3 : 0);
        if (!b || !offerOpen(pet, action) || !pet.kolidujiciObjekt) continue;
        setStick(0, 0);
        holdJump(false);
        if (b->click()) {
            ++stats_.presses;
            enter(Phase::Act);
            noteProgress();
            return true;
        }
    }
    return false;
}

bool PlaytestBot::chase() {
    // Near a volume to walk into, in plain sight at the pet's height: straight at it at full speed,
    // so that one that crawls (a spider) is caught rather than followed at a walk. Inside it while
    // it still counts (a spider takes several bites), the pet backs out to come in again.
    // The same for one whose button shows again only when the pet comes in again (the water cooler).
    if (leg_.target.how == Approach::Knock || !leg_.target.volume) return false;
    const Volume v = volumeOf(*leg_.target.volume);
    const Vec3 p = carrier_->position();
    const float r = pet_->controller ? pet_->controller->radius : 0.15f;
    if (horizontal(p, v.center) > kChaseReach || v.bottom() > p.y + kBodyHeight || v.top() < p.y) return false;
    const Vec3 eye = p + Vec3(0, 0.15f, 0);
    const Vec3 at(v.center.x, eye.y, v.center.z);
    RaycastHit hit;
    if (lineCast(engine_, eye, at, hit) &&
        !(hit.collider && leg_.target.object &&
          hit.collider->gameObject()->transform().isChildOf(leg_.target.object->transform())))
        return false;
    const bool inside = std::abs(p.x - v.center.x) <= v.half.x + r && std::abs(p.z - v.center.z) <= v.half.z + r;
    if (!inside) insideSince_ = -1;
    else if (insideSince_ < 0) insideSince_ = now_;
    if (inside && now_ - insideSince_ > kInsideTime) {
        insideSince_ = -1;
        if (++reentries_ > kMostReentries) {
            fail("reached it without counting it");
            enter(Phase::Plan);
            return true;
        }
        enter(Phase::BackOff);
        backOffTurn_ = -backOffTurn_;
        return true;
    }
    steer(v.center, 1.0f);
    return true;
}

bool PlaytestBot::stepDownSpot(Vec3& out) const {
    // Points around the pet, looked at from above: the first, from a direction that turns with
    // every try, that is floor the pet can walk from.
    const Vec3 p = carrier_->position();
    for (float r : {0.5f, 0.8f, 1.2f}) {
        for (int k = 0; k < kLaunchDirections; ++k) {
            const int turn = (k + descents_ * 5) % kLaunchDirections;
            const float a = glm::radians(360.0f * static_cast<float>(turn) / kLaunchDirections);
            const Vec3 spot = p + Vec3(std::sin(a) * r, 0, std::cos(a) * r);
            RaycastHit below;
            if (!lineCast(engine_, spot + Vec3(0, 0.3f, 0), spot - Vec3(0, 4, 0), below)) continue;
            Vec3 m;
            if (!nav_->nearestPoint(below.point, m) || horizontal(m, spot) > 0.2f || m.y > p.y - 0.2f) continue;
            if (lineCast(engine_, p + Vec3(0, 0.3f, 0), spot + Vec3(0, 0.3f, 0))) continue;  // a wall between
            if (wayTo(m, anchor_).status != NavPathStatus::Complete) continue;
            out = m;
            return true;
        }
    }
    return false;
}

bool PlaytestBot::standsOn(const QuestObject& q) const {
    if (!q.volume) return false;
    const Volume v = volumeOf(*q.volume);
    const Vec3 p = carrier_->position();
    const float r = pet_->controller ? pet_->controller->radius : 0.15f;
    return std::abs(p.x - v.center.x) <= v.half.x + r && std::abs(p.z - v.center.z) <= v.half.z + r &&
           p.y >= v.top() - 0.1f && p.y <= v.top() + 0.2f;
}

bool PlaytestBot::onMainFloor() const {
    Vec3 here;
    if (!nav_->nearestPoint(carrier_->position(), here)) return false;
    if (std::abs(here.y - carrier_->position().y) > 0.3f) return false;
    return wayTo(here, anchor_).status == NavPathStatus::Complete;
}

void PlaytestBot::plan() {
    kockaskript& pet = *pet_;
    haveLeg_ = false;
    if (!pet.grounded()) {
        // Caught in the air on an edge or against a wall: a player steers out towards the floor,
        // and taps the jump when that does not free it (up on a rolling ball, say).
        if (now_ - phaseAt_ > kHungTime) steer(anchor_, 1.0f);
        else setStick(0, 0);
        holdJump(now_ - phaseAt_ > kHungJump && !jumpHeld_);
        return;
    }
    std::vector<QuestObject> targets = openQuestObjects(engine_, pet);
    if (seen_.empty() && stats_.targets.empty()) {
        // The board's objects as first found, for the picture; a ball that serves two quests once.
        std::map<uint64_t, bool> marked;
        for (const QuestObject& q : targets) {
            if (marked[q.object->creationOrder()]) continue;
            marked[q.object->creationOrder()] = true;
            seen_.push_back(q);
            stats_.targets.push_back({q.object->name(), questName(q.quest), volumeOf(*q.volume).center, false});
        }
    }
    std::erase_if(targets, [this](const QuestObject& q) { return given_up_.count(q.object->creationOrder()) != 0; });
    if (targets.empty() && pet.VanoceBool) {
        // The Christmas level has no quests: its countdown ends it.
        setStick(0, 0);
        enter(Phase::Idle);
        return;
    }
    if (targets.empty()) {
        std::string open;
        for (Quest q : boardQuests(pet))
            if (!pet.done(q)) open += std::string(open.empty() ? "" : ", ") + questName(q);
        if (open.empty()) {
            // Every quest is done: the level's own test ends it on its next step.
            setStick(0, 0);
            if (allDoneAt_ < 0) allDoneAt_ = now_;
            if (now_ - allDoneAt_ < kEndWait) return;
            giveUp("every quest done, but the level did not end");
            return;
        }
        giveUp("nothing left to try; open quests: " + open);
        return;
    }
    // On furniture (or an island of the mesh) a target within reach from up here comes first;
    // failing that the pet steps down, each try another way. Only legs planned from the main
    // floor count against a target: from up here most of the level is out of reach.
    const bool floor = onMainFloor();
    Leg best;
    bool found = false;
    for (const QuestObject& q : targets) {
        Leg leg;
        beat_ = found ? best.cost : std::numeric_limits<float>::infinity();
        const bool made = makeLeg(q, leg);
        beat_ = std::numeric_limits<float>::infinity();
        if (!made) {
            if (!floor) continue;
            const uint64_t key = q.object->creationOrder();
            if (++failures_[key] >= config_.failuresToGiveUp && !given_up_.count(key)) {
                given_up_[key] = true;
                stats_.unreachable.push_back({q.object->name(), questName(q.quest), volumeOf(*q.volume).center});
            }
            continue;
        }
        if (!found || leg.cost < best.cost) {
            best = std::move(leg);
            found = true;
        }
    }
    if (!found && !floor) {
        if (++descents_ > kMostDescents) {
            giveUp("stranded: no way down found from where the pet stands");
            return;
        }
        if (!stepDownSpot(downTo_)) downTo_ = anchor_;
        enter(Phase::Descend);
        noteProgress();
        return;
    }
    if (floor) descents_ = 0;
    if (!found) {
        setStick(0, 0);
        return;  // the next frame plans again, until every target has run out of tries
    }
    leg_ = std::move(best);
    haveLeg_ = true;
    enter(Phase::Walk);
}

bool PlaytestBot::makeLeg(const QuestObject& q, Leg& leg) const {
    const Volume v = volumeOf(*q.volume);
    leg.target = q;
    leg.goal = v.center;
    leg.aimedAt = v.center;
    if (q.how == Approach::Push) {
        if (pushLeg(q, v, leg)) return true;
        // A ball up on something (a slide's top): first up there beside it, then rolled off.
        // Landing behind it, away from its catcher, so that the landing does not knock it.
        if (!q.goal || !onMainFloor()) return false;
        Vec3 away = v.center - volumeOf(*q.goal).center;
        away.y = 0;
        if (glm::length(away) < 1e-3f) return false;
        const Vec3 land = v.center + glm::normalize(away) * kBallLanding;
        Vec3 under;
        if (!nav_->nearestPoint(Vec3(land.x, v.bottom(), land.z), under) || horizontal(under, land) > 0.3f ||
            under.y < anchor_.y + kBodyHeight || under.y > v.center.y)
            return false;
        const Volume top{Vec3(under.x, under.y, under.z), Vec3(0.2f, 0, 0.2f)};
        if (!jumpLeg(q, top, under.y, false, leg) && !steppingStone(q, top, under.y, false, leg)) return false;
        if (!leg.stepping) leg.goal = under;
        leg.stepping = true;
        return true;
    }
    // A breakable is jumped on from above: coming down on it breaks it, wherever it stands.
    if (q.how == Approach::Knock) {
        leg.goal.y = v.top();
        // After a miss from the floor (a thin monitor on a desk), a hop from the surface beside
        // it comes first: from there the jump is short and comes down steeply.
        if (failures_.count(q.object->creationOrder()) && onMainFloor() && steppingStone(q, v, v.top(), true, leg))
            return true;
        return jumpLeg(q, v, v.top(), true, leg) || steppingStone(q, v, v.top(), true, leg) || sideLeg(q, v, leg);
    }
    if (walkLeg(v, leg)) return true;
    // Up on something: a surface of the mesh inside the volume (a bed, a basket), else its bottom.
    Vec3 stand;
    float surface = v.bottom();
    if (nav_->nearestPoint(Vec3(v.center.x, v.top(), v.center.z), stand) &&
        horizontal(stand, v.center) <= kTouchReach && stand.y > v.bottom() - kBodyHeight && stand.y < v.top())
        surface = stand.y;
    else {
        // Not on the mesh (a table top too small for it among the things on it): the first solid
        // under the middle that is not the target's own.
        Vec3 from(v.center.x, v.top(), v.center.z);
        const Vec3 to(v.center.x, v.bottom() - kBodyHeight, v.center.z);
        RaycastHit hit;
        for (int i = 0; i < 4 && lineCast(engine_, from, to, hit); ++i) {
            if (!(hit.collider && hit.collider->gameObject()->transform().isChildOf(q.object->transform()))) {
                if (hit.point.y > surface && hit.point.y < v.top()) surface = hit.point.y;
                break;
            }
            from.y = hit.point.y - 0.01f;
        }
    }
    return jumpLeg(q, v, surface, false, leg) || steppingStone(q, v, surface, false, leg);
}

bool PlaytestBot::ballLine(const Volume& ball, const Vec3& to, const QuestObject& q) const {
    // A clear roll: nothing solid between the ball and the point, across the ball's width.
    const Vec3 from = ball.center;
    Vec3 d = to - from;
    d.y = 0;
    const float len = glm::length(d);
    if (len < 1e-3f) return true;
    const Vec3 side = Vec3(-d.z, 0, d.x) / len * (ball.half.x * 0.8f);
    for (const Vec3& off : {Vec3(0), side, -side}) {
        RaycastHit hit;
        if (lineCast(engine_, from + off, Vec3(to.x, from.y, to.z) + off, hit) &&
            !(hit.collider && hit.collider->gameObject()->transform().isChildOf(q.object->transform())))
            return false;
    }
    return true;
}

Vec3 PlaytestBot::entryPoint(const Volume& ball, const Volume& goal, const Vec3& aim) {
    // Where, rolling from where it is towards aim, the ball first reaches into the goal's box.
    const Vec3 from = ball.center;
    float lo = 0, hi = 1;
    for (int axis : {0, 2}) {
        const float d = aim[axis] - from[axis];
        const float a = goal.center[axis] - goal.half[axis] - ball.half.x,
                    b = goal.center[axis] + goal.half[axis] + ball.half.x;
        if (std::abs(d) < 1e-6f) continue;
        float t0 = (a - from[axis]) / d, t1 = (b - from[axis]) / d;
        if (t0 > t1) std::swap(t0, t1);
        lo = std::max(lo, t0);
        hi = std::min(hi, t1);
    }
    const float t = lo <= hi ? lo : 1.0f;
    return from + (aim - from) * t;
}

bool PlaytestBot::pushLeg(const QuestObject& q, const Volume& ball, Leg& leg) const {
    // Where in the catcher to roll it: its middle, else a corner pulled in (a pool's square water
    // reaches past its round rim there), whichever is nearest with a clear roll from the ball.
    // Each failed try on this ball takes the next catcher: the nearest may be behind a wedge.
    if (q.goals.empty() || !q.goals.front()) return false;
    auto tried = failures_.find(q.object->creationOrder());
    const size_t pick = tried == failures_.end() ? 0 : static_cast<size_t>(tried->second) % q.goals.size();
    if (!q.goals[pick]) return false;
    const Volume g = volumeOf(*q.goals[pick]);
    std::vector<Vec3> aims{g.center};
    for (float sx : {-1.0f, 1.0f})
        for (float sz : {-1.0f, 1.0f})
            aims.emplace_back(g.center.x + sx * std::max(0.0f, g.half.x - kPushInset), g.center.y,
                              g.center.z + sz * std::max(0.0f, g.half.z - kPushInset));
    const float r = pet_->controller ? pet_->controller->radius : 0.15f;
    const Vec3 from = carrier_->position();
    bool found = false;
    Vec3 ballAt;
    const bool ballOnMesh = nav_->nearestPoint(Vec3(ball.center.x, ball.bottom(), ball.center.z), ballAt) &&
                            horizontal(ballAt, ball.center) < 0.3f;
    for (const Vec3& aim : aims) {
        // Straight in when nothing is between; else along the floor the pet walks, corner by
        // corner (the ball is about as wide as the pet).
        std::vector<Vec3> roll;
        if (ballLine(ball, entryPoint(ball, g, aim), q)) {
            roll.push_back(Vec3(aim.x, ball.center.y, aim.z));
        } else {
            Vec3 end;
            if (!ballOnMesh || !nav_->nearestPoint(Vec3(aim.x, g.bottom(), aim.z), end) ||
                std::abs(end.x - g.center.x) > g.half.x || std::abs(end.z - g.center.z) > g.half.z)
                continue;
            NavPath way = wayTo(ballAt, end);
            if (way.status != NavPathStatus::Complete || way.corners.size() < 2) continue;
            for (size_t i = 1; i < way.corners.size(); ++i)
                roll.push_back(Vec3(way.corners[i].x, ball.center.y, way.corners[i].z));
        }
        const Vec3 first = roll.front();
        Vec3 dir = first - ball.center;
        dir.y = 0;
        if (glm::length(dir) < 1e-3f) continue;
        dir = glm::normalize(dir);
        // The pet starts behind the ball, on the far side from the catcher.
        const Vec3 behind = ball.center - dir * (ball.half.x + r + kBehind);
        Vec3 stand;
        if (!nav_->nearestPoint(Vec3(behind.x, ball.bottom(), behind.z), stand) || horizontal(stand, behind) > 0.25f)
            continue;
        NavPath path = wayTo(from, stand);
        if (path.status != NavPathStatus::Complete) continue;
        roll.insert(roll.begin(), ball.center);
        const float cost = pathLength(path.corners) + pathLength(roll);
        roll.erase(roll.begin());
        if (found && cost >= leg.cost) continue;
        leg.corners = std::move(path.corners);
        leg.cost = cost;
        leg.goal = roll.back();
        leg.roll = std::move(roll);
        leg.rollNext = 0;
        found = true;
    }
    return found;
}

void PlaytestBot::dribble() {
    // As a player rolls a ball: walk round to behind it on its line to the goal, turn to the
    // goal, and walk straight through it; again when it has rolled away or off the line.
    const Volume ball = volumeOf(*leg_.target.volume);
    const Vec3 p = carrier_->position();
    // Corner by corner: the next once the ball is near this one.
    while (leg_.rollNext + 1 < leg_.roll.size() && horizontal(ball.center, leg_.roll[leg_.rollNext]) < kRollCorner) {
        ++leg_.rollNext;
        pushStep_ = 0;
    }
    const Vec3 towards = leg_.roll.empty() ? leg_.goal : leg_.roll[leg_.rollNext];
    Vec3 dir = towards - ball.center;
    dir.y = 0;
    if (glm::length(dir) < 1e-3f) return;
    dir = glm::normalize(dir);
    const float r = pet_->controller ? pet_->controller->radius : 0.15f;
    const float reach = ball.half.x + r;
    const Vec3 behind = ball.center - dir * (reach + kBehind);
    Vec3 off = p - ball.center;
    off.y = 0;
    switch (pushStep_) {
        case 0: {  // round to behind it
            if (horizontal(p, behind) < 0.12f) {
                pushStep_ = 1;
                pushAt_ = now_;
                // Lined up: the roll gets its own while, a few times over, before it is a stall.
                if (++pushTries_ <= kMostPushTries) noteProgress();
                setStick(0, 0);
                break;
            }
            if (glm::dot(off, dir) > -0.05f && horizontal(p, ball.center) < reach + 0.5f) {
                // On the goal's side of it: round it by the nearer side, well clear.
                const Vec3 perp(-dir.z, 0, dir.x);
                const float side = glm::dot(off, perp) >= 0 ? 1.0f : -1.0f;
                steer(ball.center + perp * (side * (reach + 0.4f)) - dir * 0.3f, 0.5f);
                break;
            }
            steer(behind, horizontal(p, behind) < 0.6f ? 0.3f : 0.6f);
            break;
        }
        case 1: {  // turn to the goal
            const float want = glm::degrees(std::atan2(dir.x, dir.z));
            const float err = wrap180(want - carrier_->eulerAngles().y);
            setStick(0, std::clamp(err / 20.0f, -1.0f, 1.0f));
            if (std::abs(err) < 4 || now_ - pushAt_ > 1.5) {
                pushStep_ = 2;
                pushAt_ = now_;
            }
            break;
        }
        default: {  // through it
            const float want = glm::degrees(std::atan2(dir.x, dir.z));
            const float err = wrap180(want - carrier_->eulerAngles().y);
            setStick(kPushStick, std::clamp(err / 30.0f, -0.3f, 0.3f));
            const float ahead = glm::dot(-off, dir);
            const float across = glm::length(-off - dir * ahead);
            if (now_ - pushAt_ > 1.2 || ahead > reach + 0.8f || across > 0.25f || ahead < 0) pushStep_ = 0;
            break;
        }
    }
}

bool PlaytestBot::walkLeg(const Volume& v, Leg& leg) const {
    // Any walkable point inside the volume's footprint where the body meets it will do: try a
    // grid over the footprint, the centre first, and keep the shortest walk.
    const Vec3 from = carrier_->position();
    constexpr int kGrid = 2;   // points each side of the centre
    std::vector<Vec3> stands;  // where the body meets it, in the grid's order
    for (int i = -kGrid; i <= kGrid; ++i) {
        for (int j = -kGrid; j <= kGrid; ++j) {
            const Vec3 probe(v.center.x + v.half.x * 0.8f * static_cast<float>(i) / kGrid, v.bottom(),
                             v.center.z + v.half.z * 0.8f * static_cast<float>(j) / kGrid);
            Vec3 stand;
            if (!nav_->nearestPoint(probe, stand)) continue;
            const bool inside = std::abs(stand.x - v.center.x) <= v.half.x + 0.05f &&
                                std::abs(stand.z - v.center.z) <= v.half.z + 0.05f;
            if ((!inside && horizontal(stand, v.center) > kTouchReach) || v.bottom() - stand.y > kBodyHeight ||
                stand.y > v.top() + 0.2f)
                continue;
            // Under a table the food on its top is within the body's height, but the top is between.
            if (v.center.y > stand.y + kBodyHeight) {
                RaycastHit hit;
                const Vec3 feet = stand + Vec3(0, 0.05f, 0);
                if (lineCast(engine_, feet, Vec3(feet.x, v.center.y, feet.z), hit) &&
                    !(hit.collider && leg.target.object &&
                      hit.collider->gameObject()->transform().isChildOf(leg.target.object->transform())))
                    continue;
            }
            stands.push_back(stand);
        }
    }
    // The shortest walk; the first of equal ones.
    std::optional<Launch> chosen = pickLaunch(
        from, stands.size(), [&stands](size_t i) { return stands[i]; }, [](size_t) { return 0.0f; }, 0, false);
    if (!chosen) return false;
    leg.corners = std::move(chosen->corners);
    leg.cost = chosen->cost;
    leg.goal = Vec3(stands[chosen->index].x, v.center.y, stands[chosen->index].z);
    return true;
}

bool PlaytestBot::clearAbove(const Vec3& spot, float top, const std::function<bool(const RaycastHit&)>& ignore) const {
    // The body's width, not only its middle: a table's edge over the shoulder stops a jump too.
    const float r = pet_->controller ? pet_->controller->radius : 0.15f;
    const Vec3 sides[] = {Vec3(0), Vec3(r, 0, 0), Vec3(-r, 0, 0), Vec3(0, 0, r), Vec3(0, 0, -r)};
    for (const Vec3& side : sides) {
        RaycastHit hit;
        const Vec3 from = spot + side + Vec3(0, 0.3f, 0);
        if (lineCast(engine_, from, Vec3(from.x, top, from.z), hit) && !ignore(hit)) return false;
    }
    return true;
}

bool PlaytestBot::jumpLeg(const QuestObject& q, const Volume& v, float comeDown, bool knock, Leg& leg) const {
    return jumpLegFrom(carrier_->position(), q, v, comeDown, knock, leg);
}

bool PlaytestBot::jumpLegFrom(const Vec3& from, const QuestObject& q, const Volume& v, float comeDown, bool knock,
                              Leg& leg, bool anyWill) const {
    const JumpModel model = jumpModel();
    const float airSpeed = kAirSpeed * (pet_->joystick ? pet_->joystick->verticalSpeed : 1.2f);
    auto own = [&q](const RaycastHit& hit) {
        return hit.collider && q.object && hit.collider->gameObject()->transform().isChildOf(q.object->transform());
    };
    // Spots that pass the casts; the walk to each is searched afterwards, and only as far as the
    // choice needs it.
    struct Spot {
        Vec3 at;
        float ring;
        int holdFrames;
    };
    std::vector<Spot> spots;
    for (float r : knock ? std::span<const float>(kKnockRadii) : std::span<const float>(kLandRadii)) {
        for (int k = 0; k < kLaunchDirections; ++k) {
            const float a = glm::radians(360.0f * static_cast<float>(k) / kLaunchDirections);
            const Vec3 spot = v.center + Vec3(std::sin(a) * r, 0, std::cos(a) * r);
            // The launch spot stands on whatever is below that point (not on the thing jumped at).
            RaycastHit below;
            if (!lineCast(engine_, Vec3(spot.x, comeDown - 0.1f, spot.z), Vec3(spot.x, comeDown - 4, spot.z), below))
                continue;
            Vec3 m;
            if (!nav_->nearestPoint(below.point, m)) continue;
            if (horizontal(m, spot) > 0.2f || std::abs(m.y - below.point.y) > 0.15f || m.y > comeDown - 0.1f) continue;
            // Onto a breakable from as high as the jump allows, up to kKnockOver: the harder it
            // is come down on, the surer it breaks.
            const float over =
                knock ? std::min(kKnockOver, model.highest() - (comeDown - m.y) - 0.05f) : kLandClearance;
            if (knock && over < kKnockLeast) continue;
            const float height = comeDown - m.y + over;
            // Near enough is over the volume for a landing, over the middle for a breakable.
            const float cross = std::max(0.0f, horizontal(m, v.center) - (knock ? 0.1f : std::min(v.half.x, v.half.z)));
            ChargeChoice charge = chooseCharge(model, height, dt_, cross / airSpeed);
            // Too far to fly into it (a mouse in the middle of an ottoman): a landing on the low top
            // of what holds it will do, just past that top's edge; the rest is walked. Not on a
            // table: the things on its top take the landing spot.
            RaycastHit side;
            if (!charge.reachable && !knock && comeDown - m.y < kLowTop &&
                lineCast(engine_, Vec3(m.x, comeDown - 0.05f, m.z), Vec3(v.center.x, comeDown - 0.05f, v.center.z),
                         side) &&
                !own(side))
                charge = chooseCharge(model, height, dt_, (horizontal(m, side.point) + kEdgeLanding) / airSpeed);
            if (!charge.reachable) continue;
            // Nothing overhead at the spot, and a clear flight across to the target.
            const float top = comeDown + over + 0.45f;
            RaycastHit hit;
            if (!clearAbove(m, top, own)) continue;
            if (lineCast(engine_, Vec3(m.x, top, m.z), Vec3(v.center.x, top, v.center.z), hit) && !own(hit)) continue;
            spots.push_back({m, r, charge.holdFrames});
        }
    }
    const auto tried = failures_.find(q.object->creationOrder());
    const int failed = tried == failures_.end() ? 0 : tried->second;
    const std::optional<Launch> chosen = pickLaunch(
        from, spots.size(), [&spots](size_t i) { return spots[i].at; }, [&spots](size_t i) { return spots[i].ring; },
        failed, anyWill);
    if (!chosen) return false;
    leg.corners = std::move(chosen->corners);
    leg.cost = chosen->cost;
    leg.jump = true;
    leg.holdFrames = spots[chosen->index].holdFrames;
    leg.comeDown = comeDown;
    return true;
}

std::optional<PlaytestBot::Launch> PlaytestBot::pickLaunch(const Vec3& from, size_t count,
                                                           const std::function<Vec3(size_t)>& spot,
                                                           const std::function<float(size_t)>& extra, int failed,
                                                           bool anyWill) const {
    // The launches that the walk reaches, nearest first by walk plus extra; each failed try on a
    // target takes the next one, so that a spot that did not work is not tried again and again.
    // The first try needs only the nearest: the walk is never shorter than the straight line
    // from the mesh point under the start, so the walks are searched in the order of that bound
    // and no further than a launch found already beats it.
    if (count == 0) return std::nullopt;
    Vec3 start;
    if (!nav_->nearestPoint(from, start)) return std::nullopt;
    std::vector<std::pair<float, size_t>> order;  // the bound, the spot's place among the spots
    order.reserve(count);
    for (size_t i = 0; i < count; ++i) order.emplace_back(glm::length(spot(i) - start) + extra(i), i);
    std::vector<Launch> launches;  // complete walks, in the order searched
    // A target that cannot beat the leg planned already is only checked for a way to it.
    const float least = std::min_element(order.begin(), order.end())->first - kBoundSlack;
    if (least > beat_ && !anyWill) {
        std::optional<Launch> any = pickLaunch(from, count, spot, extra, failed, true);
        if (any) any->cost = least;
        return any;
    }
    if (failed == 0 || anyWill) {
        std::stable_sort(order.begin(), order.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
        std::optional<Launch> best;
        for (const auto& [bound, i] : order) {
            if (best && (anyWill || bound - kBoundSlack > best->cost)) break;
            NavPath path = wayTo(from, spot(i));
            if (path.status != NavPathStatus::Complete) continue;
            const float cost = pathLength(path.corners) + extra(i);
            // Equal walks keep the spots' own order.
            if (!best || cost < best->cost || (cost == best->cost && i < best->index))
                best = Launch{cost, std::move(path.corners), i};
        }
        return best;
    }
    for (size_t i = 0; i < count; ++i) {
        NavPath path = wayTo(from, spot(i));
        if (path.status != NavPathStatus::Complete) continue;
        launches.push_back({pathLength(path.corners) + extra(i), std::move(path.corners), i});
    }
    if (launches.empty()) return std::nullopt;
    std::stable_sort(launches.begin(), launches.end(),
                     [](const Launch& x, const Launch& y) { return x.cost < y.cost; });
    const float nearest = launches.front().cost;
    Launch chosen = std::move(launches[static_cast<size_t>(failed) % launches.size()]);
    chosen.cost = nearest;  // a target's cost is its nearest launch, whichever is tried
    return chosen;
}

bool PlaytestBot::sideLeg(const QuestObject& q, const Volume& v, Leg& leg) const {
    // Nothing to come down on it from (a thin monitor standing across a desk): a jump straight up
    // beside one of its ends, steered into it, hits it on the way up.
    const JumpModel model = jumpModel();
    const float r = pet_->controller ? pet_->controller->radius : 0.15f;
    if (std::min(v.half.x, v.half.z) > r * kThin) return false;  // a thicker thing is come down on
    const Vec3 from = carrier_->position();
    auto own = [&q](const RaycastHit& hit) {
        return hit.collider && q.object && hit.collider->gameObject()->transform().isChildOf(q.object->transform());
    };
    struct Spot {
        Vec3 at;
        int holdFrames;
    };
    std::vector<Spot> spots;
    for (int axis : {0, 2}) {
        for (float sign : {-1.0f, 1.0f}) {
            Vec3 spot = v.center;
            spot[axis] += sign * (v.half[axis] + r + kSideGap);
            RaycastHit below;
            if (!lineCast(engine_, Vec3(spot.x, v.bottom() - 0.05f, spot.z), Vec3(spot.x, v.bottom() - 4, spot.z),
                          below))
                continue;
            Vec3 m;
            if (!nav_->nearestPoint(below.point, m) || horizontal(m, spot) > 0.15f ||
                std::abs(m.y - below.point.y) > 0.15f)
                continue;
            // The body rises past its middle beside it.
            const ChargeChoice charge = chooseCharge(model, v.center.y - m.y, dt_, 0);
            if (!charge.reachable || !clearAbove(m, v.top(), own)) continue;
            spots.push_back({m, charge.holdFrames});
        }
    }
    const auto tried = failures_.find(q.object->creationOrder());
    const std::optional<Launch> chosen = pickLaunch(
        from, spots.size(), [&spots](size_t i) { return spots[i].at; }, [](size_t) { return 0.0f; },
        tried == failures_.end() ? 0 : tried->second, false);
    if (!chosen) return false;
    leg.corners = std::move(chosen->corners);
    leg.cost = chosen->cost;
    leg.jump = true;
    leg.holdFrames = spots[chosen->index].holdFrames;
    leg.goal = v.center;
    leg.comeDown = v.top();
    return true;
}

bool PlaytestBot::steppingStone(const QuestObject& q, const Volume& v, float comeDown, bool knock, Leg& leg) const {
    // No launch from the floor (a bed fills the floor beside a nightstand, say): first a jump from
    // the floor onto a surface near the target, from which a second jump reaches it.
    const Vec3 from = carrier_->position();
    const JumpModel model = jumpModel();
    const float airSpeed = kAirSpeed * (pet_->joystick ? pet_->joystick->verticalSpeed : 1.2f);
    auto none = [](const RaycastHit&) { return false; };
    for (float r : kStoneRadii) {
        for (int k = 0; k < kLaunchDirections; ++k) {
            const float a = glm::radians(360.0f * static_cast<float>(k) / kLaunchDirections);
            const Vec3 out(std::sin(a), 0, std::cos(a));
            const Vec3 spot = v.center + out * r;
            RaycastHit below;
            if (!lineCast(engine_, Vec3(spot.x, comeDown, spot.z), Vec3(spot.x, comeDown - 4, spot.z), below)) continue;
            Vec3 m, stone;
            if (!nav_->nearestPoint(below.point, m) || horizontal(m, spot) > 0.2f || m.y > anchor_.y + 0.1f) continue;
            // The surface a short hop in, towards the target.
            const Vec3 in = m - out * kStoneHop;
            if (!nav_->nearestPoint(Vec3(in.x, v.bottom(), in.z), stone) || stone.y < m.y + kBodyHeight ||
                horizontal(stone, in) > 0.2f)
                continue;
            const ChargeChoice charge =
                chooseCharge(model, stone.y - m.y + kLandClearance, dt_, (horizontal(m, stone) - 0.1f) / airSpeed);
            if (!charge.reachable || !clearAbove(m, stone.y + 0.6f, none)) continue;
            if (lineCast(engine_, m + Vec3(0, stone.y - m.y + 0.3f, 0), stone + Vec3(0, 0.3f, 0))) continue;
            NavPath path = wayTo(from, m);
            if (path.status != NavPathStatus::Complete) continue;
            Leg second;
            if (!jumpLegFrom(stone, q, v, comeDown, knock, second, true)) continue;
            leg.corners = std::move(path.corners);
            leg.cost = pathLength(leg.corners) + r;
            leg.jump = true;
            leg.stepping = true;
            leg.holdFrames = charge.holdFrames;
            leg.goal = stone;
            leg.comeDown = stone.y;
            return true;
        }
    }
    return false;
}

void PlaytestBot::flyTo(const Vec3& goal, float comeDown) {
    // Turn towards the goal, and push the stick just enough to be over it when the feet come
    // down through its height.
    const Vec3 p = carrier_->position();
    const kockaskript& pet = *pet_;
    const float g = jumpModel().fall();
    float vy = pet.moveDirection.y;
    if (pet.grounded()) vy = std::max(vy, pet.jumpSpeedNew);  // about to launch
    const float d = vy * vy + 2 * g * (p.y - comeDown);
    const float t = d >= 0 && g > 0 ? (vy + std::sqrt(d)) / g : 0.05f;
    const float factor = pet.joystick ? pet.joystick->verticalSpeed : 1.2f;
    const float per = factor * std::max(1.0f, pet.speedCoefficient);
    const float want = glm::degrees(std::atan2(goal.x - p.x, goal.z - p.z));
    const float err = wrap180(want - carrier_->eulerAngles().y);
    const float forward = std::clamp(horizontal(p, goal) / std::max(t, 0.05f) / per, 0.0f, 1.0f);
    setStick(std::abs(err) > 60 ? 0.0f : forward, std::clamp(err / 20.0f, -1.0f, 1.0f));
}

NavPath PlaytestBot::wayTo(const Vec3& from, const Vec3& to) const {
    // Between two pieces of the mesh there is no way: no search needed to find that out.
    const int island = nav_->islandAt(from);
    if (island < 0 || island != nav_->islandAt(to)) return {};
    return nav_->findPath(from, to);
}

float PlaytestBot::remaining() const {
    if (!carrier_ || !haveLeg_) return 0;
    const Vec3 p = carrier_->position();
    // Rolling a ball: progress is the ball coming nearer its catcher.
    if (phase_ == Phase::Push && leg_.target.volume && !leg_.roll.empty()) {
        float sum = horizontal(volumeOf(*leg_.target.volume).center, leg_.roll[leg_.rollNext]);
        for (size_t i = leg_.rollNext + 1; i < leg_.roll.size(); ++i) sum += horizontal(leg_.roll[i], leg_.roll[i - 1]);
        return sum;
    }
    if (phase_ != Phase::Walk || leg_.next >= leg_.corners.size()) return glm::length(leg_.goal - p);
    float sum = glm::length(leg_.corners[leg_.next] - p);
    for (size_t i = leg_.next + 1; i < leg_.corners.size(); ++i)
        sum += glm::length(leg_.corners[i] - leg_.corners[i - 1]);
    return sum + (leg_.jump ? horizontal(leg_.corners.back(), leg_.goal) : 0);
}

void PlaytestBot::fail(const char* why) {
    if (!haveLeg_ || !leg_.target.object) return;
    const uint64_t key = leg_.target.object->creationOrder();
    const int n = ++failures_[key];
    const Vec3 p = carrier_->position(), g = leg_.target.object->transform().position();
    logf("playtest: {} at '{}' ({} of {}); the pet at ({:.2f}, {:.2f}, {:.2f}), it at ({:.2f}, {:.2f}, {:.2f})", why,
         leg_.target.object->name(), n, config_.failuresToGiveUp, p.x, p.y, p.z, g.x, g.y, g.z);
    if (n >= config_.failuresToGiveUp && !given_up_.count(key)) {
        given_up_[key] = true;
        const Volume v = leg_.target.volume ? volumeOf(*leg_.target.volume) : Volume{};
        stats_.unreachable.push_back({leg_.target.object->name(), questName(leg_.target.quest), v.center});
    }
    haveLeg_ = false;
}

void PlaytestBot::steer(const Vec3& aim, float cruise) {
    const Vec3 p = carrier_->position();
    const float want = glm::degrees(std::atan2(aim.x - p.x, aim.z - p.z));
    const float err = wrap180(want - carrier_->eulerAngles().y);
    const float turn = std::clamp(err / 20.0f, -1.0f, 1.0f);
    const float a = std::abs(err);
    const float forward = a > 70 ? 0.0f : (a > 30 ? 0.4f : cruise);
    setStick(forward, turn);
}

void PlaytestBot::setStick(float vertical, float horizontal) {
    JoystickKit& kit = engine_.module<JoystickKit>();
    kit.setHeldAxis(JoystickAxis::Vertical, vertical);
    kit.setHeldAxis(JoystickAxis::Horizontal, horizontal);
    // A player's thumb is on the stick while it is pushed.
    const bool drag = vertical != 0 || horizontal != 0;
    if (drag != stickDragged_) {
        if (Joystick* stick = kit.first()) {
            if (drag) stick->beginDrag();
            else stick->endDrag();
        }
        stickDragged_ = drag;
    }
}

void PlaytestBot::holdJump(bool on) {
    if (on == jumpHeld_) return;
    auto* button = engine_.findObjectOfType<JumpButton>();
    if (!button) return;
    if (on) button->hold();
    else button->release();
    jumpHeld_ = on;
}

void PlaytestBot::stop(std::string why) {
    if (!finished()) giveUp(std::move(why));
}

void autoplay(Engine& engine, PlaytestBot& bot, double dt, double limit, const std::function<bool()>& frame) {
    const double until = engine.time().time + limit;
    while (!bot.finished()) {
        if (engine.time().time >= until - 1e-9) {
            bot.stop(fmt::format("the level did not end within {:g} s of game time", limit));
            break;
        }
        bot.beforeFrame(dt);
        if (bot.finished()) break;
        if (!frame()) {
            bot.stop("the game was stopped");
            break;
        }
    }
    bot.releaseInputs();
}

void PlaytestBot::releaseInputs() {
    if (pet_ || stickDragged_) setStick(0, 0);
    holdJump(false);
}

}  // namespace pb::playtest
