#pragma once
// The game's sounds, made here rather than shipped: a clip's name picks a recipe by its words,
//   bark, woof, dog        two rough, falling barks
//   squeak, squeal, toy    a quick rising whistle
//   crash, clack, hit, bump, thud, knock, crate, fall
//                          a noise burst over a low thump, fast decay
//   click, tap, button     a short tick
//   coin, pickup, ding, reward, bonus, star
//                          two bright rising notes
//   music, loop, theme, song
//                          a loop of bass and melody that fills the clip's length exactly
// and any other name is a soft falling blip. The result is as long as the clip (mono, 16-bit).
// Deterministic: the same name and length always give the same samples.
#include <cstdint>
#include <string_view>
#include <vector>

namespace pb::front {

enum class ClipRecipe { Bark, Squeak, Crash, Click, Coin, Music, Blip };

ClipRecipe recipeFor(std::string_view clipName);
std::vector<int16_t> synthesize(std::string_view clipName, float seconds, int sampleRate);

}  // namespace pb::front
