#include "front/ClipSynth.h"

#include "front/NameWords.h"

#include <algorithm>
#include <cmath>

namespace pb::front {

namespace {

constexpr double kTau = 6.283185307179586;

struct Words {
    ClipRecipe recipe;
    std::initializer_list<const char*> words;
};

// Earlier rows win: "coin_click" is a coin.
const Words kRecipes[] = {
    {ClipRecipe::Music, {"music", "loop", "theme", "song"}},
    {ClipRecipe::Bark, {"bark", "woof", "dog"}},
    {ClipRecipe::Squeak, {"squeak", "squeal", "toy"}},
    {ClipRecipe::Coin, {"coin", "pickup", "ding", "reward", "bonus", "star"}},
    {ClipRecipe::Crash, {"crash", "clack", "hit", "bump", "thud", "knock", "crate", "fall"}},
    {ClipRecipe::Click, {"click", "tap", "button"}},
};

// A small deterministic noise source (xorshift), so clips are the same on every run.
class Noise {
public:
    float next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 7;
        state_ ^= state_ << 17;
        return static_cast<float>(static_cast<double>(state_ >> 11) / 9007199254740992.0 * 2 - 1);
    }

private:
    uint64_t state_ = 0x9e3779b97f4a7c15ull;
};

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
        double env = t < 0.08 ? envelope(t, 0.003, 0.2) : envelope(t - 0.08, 0.003, 0.18);
        out[i] = static_cast<float>(0.35 * square(phase) * env);
    }
}

void music(std::vector<float>& out, int rate) {
    // Eight steps of melody over a bass line, in A minor; the steps stretch so that the loop fills
    // the clip exactly and joins up when it repeats.
    static const double melody[] = {440.00, 523.25, 659.25, 587.33, 523.25, 659.25, 783.99, 659.25,
                                    440.00, 493.88, 523.25, 493.88, 440.00, 392.00, 440.00, 0};
    static const double bass[] = {110.00, 110.00, 87.31, 87.31, 98.00, 98.00, 110.00, 110.00};
    const size_t steps = std::size(melody);
    const double total = static_cast<double>(out.size()) / rate;
    const double step = total / static_cast<double>(steps);
    double lead = 0, low = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        double t = static_cast<double>(i) / rate;
        size_t k = std::min(steps - 1, static_cast<size_t>(t / step));
        double inStep = t - static_cast<double>(k) * step;
        double f = melody[k];
        double b = bass[(k / 2) % std::size(bass)];
        lead += f / rate;
        low += b / rate;
        double env = f > 0 ? envelope(inStep, 0.01, step * 0.6) : 0;
        double v =
            0.22 * square(lead) * env + 0.3 * std::sin(kTau * low) * envelope(std::fmod(t, step * 2), 0.01, step);
        // Fade the last few milliseconds so that the loop point does not click.
        double edge = std::min(t, total - t);
        out[i] = static_cast<float>(v * std::min(1.0, edge / 0.005));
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
    size_t n = seconds > 0 && rate > 0 ? static_cast<size_t>(std::lround(static_cast<double>(seconds) * rate)) : 0;
    std::vector<float> wave(n, 0.0f);
    switch (recipeFor(name)) {
        case ClipRecipe::Bark: bark(wave, rate); break;
        case ClipRecipe::Squeak: squeak(wave, rate); break;
        case ClipRecipe::Crash: crash(wave, rate); break;
        case ClipRecipe::Click: click(wave, rate); break;
        case ClipRecipe::Coin: coin(wave, rate); break;
        case ClipRecipe::Music: music(wave, rate); break;
        case ClipRecipe::Blip: blip(wave, rate); break;
    }
    std::vector<int16_t> out(n);
    for (size_t i = 0; i < n; ++i) out[i] = static_cast<int16_t>(std::lround(std::clamp(wave[i], -1.0f, 1.0f) * 32000));
    return out;
}

}  // namespace pb::front
