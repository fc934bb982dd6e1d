/*
 * Plays short scenario scripts against an engine holding a Dog and a Cat, and checks the text and
 * exit code that come back. A script passes through two stages: loading, which refuses malformed
 * arguments and reports them on the error stream, and running, which reports unreadable values and
 * the final tally on the output stream. The play helper joins the two and runs a script only if it
 * loaded. Each test gets its own fixture, so animator and audio state never carries over from one
 * test to another.
 */
#include "QuietLog.h"
#include "engine/animation/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/scenario/ScenarioRunner.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

using namespace pb;
using namespace pb::scenario;

namespace {

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

// Dog walks with the shipped walker graph and barks; Cat has neither.
class AnimationCommandsTest : public ::testing::Test {
protected:
    // The body runs after the members are built, so engine is ready here although it is declared
    // further down. Playing on awake is turned off so that the bark is silent until a script plays
    // it, and the half-second length set by hand is what lets "wait 0.5" see it end.
    AnimationCommandsTest() {
        GameObject* dog = engine.createObject("Dog");
        dog->transform().setEulerAngles(Vec3(0, 90, 0));
        dog->addComponent<Animator>()->graph = "walker";
        auto* bark = dog->addComponent<AudioSource>();
        bark->playOnAwake = false;
        bark->clip = "bark";
        bark->clipLength = 0.5f;
        engine.createObject("Cat");
    }
    // Declared before engine, so it is built first and destroyed last and spans the engine's whole
    // life.
    pbtest::QuietLog quiet_;

    struct Played {
        bool parsed;
        int code;
        std::vector<std::string> out;
        std::vector<std::string> err;
    };
    // The code stays -1 when the script does not load, which keeps that apart from the 0 and 1 a
    // finished run gives in these tests. Both streams are split into lines either way, since load
    // errors are wanted too.
    Played play(const std::string& script) {
        std::ostringstream out, err;
        ScenarioRunner runner(engine, 0.1, out, err);
        Played p{runner.load(script, "t.scn"), -1, {}, {}};
        if (p.parsed) p.code = runner.run();
        p.out = lines(out.str());
        p.err = lines(err.str());
        return p;
    }

    Engine engine{EngineConfig{PAWBROOK_DATA, 1, true}};
};

// The state is read with and without a layer number, and both must give idle. After setTrue the
// parameter reads true at once, but the state is checked only after three frames, which give the
// graph time to move to walk.
TEST_F(AnimationCommandsTest, ExpressionsReadAnimatorsSourcesAndRotations) {
    Played p = play(
        "expect euler Dog == 0,90,0\n"
        "expect state Dog == idle\n"
        "expect state Dog 0 == idle\n"
        "expect animbool Dog move == false\n"
        "call Dog Animator.setTrue move\n"
        "expect animbool Dog move == true\n"
        "frames 3\n"
        "expect state Dog == walk\n"
        "expect playing Dog == false\n"
        "call Dog AudioSource.play\n"
        "expect playing Dog == true\n"
        "wait 0.5\n"
        "expect playing Dog == false\n");
    ASSERT_TRUE(p.parsed);
    EXPECT_EQ(p.out, (std::vector<std::string>{"9 passed, 0 failed"}));
    EXPECT_EQ(p.code, 0);
}

// An expectation that cannot be read counts as failed and does not end the run: five error lines
// and the tally make six. Layers count from 0, so layer 2 is out of range in a graph of one.
TEST_F(AnimationCommandsTest, WhatCannotBeReadIsAnError) {
    Played p = play(
        "expect state Cat == idle\n"
        "expect state Dog 2 == idle\n"
        "expect animbool Dog jump == true\n"
        "expect playing Cat == true\n"
        "expect euler Nobody == 0,0,0\n");
    ASSERT_TRUE(p.parsed);
    ASSERT_EQ(p.out.size(), 6u);
    EXPECT_EQ(p.out[0], "ERROR t.scn:1: 'Cat' has no Animator");
    EXPECT_EQ(p.out[1], "ERROR t.scn:2: graph \"walker\" has no layer 2 (it has 1)");
    EXPECT_EQ(p.out[2], "ERROR t.scn:3: graph \"walker\" has no parameter \"jump\"");
    EXPECT_EQ(p.out[3], "ERROR t.scn:4: 'Cat' has no AudioSource");
    EXPECT_EQ(p.out[4].rfind("ERROR t.scn:5: ", 0), 0u) << p.out[4];
    EXPECT_EQ(p.out[5], "0 passed, 5 failed");
    EXPECT_EQ(p.code, 1);
}

// Loading goes on past the first bad line, so both are reported in one attempt.
TEST_F(AnimationCommandsTest, BadArgumentsAreRefusedBeforeTheScriptRuns) {
    Played p = play(
        "expect state Dog x == idle\n"
        "expect animbool Dog == true\n");
    EXPECT_FALSE(p.parsed);
    ASSERT_EQ(p.err.size(), 2u);
    EXPECT_NE(p.err[0].find("t.scn:1: the layer must be a whole number from 0, got 'x'"), std::string::npos)
        << p.err[0];
    EXPECT_EQ(p.err[1].rfind("ERROR t.scn:2:", 0), 0u) << p.err[1];
}

}  // namespace
