/*
 * Plays sounds through sources and the engine's mixer without listening to anything: the tests
 * look at the source's own state and at the mixer's list of voices. The fixture writes a small
 * catalogue and two scenes into a temporary folder, and a new engine reads it for each of its
 * tests. Frames are 1/60 s, so clip lengths turn into exact frame counts, and a clip is tested one
 * frame before its end and again at its end. The last two tests check the catalogue parser on text
 * and the catalogue in PAWBROOK_DATA.
 */
#include "engine/audio/AudioSource.h"
#include "QuietLog.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioMixer.h"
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

constexpr double kDt = 1.0 / 60;

class AudioTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        fs::path d = dataDir();
        fs::create_directories(d / "scenes");
        // The lengths are whole numbers of frames: 1.5 s is 90 and 0.25 s is 15. The name "brak"
        // used by the typo scene is left out on purpose.
        std::ofstream(d / "sounds.json") << R"({"clips": {"bark": 1.5, "click": 0.25}})";
        std::ofstream(d / "scenes/catalogue.json") << R"({"scenes": ["yard", "typo"]})";
        std::ofstream(d / "scenes/yard.json")
            << R"({"objects": [{"name": "Dog", "components": [{"type": "AudioSource", "clip": "bark"}]}]})";
        std::ofstream(d / "scenes/typo.json")
            << R"({"objects": [{"name": "Dog", "components": [{"type": "AudioSource", "clip": "brak"}]}]})";
    }
    static void TearDownTestSuite() { fs::remove_all(dataDir()); }
    static std::string dataDir() {
        return (fs::path(::testing::TempDir()) / ("au_source_data_" + std::to_string(::getpid()))).string();
    }
    // The master volume is static and so outlives the engine of a test. It is reset before and
    // after, so a test that changes it cannot affect the next one even when an assertion ends it
    // early.
    void SetUp() override {
        Log::instance().clearHistory();
        AudioListener::volume = 1;
    }
    void TearDown() override { AudioListener::volume = 1; }
    pbtest::QuietLog quiet_;

    AudioSource* make(const std::string& clip, const std::string& name = "Dog") {
        auto* s = engine.createObject(name)->addComponent<AudioSource>();
        // Otherwise the source would start by itself in its first frame, and the tests could not
        // choose the moment.
        s->playOnAwake = false;
        s->clip = clip;
        return s;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine.frame(kDt);
    }
    AudioMixer& mixer() { return engine.module<AudioMixer>(); }

    Engine engine{EngineConfig{dataDir(), 1, true}};
};

TEST_F(AudioTest, AClipStopsPlayingExactlyWhenItsLengthHasPassed) {
    struct Case {
        const char* clip;
        float clipLength;
        float pitch;
        // The last frame at which the clip still plays is one less than its length in frames. At
        // pitch 2, bark takes 90 / 2 = 45 frames, hence 44. A `clipLength` of 0 means the
        // catalogue's length is used, while "whine" is not in the catalogue and needs its own.
        int framesPlaying;  // frames after play() during which it still plays
    } cases[] = {
        {"bark", 0, 1, 89},      // 1.5 s from the catalogue = 90 frames
        {"click", 0, 1, 14},     // 0.25 s = 15 frames
        {"whine", 0.5f, 1, 29},  // a length given on the source
        {"bark", 0, 2, 44},      // twice the pitch, half the time
    };
    for (const Case& c : cases) {
        AudioSource* s = make(c.clip);
        s->clipLength = c.clipLength;
        s->pitch = c.pitch;
        ASSERT_TRUE(s->play()) << c.clip;
        frames(c.framesPlaying);
        EXPECT_TRUE(s->isPlaying()) << c.clip << " pitch " << c.pitch;
        frames(1);
        EXPECT_FALSE(s->isPlaying()) << c.clip << " pitch " << c.pitch;
        // When a clip runs out the play time goes back to 0 and does not stay at the clip's
        // length.
        EXPECT_DOUBLE_EQ(s->playTime(), 0);
        engine.destroy(s->gameObject());
        frames(1);
    }
}

TEST_F(AudioTest, TimeFollowsTheClipAndALoopKeepsPlaying) {
    AudioSource* s = make("bark");
    s->loop = true;
    s->play();
    frames(45);
    EXPECT_NEAR(s->time, 0.75f, 1e-4);
    // Three whole laps of 90 frames, so `time` must come back to the same 0.75 s: it is the
    // position within the clip, not the total played.
    frames(90 * 3);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_NEAR(s->time, 0.75f, 1e-4) << "three laps later";
    s->stop();
    EXPECT_FALSE(s->isPlaying());
}

// Sounds run on the engine's scaled time. Thirty frames before the hold and sixty after it make up
// bark's 90, and the thousand in between count for nothing.
TEST_F(AudioTest, TimeScaleZeroHoldsTheSound) {
    AudioSource* s = make("bark");
    s->play();
    frames(30);
    engine.setTimeScale(0);
    frames(1000);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_NEAR(s->time, 0.5f, 1e-4);
    engine.setTimeScale(1);
    frames(59);
    EXPECT_TRUE(s->isPlaying());
    frames(1);
    EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioTest, MasterVolumeScalesEverySourceExceptThoseThatIgnoreIt) {
    struct Case {
        float listener;
        float volume;
        bool ignore;
        float effective;
    } cases[] = {
        {1, 1, false, 1},         {0.5f, 1, false, 0.5f}, {0.5f, 0.5f, false, 0.25f},
        {0.5f, 0.8f, true, 0.8f}, {0, 1, false, 0},       {0, 0.3f, true, 0.3f},
    };
    // The expected value is volume times listener volume, as in 0.5 * 0.5 = 0.25, or the plain
    // volume when the source ignores the listener.
    for (const Case& c : cases) {
        AudioListener::volume = c.listener;
        AudioSource* s = make("bark");
        s->volume = c.volume;
        s->ignoreListenerVolume = c.ignore;
        s->play();
        EXPECT_FLOAT_EQ(s->effectiveVolume(), c.effective);
        std::vector<Voice> playing = mixer().voices();
        ASSERT_EQ(playing.size(), 1u);
        EXPECT_FLOAT_EQ(mixer().effectiveVolume(playing[0]), c.effective) << "what a backend would play";
        // The sources of earlier cases stay in the engine, so this stop is what keeps the list at
        // one voice in the next case.
        s->stop();
    }
}

TEST_F(AudioTest, OneShotsPlayOverTheClipAndAreListed) {
    AudioSource* s = make("bark");
    s->volume = 0.5f;
    s->play();
    frames(6);
    ASSERT_TRUE(s->playOneShot("click", 0.5f));
    std::vector<Voice> v = mixer().voices();
    ASSERT_EQ(v.size(), 2u);
    EXPECT_EQ(v[0].clip, "bark");
    EXPECT_EQ(v[1].clip, "click");
    EXPECT_TRUE(v[1].oneShot);
    EXPECT_EQ(v[1].source.get(), s);
    // Voices are listed in the order they started; six frames of 1/60 s lie between these two.
    EXPECT_NEAR(v[1].startTime - v[0].startTime, 0.1, 1e-9);
    // The volume given to the one-shot multiplies the source's own: 0.5 * 0.5, with the listener
    // at 1.
    EXPECT_FLOAT_EQ(mixer().effectiveVolume(v[1]), 0.25f);
    // Fifteen frames end the 0.25 s click, while bark has had 21 of its 90.
    frames(15);
    EXPECT_EQ(mixer().voices().size(), 1u) << "the one-shot ended after 0.25 s";
    EXPECT_TRUE(s->isPlaying());

    s->stop();
    s->playOneShot("click");
    EXPECT_FALSE(s->isPlaying()) << "a one-shot is not the source's clip";
    EXPECT_EQ(mixer().voices().size(), 1u);
    s->setEnabled(false);
    EXPECT_TRUE(mixer().voices().empty()) << "disabling stops everything";
}

TEST_F(AudioTest, UnknownClipsDoNotPlay) {
    AudioSource* s = make("brak");
    // The failure is reported at once by the return value, with no voice left in the mixer, so
    // callers need not wait a frame to find out.
    EXPECT_FALSE(s->play());
    EXPECT_FALSE(s->isPlaying());
    EXPECT_TRUE(Log::instance().contains("audio source /Dog: unknown sound clip \"brak\""));
    EXPECT_TRUE(mixer().voices().empty());
}

TEST_F(AudioTest, PlayClipAtPointLeavesWhenTheClipEnds) {
    GameObject* g = AudioSource::playClipAtPoint(engine, "click", Vec3(1, 2, 3), 0.7f);
    ASSERT_NE(g, nullptr);
    // A raw pointer could not tell whether the object is gone. The reference turns false when it
    // is destroyed, which makes the checks after the last frame possible.
    Ref<GameObject> temp(g);
    EXPECT_EQ(g->transform().position(), Vec3(1, 2, 3));
    ASSERT_EQ(mixer().voices().size(), 1u);
    EXPECT_FLOAT_EQ(mixer().effectiveVolume(mixer().voices()[0]), 0.7f);
    frames(14);
    EXPECT_TRUE(temp);
    EXPECT_TRUE(temp->getComponent<AudioSource>()->isPlaying());
    frames(1);
    EXPECT_FALSE(temp) << "destroyed in the frame the clip ended";
    EXPECT_TRUE(mixer().voices().empty());

    // An unknown clip gives null and must not leave its temporary object behind, which the object
    // count confirms.
    EXPECT_EQ(AudioSource::playClipAtPoint(engine, "nothing", Vec3(0), 1), nullptr);
    frames(1);
    EXPECT_EQ(engine.objectCount(), 0u);
}

TEST_F(AudioTest, ScenesPlayOnAwakeAndRefuseUnknownClips) {
    ASSERT_TRUE(engine.scenes().loadCatalogue());
    ASSERT_TRUE(engine.scenes().loadSceneNow("yard"));
    auto* s = engine.find("Dog")->getComponent<AudioSource>();
    EXPECT_FALSE(s->isPlaying());
    // Loading alone plays nothing; the sound begins in the first frame. That frame does not use up
    // any of the clip, so the source still plays 89 frames later and ends with the 90th.
    frames(1);
    EXPECT_TRUE(s->isPlaying()) << "played when it started";
    frames(89);
    EXPECT_TRUE(s->isPlaying());
    frames(1);
    EXPECT_FALSE(s->isPlaying());

    EXPECT_FALSE(engine.scenes().loadSceneNow("typo"));
    EXPECT_TRUE(Log::instance().contains("typo.json: /Dog: AudioSource: unknown sound clip \"brak\""))
        << Log::instance().history();
}

// Each text holds one mistake, and the message must give the file, the place and the value found.
// The two lengths above the limit try both a value far out of range and one just past 3600.
TEST(SoundCatalogue, BadCataloguesGiveOnePreciseError) {
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"{", "s.json: not valid JSON"},
        {R"({"clip": {}})", "s.json: unknown key \"clip\""},
        {R"({"clips": []})", "s.json: clips: expected an object of name: length, got []"},
        {R"({"clips": {"bark": -1}})", "s.json: clips.bark: expected a length in seconds above 0, got -1"},
        {R"({"clips": {"bark": "long"}})", "s.json: clips.bark: expected a length in seconds above 0, got \"long\""},
        {R"({"clips": {"bark": 1e300}})",
         "s.json: clips.bark: expected a length in seconds of at most 3600, got 1e+300"},
        {R"({"clips": {"bark": 3600.5}})",
         "s.json: clips.bark: expected a length in seconds of at most 3600, got 3600.5"},
        {R"({"clips": {"bark": 1, "bark": 2}})", "s.json: clips: duplicate key \"bark\""},
    };
    for (const Case& c : cases) {
        std::map<std::string, SoundClip, std::less<>> clips;
        std::string error;
        EXPECT_FALSE(parseSoundCatalogue(c.text, "s.json", clips, error)) << c.text;
        // Only the beginning is compared, so further detail after the expected text, for example
        // about where the JSON is broken, does not matter.
        EXPECT_EQ(error.substr(0, std::string(c.error).size()), c.error) << c.text;
    }
    std::map<std::string, SoundClip, std::less<>> clips;
    std::string error;
    ASSERT_TRUE(parseSoundCatalogue(R"({"clips": {"bark": 1.5}})", "s.json", clips, error)) << error;
    EXPECT_FLOAT_EQ(clips.at("bark").length, 1.5f);
}

// Nothing is loaded explicitly: building the engine is enough for the mixer to have read the
// catalogue of its data folder.
TEST(SoundCatalogue, TheShippedCatalogueReads) {
    Engine engine{EngineConfig{PAWBROOK_DATA, 1, true}};
    EXPECT_EQ(engine.module<AudioMixer>().catalogueError(), "");
    EXPECT_NE(engine.module<AudioMixer>().clip("click"), nullptr);
}

}  // namespace
