#pragma once
// The game's sounds, made here rather than shipped: a clip's name picks a recipe by its words,
//   bark, woof, dog        two rough, falling barks
//   squeak, squeal, toy    a quick rising whistle
//   break, shatter, smash, glass, vase
//                          a crack, then bright shards ringing out at random
//   pop, burst, balloon    a sharp snap with a short rush of air
//   crash, clack, hit, bump, thud, knock, crate, fall
//                          a noise burst over a low thump, fast decay
//   step, paw, footstep    a soft, short pat
//   jump, hop, boing       a springy rising sweep
//   land                   a soft, low thump
//   scratch, claw, rasp    quick strokes of claws on cloth
//   water, splash          water running and bubbling
//   click, tap, button     a short tick
//   coin, pickup, ding, reward, bonus, star
//                          two bright rising notes
//   music, loop, theme, song
//                          whole loops of a tune (front/Tunes.h) that fill the clip exactly
// and any other name is a soft falling blip. The result is as long as the clip (mono, 16-bit).
// Deterministic: the same name and length always give the same samples.
#include <cstdint>
#include <string_view>
#include <vector>

namespace pb::front {

enum class ClipRecipe { Bark, Squeak, Crash, Click, Coin, Music, Step, Jump, Land, Break, Pop, Scratch, Splash, Blip };

ClipRecipe recipeFor(std::string_view clipName);
std::vector<int16_t> synthesize(std::string_view clipName, float seconds, int sampleRate);

}  // namespace pb::front
