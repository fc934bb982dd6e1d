#include "front/ClipSynth.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

using namespace pb;

namespace {

int peak(const std::vector<int16_t>& s, size_t from = 0, size_t to = SIZE_MAX) {
    int p = 0;
    for (size_t i = from; i < std::min(to, s.size()); ++i) p = std::max(p, std::abs(static_cast<int>(s[i])));
    return p;
}

TEST(ClipSynth, NamesPickRecipes) {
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
        {"whoosh", front::ClipRecipe::Blip},       {"", front::ClipRecipe::Blip},
    };
    for (const auto& c : cases) EXPECT_EQ(front::recipeFor(c.name), c.recipe) << c.name;
}

TEST(ClipSynth, EveryRecipeIsAudibleForExactlyTheClipsLength) {
    const int rate = 44100;
    for (const char* name : {"bark", "squeak", "clack", "click", "coin", "music", "blip"}) {
        for (float seconds : {0.2f, 1.5f}) {
            std::vector<int16_t> s = front::synthesize(name, seconds, rate);
            ASSERT_EQ(s.size(), static_cast<size_t>(std::lround(seconds * rate))) << name;
            EXPECT_GT(peak(s), 3000) << name << " is silent at " << seconds << " s";
            EXPECT_EQ(s, front::synthesize(name, seconds, rate)) << name << " differs between runs";
        }
    }
    EXPECT_TRUE(front::synthesize("bark", 0, rate).empty());
    EXPECT_TRUE(front::synthesize("bark", -1, rate).empty());
}

TEST(ClipSynth, TheMusicLoopJoinsWithoutAClick) {
    std::vector<int16_t> s = front::synthesize("music_loop", 4, 44100);
    ASSERT_FALSE(s.empty());
    // The first and last 2 ms fade to silence, where the loop wraps round.
    EXPECT_LT(std::abs(static_cast<int>(s.front())), 200);
    EXPECT_LT(std::abs(static_cast<int>(s.back())), 200);
    // And it is music through its middle, not a single blip at the start.
    EXPECT_GT(peak(s, s.size() / 2, s.size() / 2 + 4410), 3000);
}

}  // namespace
