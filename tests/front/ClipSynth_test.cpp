/*
 * Checks that a clip's name is turned into audible, repeatable 16-bit samples of exactly the
 * length asked for, and that the tunes written as note text parse and loop. The name picks a
 * recipe; name, length and sample rate together give the samples. peak() then tells sound from
 * silence, and expectSmoothJoin() judges the point where a clip repeats. The tests share no state
 * and can run in any order.
 */
#include "front/ClipSynth.h"
#include "front/Tunes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

using namespace pb;

namespace {

int peak(const std::vector<int16_t>& s, size_t from = 0, size_t to = SIZE_MAX) {
    int p = 0;
    // Samples are widened to int before abs, so -32768 gives 32768, which an int16_t cannot hold.
    // The end is capped at the size, so the default reads to the last sample; an empty range gives
    // 0.
    for (size_t i = from; i < std::min(to, s.size()); ++i) p = std::max(p, std::abs(static_cast<int>(s[i])));
    return p;
}

TEST(ClipSynth, NamesPickRecipes) {
    // Upper and lower case count alike, and the telling word may sit anywhere in the name. Where
    // two words fit, one has to win: coin_click is Coin, not Click. A name with no known word, or
    // an empty one, falls back to Blip.
    const struct {
        const char* name;
        front::ClipRecipe recipe;
    } cases[] = {
        {"bark", front::ClipRecipe::Bark},         {"Dog_Woof2", front::ClipRecipe::Bark},
        {"squeak", front::ClipRecipe::Squeak},     {"toy", front::ClipRecipe::Squeak},
        {"crate_clack", front::ClipRecipe::Crash}, {"Crash", front::ClipRecipe::Crash},
        {"click", front::ClipRecipe::Click},       {"button_tap", front::ClipRecipe::Click},
        {"coin", front::ClipRecipe::Coin},         {"coin_click", front::ClipRecipe::Coin},
        {"menu_music", front::ClipRecipe::Music},  {"loop", front::ClipRecipe::Music},
        {"vase_break1", front::ClipRecipe::Break}, {"balloon_pop", front::ClipRecipe::Pop},
        {"pet_step", front::ClipRecipe::Step},     {"jump", front::ClipRecipe::Jump},
        {"land", front::ClipRecipe::Land},         {"tv_crash", front::ClipRecipe::Crash},
        {"whoosh", front::ClipRecipe::Blip},       {"", front::ClipRecipe::Blip},
    };
    for (const auto& c : cases) EXPECT_EQ(front::recipeFor(c.name), c.recipe) << c.name;
}

TEST(ClipSynth, EveryRecipeIsAudibleForExactlyTheClipsLength) {
    const int rate = 44100;
    for (const char* name : {"bark", "squeak", "clack", "click", "coin", "music", "step", "jump", "land", "break",
                             "pop", "scratch", "water", "blip"}) {
        for (float seconds : {0.2f, 1.5f}) {
            std::vector<int16_t> s = front::synthesize(name, seconds, rate);
            // At 44100 Hz, 0.2 s is 8820 samples and 1.5 s is 66150.
            ASSERT_EQ(s.size(), static_cast<size_t>(std::lround(seconds * rate))) << name;
            EXPECT_GT(peak(s), 3000) << name << " is silent at " << seconds << " s";
            // A second call must give the same samples, so anything random in a recipe has to
            // start from the same state each time.
            EXPECT_EQ(s, front::synthesize(name, seconds, rate)) << name << " differs between runs";
        }
    }
    EXPECT_TRUE(front::synthesize("bark", 0, rate).empty());
    EXPECT_TRUE(front::synthesize("bark", -1, rate).empty());
}

// The game's events and the sound each one makes: events of different kinds never sound alike.
TEST(ClipSynth, EveryEventHasItsOwnEffect) {
    const struct {
        const char* event;
        const char* clip;
        front::ClipRecipe recipe;
    } events[] = {
        {"steps", "pet_step", front::ClipRecipe::Step},
        {"jump", "pet_jump", front::ClipRecipe::Jump},
        {"landing", "pet_land", front::ClipRecipe::Land},
        {"a vase breaks", "vase_break1", front::ClipRecipe::Break},
        {"a toy squeaks", "squeak", front::ClipRecipe::Squeak},
        {"a coin", "coin", front::ClipRecipe::Coin},
        {"a button", "click", front::ClipRecipe::Click},
        {"a balloon pops", "balloon_pop", front::ClipRecipe::Pop},
        {"scratching", "pet_scratch", front::ClipRecipe::Scratch},
        {"a mouse caught", "pet_mouse_squeak", front::ClipRecipe::Squeak},
        {"the water tap", "pet_water_splash", front::ClipRecipe::Splash},
        {"the till", "pet_till_coin", front::ClipRecipe::Coin},
    };
    std::vector<std::vector<int16_t>> heard;
    for (const auto& e : events) {
        EXPECT_EQ(front::recipeFor(e.clip), e.recipe) << e.event;
        heard.push_back(front::synthesize(e.clip, 0.4f, 22050));
        EXPECT_GT(peak(heard.back()), 3000) << e.event;
    }
    for (size_t i = 0; i < heard.size(); ++i)
        for (size_t j = i + 1; j < heard.size(); ++j) {
            // Two events may share a recipe, as the toy and the mouse do with Squeak, or the coin
            // and the till with Coin; only pairs with different recipes must differ. All clips are
            // 0.4 s at 22050 Hz, so it is their samples that differ and not their lengths.
            if (events[i].recipe == events[j].recipe) continue;
            EXPECT_NE(heard[i], heard[j]) << events[i].event << " / " << events[j].event;
        }
}

TEST(Tunes, EveryVoiceParsesAndTheVoicesOfATuneSpanWholeBarsAlike) {
    ASSERT_FALSE(front::tunes().empty());
    for (const front::Tune& t : front::tunes()) {
        std::vector<front::Instrument> have;
        // Below zero means no voice has been measured yet; the first one sets the length the
        // others must match. A tune without voices keeps -1, and fmod(-1, 4) is -1, so it fails
        // the whole-bar check.
        double beats = -1;
        for (const front::TuneVoice& v : t.voices) {
            std::string error;
            auto notes = front::parseVoice(v.notes, v.instrument == front::Instrument::Drums, error);
            ASSERT_TRUE(notes) << t.name << ": " << error;
            double b = front::voiceBeats(*notes);
            if (beats < 0) beats = b;
            EXPECT_DOUBLE_EQ(b, beats) << t.name << ": every voice as long as the first";
            have.push_back(v.instrument);
        }
        EXPECT_EQ(std::fmod(beats, 4.0), 0.0) << t.name << ": whole bars of 4/4";
        for (auto in :
             {front::Instrument::Lead, front::Instrument::Bass, front::Instrument::Chords, front::Instrument::Drums})
            EXPECT_NE(std::find(have.begin(), have.end(), in), have.end()) << t.name << " lacks an instrument";
    }
}

TEST(Tunes, NoteLinesParseToPitchesAndBeatsOrSayWhatIsWrong) {
    // Pitches count semitones, 12 to an octave, with c4 at 60: a4 is 60 + 9 = 69, f#3 is 48 + 6 =
    // 54 and bb2 is 36 + 10 = 46. A rest has beats but no pitches, a bar line adds no note, and a
    // drum keeps its letter as the number.
    const struct {
        const char* text;
        bool drums;
        std::vector<std::vector<int>> pitches;
        std::vector<double> beats;
        const char* error;
    } cases[] = {
        {"a4/1 c4+e4+g4/2 | r/0.5", false, {{69}, {60, 64, 67}, {}}, {1, 2, 0.5}, ""},
        {"f#3/0.25 bb2/0.75 B0/1", false, {{54}, {46}, {23}}, {0.25, 0.75, 1}, ""},
        {"k+h/0.5 s/0.5", true, {{'k', 'h'}, {'s'}}, {0.5, 0.5}, ""},
        {"a4", false, {}, {}, "\"a4\": a note is NOTE/BEATS"},
        {"h4/1", false, {}, {}, "\"h4\": a pitch is a letter a-g, # or b, and an octave 0-9"},
        {"c10/1", false, {}, {}, "\"c10\": a pitch is a letter a-g, # or b, and an octave 0-9"},
        {"c4/0", false, {}, {}, "\"c4/0\": beats must be a number above 0"},
        {"c4/x", false, {}, {}, "\"c4/x\": beats must be a number above 0"},
        {"k+x/1", true, {}, {}, "\"x\": a drum is k, s or h"},
        {" | ", false, {}, {}, "a voice needs at least one note"},
    };
    for (const auto& c : cases) {
        std::string error;
        auto notes = front::parseVoice(c.text, c.drums, error);
        if (*c.error) {
            EXPECT_FALSE(notes) << c.text;
            EXPECT_EQ(error, c.error) << c.text;
            continue;
        }
        ASSERT_TRUE(notes) << c.text << ": " << error;
        ASSERT_EQ(notes->size(), c.pitches.size()) << c.text;
        for (size_t i = 0; i < notes->size(); ++i) {
            EXPECT_EQ((*notes)[i].pitches, c.pitches[i]) << c.text << " note " << i;
            EXPECT_DOUBLE_EQ((*notes)[i].beats, c.beats[i]) << c.text << " note " << i;
        }
    }
}

// Around a join the wave moves no more than it does on either side of it: a cut tail or a
// restarted note would jump.
void expectSmoothJoin(const std::vector<int16_t>& before, size_t end, const std::vector<int16_t>& after, size_t start,
                      const std::string& what) {
    // Needs at least 64 samples before end and 64 from start on, or the loops would read outside
    // the buffers.
    double steps = 0;
    for (size_t i = end - 64; i + 1 < end; ++i) steps += std::abs(before[i + 1] - before[i]);
    for (size_t i = start; i + 1 < start + 64; ++i) steps += std::abs(after[i + 1] - after[i]);
    // 64 samples have 63 steps between them, and the two stretches together make 126.
    double typical = steps / 126;
    double join = std::abs(after[start] - before[end - 1]);
    // A typical step of 100 allows a join of up to 450; the fixed 50 leaves some room where the
    // wave is almost flat.
    EXPECT_LE(join, 4 * typical + 50) << what << ": join " << join << " against a typical step of " << typical;
}

TEST(Tunes, ATuneFillsItsClipWithLoopsThatJoinWithoutASeam) {
    const int rate = 22050;
    for (const char* clip : {"music0", "music1", "music2"}) {
        std::vector<int16_t> s = front::synthesize(clip, 40, rate);
        ASSERT_EQ(s.size(), static_cast<size_t>(40 * rate)) << clip;
        // The clip is compared with itself, since its last sample is followed by its first when it
        // repeats.
        expectSmoothJoin(s, s.size(), s, 0, std::string(clip) + " end to start");
        // It is music all through: every second has sound in it.
        for (size_t at = 0; at + rate <= s.size(); at += rate)
            EXPECT_GT(peak(s, at, at + rate), 2000) << clip << " at " << at / rate << " s";
    }
    EXPECT_NE(front::synthesize("music0", 10, rate), front::synthesize("music1", 10, rate)) << "the tracks differ";
}

}  // namespace
