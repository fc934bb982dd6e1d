/*
 * Runs small scripts against a live engine and checks both the report and the state the game is
 * left in. The fixture writes a data folder once for the suite and gives a test its own engine
 * with Rex and Tom; play() builds a runner, lets the test extend it, loads the script and runs it
 * only if it parsed. Parse errors go to the error stream and keep the whole script from running,
 * while failures at run time go to the output, count in the summary and let the script go on.
 * Scripts played in one test share its engine.
 */
#include "engine/scenario/ScenarioRunner.h"
#include "TempPath.h"
#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/prefs/PrefStore.h"
#include "engine/scenario/ScriptError.h"
#include "engine/scenario/Selector.h"
#include "engine/scene/SceneManager.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace pb;
using namespace pb::scenario;
namespace fs = std::filesystem;

namespace {

// Gives scripts something to read, change and call. The operations take no argument, an int, a
// string or an object, so that argument checks have different kinds to work on, and updates and
// begun show whether frames ran.
class RnTestPet : public Component {
    PB_COMPONENT(RnTestPet)
public:
    int count = 0;
    int updates = 0;
    bool begun = false;
    std::string label;
    Ref<GameObject> buddy;

    // Fields are reached by `set` and `expect field`, operations by `call` and `send`; a name not
    // listed here is an error for the script, as `nope` and `fly` are below.
    static void reflect(TypeBuilder<RnTestPet>& t) {
        t.field("count", &RnTestPet::count)
            .field("updates", &RnTestPet::updates)
            .field("begun", &RnTestPet::begun)
            .field("label", &RnTestPet::label)
            .field("buddy", &RnTestPet::buddy)
            .op("increment", &RnTestPet::increment)
            .op("add", &RnTestPet::add)
            .op("rename", &RnTestPet::rename)
            .op("follow", &RnTestPet::follow)
            .op("shout", &RnTestPet::shout)
            .op("quitGame", &RnTestPet::quitGame);
    }

    void start() override { begun = true; }
    void update() override { ++updates; }
    void increment() { ++count; }
    void add(int n) { count += n; }
    void rename(const std::string& n) { gameObject()->setName(n); }
    void follow(GameObject* g) { buddy = g; }
    void shout() { logf("rntest {} shouts {}", name(), count); }
    void quitGame() { engine().quit(); }
};
PB_REGISTER(RnTestPet);

void writeFile(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // ready for the next reader.
    std::ofstream(p) << text;
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    // getline drops the line ends, so a closing newline adds no empty last line, and empty text
    // gives an empty list.
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

struct Played {
    bool parsed = false;
    // Stays -1 when the script did not parse, so it cannot be taken for the 0 of a pass or the 1
    // of a failure.
    int code = -1;
    std::vector<std::string> out;
    std::vector<std::string> err;
};

// A data folder with two small scenes and a prefab, and a scene built in code: Rex (tag Pet)
// and Tom, each with an RnTestPet.
class RunnerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The process id keeps test programs running side by side from writing to, or removing,
        // one another's folder.
        dataDir() = (fs::path(::testing::TempDir()) / ("rn_runner_data_" + std::to_string(::getpid()))).string();
        fs::path d = dataDir();
        writeFile(d / "scenes/catalogue.json", R"({"scenes": ["first", "second"]})");
        writeFile(d / "scenes/first.json",
                  R"({"objects": [{"name": "Rex", "components": [{"type": "RnTestPet", "count": 1}]}]})");
        writeFile(d / "scenes/second.json",
                  R"({"objects": [{"name": "Den", "children": [{"name": "Bed", "active": false}]},
                                  {"name": "Ivy", "components": [{"type": "RnTestPet", "label": "ivy"}]}]})");
        writeFile(d / "prefabs/box.json", R"({"name": "Box", "components": [{"type": "RnTestPet", "count": 4}]})");
    }
    static void TearDownTestSuite() { fs::remove_all(dataDir()); }
    static std::string& dataDir() {
        // A static inside a function needs no definition outside the class, and it keeps the path
        // from set-up to tear-down of the suite.
        static std::string dir;
        return dir;
    }

    RunnerTest() {
        Log::instance().clearHistory();  // `log` checks must see this test's lines only
        EXPECT_TRUE(engine.scenes().loadCatalogue());
        rex = engine.createObject("Rex");
        rex->setTag("Pet");
        // Rex starts at 2, unlike the 1 in first.json, so the count tells whether he came from
        // code or from the scene file.
        rex->addComponent<RnTestPet>()->count = 2;
        tom = engine.createObject("Tom");
        tom->addComponent<RnTestPet>();
    }

    Played play(const std::string& script, double dt = 0.1) {
        std::ostringstream out, err;
        ScenarioRunner runner(engine, dt, out, err);
        // Has to come before load(): the names of commands and expressions are looked up while
        // parsing, where an unknown one is an error.
        if (extend) extend(runner);
        Played p;
        p.parsed = runner.load(script, "t.scn");
        if (p.parsed) p.code = runner.run();
        p.out = lines(out.str());
        p.err = lines(err.str());
        return p;
    }

    int count(GameObject* g) { return g->getComponent<RnTestPet>()->count; }

    Engine engine{EngineConfig{dataDir(), 1, true}};
    GameObject* rex = nullptr;
    GameObject* tom = nullptr;
    std::function<void(ScenarioRunner&)> extend;
};

using Lines = std::vector<std::string>;

TEST_F(RunnerTest, ReportsFailuresAndErrorsAndGoesOn) {
    // Failed checks and errors count alike: 2 FAIL and 7 ERROR make the 9 failed, and the run
    // still reaches its last line. Only checks count as passed, so the print and the one call that
    // worked add nothing to the 2. A trailing comment is left out of the reported text.
    Played p = play(
        "expect field Rex RnTestPet.count == 2\n"
        "expect field Rex RnTestPet.count > 5   # too few\n"
        "print name tag:Pet\n"
        "expect field Rex RnTestPet.nope == 1\n"
        "call Nobody RnTestPet.increment\n"
        "call Rex RnTestPet.fly\n"
        "call Rex RnTestPet.add\n"
        "call Rex RnTestPet.increment 3\n"
        "call Rex RnTestPet.add \"x\"\n"
        "call Tom RnTestPet.add 3\n"
        "send Rex nothingListens\n"
        "expect field Tom RnTestPet.count == 3\n"
        "expect name tag:Pet != Rex\n");
    ASSERT_TRUE(p.parsed);
    EXPECT_EQ(p.code, 1);
    EXPECT_EQ(p.out, (Lines{
                         "FAIL t.scn:2: expect field Rex RnTestPet.count > 5 (got 2)",
                         "name tag:Pet = \"Rex\"",
                         "ERROR t.scn:4: RnTestPet has no field 'nope'",
                         "ERROR t.scn:5: no object matches 'Nobody'",
                         "ERROR t.scn:6: RnTestPet has no operation 'fly'",
                         "ERROR t.scn:7: RnTestPet.add needs an argument (int)",
                         "ERROR t.scn:8: RnTestPet.increment takes no argument",
                         "ERROR t.scn:9: 'x' does not fit RnTestPet.add (int)",
                         "ERROR t.scn:11: nothing on 'Rex' received 'nothingListens'",
                         "FAIL t.scn:13: expect name tag:Pet != Rex (got \"Rex\")",
                         "2 passed, 9 failed",
                     }));
    EXPECT_TRUE(p.err.empty());
    EXPECT_EQ(count(rex), 2);
    EXPECT_EQ(count(tom), 3);
}

TEST_F(RunnerTest, PassesWhenEveryCheckHolds) {
    Played p = play("expect count type:RnTestPet == 2\nexpect scene == \"\"\n");
    EXPECT_EQ(p.code, 0);
    EXPECT_EQ(p.out, (Lines{"2 passed, 0 failed"}));
    EXPECT_EQ(play("# nothing to do\n").out, (Lines{"0 passed, 0 failed"}));
}

TEST_F(RunnerTest, RejectsAScriptThatDoesNotParseBeforeRunningAnyOfIt) {
    // The first and last lines are valid and would raise Rex's count and move the clock; the
    // checks at the end show that neither ran. Parsing goes on after an error, so the 15 bad lines
    // in between are reported in one go.
    Played p = play(
        "call Rex RnTestPet.increment\n"
        "jump Rex\n"
        "frames\n"
        "frames two\n"
        "wait -1\n"
        "expect field Rex RnTestPet.count = 3\n"
        "expect nonsense Rex == 3\n"
        "expect active == true\n"
        "call Rex#0 RnTestPet.increment\n"
        "call Rex RnTestPet\n"
        "set Rex RnTestNoSuchType.x 1\n"
        "say \"open\n"
        "pref set int coins lots\n"
        "pref get coins\n"
        "activate Rex maybe\n"
        "print\n"
        "frames 1\n");
    EXPECT_FALSE(p.parsed);
    EXPECT_TRUE(p.out.empty());
    // Must end the test on a mismatch, because the loop below uses the index of an error to read
    // the expected list.
    ASSERT_EQ(p.err.size(), 15u);
    const char* expected[] = {
        "ERROR t.scn:2: unknown command 'jump'",
        "ERROR t.scn:3: command 'frames' takes 1 argument(s): frames N (got 0)",
        "ERROR t.scn:4: the frame count must be a whole number, got 'two'",
        "ERROR t.scn:5: the wait must not be negative",
        "ERROR t.scn:6: expect needs EXPR OP VALUE",
        "ERROR t.scn:7: unknown expression 'nonsense'",
        "ERROR t.scn:8: expression 'active' takes 1 argument(s): active OBJECT (got 0)",
        "ERROR t.scn:9: selector 'Rex#0': #N counts matches from 1",
        "ERROR t.scn:10: expected COMPONENT.OPERATION, got 'RnTestPet'",
        "ERROR t.scn:11: unknown component type 'RnTestNoSuchType'",
        "ERROR t.scn:12: unterminated quoted string",
        "ERROR t.scn:13: an int pref must be a whole number, got 'lots'",
        "ERROR t.scn:14: pref takes 'set' or 'delete', got 'get'",
        "ERROR t.scn:15: activate takes true or false, got 'maybe'",
        "ERROR t.scn:16: command 'print' takes at least 1 argument(s): print EXPR (got 0)",
    };
    for (size_t i = 0; i < p.err.size(); ++i)
        EXPECT_EQ(p.err[i].substr(0, std::string(expected[i]).size()), expected[i]) << p.err[i];
    EXPECT_EQ(count(rex), 2);
    EXPECT_EQ(engine.time().frameCount, 0u);
}

TEST_F(RunnerTest, ChangesTheGame) {
    // The lines build on one another: the rename turns Rex into Fido, whom the tag still finds. A
    // plain name or pattern skips hidden objects while a path finds them, so the hidden Fido does
    // not exist but /Fido does, and name:* counts only Tom. `move` takes a position or another
    // object.
    Played p = play(
        "set Rex RnTestPet.label \"good dog\"\n"
        "expect field Rex RnTestPet.label == \"good dog\"\n"
        "call Rex RnTestPet.follow Tom\n"
        "expect field Rex RnTestPet.buddy == Tom\n"
        "expect field Rex RnTestPet.buddy.name == Tom\n"
        "set Tom RnTestPet.buddy tag:Pet\n"
        "expect field Tom RnTestPet.buddy.RnTestPet.label == \"good dog\"\n"
        "send Rex rename Fido\n"
        "expect name tag:Pet == Fido\n"
        "activate Fido false\n"
        "expect exists Fido == false\n"
        "expect exists /Fido == true\n"
        "expect active /Fido == false\n"
        "expect count name:* == 1\n"
        "activate /Fido true\n"
        "move Tom 1,2,3\n"
        "move Fido Tom\n"
        "expect position Fido == 1,2,3\n"
        "expect field Fido RnTestPet.count == 2\n"
        "send Fido add 5\n"
        "expect field Fido RnTestPet.count == 7\n");
    EXPECT_EQ(p.out, (Lines{"12 passed, 0 failed"}));
    // Read from the engine directly, so a mistake shared by the script's commands and its checks
    // would still show.
    EXPECT_EQ(rex->name(), "Fido");
    EXPECT_EQ(rex->getComponent<RnTestPet>()->buddy.get(), tom);
    EXPECT_EQ(rex->transform().position(), Vec3(1, 2, 3));
}

TEST_F(RunnerTest, AdvancesFramesWhateverTheTimeScale) {
    // `wait` counts unscaled time: 0.5 s is 5 frames even at scale 0, where updates go from 3 to 8
    // while the clock stays at 0.3. At scale 2, 0.25 s rounds up to 3 frames that add 0.2 s
    // apiece, which gives 11 updates and a clock of 0.9.
    Played p = play(
        "frames 3\n"
        "expect field Rex RnTestPet.updates == 3\n"
        "expect time == 0.3\n"
        "timescale 0\n"
        "wait 0.5\n"
        "expect field Rex RnTestPet.updates == 8\n"
        "expect time == 0.3\n"
        "expect timescale == 0\n"
        "timescale 2\n"
        "wait 0.25\n"  // ceil(0.25 / 0.1) frames
        "expect field Rex RnTestPet.updates == 11\n"
        "expect time == 0.9\n"
        "wait 0\n"
        "expect field Rex RnTestPet.updates == 11\n");
    EXPECT_EQ(p.out, (Lines{"8 passed, 0 failed"}));
    EXPECT_EQ(engine.time().frameCount, 11u);
}

TEST_F(RunnerTest, IgnoresQuitUntilTheScriptEnds) {
    // The quit comes first, so the frames and checks after it show that the script outlives it;
    // the request is still standing at the end.
    Played p = play(
        "call Rex RnTestPet.quitGame\n"
        "frames 2\n"
        "call Rex RnTestPet.shout\n"
        "expect field Rex RnTestPet.updates == 2\n"
        "expect log contains \"quit requested\"\n"
        "expect log contains \"rntest Rex shouts 2\"\n"
        "expect log contains \"rntest Rex shouts 3\"\n");
    // The last check is meant to fail, since Rex shouted 2 and not 3; its report is compared only
    // up to the actual value.
    ASSERT_EQ(p.out.size(), 2u);
    EXPECT_TRUE(p.out[0].starts_with("FAIL t.scn:7: expect log contains \"rntest Rex shouts 3\" (got \"")) << p.out[0];
    EXPECT_EQ(p.out[1], "3 passed, 1 failed");
    EXPECT_TRUE(engine.quitRequested());
}

TEST_F(RunnerTest, CutsLongActualValuesShort) {
    // With its quotes the value is 1002 characters long. The report must stay under 400 yet give
    // that length; the second bracket closes the one before "got".
    std::string text(1000, 'a');
    rex->getComponent<RnTestPet>()->label = text;
    Played p = play("expect field Rex RnTestPet.label == b\n");
    ASSERT_EQ(p.out.size(), 2u);
    EXPECT_LT(p.out[0].size(), 400u);
    EXPECT_NE(p.out[0].find("(1002 characters))"), std::string::npos) << p.out[0];
}

TEST_F(RunnerTest, LoadsScenesAndSpawnsPrefabs) {
    // Loading replaces the objects built in the constructor, so rex and tom must not be used after
    // it. A scene is given by name or by its place in the catalogue, 0 being first. The new
    // objects have started by the next line. When `third` cannot be loaded, the current scene
    // stays.
    Played p = play(
        "load second\n"
        "expect scene == second\n"
        "expect exists Rex == false\n"
        "expect field Ivy RnTestPet.begun == true\n"
        "expect field Ivy RnTestPet.label == ivy\n"
        "expect active \"/Den/Bed\" == false\n"
        "expect exists Den/Bed == true\n"
        "load 0\n"
        "expect scene == first\n"
        "expect field Rex RnTestPet.count == 1\n"
        "spawn box Boxy\n"
        "spawn box\n"
        "expect field Boxy RnTestPet.count == 4\n"
        "expect count name:Box* == 2\n"
        "load third\n"
        "spawn crate\n"
        "expect scene == first\n");
    EXPECT_EQ(p.out, (Lines{"ERROR t.scn:15: cannot load scene 'third'",
                            "ERROR t.scn:16: cannot instantiate prefab 'crate'", "11 passed, 2 failed"}));
}

TEST_F(RunnerTest, ReadsAndWritesSavedState) {
    // A pref is read as the type it was set with: speed is a float, so reading it as an int gives
    // 0, as for a missing key. The string 007 keeps its zeros, which an int would lose.
    Played p = play(
        "pref set int coins 5\n"
        "pref set float speed 1.5\n"
        "pref set string name \"Rex the dog\"\n"
        "pref set string code 007\n"
        "expect pref int coins == 5\n"
        "expect pref float speed == 1.5\n"
        "expect pref string name == \"Rex the dog\"\n"
        "expect pref string code == 007\n"
        "expect pref int speed == 0\n"
        "expect haspref coins == true\n"
        "pref delete coins\n"
        "expect haspref coins == false\n"
        "expect pref int coins == 0\n"
        "prefs reset\n"
        "expect haspref name == false\n"
        "seed 42\n");
    EXPECT_EQ(p.out, (Lines{"9 passed, 0 failed"}));
    // The script did not delete speed by name, so its absence shows that the reset reaches keys
    // not named.
    EXPECT_FALSE(engine.prefs().hasKey("speed"));
    EXPECT_EQ(engine.random().seed(), 42u);
}

TEST_F(RunnerTest, TakesCommandsAndExpressionsFromOtherModules) {
    extend = [](ScenarioRunner& r) {
        // A command has a least and greatest number of arguments, a usage text for error messages,
        // and a function in two stages: the outer one runs at parsing, the inner one when the line
        // is played.
        r.addCommand("double", {1, 1, "OBJECT", [](const ScenarioRunner&, const Args& a) -> Action {
                                    // Parsed here, so that a bad selector stops the script before
                                    // it runs. The inner function takes a copy, as this scope is
                                    // gone by then.
                                    Selector target = Selector::parse(a[0].text);
                                    return [target](ScenarioRunner& run) {
                                        target.require(run.engine()).getComponent<RnTestPet>()->count *= 2;
                                    };
                                }});
        // An expression works in the same two stages but gives back a Value; the frame count is
        // cast to int32_t, the whole-number kind a Value holds.
        r.addExpression("frame", {0, 0, "", [](const ScenarioRunner&, const Args&) -> Evaluator {
                                      return [](ScenarioRunner& run) {
                                          return Value(static_cast<int32_t>(run.engine().time().frameCount));
                                      };
                                  }});
    };
    Played p = play("double Rex\ndouble Rex\nframes 2\nexpect frame == 2\nexpect field Rex RnTestPet.count == 8\n");
    EXPECT_EQ(p.out, (Lines{"2 passed, 0 failed"}));

    // A wrong number of arguments is caught from the limits alone, and the usage text goes into
    // the message.
    p = play("double\nprint frame 1\n");
    EXPECT_FALSE(p.parsed);
    EXPECT_EQ(p.err, (Lines{"ERROR t.scn:1: command 'double' takes 1 argument(s): double OBJECT (got 0)",
                            "ERROR t.scn:2: expression 'frame' takes 0 argument(s): frame (got 1)"}));
}

// A command of two words is found by both; the first word alone may still be another command.
TEST_F(RunnerTest, TakesCommandsOfTwoWords) {
    extend = [](ScenarioRunner& r) {
        // Builds the parsing function for one amount. The amount is copied down through both inner
        // functions, since adding() has returned before either is called.
        auto adding = [](int by) {
            return [by](const ScenarioRunner&, const Args& a) -> Action {
                Selector target = Selector::parse(a[0].text);
                return [target, by](ScenarioRunner& run) {
                    target.require(run.engine()).getComponent<RnTestPet>()->count += by;
                };
            };
        };
        // The amounts show which command ran: 2 + 10 + 100 + 1 is 113, and a mix-up would give
        // another sum.
        r.addCommand("pet feed", {1, 1, "OBJECT", adding(10)});
        r.addCommand("pet pat", {1, 1, "OBJECT", adding(100)});
        r.addCommand("pat", {1, 1, "OBJECT", adding(1)});
    };
    Played p = play("pet feed Rex\npet pat Rex\npat Rex\nexpect field Rex RnTestPet.count == 113\n");
    EXPECT_EQ(p.out, (Lines{"1 passed, 0 failed"}));

    // Where the first word opens known two-word commands, the unknown second word is named too. A
    // quoted "pet" does not join with feed.
    p = play("pet brush Rex\npet feed\npet\n\"pet\" feed Rex\n");
    EXPECT_FALSE(p.parsed);
    EXPECT_EQ(p.err, (Lines{"ERROR t.scn:1: unknown command 'pet brush'",
                            "ERROR t.scn:2: command 'pet feed' takes 1 argument(s): pet feed OBJECT (got 0)",
                            "ERROR t.scn:3: unknown command 'pet'", "ERROR t.scn:4: unknown command 'pet'"}));
}

// Values that could never work (a clock run out of range, infinity stored, a selector that
// cannot parse) are parse errors, so that nothing of the script runs.
TEST_F(RunnerTest, RejectsValuesThatCannotWorkBeforeRunningAnyOfIt) {
    // The last five lines lie at or inside the limits and must give no error, which is why the
    // whole error list is compared. The length 10 passed to std::string keeps the NUL in the text;
    // without it the string would end after "fr".
    Played p = play(
        "call Rex RnTestPet.increment\n"
        "timescale 1e300\n"
        "timescale 101\n"
        "wait 1e300\n"
        "pref set float speed 1e39\n"
        "pref set float speed -1e39\n"
        "move Rex 1e39,0,0\n"
        "move Rex 1,2\n"
        "call Rex RnTestPet.follow Rex#0\n"
        "call Rex RnTestPet.follow /\n"
        "call Rex RnTestPet.add 1e39\n" +
        std::string("fr\0ames 1\n", 10) +
        "timescale 100\n"
        "wait 1e6\n"
        "pref set float speed 3.4e38\n"
        "move Rex -1e38,0,1e38\n"
        "call Rex RnTestPet.follow null\n");
    EXPECT_FALSE(p.parsed);
    EXPECT_EQ(p.err, (Lines{
                         "ERROR t.scn:2: the time scale must be from 0 to 100, got '1e300'",
                         "ERROR t.scn:3: the time scale must be from 0 to 100, got '101'",
                         "ERROR t.scn:4: the wait of 1e300 s is more frames than a run can count",
                         "ERROR t.scn:5: a float pref must be a number within the float range, got '1e39'",
                         "ERROR t.scn:6: a float pref must be a number within the float range, got '-1e39'",
                         "ERROR t.scn:7: a position is x,y,z within the float range, got '1e39,0,0'",
                         "ERROR t.scn:8: a position is x,y,z within the float range, got '1,2'",
                         "ERROR t.scn:9: selector 'Rex#0': #N counts matches from 1",
                         "ERROR t.scn:10: selector '/': names no object",
                         "ERROR t.scn:11: '1e39' is beyond the float range (about ±3.4e38)",
                         "ERROR t.scn:12: a NUL byte at column 3",
                     }));
    EXPECT_EQ(count(rex), 2);
    EXPECT_EQ(engine.time().frameCount, 0u);
}

// A stop request (Ctrl-C, SIGTERM) ends the script between two frames, whichever command steps:
// the line running is reported, then the summary, and the run fails.
TEST_F(RunnerTest, AStopRequestEndsTheScriptBetweenFrames) {
    // The runner gets a pointer to this flag, which the frame hook raises in place of a signal.
    std::atomic<bool> stop{false};
    uint64_t stopAt = 0;
    engine.hooks().endOfFrame.push_back([&] {
        if (engine.time().frameCount >= stopAt) stop = true;
    });
    extend = [&](ScenarioRunner& r) { r.setStopFlag(&stop); };
    // When the flag goes up in the last frame of a line that finishes, the next line is reported,
    // as after `frames 2`. Checks passed before the stop still count. The rows share one engine,
    // so the one that needs Rex comes before those that load another scene.
    const struct {
        std::string script;
        uint64_t frames;  // after which the stop comes
        int line;         // the line reported
        int passed;
    } cases[] = {
        {"expect field Rex RnTestPet.count == 2\nframes 100000000\nexpect count Rex == 1\n", 5, 2, 1},
        {"wait 1e6\n", 3, 1, 0},
        {"frames 2\nload second\nexpect scene == second\n", 2, 2, 0},
        {"load second\nframes 100000000\n", 1, 2, 0},
    };
    for (const auto& c : cases) {
        // The row before left the flag up, which would stop this run early. The frame count goes
        // on as well, so frames are measured from start.
        stop = false;
        const uint64_t start = engine.time().frameCount;
        stopAt = start + c.frames;
        Played p = play(c.script);
        ASSERT_TRUE(p.parsed) << c.script;
        EXPECT_EQ(p.code, 1) << c.script;
        EXPECT_EQ(p.out, (Lines{"ERROR t.scn:" + std::to_string(c.line) +
                                    ": stopped by a signal; the rest of the script did not run",
                                std::to_string(c.passed) + " passed, 1 failed"}))
            << c.script;
        EXPECT_EQ(engine.time().frameCount - start, c.frames) << c.script;
    }
}

TEST_F(RunnerTest, ReportsAScriptThatIsAFolder) {
    std::ostringstream out, err;
    ScenarioRunner runner(engine, 0.1, out, err);
    EXPECT_FALSE(runner.loadFile(dataDir()));
    EXPECT_EQ(err.str(), "ERROR " + dataDir() + ": is a folder, not a script\n");
}

// Scripts are read within the data files' size limit, and only from regular files.
TEST_F(RunnerTest, RefusesAScriptTooLargeOrNotAFile) {
    const std::string huge = pbtest::uniqueTempPath("huge", ".scn");  // sparse: no time spent writing it
    std::ofstream(huge).put('#');
    // One byte past 64 MiB, 67108865 bytes, so the size alone is the reason for the refusal.
    std::filesystem::resize_file(huge, (64u << 20) + 1);
    // /dev/zero never ends, so it has to be refused for its kind; reading it to the end would not
    // return.
    const struct {
        std::string path;
        const char* why;
    } cases[] = {{huge, "larger than 64 MiB"}, {"/dev/zero", "not a regular file"}};
    for (const auto& c : cases) {
        std::ostringstream out, err;
        ScenarioRunner runner(engine, 0.1, out, err);
        EXPECT_FALSE(runner.loadFile(c.path));
        EXPECT_EQ(err.str(), "ERROR " + c.path + ": cannot read the script: " + c.why + "\n");
    }
    std::filesystem::remove(huge);
}

TEST_F(RunnerTest, ReportsAMissingScriptFile) {
    // A missing file gets the plain message, with no reason after it as the refused files have.
    std::ostringstream out, err;
    ScenarioRunner runner(engine, 0.1, out, err);
    EXPECT_FALSE(runner.loadFile("/nonexistent/rn.scn"));
    EXPECT_EQ(err.str(), "ERROR /nonexistent/rn.scn: cannot read the script\n");
}

}  // namespace
