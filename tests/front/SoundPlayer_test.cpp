/*
 * Drives the front end's sound player from AudioSource calls, with SDL's dummy audio driver in
 * place of a sound card. A test starts or stops voices on the source, calls player.sync() to carry
 * that over to the player, then reads the channel count or the mixed peak. Game time moves only
 * through engine.frame(), while mixing runs in real time on another thread.
 */
#include "front/SoundPlayer.h"
#include "QuietLog.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

using namespace pb;

namespace {

class SoundPlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        std::string why;
        ASSERT_TRUE(player.open(why)) << why;
        engine.module<AudioMixer>().defineClip("bark", 0.5f);
        source = engine.createObject("Dog")->addComponent<AudioSource>();
        source->clip = "bark";
        source->playOnAwake = false;
    }

    // The dummy driver mixes on its own thread at the pace of real time; this waits for it to
    // put out some sound, or gives up.
    int mixedPeakWithin(std::chrono::seconds limit) {
        auto until = std::chrono::steady_clock::now() + limit;
        int peak = 0;
        while (peak == 0 && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            peak = player.takeMixedPeak();
        }
        return peak;
    }

    pbtest::QuietLog quiet;
    Engine engine;
    // Declared after engine, which it refers to, so it is destroyed first.
    front::SoundPlayer player{engine};
    AudioSource* source = nullptr;
};

TEST_F(SoundPlayerTest, APlayedClipIsMixed) {
    engine.frame(1.0 / 60);
    player.sync();
    player.takeMixedPeak();
    EXPECT_EQ(player.playingChannels(), 0);
    ASSERT_TRUE(source->play());
    player.sync();
    EXPECT_EQ(player.playingChannels(), 1);
    EXPECT_GT(mixedPeakWithin(std::chrono::seconds(5)), 1000);
}

TEST_F(SoundPlayerTest, AStoppedOrEndedVoiceFallsSilent) {
    ASSERT_TRUE(source->play());
    // The one-shot is a second voice beside the played clip, and the single stop() below ends
    // both.
    ASSERT_TRUE(source->playOneShot("bark", 0.5f));
    player.sync();
    EXPECT_EQ(player.playingChannels(), 2);
    source->stop();
    player.sync();
    EXPECT_EQ(player.playingChannels(), 0);

    // A voice ends when its clip's length of game time has passed.
    ASSERT_TRUE(source->play());
    player.sync();
    // 40 frames of 1/60 s are about 0.67 s, past the 0.5 s given to "bark" in SetUp().
    for (int i = 0; i < 40; ++i) engine.frame(1.0 / 60);
    player.sync();
    EXPECT_EQ(player.playingChannels(), 0);
}

}  // namespace
