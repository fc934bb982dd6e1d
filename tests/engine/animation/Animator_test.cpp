/*
 * Steps animators through small JSON graphs and compares the state names, normalised times,
 * transforms, sounds and log messages that come out. The fixture writes graphs and scenes into a
 * temporary folder once for the suite, and its tests each get a fresh engine reading that folder.
 * A test sets bools or calls play or crossFade, runs a fixed number of frames and reads the
 * result, so expected values follow from frames times `dt`. A transition taken by the graph
 * happens at the end of a frame, so the new state's time starts counting in the next. The last two
 * tests use the PAWBROOK_DATA folder instead.
 */
#include "engine/animation/Animator.h"
#include "QuietLog.h"
#include "engine/animation/AnimatorLibrary.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/scene/SceneManager.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>

using namespace pb;
namespace fs = std::filesystem;

// Stands in for a character controller: root motion arrives through its "move" operation.
class AnTestMover : public Component {
    PB_COMPONENT(AnTestMover)
public:
    // The sum shows how far root motion went, the count how often it was delivered; the count also
    // tells "called with zero" apart from "not called".
    Vec3 moved{0};
    int calls = 0;
    static void reflect(TypeBuilder<AnTestMover>& t) { t.op("move", &AnTestMover::move); }
    void move(Vec3 delta) {
        moved += delta;
        ++calls;
    }
};
// Tests refer to this type by its name as a string in `rootMotionTarget`, so renaming the class
// means changing that string too.
PB_REGISTER(AnTestMover);

namespace {

// The order of transitions matters: with `move` and `fast` both set, idle -> run and idle -> walk
// both fit, and run wins because it is listed first. Transitions without a "fade" switch within
// one frame, while those of Face take 0.3 s. Face names no default and starts in "calm", its first
// state.
constexpr const char* kLocomotion = R"({
  "parameters": { "move": false, "fast": false, "jump": false },
  "layers": [ { "name": "Base", "default": "idle",
    "states": [ { "name": "idle", "length": 1, "loop": true },
                { "name": "walk", "length": 1, "loop": true, "rootMotion": { "velocity": [0, 0, 2] } },
                { "name": "run", "length": 1, "loop": true },
                { "name": "jump", "length": 0.5 } ],
    "transitions": [
      { "from": "any", "to": "jump", "when": { "jump": true } },
      { "from": "idle", "to": "run", "when": { "move": true, "fast": true } },
      { "from": "idle", "to": "walk", "when": { "move": true } },
      { "from": "walk", "to": "run", "when": { "fast": true } },
      { "from": "walk", "to": "idle", "when": { "move": false } },
      { "from": "run", "to": "walk", "when": { "fast": false } },
      { "from": "run", "to": "idle", "when": { "move": false } },
      { "from": "jump", "to": "idle", "exitTime": 1 } ] },
    { "name": "Face", "states": [ { "name": "calm" }, { "name": "happy" } ],
      "transitions": [ { "from": "calm", "to": "happy", "when": { "jump": true }, "fade": 0.3 },
                       { "from": "happy", "to": "calm", "when": { "jump": false }, "fade": 0.3 } ] } ] })";

// Exit times are fractions of the state's length: a leaves at 0.5 of 1 s, b at 0.75 of 2 s, which
// is 1.5 s. Only the second transition also needs a bool, so the two show an exit time alone and
// one combined with a condition.
constexpr const char* kTimed = R"({
  "parameters": { "go": false },
  "layers": [ { "default": "a",
    "states": [ { "name": "a", "length": 1 }, { "name": "b", "length": 2, "loop": true }, { "name": "c", "length": 1 } ],
    "transitions": [ { "from": "a", "to": "b", "exitTime": 0.5 },
                     { "from": "b", "to": "c", "when": { "go": true }, "exitTime": 0.75, "fade": 0.2 } ] } ] })";

// The root motion keys hold the displacement since the start of the cycle, not a step from key to
// key: the last key (0, 1, 2) is the whole cycle's movement. Both states share the same keys and
// differ only in looping.
constexpr const char* kKeyed = R"({
  "layers": [ { "states": [
    { "name": "hop", "length": 1, "rootMotion": { "keys": [[0, [0, 0, 0]], [0.5, [0, 1, 0]], [1, [0, 1, 2]]] } },
    { "name": "hops", "length": 1, "loop": true, "rootMotion": { "keys": [[0, [0, 0, 0]], [0.5, [0, 1, 0]], [1, [0, 1, 2]]] } } ] } ] })";

// "sway" turns and lifts Body/Tail; "still" poses nothing; "puff" scales Body on a second layer.
constexpr const char* kPosed = R"({
  "parameters": { "go": false },
  "layers": [ { "default": "sway",
    "states": [ { "name": "sway", "length": 1, "loop": true, "tracks": {
                    "Body/Tail": { "rotation": [[0, [0, 0, 0]], [0.5, [0, 90, 0]]], "position": [[0, [0, 0, 0]], [0.5, [0, 1, 0]]] } } },
                { "name": "still", "length": 1, "loop": true } ],
    "transitions": [ { "from": "sway", "to": "still", "when": { "go": true }, "fade": 0.5 },
                     { "from": "still", "to": "sway", "when": { "go": false } } ] },
    { "name": "Over", "states": [ { "name": "puff", "length": 1, "tracks": {
        "Body": { "scale": [[0, [1, 1, 1]], [1, [2, 3, 4]]] }, "Nowhere": { "scale": [[0, [5, 5, 5]]] } } } ] } ] })";

// "trot" steps twice a loop; "hop" springs once at its start.
constexpr const char* kHeard = R"({
  "parameters": { "up": false },
  "layers": [ { "default": "trot",
    "states": [ { "name": "trot", "length": 1, "loop": true, "sounds": [[0.25, "step"], [0.75, "step"]] },
                { "name": "hop", "length": 0.5, "sounds": [[0, "spring"]] } ],
    "transitions": [ { "from": "trot", "to": "hop", "when": { "up": true }, "fade": 0.2 } ] } ] })";

// The folders are created first because an ofstream does not make them. The stream is a temporary,
// so the file is flushed and closed by the end of the statement and can be read straight after.
void writeFile(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p) << text;
}

// Compares component by component, so a failure shows which axis is off; `what` tells apart
// several checks in one test.
void expectNear(const Vec3& a, const Vec3& b, const char* what) {
    EXPECT_NEAR(a.x, b.x, 1e-4) << what;
    EXPECT_NEAR(a.y, b.y, 1e-4) << what;
    EXPECT_NEAR(a.z, b.z, 1e-4) << what;
}

// The members are built in order and destroyed in reverse, so `quiet_` exists before the engine
// and outlives it. The engine reads `dataDir()`, which the suite setup has filled before the first
// fixture is constructed.
class AnimatorTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        fs::path d = dataDir();
        writeFile(d / "animators/locomotion.json", kLocomotion);
        writeFile(d / "animators/timed.json", kTimed);
        writeFile(d / "animators/keyed.json", kKeyed);
        writeFile(d / "animators/posed.json", kPosed);
        writeFile(d / "animators/heard.json", kHeard);
        // The key "lenght" is misspelt on purpose: the tests expect the graph to be rejected with
        // an error naming that key and its place, `layers[0].states[0]`.
        writeFile(d / "animators/broken.json", R"({"layers": [ {"states": [ {"name": "a", "lenght": 1} ] } ] })");
        writeFile(d / "scenes/catalogue.json", R"({"scenes": ["good", "missing", "bad"]})");
        // A speed other than 1 lets the test see that the scene's value reached the component.
        writeFile(
            d / "scenes/good.json",
            R"({"objects": [{"name": "Dog", "components": [{"type": "Animator", "graph": "locomotion", "speed": 2}]}]})");
        // No file is written for "lcomotion", so this scene fails on a graph that does not exist,
        // while the next one fails on a graph that exists but does not parse.
        writeFile(d / "scenes/missing.json",
                  R"({"objects": [{"name": "Cat", "components": [{"type": "Animator", "graph": "lcomotion"}]}]})");
        writeFile(d / "scenes/bad.json",
                  R"({"objects": [{"name": "Eel", "components": [{"type": "Animator", "graph": "broken"}]}]})");
    }
    static void TearDownTestSuite() { fs::remove_all(dataDir()); }
    // The process id keeps test processes running at the same time out of each other's folder.
    // Within one process the path stays the same, so setup, engine and teardown agree on it.
    static std::string dataDir() {
        return (fs::path(::testing::TempDir()) / ("an_animator_data_" + std::to_string(::getpid()))).string();
    }

    // The log is a single instance shared by the whole process; without clearing it, a `contains`
    // check could be met by a message from an earlier test.
    void SetUp() override { Log::instance().clearHistory(); }
    pbtest::QuietLog quiet_;

    // The graph is given by name after the component exists, and no frame has run when this
    // returns, so a test can still change bools, speed or child objects first. The object's name
    // shows up in log messages as its path, such as "/Dog".
    Animator* make(const std::string& graph, const std::string& name = "Dog") {
        GameObject* g = engine.createObject(name);
        auto* a = g->addComponent<Animator>();
        a->graph = graph;
        return a;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine.frame(dt);
    }

    // Seconds per frame. Tests that need finer or binary-exact steps assign it before their first
    // call to `frames`.
    double dt = 0.1;
    Engine engine{EngineConfig{dataDir(), 1, true}};
};

// Runs scripts of bool changes against the locomotion graph, with a new animator for each script.
// Steps build on one another: bools set in one step stay set in the later ones.
TEST_F(AnimatorTest, TransitionsFollowTheBools) {
    struct Step {
        std::vector<std::pair<const char*, bool>> set;
        int frames;
        const char* expected;
    };
    // In the last case jump is entered at the end of its frame with time 0. Four more frames bring
    // it to 0.4 s of its 0.5 s, the fifth reaches exit time 1. The result is "idle" and not
    // "walk", although `move` is still true, because the layer takes one transition in that frame.
    struct Case {
        const char* name;
        std::vector<Step> steps;
    } cases[] = {
        {"starts in the default state", {{{}, 3, "idle"}}},
        {"one condition", {{{{"move", true}}, 1, "walk"}}},
        {"a condition alone does not move a state it does not leave", {{{{"fast", true}}, 3, "idle"}}},
        {"both conditions of one transition, the first that fits wins", {{{{"move", true}, {"fast", true}}, 1, "run"}}},
        {"a false condition leads back", {{{{"move", true}}, 1, "walk"}, {{{"move", false}}, 1, "idle"}}},
        {"walk then run then walk",
         {{{{"move", true}}, 1, "walk"}, {{{"fast", true}}, 1, "run"}, {{{"fast", false}}, 1, "walk"}}},
        {"any state, and exit time back",
         {{{{"move", true}}, 1, "walk"},
          {{{"jump", true}, {"jump", false}}, 1, "walk"},
          {{{"jump", true}}, 1, "jump"},
          {{{"jump", false}}, 4, "jump"},
          {{}, 1, "idle"}}},
    };
    for (const Case& c : cases) {
        Animator* a = make("locomotion", c.name);
        for (size_t i = 0; i < c.steps.size(); ++i) {
            // The pairs are applied in order before a frame runs, so {"jump", true}, {"jump",
            // false} leaves the bool false when the conditions are looked at, and the short pulse
            // starts no jump.
            for (auto& [p, v] : c.steps[i].set) a->setBool(p, v);
            frames(c.steps[i].frames);
            EXPECT_EQ(a->currentState(), c.steps[i].expected) << c.name << ", step " << i;
        }
        engine.destroy(a->gameObject());
        frames(1);
    }
}

// The "any" transition still fits while `jump` is true, but must not lead from jump into jump.
TEST_F(AnimatorTest, AnAnyTransitionDoesNotRestartTheStateItLeadsTo) {
    Animator* a = make("locomotion");
    a->setBool("jump", true);
    frames(1);
    ASSERT_EQ(a->currentState(), "jump");
    frames(2);
    // Jump is entered at the end of the first frame; two more frames give 0.2 s of 0.5 s, so 0.4.
    // Re-entering it would have put the time back to 0.
    EXPECT_NEAR(a->normalizedTime(), 0.4, 1e-5) << "not restarted while jump stays true";
}

TEST_F(AnimatorTest, BoolsHaveDefaultsAndUnknownOnesAreLogged) {
    Animator* a = make("locomotion");
    EXPECT_FALSE(a->getBool("move"));
    a->setBool("move", true);
    EXPECT_TRUE(a->getBool("move"));
    // A misspelt name is not added as a new parameter: the call logs an error, and reading the
    // name afterwards gives false.
    a->setBool("mvoe", true);
    EXPECT_FALSE(a->getBool("mvoe"));
    EXPECT_TRUE(Log::instance().contains("animator /Dog: graph locomotion has no parameter \"mvoe\""));
}

// With frames of 0.1 s, state a (1 s long) reaches its exit time 0.5 at the fifth frame and leaves
// without a condition.
TEST_F(AnimatorTest, ExitTimesWaitForTheirNormalizedTime) {
    Animator* a = make("timed");
    frames(4);
    EXPECT_EQ(a->currentState(), "a");
    EXPECT_NEAR(a->normalizedTime(), 0.4, 1e-5);
    frames(1);
    EXPECT_EQ(a->currentState(), "b") << "at normalized time 0.5";

    // b -> c needs go and three quarters of b (1.5 s): the condition alone is not enough.
    a->setBool("go", true);
    // Fourteen frames are 1.4 s of b's 2 s, normalised 0.7, just short of the 0.75 it waits for.
    frames(14);
    EXPECT_EQ(a->currentState(), "b");
    EXPECT_FALSE(a->inTransition());
    // The fifteenth frame reaches 1.5 s. This transition has a fade, so b remains the current
    // state for now and c is reported as the next one.
    frames(1);
    EXPECT_TRUE(a->inTransition());
    EXPECT_EQ(a->nextState(), "c");
}

// A fade of 0.25 s at 0.05 s a frame takes five frames. Unlike a transition taken at the end of a
// frame, `crossFade` is called between frames, so the very next frame already counts towards the
// fade.
TEST_F(AnimatorTest, CrossFadeEndsInTheTarget) {
    dt = 0.05;
    Animator* a = make("locomotion");
    a->setBool("move", true);  // so that walk stays once reached
    ASSERT_TRUE(a->crossFade("walk", 0.25f));
    frames(4);
    EXPECT_TRUE(a->inTransition());
    EXPECT_EQ(a->currentState(), "idle");
    EXPECT_EQ(a->nextState(), "walk");
    frames(1);
    EXPECT_FALSE(a->inTransition());
    EXPECT_EQ(a->currentState(), "walk");
    // Walk is 1 s long and has been running since the fade began, so its time is 0.25 and not 0
    // when it becomes the current state.
    EXPECT_NEAR(a->normalizedTime(), 0.25, 1e-5) << "the target played through the fade";
    EXPECT_EQ(a->nextState(), "");
}

// Uses the Face layer, whose fades last 0.3 s, or three frames. The first frame starts calm ->
// happy, and the following three carry it through.
TEST_F(AnimatorTest, TransitionsWaitForAFadeToEnd) {
    Animator* a = make("locomotion");
    a->setBool("jump", true);
    frames(1);
    ASSERT_EQ(a->currentState(1), "calm");
    ASSERT_EQ(a->nextState(1), "happy");
    a->setBool("jump", false);  // happy -> calm would now fit, but the fade is not interrupted
    frames(2);
    EXPECT_EQ(a->currentState(1), "calm");
    EXPECT_EQ(a->nextState(1), "happy");
    // In this one frame the fade finishes, happy becomes current, and the waiting transition back
    // to calm starts. Jump in the base layer is at 0.3 s of 0.5 s then, so it has not yet left.
    frames(1);
    EXPECT_EQ(a->currentState(1), "happy") << "the fade ended after 0.3 s";
    EXPECT_EQ(a->nextState(1), "calm") << "and only then was the way back taken";
    EXPECT_EQ(a->currentState(0), "jump") << "layers run side by side";
}

TEST_F(AnimatorTest, PlayingSwitchesAtOnceAndUnknownStatesAreRefused) {
    Animator* a = make("locomotion");
    frames(3);
    // The state is read without running a frame. With `fast` false, run would leave for walk in
    // the next one.
    EXPECT_TRUE(a->play("run"));
    EXPECT_EQ(a->currentState(), "run");
    EXPECT_FLOAT_EQ(a->normalizedTime(), 0);
    EXPECT_FALSE(a->play("fly"));
    EXPECT_TRUE(Log::instance().contains("graph locomotion has no state \"fly\" in layer 0"));
    // A layer index out of range is refused like an unknown state: `play` returns false and the
    // base layer keeps its state, while `currentState` gives an empty name.
    EXPECT_FALSE(a->play("idle", 7));
    EXPECT_EQ(a->currentState(), "run");
    EXPECT_EQ(a->currentState(7), "");
    EXPECT_EQ(a->layerCount(), 2);
}

// A state can be entered part-way: a looping one keeps counting its cycles, a one-shot entered
// past its end leaves through its exit-time transition on the next frame.
TEST_F(AnimatorTest, PlayingFromANormalisedTime) {
    Animator* a = make("locomotion");
    frames(1);
    const struct {
        const char* state;
        // `from` is what is passed in, `reported` what is read back before a frame runs. The 3.0
        // for run is not wrapped to 0, and the negative start for walk is clamped to 0.
        float from, reported;
    } cases[] = {{"walk", 0.25f, 0.25f}, {"run", 3.0f, 3.0f}, {"jump", 0.5f, 0.5f}, {"walk", -2.0f, 0.0f}};
    for (const auto& c : cases) {
        ASSERT_TRUE(a->play(c.state, 0, c.from)) << c.state;
        EXPECT_EQ(a->currentState(), c.state);
        EXPECT_FLOAT_EQ(a->normalizedTime(), c.reported) << c.state << " from " << c.from;
    }
    // Three times the length of a one-shot is already past its exit time 1, so the next frame's
    // check sends it to idle.
    ASSERT_TRUE(a->play("jump", 0, 3.0f));
    a->setBool("jump", false);
    frames(1);
    EXPECT_EQ(a->currentState(), "idle") << "a one-shot entered after its end is done";
    EXPECT_FALSE(a->play("fly", 0, 3.0f));
}

// State b is 2 s long, so the expected value is frames * 0.1 * speed / 2. At speed 2, 25 frames
// give 5 s, or 2.5 cycles, with whole cycles kept in the count. Speed -1 leaves the time at 0 and
// does not play backwards.
TEST_F(AnimatorTest, PlaybackSpeedScalesTime) {
    struct Case {
        float speed;
        int frames;
        float normalized;
    } cases[] = {{1, 5, 0.25f}, {2, 5, 0.5f}, {0.5f, 4, 0.1f}, {2, 25, 2.5f}, {0, 9, 0}, {-1, 3, 0}};
    for (const Case& c : cases) {
        Animator* a = make("timed");  // b loops for 2 s and leaves only when told
        a->speed = c.speed;
        a->play("b");
        frames(c.frames);
        EXPECT_NEAR(a->normalizedTime(), c.normalized, 1e-5) << "speed " << c.speed;
        engine.destroy(a->gameObject());
    }
    Animator* a = make("timed");
    a->speed = 2;
    // Two frames at double speed are 0.4 s, below a's exit time 0.5; the third makes it 0.6 and a
    // leaves.
    frames(2);
    EXPECT_EQ(a->currentState(), "a");
    frames(1);
    EXPECT_EQ(a->currentState(), "b") << "exit time reached twice as soon";
}

TEST_F(AnimatorTest, RootMotionGoesThroughTheMoverOrTheTransform) {
    // walk moves 2 units a second along the object's forward; the object faces +x.
    Animator* viaTransform = make("locomotion", "T");
    // Three animators play the same walk and differ only in where the motion goes: to their own
    // transform, to a component named by `rootMotionTarget`, or nowhere.
    Animator* viaMover = make("locomotion", "M");
    Animator* off = make("locomotion", "Off");
    auto* mover = viaMover->gameObject()->addComponent<AnTestMover>();
    viaMover->rootMotionTarget = "AnTestMover";
    for (Animator* a : {viaTransform, viaMover, off}) {
        a->applyRootMotion = a != off;
        // Keeps walk from leading back to idle while the frames run.
        a->setBool("move", true);
        // A turn of 90 degrees about y takes the forward axis from +z to +x, so the check also
        // proves that the velocity is read in the object's own space.
        a->transform().setEulerAngles(Vec3(0, 90, 0));
        a->play("walk");
    }
    // Ten frames of 0.1 s at 2 units a second make 2 units.
    frames(10);
    expectNear(viaTransform->transform().position(), Vec3(2, 0, 0), "transform");
    expectNear(mover->moved, Vec3(2, 0, 0), "mover");
    // One call per frame, each with that frame's share, rather than a single call with the total.
    EXPECT_EQ(mover->calls, 10);
    expectNear(viaMover->transform().position(), Vec3(0), "the mover decides; the animator leaves the transform alone");
    expectNear(off->transform().position(), Vec3(0), "root motion off");

    // Idle has no root motion: nothing moves, and the mover is not called.
    viaMover->setBool("move", false);
    viaMover->play("idle");
    frames(5);
    EXPECT_EQ(mover->calls, 10);
}

// Between keys the displacement is linear: hop after 0.2 s is 0.4 of the way to the key at 0.5 s,
// so y is 0.4. Looping adds up: hops after 1.5 s has the full cycle (0, 1, 2) plus half a cycle
// (0, 1, 0), which gives (0, 2, 2).
TEST_F(AnimatorTest, RootMotionKeysAndLoops) {
    struct Case {
        const char* state;
        int frames;
        Vec3 position;
    } cases[] = {
        {"hop", 2, {0, 0.4f, 0}}, {"hop", 5, {0, 1, 0}},
        {"hop", 10, {0, 1, 2}},   {"hop", 20, {0, 1, 2}},  // a state that does not loop stays at its end
        {"hops", 15, {0, 2, 2}},                           // one cycle's displacement, then half of the next
    };
    for (const Case& c : cases) {
        Animator* a = make("keyed");
        a->applyRootMotion = true;
        a->play(c.state);
        frames(c.frames);
        expectNear(a->transform().position(), c.position, c.state);
        engine.destroy(a->gameObject());
    }
}

// Several frames and a call to `play` give a rejected graph repeated chances to log its error
// again.
TEST_F(AnimatorTest, BadGraphsAreLoggedOnceAndTheAnimatorStaysIdle) {
    Animator* a = make("broken");
    frames(3);
    EXPECT_EQ(a->currentState(), "");
    EXPECT_FALSE(a->play("a"));
    std::string expected = dataDir() + "/animators/broken.json: layers[0].states[0]: unknown key \"lenght\"";
    EXPECT_TRUE(Log::instance().contains(expected)) << Log::instance().history();
    std::string history = Log::instance().history();
    // The first and last occurrence are at the same place only when there is one. Both searches
    // would also agree if there were none, so the check that the message is present has to come
    // first.
    EXPECT_EQ(history.find(expected), history.rfind(expected)) << "logged once";

    a->graph = "locomotion";  // a new name binds afresh
    frames(1);
    EXPECT_EQ(a->currentState(), "idle");
}

TEST_F(AnimatorTest, ScenesFailToLoadWhenTheGraphIsMissingOrBad) {
    ASSERT_TRUE(engine.scenes().loadCatalogue());
    ASSERT_TRUE(engine.scenes().loadSceneNow("good"));
    auto* dog = engine.find("Dog")->getComponent<Animator>();
    EXPECT_FLOAT_EQ(dog->speed, 2);
    // No frame has run since loading, so the graph is already bound and in its default state when
    // the load returns.
    EXPECT_EQ(dog->currentState(), "idle");

    struct Case {
        const char* scene;
        std::string error;
    } cases[] = {
        {"missing",
         "missing.json: /Cat: Animator: graph \"lcomotion\": no such file " + dataDir() + "/animators/lcomotion.json"},
        {"bad", "bad.json: /Eel: Animator: graph \"broken\": " + dataDir() +
                    "/animators/broken.json: layers[0].states[0]: unknown key \"lenght\""},
    };
    // The good scene stays active throughout: a failed load must leave it in place. Clearing the
    // log makes the message found belong to this case.
    for (const Case& c : cases) {
        Log::instance().clearHistory();
        EXPECT_FALSE(engine.scenes().loadSceneNow(c.scene));
        EXPECT_TRUE(Log::instance().contains(c.error)) << Log::instance().history();
        EXPECT_EQ(engine.scenes().activeScene().name, "good");
    }
}

// Names that climb out of the folder, are absolute or begin with a dot are refused before a file
// is looked for, as the message about the name shows. A plain name gives a graph.
TEST_F(AnimatorTest, GraphNamesAreFileNamesWithoutFolders) {
    std::string error;
    for (const char* name : {"../animators/locomotion", "/etc/passwd", ".hidden", ""}) {
        EXPECT_EQ(engine.module<AnimatorLibrary>().get(name, error), nullptr) << name;
        EXPECT_NE(error.find("is not a plain file name"), std::string::npos) << name << ": " << error;
    }
    EXPECT_NE(engine.module<AnimatorLibrary>().get("locomotion", error), nullptr) << error;
}

// The tracks are offsets from the pose the parts had before the first frame, and paths such as
// "Body/Tail" start below the animator's object. The graph also has a track for "Nowhere", which
// matches no object here; the other tracks still work.
TEST_F(AnimatorTest, TracksPoseThePartsAroundTheirRestPose) {
    dt = 0.25;
    Animator* a = make("posed");
    GameObject* body = engine.createObject("Body", a->gameObject());
    GameObject* tail = engine.createObject("Tail", body);
    // These values must be set before the first frame, because the expectations below treat them
    // as the rest pose. They differ from the defaults, so a track that replaced the rest pose
    // would be caught.
    body->transform().setLocalScale(Vec3(2));
    tail->transform().setLocalPosition(Vec3(0, 0, -1));
    tail->transform().setLocalEulerAngles(Vec3(-40, 0, 0));
    const Quat tailRest = tail->transform().localRotation();

    frames(2);  // half a second of sway: its second key
    expectNear(tail->transform().localPosition(), Vec3(0, 1, -1), "the offset is added to the rest position");
    // The order of the product matters: the track's turn is applied in the tail's own rested
    // frame.
    Quat expected = tailRest * quatFromEuler(Vec3(0, 90, 0));
    // A quaternion and its negative are the same rotation, so the absolute value of the dot
    // product is compared with 1.
    EXPECT_NEAR(std::abs(glm::dot(tail->transform().localRotation(), expected)), 1, 1e-5)
        << "turned after the rest rotation";
    // At 0.5 s of puff's 1 s the scale is (1.5, 2, 2.5), which multiplies the rest scale of 2 to
    // (3, 4, 5).
    expectNear(body->transform().localScale(), Vec3(2 * 1.5f, 2 * 2, 2 * 2.5f),
               "the second layer scales the rest scale, halfway through its keys");

    // Fade half a second into "still", which poses nothing: the tail eases back to rest.
    a->setBool("go", true);
    frames(1);  // the transition is taken at the end of this frame
    ASSERT_TRUE(a->inTransition());
    // Sway is now at 1 s and has looped to its first key, where its offsets are zero, so the blend
    // with "still" is at rest whatever the weights are.
    frames(1);  // halfway through the fade; sway is back at its first key
    expectNear(tail->transform().localPosition(), Vec3(0, 0, -1), "both poses at rest");
    frames(1);
    EXPECT_EQ(a->currentState(), "still");
    expectNear(tail->transform().localPosition(), Vec3(0, 0, -1), "held at rest after the fade");
    EXPECT_NEAR(std::abs(glm::dot(tail->transform().localRotation(), tailRest)), 1, 1e-5);
}

// Frames of 0.125 s divide both the 0.5 s fade and the 0.5 s between sway's keys into quarters,
// and are exact in binary.
TEST_F(AnimatorTest, AFadeBlendsTheTwoPosesByItsProgress) {
    dt = 0.125;
    Animator* a = make("posed");
    GameObject* tail = engine.createObject("Tail", engine.createObject("Body", a->gameObject()));
    frames(4);  // sway at its second key: lifted by 1
    expectNear(tail->transform().localPosition(), Vec3(0, 1, 0), "sway's key");
    ASSERT_TRUE(a->crossFade("still", 0.5f));
    // Sway goes on during the fade (towards its first key), weighted by 1 - progress.
    struct Step {
        double progress;
        // After the last key a looping track heads back to its first, eased by 3t² - 2t³ instead
        // of in a straight line. A quarter of the way that is 0.15625, so the lift is 1 - 0.15625
        // = 0.84375. Weighted by 1 - 0.25, the tail is then at about 0.633.
        float swayLift;
    } steps[] = {{0.25, 0.84375f}, {0.5, 0.5f}, {0.75, 0.15625f}};
    for (const Step& s : steps) {
        frames(1);
        EXPECT_NEAR(tail->transform().localPosition().y, (1 - s.progress) * s.swayLift, 1e-4) << s.progress;
    }
}

TEST_F(AnimatorTest, StatesPlayTheirSoundsAsTheirTimePassesThem) {
    dt = 0.1;
    // Both clips are defined here so that the sound names used in the graph are known to the
    // mixer.
    engine.module<AudioMixer>().defineClip("step", 0.1f);
    engine.module<AudioMixer>().defineClip("spring", 0.3f);
    Animator* a = make("heard");
    a->gameObject()->addComponent<AudioSource>();
    auto heard = [&] {
        std::vector<std::string> out;
        for (const Voice& v : engine.module<AudioMixer>().voices()) out.push_back(v.clip);
        return out;
    };
    // Counts started sounds instead of listing the playing ones, as a step lasts only 0.1 s and is
    // over long before the 25 frames are.
    const uint64_t before = engine.module<AudioMixer>().startedCount();
    frames(25);  // 2.5 loops of trot: steps at 0.25, 0.75, 1.25, 1.75, 2.25
    EXPECT_EQ(engine.module<AudioMixer>().startedCount() - before, 5u);
    // Into the hop: its spring sounds once, at the start of the fade that enters it.
    a->setBool("up", true);
    frames(1);
    ASSERT_TRUE(a->inTransition());
    // Taken after the frame that started the fade but before hop has advanced. Its sound at time 0
    // starts in the next frame and so falls into the difference.
    const uint64_t atFade = engine.module<AudioMixer>().startedCount();
    frames(1);
    EXPECT_EQ(heard().back(), "spring");
    // Trot would pass its step at 0.75 during the 0.2 s fade. The total of one therefore shows
    // that the state being left makes no more sounds, and that hop, held at its end, does not
    // repeat its own.
    frames(10);
    EXPECT_EQ(engine.module<AudioMixer>().startedCount() - atFade, 1u) << "the hop does not loop, nor trot go on";
}

TEST(AnimatorData, TheWalkerGraphWalksWhenMoveIsSet) {
    pbtest::QuietLog quiet;
    Engine engine{EngineConfig{PAWBROOK_DATA, 1, true}};
    auto* a = engine.createObject("Walker")->addComponent<Animator>();
    a->graph = "walker";
    // No frame has run yet: the graph is already available when asked for, and its bools and
    // default state can be read.
    ASSERT_NE(a->graphData(), nullptr);
    EXPECT_EQ(a->currentState(), "idle");
    EXPECT_FALSE(a->getBool("move"));
    a->setBool("move", true);
    // Half a second at 60 frames a second, which leaves room for a fade between the two states.
    for (int i = 0; i < 30; ++i) engine.frame(1.0 / 60);
    EXPECT_EQ(a->currentState(), "walk");
    a->setBool("move", false);
    for (int i = 0; i < 30; ++i) engine.frame(1.0 / 60);
    EXPECT_EQ(a->currentState(), "idle");
}

// Guards the match between the pose names, the track paths and the person's object tree: renaming
// a part in one place and not the other makes a path lookup fail here.
TEST(AnimatorData, APersonPlaysEveryPoseOnItsOwnParts) {
    pbtest::QuietLog quiet;
    Engine engine{EngineConfig{PAWBROOK_DATA, 1, true}};
    GameObject* person = engine.scenes().instantiate("person");
    ASSERT_NE(person, nullptr) << Log::instance().history();
    auto* a = person->getComponent<Animator>();
    ASSERT_NE(a, nullptr);
    const AnimatorGraph* g = a->graphData();
    ASSERT_NE(g, nullptr) << Log::instance().history();
    for (const char* pose : {"Standidle", "Sitidle", "Lookaround", "Duck", "Work_computer", "Idle1", "MOVE"}) {
        int i = g->layers[0].stateIndex(pose);
        // A missing pose must stop the test here, since a negative index cast to size_t below
        // would become a huge one.
        ASSERT_GE(i, 0) << pose;
        const AnimatorState& s = g->layers[0].states[static_cast<size_t>(i)];
        EXPECT_FALSE(s.tracks.empty()) << pose;
        for (const PoseTrack& t : s.tracks)
            EXPECT_NE(person->transform().find(t.path), nullptr) << pose << ": " << t.path;
    }
    // Sitting brings the head down.
    GameObject* head = person->transform().find("head") ? &person->transform().find("head")->gameObject() : nullptr;
    ASSERT_NE(head, nullptr);
    // Read before any frame of this test runs, so it is the height the person was instantiated
    // with.
    const float standing = head->transform().localPosition().y;
    ASSERT_TRUE(a->crossFade("Sitidle", 0.2f));
    // The 0.5 s is longer than the 0.2 s fade, so the head is measured in the sitting pose and not
    // in a blend.
    for (int i = 0; i < 30; ++i) engine.frame(1.0 / 60);
    EXPECT_LT(head->transform().localPosition().y, standing - 0.3f);
}

}  // namespace
