/*
 * Checks the animator graph parser and the sampling done on the states it yields, without an
 * engine. Texts go through parseAnimatorGraph, which either fills a graph or returns false with an
 * error naming the file and the place of the fault. The sampling tests build a state by hand and
 * ask it for root displacement or for pose values at chosen times, looping and not. Root motion
 * and pose keys follow different rules: the first is interpolated evenly and adds up over loops,
 * the second is eased and repeats.
 */
#include "engine/animation/AnimatorGraph.h"

#include <gtest/gtest.h>

using namespace pb;

namespace {

// A graph of one layer with states idle and walk and a bool "move", with `transitions` spliced in.
std::string withTransitions(const std::string& transitions) {
    // The brackets of the list are supplied here, so the argument is one transition object or
    // several separated by commas. The order of the states matters to the callers: idle gets index
    // 0 and walk index 1.
    return R"({"parameters": {"move": false}, "layers": [{"name": "Base", "states": [{"name": "idle"}, {"name": "walk"}],
              "transitions": [)" +
           transitions + "]}]}";
}

TEST(AnimatorGraph, BadGraphsGiveOnePreciseError) {
    // The time limits differ by kind of key. With a length of 1, a motion or pose time may lie
    // within 0..1 with the end included, while a sound must lie below 1, so a sound at exactly 1
    // is refused. Two root motion keys at the same time are refused, but sounds only must not go
    // backwards, so sounds may share a time. A layer without a name is called "Layer" in messages,
    // as the unknown default state shows.
    struct Case {
        std::string text;
        std::string error;
    } cases[] = {
        {"{", "g.json: not valid JSON"},
        {"[]", "g.json: top level: expected an object, got []"},
        {R"({"layer": []})", "g.json: top level: unknown key \"layer\""},
        {R"({})", "g.json: top level: missing \"layers\""},
        {R"({"layers": []})", "g.json: layers: a graph needs at least one layer"},
        {R"({"parameters": {"move": 1}, "layers": [{"states": [{"name": "a"}]}]})",
         "g.json: parameters.move: expected true or false, got 1"},
        {R"({"layers": [{"states": []}]})", "g.json: layers[0].states: a layer needs at least one state"},
        {R"({"layers": [{"states": [{"name": "a", "lenght": 1}]}]})",
         "g.json: layers[0].states[0]: unknown key \"lenght\""},
        {R"({"layers": [{"states": [{"name": "a", "length": -1}]}]})",
         "g.json: layers[0].states[0].length: must be above 0, got -1"},
        {R"({"layers": [{"states": [{"length": 1}]}]})", "g.json: layers[0].states[0]: missing \"name\""},
        {R"({"layers": [{"states": [{"name": "a"}, {"name": "a"}]}]})",
         "g.json: layers[0].states[1].name: state \"a\" appears twice"},
        {R"({"layers": [{"default": "b", "states": [{"name": "a"}]}]})",
         "g.json: layers[0].default: unknown state \"b\" in layer \"Layer\""},
        {R"({"layers": [{"states": [{"name": "a", "rootMotion": {}}]}]})",
         "g.json: layers[0].states[0].rootMotion: give either \"velocity\" or \"keys\""},
        {R"({"layers": [{"states": [{"name": "a", "rootMotion": {"velocity": [1, 2]}}]}]})",
         "g.json: layers[0].states[0].rootMotion.velocity: expected a vector [x, y, z], got [1, 2]"},
        {R"({"layers": [{"states": [{"name": "a", "length": 1, "rootMotion": {"keys": [[2, [0, 0, 1]]]}}]}]})",
         "g.json: layers[0].states[0].rootMotion.keys[0]: time must lie within 0..1, got 2"},
        {R"({"layers": [{"states": [{"name": "a", "rootMotion": {"keys": [[0.5, [0, 0, 1]], [0.5, [0, 0, 2]]]}}]}]})",
         "g.json: layers[0].states[0].rootMotion.keys[1]: times must increase"},
        {R"({"layers": [{"states": [{"name": "a", "tracks": {"Head": {"spin": [[0, [0, 0, 1]]]}}}]}]})",
         "g.json: layers[0].states[0].tracks.Head: unknown key \"spin\""},
        {R"({"layers": [{"states": [{"name": "a", "tracks": {"Head": {}}}]}]})",
         "g.json: layers[0].states[0].tracks.Head: give \"position\", \"rotation\" or \"scale\" keys"},
        {R"({"layers": [{"states": [{"name": "a", "tracks": {"/Head": {"scale": [[0, [1, 1, 1]]]}}}]}]})",
         "g.json: layers[0].states[0].tracks./Head: a track names a part below the object"},
        {R"({"layers": [{"states": [{"name": "a", "length": 1, "tracks": {"Tail": {"rotation": [[0, [0, 0, 0]], [1.5, [0, 9, 0]]]}}}]}]})",
         "g.json: layers[0].states[0].tracks.Tail.rotation[1]: time must lie within 0..1, got 1.5"},
        {R"({"layers": [{"states": [{"name": "a", "tracks": {"Tail": {"position": [[0, [0, 0]]]}}}]}]})",
         "g.json: layers[0].states[0].tracks.Tail.position[0]: expected a vector [x, y, z], got [0, 0]"},
        {R"({"layers": [{"states": [{"name": "a", "length": 1, "sounds": [[1, "step"]]}]}]})",
         "g.json: layers[0].states[0].sounds[0]: time must lie within 0 and below 1, got 1"},
        {R"({"layers": [{"states": [{"name": "a", "sounds": [[0.5, "step"], [0.2, "step"]]}]}]})",
         "g.json: layers[0].states[0].sounds[1]: times must not decrease"},
        {R"({"layers": [{"states": [{"name": "a", "sounds": [[0.5, ""]]}]}]})",
         "g.json: layers[0].states[0].sounds[0]"},
        {withTransitions(R"({"from": "idle", "to": "rn", "when": {"move": true}})"),
         "g.json: layers[0].transitions[0].to: unknown state \"rn\" in layer \"Base\""},
        {withTransitions(R"({"from": "idel", "to": "walk", "when": {"move": true}})"),
         "g.json: layers[0].transitions[0].from: unknown state \"idel\" in layer \"Base\""},
        {withTransitions(R"({"from": "idle", "to": "walk", "when": {"mvoe": true}})"),
         "g.json: layers[0].transitions[0].when: unknown parameter \"mvoe\""},
        {withTransitions(R"({"from": "idle", "to": "walk", "when": {"move": "yes"}})"),
         "g.json: layers[0].transitions[0].when.move: expected true or false, got \"yes\""},
        {withTransitions(R"({"from": "idle", "to": "walk", "when": {"move": true}}, {"from": "walk", "to": "idle"})"),
         "g.json: layers[0].transitions[1]: needs a \"when\" condition or an \"exitTime\""},
        {withTransitions(R"({"to": "walk", "exitTime": 1})"),
         "g.json: layers[0].transitions[0]: missing \"from\" (a state or \"any\")"},
        {withTransitions(R"({"from": "any", "to": "walk", "exitTime": 1, "fade": -0.5})"),
         "g.json: layers[0].transitions[0].fade: must not be negative"},
        {withTransitions(R"({"from": "any", "to": "walk", "exitTime": 1, "blend": 1})"),
         "g.json: layers[0].transitions[0]: unknown key \"blend\""},
    };
    for (const Case& c : cases) {
        // Graph and error are new for each text, so an error left by an earlier case cannot
        // satisfy this one.
        AnimatorGraph g;
        std::string error;
        EXPECT_FALSE(parseAnimatorGraph(c.text, "g.json", g, error)) << c.text;
        // Only the beginning is compared, so an expected text may stop at the place of the fault.
        // The sound with an empty name does this and leaves the rest of the message open.
        EXPECT_EQ(error.substr(0, c.error.size()), c.error) << c.text;
    }
}

TEST(AnimatorGraph, AGoodGraphKeepsItsParts) {
    AnimatorGraph g;
    std::string error;
    ASSERT_TRUE(
        parseAnimatorGraph(withTransitions(R"({"from": "any", "to": "walk", "when": {"move": true}, "fade": 0.25},
                                                      {"from": "walk", "to": "idle", "exitTime": 0.9})"),
                           "g.json", g, error))
        << error;
    ASSERT_EQ(g.layers.size(), 1u);
    const AnimatorLayer& l = g.layers[0];
    EXPECT_EQ(l.defaultState, 0) << "the first state when none is named";
    ASSERT_EQ(l.transitions.size(), 2u);
    // A "from" of "any" is stored as -1, which no state index can equal; "to" holds the index of
    // walk.
    EXPECT_EQ(l.transitions[0].from, -1);
    EXPECT_EQ(l.transitions[0].to, 1);
    EXPECT_FLOAT_EQ(l.transitions[0].fade, 0.25f);
    ASSERT_EQ(l.transitions[0].conditions.size(), 1u);
    // A condition stores its parameter as an index into the graph's list, not as a name, so
    // reordering g.parameters after parsing would make conditions read the wrong one.
    EXPECT_EQ(g.parameters[static_cast<size_t>(l.transitions[0].conditions[0].parameter)].name, "move");
    // The exit time is optional, so that a transition driven by conditions alone can be told from
    // one that leaves at time 0.
    EXPECT_FALSE(l.transitions[1].exitTime == std::nullopt);
    EXPECT_FLOAT_EQ(*l.transitions[1].exitTime, 0.9f);
    EXPECT_FLOAT_EQ(l.states[0].length, 1) << "length defaults to a second";
}

// Keys hold the distance covered since the start, and values between them are interpolated evenly:
// at 0.5 the way from 0 to 4 is half done, giving z = 2. Without a loop, time 9 stays at the last
// key. With one, each full pass adds the whole (2, 0, 4): at 4.5, two passes give (4, 0, 8) and
// the remaining 0.5 adds z = 2, so z is 10. At exactly 2 the result must be a full pass and not
// fall back to zero.
TEST(AnimatorGraph, DisplacementOverLoopsAndEnds) {
    AnimatorState s;
    s.length = 2;
    s.rootMotion.keys = {{0, Vec3(0)}, {1, Vec3(0, 0, 4)}, {2, Vec3(2, 0, 4)}};
    struct Case {
        bool loop;
        double t;
        Vec3 expected;
    } cases[] = {
        {false, 0.5, {0, 0, 2}}, {false, 1.5, {1, 0, 4}}, {false, 9, {2, 0, 4}},
        {true, 2, {2, 0, 4}},    {true, 4.5, {4, 0, 10}}, {true, 0, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        s.loop = c.loop;
        Vec3 d = s.displacement(c.t);
        EXPECT_NEAR(d.x, c.expected.x, 1e-5) << c.t;
        EXPECT_NEAR(d.z, c.expected.z, 1e-5) << c.t;
    }
}

TEST(AnimatorGraph, PoseKeysEaseBetweenKeysAndWrapAcrossTheLoop) {
    AnimatorState s;
    s.length = 2;
    // Keys away from both ends, so that the loop's wrap from 1.5 back to 0.5 is seen.
    const PoseKeys keys = {{0.5f, Vec3(0)}, {1.0f, Vec3(10, 0, 0)}, {1.5f, Vec3(10, 20, 0)}};
    struct Case {
        const char* name;
        bool loop;
        double t;
        Vec3 expected;
    } cases[] = {
        {"on a key", false, 1.0, {10, 0, 0}},
        {"eased: a quarter of the way gives less than a quarter", false, 0.625, {10 * 0.15625f, 0, 0}},
        {"halfway is halfway", false, 1.25, {10, 10, 0}},
        {"before the first key holds it", false, 0.1, {0, 0, 0}},
        {"past the end holds the last", false, 7, {10, 20, 0}},
        {"looping: halfway from the last key back to the first", true, 0.0, {5, 10, 0}},
        {"looping: the next loop repeats", true, 3.25, {10, 10, 0}},
        {"looping: eased out of the last key", true, 1.75, {8.4375f, 16.875f, 0}},
    };
    for (const Case& c : cases) {
        s.loop = c.loop;
        // The last argument is the value returned when there are no keys. No case expects -1, so
        // falling back to it by mistake would show.
        Vec3 v = s.sample(keys, c.t, Vec3(-1));
        EXPECT_NEAR(v.x, c.expected.x, 1e-4) << c.name;
        EXPECT_NEAR(v.y, c.expected.y, 1e-4) << c.name;
        EXPECT_NEAR(v.z, c.expected.z, 1e-4) << c.name;
    }
    // A part whose channel has no keys keeps the rest value it was given, whatever the time.
    Vec3 rest = s.sample({}, 1.0, Vec3(7, 8, 9));
    EXPECT_EQ(rest, Vec3(7, 8, 9)) << "no keys: the rest value";
}

// A track is found by its full path below the object. "Model" is only the beginning of two paths
// and has no track of its own, so it gives null. A channel left out of the text stays an empty
// list, which sample() answers with the rest value.
TEST(AnimatorGraph, TracksAreFoundByPath) {
    AnimatorGraph g;
    std::string error;
    ASSERT_TRUE(parseAnimatorGraph(R"({"layers": [{"states": [{"name": "a", "tracks": {
        "Model/Tail": {"rotation": [[0, [0, 30, 0]]]}, "Model/Head": {"position": [[0, [0, 1, 0]]], "scale": [[0, [2, 2, 2]]]}}}]}]})",
                                   "g.json", g, error))
        << error;
    const AnimatorState& s = g.layers[0].states[0];
    // Null is the normal answer for a path without a track, so the pointer is asserted before it
    // is followed; a plain EXPECT would go on and dereference it.
    ASSERT_NE(s.track("Model/Head"), nullptr);
    EXPECT_EQ(s.track("Model/Head")->scale.size(), 1u);
    EXPECT_TRUE(s.track("Model/Head")->rotation.empty());
    ASSERT_NE(s.track("Model/Tail"), nullptr);
    EXPECT_EQ(s.track("Model/Tail")->rotation[0].second, Vec3(0, 30, 0));
    EXPECT_EQ(s.track("Model"), nullptr);
}

}  // namespace
