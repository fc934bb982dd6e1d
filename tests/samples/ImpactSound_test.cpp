/*
 * Runs the sandbox scene for two simulated seconds and checks that the landing of its crate starts
 * one clack voice, loud enough and at about the right time.
 */
#include "QuietLog.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/Engine.h"
#include "engine/scene/SceneManager.h"

#include <gtest/gtest.h>

using namespace pb;

namespace {

TEST(ImpactSound, TheSandboxCrateClacksOnceWhenItLands) {
    pbtest::QuietLog quiet;
    Engine engine(EngineConfig{PAWBROOK_DATA, 1, true});
    ASSERT_TRUE(engine.scenes().loadCatalogue());
    ASSERT_TRUE(engine.scenes().loadSceneNow("sandbox"));
    AudioMixer& mixer = engine.module<AudioMixer>();
    int firstFrame = -1, clacks = 0;
    uint64_t seen = 0;
    for (int frame = 0; frame < 120; ++frame) {
        engine.frame(1.0 / 60.0);
        for (const Voice& v : mixer.voices())
            if (v.clip == "clack" && v.id > seen) {
                // A voice may stay in the mixer for several frames, so the highest id counted so
                // far keeps it from being counted again.
                seen = v.id;
                ++clacks;
                if (firstFrame < 0) firstFrame = frame;
                EXPECT_TRUE(v.oneShot);
                EXPECT_GT(v.volumeScale, 0.5f) << "a 2 m fall is a hard hit";
            }
    }
    EXPECT_EQ(clacks, 1);
    // A 2 m fall takes about 0.64 s.
    EXPECT_GT(firstFrame, 30);
    // At 60 frames a second, 0.64 s falls at about frame 38.
    EXPECT_LT(firstFrame, 50);
}

}  // namespace
