/*
 * Checks the graphics quality module: the values a level brings, the refusal of levels outside
 * 1..5, and the start level and screen sleep taken from settings. Tests fetch the module from an
 * engine of their own and read its values back. Setting a level replaces the single values, while
 * changing a single value leaves the level as it is.
 */
#include "engine/render/Quality.h"
#include "QuietLog.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"

#include <gtest/gtest.h>

using namespace pb;

namespace {

TEST(Quality, LevelsApplyTheirPresets) {
    Engine engine;
    Quality& q = engine.module<Quality>();
    EXPECT_EQ(q.level(), 4);
    EXPECT_STREQ(q.levelName(), "Good");
    struct Case {
        int level;
        const char* name;
        float shadows;
        float lodBias;
        int textureLimit;
    } cases[] = {
        {1, "Fastest", 0, 0.3f, 2}, {2, "Fast", 20, 0.4f, 1},       {3, "Simple", 40, 0.7f, 1},
        {4, "Good", 70, 1.0f, 0},   {5, "Beautiful", 150, 1.5f, 0},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(q.setQualityLevel(c.level));
        EXPECT_STREQ(q.levelName(), c.name);
        EXPECT_FLOAT_EQ(q.shadowDistance(), c.shadows) << c.name;
        EXPECT_FLOAT_EQ(q.lodBias(), c.lodBias) << c.name;
        EXPECT_EQ(q.textureLimit(), c.textureLimit) << c.name;
    }
    // The loop ends on level 5, so 12 replaces its shadow distance of 150, and 7 is cut to the
    // highest texture limit, 2.
    q.setShadowDistance(12);
    q.setTextureLimit(7);
    EXPECT_FLOAT_EQ(q.shadowDistance(), 12) << "values change one by one after a preset";
    EXPECT_EQ(q.textureLimit(), 2) << "0, 1 or 2";
    EXPECT_EQ(q.level(), 5);
}

TEST(Quality, LevelsOutsideTheRangeAreRefused) {
    pbtest::QuietLog quiet;
    Engine engine;
    Quality& q = engine.module<Quality>();
    // 0 and 6 lie just outside the range on either side; a refused level leaves the starting 4 in
    // force.
    for (int bad : {0, 6, -1}) {
        EXPECT_FALSE(q.setQualityLevel(bad)) << bad;
        EXPECT_EQ(q.level(), 4);
    }
    EXPECT_TRUE(Log::instance().contains("quality level 6 does not exist (levels are 1..5)"));
}

TEST(Quality, TheFirstLevelAndScreenSleepComeFromSettings) {
    pbtest::QuietLog quiet;
    // Names match whatever their case. A value that fits nothing, such as "9" or "sometimes",
    // falls back to level 4 or to the system's setting.
    struct Case {
        const char* level;
        const char* sleep;
        int expectedLevel;
        ScreenSleep expectedSleep;
    } cases[] = {
        {"2", "never", 2, ScreenSleep::NeverSleep},       {"beautiful", "system", 5, ScreenSleep::SystemSetting},
        {"Fastest", "NEVER", 1, ScreenSleep::NeverSleep}, {"9", "sometimes", 4, ScreenSleep::SystemSetting},
        {"", "", 4, ScreenSleep::SystemSetting},
    };
    for (const Case& c : cases) {
        Engine engine;
        if (*c.level) engine.settings().set("quality.level", c.level);
        if (*c.sleep) engine.settings().set("quality.screen_sleep", c.sleep);
        // The settings go in first, since the level is read straight after the module is fetched,
        // with no call to apply them.
        Quality& q = engine.module<Quality>();
        EXPECT_EQ(q.level(), c.expectedLevel) << c.level;
        EXPECT_EQ(q.screenSleep(), c.expectedSleep) << c.sleep;
    }
    EXPECT_TRUE(Log::instance().contains("quality.level: expected 1..5 or a level name, got \"9\"; using Good"));
}

}  // namespace
