/*
 * Checks the clip player on its own, with clips added in code, and then as a component read from
 * scene files. The fixture's tests step the engine in frames of 0.1 seconds and compare clip times
 * with the sum of those steps, scaled by speed. The scene test writes a small data folder, loads
 * each scene from it and checks either the automatic start or the logged reason for refusal. Log
 * history is shared by the whole process, so it is cleared before the steps whose messages matter.
 */
#include "engine/animation/Animation.h"
#include "QuietLog.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/scene/SceneManager.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>

using namespace pb;
namespace fs = std::filesystem;

namespace {

// Holds one looping clip of 1 second, "pulse", and one of 0.5 seconds that ends, "pop". Automatic
// play is switched off before the first frame, so nothing moves until a test starts it.
class AnimationTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::instance().clearHistory();
        anim = engine.createObject("Pulse")->addComponent<Animation>();
        anim->playAutomatically = false;
        anim->addClip("pulse", 1.0f, true);
        anim->addClip("pop", 0.5f);
        anim->clip = "pulse";
    }
    pbtest::QuietLog quiet_;
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine.frame(0.1);
    }
    Engine engine;
    Animation* anim = nullptr;
};

TEST_F(AnimationTest, PlayStopAndTime) {
    EXPECT_FALSE(anim->isPlaying());
    ASSERT_TRUE(anim->play());  // the default clip
    EXPECT_TRUE(anim->isPlaying("pulse"));
    frames(3);
    EXPECT_NEAR(anim->find("pulse")->time, 0.3f, 1e-5);

    // Starting another clip also rewinds the one it replaces: pulse drops from 0.3 back to 0.
    ASSERT_TRUE(anim->play("pop"));
    EXPECT_FALSE(anim->isPlaying("pulse")) << "playing one clip stops the others";
    EXPECT_FLOAT_EQ(anim->find("pulse")->time, 0);
    EXPECT_TRUE(anim->isPlaying("pop"));

    anim->stop();
    EXPECT_FALSE(anim->isPlaying());
    frames(2);
    EXPECT_FLOAT_EQ(anim->find("pop")->time, 0) << "a stopped clip does not advance";
}

// Setting enabled directly leaves the other clips alone, unlike play(), so both run side by side
// here. After 5 frames pop reaches 0.5, stops and rewinds. Seven more bring pulse to 1.2, which
// wraps to 0.2.
TEST_F(AnimationTest, AClipThatDoesNotLoopStopsAtItsEndAndALoopWraps) {
    anim->find("pop")->enabled = true;  // enabling a clip plays it
    anim->find("pulse")->enabled = true;
    frames(4);
    EXPECT_TRUE(anim->isPlaying("pop"));
    frames(1);
    EXPECT_FALSE(anim->isPlaying("pop")) << "0.5 s reached";
    EXPECT_FLOAT_EQ(anim->find("pop")->time, 0) << "and rewound";
    frames(7);
    EXPECT_TRUE(anim->isPlaying("pulse"));
    EXPECT_NEAR(anim->find("pulse")->time, 0.2f, 1e-4) << "1.2 s into a 1 s loop";
}

// Time gained is frames × 0.1 × speed: 2 frames at speed 2 give 0.4, and 4 at half speed give 0.2.
// Speed 0 holds the clip at 0 but it still counts as playing. Three frames at speed 2 would give
// 0.6, past the 0.5 end, so the clip stops and rewinds.
TEST_F(AnimationTest, PerClipSpeed) {
    struct Case {
        float speed;
        int frames;
        float time;
        bool playing;
    } cases[] = {{2, 2, 0.4f, true}, {0.5f, 4, 0.2f, true}, {0, 10, 0, true}, {2, 3, 0, false}};
    for (const Case& c : cases) {
        // The clip may still be playing from the case before, so play() must restart it. Going on
        // from 0.4, the second case would run past the end instead of reading 0.2.
        anim->play("pop");
        anim->find("pop")->speed = c.speed;
        frames(c.frames);
        EXPECT_NEAR(anim->find("pop")->time, c.time, 1e-4) << c.speed;
        EXPECT_EQ(anim->isPlaying("pop"), c.playing) << c.speed;
    }
}

TEST_F(AnimationTest, UnknownClipsAreRefused) {
    EXPECT_FALSE(anim->play("wobble"));
    EXPECT_TRUE(Log::instance().contains("animation /Pulse: no clip \"wobble\""));
    EXPECT_FALSE(anim->isPlaying("wobble"));
}

TEST(AnimationScene, PlaysItsDefaultClipAutomaticallyAndChecksItsClips) {
    pbtest::QuietLog quiet;
    // The process id in the name keeps test processes running at the same time out of each other's
    // folders.
    fs::path d = fs::path(::testing::TempDir()) / ("an_animation_data_" + std::to_string(::getpid()));
    fs::create_directories(d / "scenes");
    std::ofstream(d / "scenes/catalogue.json") << R"({"scenes": ["auto", "still", "typo", "twice"]})";
    // The stream is a temporary that closes at the end of its statement, so the file is complete
    // on disk before the engine reads it.
    auto scene = [&](const char* name, const char* animation) {
        std::ofstream(d / "scenes" / (std::string(name) + ".json"))
            << R"({"objects": [{"name": "Label", "components": [)" << animation << "]}]}";
    };
    scene("auto",
          R"({"type": "Animation", "clip": "pulse", "clips": [{"name": "pulse", "length": 0.8, "loop": true}]})");
    scene("still",
          R"({"type": "Animation", "clip": "pulse", "playAutomatically": false, "clips": [{"name": "pulse"}]})");
    scene("typo", R"({"type": "Animation", "clip": "plse", "clips": [{"name": "pulse"}]})");
    scene("twice", R"({"type": "Animation", "clips": [{"name": "a"}, {"name": "a"}]})");
    Engine engine{EngineConfig{d.string(), 1, true}};
    ASSERT_TRUE(engine.scenes().loadCatalogue());

    struct Case {
        const char* scene;
        bool loads;
        bool playing;
        const char* error;
    } cases[] = {
        {"auto", true, true, ""},
        {"still", true, false, ""},
        {"typo", false, false, "typo.json: /Label: Animation: default clip \"plse\" is not one of the clips"},
        {"twice", false, false, "twice.json: /Label: Animation: clips[1]: clip \"a\" appears twice"},
    };
    for (const Case& c : cases) {
        // Cleared for each case, so that a matching message can only come from this load.
        Log::instance().clearHistory();
        ASSERT_EQ(engine.scenes().loadSceneNow(c.scene), c.loads) << c.scene;
        if (!c.loads) {
            EXPECT_TRUE(Log::instance().contains(c.error)) << Log::instance().history();
            continue;
        }
        // The clip is checked after one frame, which gives automatic play its chance to start;
        // "still" must stay stopped even so.
        engine.frame(0.1);
        auto* a = engine.find("Label")->getComponent<Animation>();
        EXPECT_EQ(a->isPlaying("pulse"), c.playing) << c.scene;
    }
    fs::remove_all(d);
}

}  // namespace
