// Escape pauses a level and resumes it, one press at a time, as the pause and resume buttons do.
#include "QuietLog.h"
#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/prefs/PrefStore.h"
#include "engine/scene/SceneManager.h"
#include "level/kockaskript.h"

#include <gtest/gtest.h>

using namespace pb;

namespace {

TEST(PauseKeyTest, EscapePausesAndResumesTheFirstHouse) {
    pbtest::QuietLog quiet;
    EngineConfig config;
    config.dataDir = PAWBROOK_DATA;
    Engine engine(config);
    // Stored before the scene loads, so that the level finds single play already chosen.
    engine.prefs().setInt("single", 1);
    ASSERT_TRUE(engine.scenes().loadCatalogue());
    ASSERT_TRUE(engine.scenes().loadSceneNow("dum1"));
    GameObject* pet = engine.findWithTag("Player");
    ASSERT_NE(pet, nullptr);
    auto* k = pet->getComponent<kockaskript>();
    ASSERT_NE(k, nullptr);
    // The order matters: entry 0 is the menu shown while paused, entry 1 the button shown while
    // playing.
    ASSERT_EQ(k->pauseObj.size(), 2u);
    GameObject* menu = k->pauseObj[0].get();
    GameObject* button = k->pauseObj[1].get();
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(button, nullptr);
    // The release gets a frame of its own, so the next call is seen as a new press and not as the
    // same key still held.
    auto press = [&] {
        engine.module<Input>().feed().key(Key::Escape, true);
        engine.frame(1.0 / 60);
        engine.module<Input>().feed().key(Key::Escape, false);
        engine.frame(1.0 / 60);
    };
    engine.frame(1.0 / 60);
    ASSERT_EQ(engine.time().timeScale, 1);
    // The second round shows that resuming leaves a state from which Escape can pause again.
    for (int round = 0; round < 2; ++round) {
        press();
        EXPECT_EQ(engine.time().timeScale, 0) << "round " << round;
        EXPECT_TRUE(menu->activeSelf());
        EXPECT_FALSE(button->activeSelf());
        press();
        EXPECT_EQ(engine.time().timeScale, 1) << "round " << round;
        EXPECT_FALSE(menu->activeSelf());
        EXPECT_TRUE(button->activeSelf());
    }
}

}  // namespace
