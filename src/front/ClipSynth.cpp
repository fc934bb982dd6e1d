/*
 * Turns a clip's name into 16-bit samples. The name's words choose a recipe, the recipe fills a
 * float buffer of the clip's length, and synthesize clamps and converts the result. The recipes
 * share a few parts: a seeded noise source, an attack and decay envelope, and one-pole filters
 * that move a running value part of the way to each new sample. Oscillators add frequency / rate
 * to a phase counted in cycles, so the wave stays continuous while the pitch glides. All state is
 * local to a call, which keeps the output repeatable.
 */
#include "front/ClipSynth.h"

#include "front/NameWords.h"
#include "front/Tunes.h"

#include <algorithm>
#include <cmath>

namespace pb::front {

namespace {

constexpr double kTau = 6.283185307179586;

struct Words {
    ClipRecipe recipe;
    // The list only refers to an array that the compiler keeps for it. That array lasts as long as
    // kRecipes because the table is initialised in place; rows copied from a temporary would be
    // left dangling.
    std::initializer_list<const char*> words;
};

// Earlier rows win: "coin_click" is a coin.
const Words kRecipes[] = {
    {ClipRecipe::Music, {"music", "loop", "theme", "song"}},
    {ClipRecipe::Bark, {"bark", "woof", "dog"}},
    {ClipRecipe::Squeak, {"squeak", "squeal", "toy"}},
    {ClipRecipe::Coin, {"coin", "pickup", "ding", "reward", "bonus", "star"}},
    {ClipRecipe::Break, {"break", "shatter", "smash", "glass", "vase"}},
    {ClipRecipe::Pop, {"pop", "burst", "balloon"}},
    {ClipRecipe::Step, {"step", "paw", "footstep"}},
    {ClipRecipe::Jump, {"jump", "hop", "boing"}},
    {ClipRecipe::Land, {"land"}},
    {ClipRecipe::Scratch, {"scratch", "claw", "rasp"}},
    {ClipRecipe::Splash, {"water", "splash"}},
    {ClipRecipe::Crash, {"crash", "clack", "hit", "bump", "thud", "knock", "crate", "fall"}},
    {ClipRecipe::Click, {"click", "tap", "button"}},
};

// A small deterministic noise source (xorshift), so clips are the same on every run.
class Noise {
public:
    // The top 53 bits of the state fill a double exactly; dividing by 2^53 and stretching gives a
    // value from -1 to 1. The state must never be zero, since the shifts would then yield zero for
    // good.
    float next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 7;
        state_ ^= state_ << 17;
        return static_cast<float>(static_cast<double>(state_ >> 11) / 9007199254740992.0 * 2 - 1);
    }

private:
    uint64_t state_ = 0x9e3779b97f4a7c15ull;
};

// Rises in a straight line from 0 to 1 over `attack` seconds, then falls exponentially. `decay` is
// the time to drop to about 37%: with 0.01 and 0.06 the level is 1 at 0.01 s and 0.37 at 0.07 s.
float envelope(double t, double attack, double decay) {
    if (t < 0) return 0;
    if (t < attack) return static_cast<float>(t / attack);
    return static_cast<float>(std::exp(-(t - attack) / decay));
}

double square(double phase) { return std::fmod(phase, 1.0) < 0.5 ? 1 : -1; }

// Each recipe writes into `out` (already sized) at amplitude up to about 1.
void bark(std::vector<float>& out, int rate) {
    Noise noise;
    double phase = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        double t = static_cast<double>(i) / rate;
        float v = 0;
        // Each bark lasts 0.2 s and the second starts at 0.22 s, so they never overlap and the
        // shared phase advances at most once a sample. A clip under 0.22 s holds only the first,
        // and one over 0.42 s ends in silence.
        for (double start : {0.0, 0.22}) {
            double u = t - start;
            if (u < 0 || u > 0.2) continue;
            double f = 420 - 900 * u;  // the pitch falls through each bark
            phase += f / rate;
            double voice = std::sin(kTau * phase) + 0.5 * std::sin(kTau * phase * 2.03) + 0.25 * square(phase * 3);
            v += static_cast<float>(envelope(u, 0.01, 0.06) * (0.6 * voice + 0.35 * noise.next()));
        }
        out[i] = v * 0.55f;
    }
}

void squeak(std::vector<float>& out, int rate) {
    double phase = 0, total = static_cast<double>(out.size()) / rate;
    for (size_t i = 0; i < out.size(); ++i) {
        double t = static_cast<double>(i) / rate;
        // Climbs from 1400 to 3000 Hz over the first 60% of the clip, with a 60 Hz vibrato swing
        // 30 times a second. In a 0.5 s clip the top is reached at 0.3 s. The 0.05 floor keeps
        // very short clips from dividing by almost nothing.
        double f = 1400 + 1600 * std::min(1.0, t / std::max(0.05, total * 0.6)) + 60 * std::sin(kTau * 30 * t);
        phase += f / rate;
        out[i] = static_cast<float>(0.5 * std::sin(kTau * phase) * envelope(t, 0.01, std::max(0.05, total * 0.5)));
    }
}

void crash(std::vector<float>& out, int rate) {
    Noise noise;
    double phase = 0, low = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        double t = static_cast<double>(i) / rate;
        // The thump sinks from 110 to 92 Hz in 0.3 s and then holds; without the min the pitch
        // would go on falling and turn negative in a long clip.
        phase += (110 - 60 * std::min(t, 0.3)) / rate;
        low += (noise.next() - low) * 0.25;  // a darker noise for the wood
        double v = 0.7 * low * envelope(t, 0.002, 0.08) + 0.6 * std::sin(kTau * phase) * envelope(t, 0.004, 0.12);
        out[i] = static_cast<float>(v);
    }
}

void click(std::vector<float>& out, int rate) {
    double phase = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        double t = static_cast<double>(i) / rate;
        phase += 2200.0 / rate;
        out[i] = static_cast<float>(0.5 * std::sin(kTau * phase) * envelope(t, 0.0005, 0.012));
    }
}

void coin(std::vector<float>& out, int rate) {
    double phase = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        double t = static_cast<double>(i) / rate;
        double f = t < 0.08 ? 987.77 : 1318.51;  // B5, then E6
        phase += f / rate;
        // The envelope restarts with the second note, so it is struck afresh, while the phase runs
        // on across the change.
        double env = t < 0.08 ? envelope(t, 0.003, 0.2) : envelope(t - 0.08, 0.003, 0.18);
        out[i] = static_cast<float>(0.35 * square(phase) * env);
    }
}

void step(std::vector<float>& out, int rate) {
    Noise noise;
    double low = 0, phase = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        double t = static_cast<double>(i) / rate;
        // So small a step leaves the noise at roughly a fifth of its level, which is why it is
        // scaled by 1.6 below.
        low += (noise.next() - low) * 0.08;  // a dull, padded noise
        phase += (160 - 200 * std::min(t, 0.1)) / rate;
        out[i] = static_cast<float>((1.6 * low + 0.3 * std::sin(kTau * phase)) * envelope(t, 0.003, 0.03));
    }
}

void jump(std::vector<float>& out, int rate) {
    double phase = 0, total = static_cast<double>(out.size()) / rate;
    for (size_t i = 0; i < out.size(); ++i) {
        double t = static_cast<double>(i) / rate;
        double u = std::min(1.0, t / std::max(0.05, total * 0.7));
        phase += (220 + 520 * u * u) / rate;
        // The wobble multiplies the whole phase so far, so its swing widens as cycles add up: 15%
        // of 10 cycles is 1.5, of 40 cycles 6.
        double wobble = 1 + 0.15 * std::sin(kTau * 18 * t);
        out[i] = static_cast<float>(0.45 * std::sin(kTau * phase * wobble) *
                                    envelope(t, 0.004, std::max(0.04, total * 0.35)));
    }
}

void land(std::vector<float>& out, int rate) {
    Noise noise;
    double phase = 0, low = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        double t = static_cast<double>(i) / rate;
        phase += (90 - 120 * std::min(t, 0.25)) / rate;
        low += (noise.next() - low) * 0.05;
        out[i] = static_cast<float>((0.8 * std::sin(kTau * phase) + 1.2 * low) * envelope(t, 0.003, 0.07));
    }
}

void shatter(std::vector<float>& out, int rate) {
    Noise noise;
    // A crack, then shards: short high rings at scattered times and pitches.
    struct Shard {
        double at, freq, decay;
    };
    std::vector<Shard> shards;
    double total = static_cast<double>(out.size()) / rate;
    for (int k = 0; k < 14; ++k) {
        // The window for a shard's start widens with k. In a 1 s clip the first falls within 0.01
        // to 0.065 s and the last anywhere up to about 0.58 s. These draws come from the same
        // noise as the crack, so changing the number of shards also changes the crack's samples.
        double at = 0.01 + std::abs(noise.next()) * std::max(0.05, total * 0.55) * (k / 14.0 + 0.1);
        shards.push_back({at, 2500 + 3500 * std::abs(noise.next()), 0.03 + 0.05 * std::abs(noise.next())});
    }
    double high = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        double t = static_cast<double>(i) / rate;
        double n = noise.next();
        high += (n - high) * 0.5;
        // Subtracting the smoothed noise leaves its high part, the opposite of the filters that
        // keep `low`.
        double v = 0.8 * (n - high) * envelope(t, 0.001, 0.05);
        for (const Shard& s : shards)
            if (t >= s.at) v += 0.22 * std::sin(kTau * s.freq * (t - s.at)) * envelope(t - s.at, 0.001, s.decay);
        out[i] = static_cast<float>(v);
    }
}

void pop(std::vector<float>& out, int rate) {
    Noise noise;
    double low = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        double t = static_cast<double>(i) / rate;
        double n = noise.next();
        low += (n - low) * 0.3;
        // One full swing, 2 ms up and 2 ms down, makes the snap; the filtered noise supplies the
        // tail.
        double snap = t < 0.004 ? (t < 0.002 ? 1.0 : -1.0) : 0.0;
        out[i] = static_cast<float>(0.9 * snap + 0.7 * low * envelope(t, 0.001, 0.05));
    }
}

void scratch(std::vector<float>& out, int rate) {
    Noise noise;
    double band = 0, low = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        double t = static_cast<double>(i) / rate;
        double n = noise.next();
        low += (n - low) * 0.3;
        band += ((n - low) - band) * 0.5;  // a hissing band of the noise
        // Strokes of a tenth of a second, each loud at its start.
        double stroke = std::fmod(t, 0.11) / 0.11;
        // The half sine peaks about 39 ms into each 110 ms stroke and is spent by 79 ms, leaving a
        // gap before the next. The 9 Hz term varies the strokes between 0.2 and 1.0 of full level.
        double env = std::sin(3.14159 * std::min(1.0, stroke * 1.4)) * (0.6 + 0.4 * std::sin(kTau * 9 * t));
        out[i] = static_cast<float>(1.3 * band * std::max(0.0, env));
    }
}

void splash(std::vector<float>& out, int rate) {
    Noise noise;
    double low = 0, phase = 0, total = static_cast<double>(out.size()) / rate;
    for (size_t i = 0; i < out.size(); ++i) {
        double t = static_cast<double>(i) / rate;
        low += (noise.next() - low) * 0.12;  // the rush of running water
        // Bubbles: short rising blips, a few a second.
        double b = std::fmod(t * 7.3, 1.0);
        phase += (500 + 900 * b) / rate;
        // A bubble sounds only in the first quarter of each cycle, fading as its pitch climbs from
        // 500 to 725 Hz.
        double bubble = b < 0.25 ? std::sin(kTau * phase) * (1 - b / 0.25) : 0;
        // Fades 80 ms in and out, so the ends do not click. A clip under 0.16 s never reaches full
        // level: 0.1 s peaks at 0.625.
        double fade = std::min(1.0, std::min(t, total - t) / 0.08);
        out[i] = static_cast<float>((1.5 * low + 0.25 * bubble) * fade);
    }
}

void blip(std::vector<float>& out, int rate) {
    double phase = 0, total = static_cast<double>(out.size()) / rate;
    for (size_t i = 0; i < out.size(); ++i) {
        double t = static_cast<double>(i) / rate;
        phase += (660 - 220 * t / std::max(total, 0.01)) / rate;
        out[i] = static_cast<float>(0.4 * std::sin(kTau * phase) * envelope(t, 0.005, std::max(0.04, total * 0.3)));
    }
}

}  // namespace

ClipRecipe recipeFor(std::string_view name) {
    for (const Words& row : kRecipes)
        if (nameHasAny(name, row.words)) return row.recipe;
    return ClipRecipe::Blip;
}

std::vector<int16_t> synthesize(std::string_view name, float seconds, int rate) {
    // A zero, negative or NaN length, or a rate of zero or less, gives no samples and an empty
    // result. Half a second at 44100 gives 22050.
    size_t n = seconds > 0 && rate > 0 ? static_cast<size_t>(std::lround(static_cast<double>(seconds) * rate)) : 0;
    std::vector<float> wave(n, 0.0f);
    // There is no default case: a recipe added to the enum but not here would leave the
    // zero-filled buffer, and so a silent clip.
    switch (recipeFor(name)) {
        case ClipRecipe::Bark: bark(wave, rate); break;
        case ClipRecipe::Squeak: squeak(wave, rate); break;
        case ClipRecipe::Crash: crash(wave, rate); break;
        case ClipRecipe::Click: click(wave, rate); break;
        case ClipRecipe::Coin: coin(wave, rate); break;
        case ClipRecipe::Music: renderTune(tuneFor(name), wave, rate); break;
        case ClipRecipe::Step: step(wave, rate); break;
        case ClipRecipe::Jump: jump(wave, rate); break;
        case ClipRecipe::Land: land(wave, rate); break;
        case ClipRecipe::Break: shatter(wave, rate); break;
        case ClipRecipe::Pop: pop(wave, rate); break;
        case ClipRecipe::Scratch: scratch(wave, rate); break;
        case ClipRecipe::Splash: splash(wave, rate); break;
        case ClipRecipe::Blip: blip(wave, rate); break;
    }
    std::vector<int16_t> out(n);
    // Recipes may overshoot 1 where their parts add up, so the clamp must come before the cast.
    // Full level becomes 32000, just inside the 16-bit limit of 32767.
    for (size_t i = 0; i < n; ++i) out[i] = static_cast<int16_t>(std::lround(std::clamp(wave[i], -1.0f, 1.0f) * 32000));
    return out;
}

}  // namespace pb::front
