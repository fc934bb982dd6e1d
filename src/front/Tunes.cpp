/*
 * Holds the tunes as text and turns one into audio samples by additive and noise synthesis.
 * renderTune() parses every voice of a tune with parseVoice(), fits a whole number of loops to the
 * output, mixes each note into one loop buffer through voiceSample(), then scales that loop and
 * copies it out repeatedly. Times are in beats until renderTune() converts them to seconds, so
 * stretching the tempo leaves the pitches alone. Noise and filter state are local to each voice's
 * rendering, which makes the result repeatable.
 */
#include "front/Tunes.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

namespace pb::front {

namespace {

constexpr double kTau = 6.283185307179586;

// Three tunes of eight bars in 4/4: the porch (the menu's feel), the caper and the chase.
const std::vector<Tune> kTunes = {
    {"porch",
     108,
     {{Instrument::Chords,
       "c4+e4+g4/4 | a3+c4+e4/4 | f3+a3+c4/4 | g3+b3+d4/4 | c4+e4+g4/4 | a3+c4+e4/4 | d4+f4+a4/4 | g3+b3+d4/2 "
       "g3+b3+f4/2",
       0.5f},
      {Instrument::Bass,
       "c3/1 g2/1 c3/1 e3/1 | a2/1 e2/1 a2/1 c3/1 | f2/1 c3/1 f2/1 a2/1 | g2/1 d3/1 g2/1 b2/1 | c3/1 g2/1 c3/1 e3/1 | "
       "a2/1 e2/1 a2/1 c3/1 | d3/1 a2/1 d3/1 f3/1 | g2/1 d3/1 g2/1 g2/1",
       0.8f},
      {Instrument::Lead,
       "e5/1 g5/0.5 e5/0.5 d5/1 c5/1 | c5/1 e5/0.5 c5/0.5 a4/2 | a4/0.5 c5/0.5 f5/1 e5/0.5 d5/0.5 c5/1 | "
       "b4/1 d5/1 g5/1.5 r/0.5 | g5/1 e5/0.5 g5/0.5 c6/1 b5/0.5 a5/0.5 | a5/1 e5/1 c5/1 e5/1 | "
       "f5/0.5 e5/0.5 d5/0.5 f5/0.5 a5/1 g5/1 | f5/1 d5/1 b4/1 r/1",
       0.55f},
      {Instrument::Drums,
       "k+h/0.5 h/0.5 s+h/0.5 h/0.5 k+h/0.5 k+h/0.5 s+h/0.5 h/0.5 | k+h/0.5 h/0.5 s+h/0.5 h/0.5 k+h/0.5 k+h/0.5 "
       "s+h/0.5 h/0.5 | k+h/0.5 h/0.5 s+h/0.5 h/0.5 k+h/0.5 k+h/0.5 s+h/0.5 h/0.5 | k+h/0.5 h/0.5 s+h/0.5 h/0.5 "
       "k+h/0.5 k+h/0.5 s+h/0.5 h/0.5 | k+h/0.5 h/0.5 s+h/0.5 h/0.5 k+h/0.5 k+h/0.5 s+h/0.5 h/0.5 | k+h/0.5 h/0.5 "
       "s+h/0.5 h/0.5 k+h/0.5 k+h/0.5 s+h/0.5 h/0.5 | k+h/0.5 h/0.5 s+h/0.5 h/0.5 k+h/0.5 k+h/0.5 s+h/0.5 h/0.5 | "
       "k+h/0.5 h/0.5 s+h/0.5 h/0.5 s/0.25 s/0.25 s/0.5 s+h/0.5 h/0.5",
       0.6f}}},
    {"caper",
     126,
     {{Instrument::Chords,
       "a3+c4+e4/4 | f3+a3+c4/4 | c4+e4+g4/4 | g3+b3+d4/4 | a3+c4+e4/4 | f3+a3+c4/4 | e3+g#3+b3/4 | e3+g#3+d4/4",
       0.45f},
      {Instrument::Bass,
       "a2/0.5 a3/0.5 a2/0.5 a3/0.5 a2/0.5 a3/0.5 g2/0.5 g3/0.5 | f2/0.5 f3/0.5 f2/0.5 f3/0.5 f2/0.5 f3/0.5 e2/0.5 "
       "e3/0.5 | c3/0.5 c4/0.5 c3/0.5 c4/0.5 c3/0.5 c4/0.5 b2/0.5 b3/0.5 | g2/0.5 g3/0.5 g2/0.5 g3/0.5 g2/0.5 g3/0.5 "
       "g2/0.5 b2/0.5 | a2/0.5 a3/0.5 a2/0.5 a3/0.5 a2/0.5 a3/0.5 g2/0.5 g3/0.5 | f2/0.5 f3/0.5 f2/0.5 f3/0.5 f2/0.5 "
       "f3/0.5 e2/0.5 e3/0.5 | e2/0.5 e3/0.5 e2/0.5 e3/0.5 e2/0.5 e3/0.5 e2/0.5 e3/0.5 | e2/0.5 e3/0.5 e2/0.5 e3/0.5 "
       "g#2/0.5 g#3/0.5 b2/0.5 b3/0.5",
       0.7f},
      {Instrument::Lead,
       "e5/0.5 a5/0.5 r/0.5 a5/0.5 g5/0.5 e5/0.5 c5/0.5 e5/0.5 | f5/0.5 a5/0.5 r/0.5 a5/0.5 g5/0.5 f5/0.5 e5/1 | "
       "g5/0.5 c6/0.5 r/0.5 c6/0.5 b5/0.5 g5/0.5 e5/0.5 g5/0.5 | d5/0.5 g5/0.5 b5/0.5 d6/0.5 b5/1 r/1 | "
       "a5/0.5 e5/0.5 a5/0.5 b5/0.5 c6/1 b5/0.5 a5/0.5 | a5/0.5 f5/0.5 c5/0.5 f5/0.5 a5/1 g5/0.5 f5/0.5 | "
       "e5/1 g#5/0.5 b5/0.5 e6/1 d6/0.5 b5/0.5 | g#5/1 b5/0.5 g#5/0.5 e5/1 r/1",
       0.5f},
      {Instrument::Drums,
       "k/0.5 h/0.5 s/0.5 h/0.5 k/0.5 k/0.5 s/0.5 h/0.25 h/0.25 | k/0.5 h/0.5 s/0.5 h/0.5 k/0.5 k/0.5 s/0.5 h/0.25 "
       "h/0.25 | k/0.5 h/0.5 s/0.5 h/0.5 k/0.5 k/0.5 s/0.5 h/0.25 h/0.25 | k/0.5 h/0.5 s/0.5 h/0.5 k/0.5 k/0.5 s/0.5 "
       "h/0.25 h/0.25 | k/0.5 h/0.5 s/0.5 h/0.5 k/0.5 k/0.5 s/0.5 h/0.25 h/0.25 | k/0.5 h/0.5 s/0.5 h/0.5 k/0.5 "
       "k/0.5 s/0.5 h/0.25 h/0.25 | k/0.5 h/0.5 s/0.5 h/0.5 k/0.5 k/0.5 s/0.5 h/0.25 h/0.25 | k/0.5 s/0.25 s/0.25 "
       "s/0.5 k/0.5 s/0.25 s/0.25 s/0.25 s/0.25 s/0.5 s/0.5",
       0.6f}}},
    {"chase",
     138,
     {{Instrument::Chords,
       "f3+a3+c4/4 | bb3+d4+f4/4 | c4+e4+g4/4 | f3+a3+c4/4 | d4+f4+a4/4 | bb3+d4+f4/4 | c4+e4+g4/2 c4+e4+bb4/2 | "
       "c4+e4+g4/4",
       0.45f},
      {Instrument::Bass,
       "f2/1 a2/1 c3/1 a2/1 | bb2/1 d3/1 f3/1 d3/1 | c3/1 e3/1 g3/1 e3/1 | f2/1 c3/1 f3/1 e3/1 | d3/1 f3/1 a3/1 f3/1 "
       "| bb2/1 d3/1 f3/1 d3/1 | c3/1 e3/1 g3/1 bb2/1 | c3/1 g2/1 a2/1 e2/1",
       0.75f},
      {Instrument::Lead,
       "c5/0.5 f5/0.5 a5/0.5 f5/0.5 c6/1 a5/1 | bb5/0.5 a5/0.5 g5/0.5 f5/0.5 d5/1 f5/1 | e5/0.5 g5/0.5 c6/0.5 "
       "g5/0.5 e5/1 g5/1 | a5/1.5 g5/0.5 f5/2 | d5/0.5 f5/0.5 a5/0.5 d6/0.5 c6/1 a5/1 | bb5/0.5 d6/0.5 bb5/0.5 f5/0.5 "
       "d5/1 f5/1 | g5/0.5 e5/0.5 c5/0.5 e5/0.5 bb5/1 g5/1 | e5/1 g5/1 c5/1 r/1",
       0.5f},
      {Instrument::Drums,
       "k+h/0.5 h/0.5 s+h/0.5 k+h/0.5 h/0.5 k+h/0.5 s+h/0.5 h/0.5 | k+h/0.5 h/0.5 s+h/0.5 k+h/0.5 h/0.5 k+h/0.5 "
       "s+h/0.5 h/0.5 | k+h/0.5 h/0.5 s+h/0.5 k+h/0.5 h/0.5 k+h/0.5 s+h/0.5 h/0.5 | k+h/0.5 h/0.5 s+h/0.5 k+h/0.5 "
       "h/0.5 k+h/0.5 s+h/0.5 h/0.5 | k+h/0.5 h/0.5 s+h/0.5 k+h/0.5 h/0.5 k+h/0.5 s+h/0.5 h/0.5 | k+h/0.5 h/0.5 "
       "s+h/0.5 k+h/0.5 h/0.5 k+h/0.5 s+h/0.5 h/0.5 | k+h/0.5 h/0.5 s+h/0.5 k+h/0.5 h/0.5 k+h/0.5 s+h/0.5 h/0.5 | "
       "k+h/0.5 h/0.5 s+h/0.5 k+h/0.5 s/0.25 s/0.25 s/0.5 s/0.5 s/0.5",
       0.6f}}},
};

// Gives the MIDI number of a pitch, with octave 4 starting at 60: "c4" is 12 * (4 + 1) + 0 = 60,
// "a4" is 69, and "bb2" is 12 * 3 + 11 - 1 = 46. The first letter may be upper case, but the flat
// sign must be a lower-case b.
std::optional<int> parsePitch(std::string_view p) {
    static const int kSteps[] = {9, 11, 0, 2, 4, 5, 7};  // a b c d e f g
    if (p.size() < 2) return std::nullopt;
    char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(p[0])));
    if (letter < 'a' || letter > 'g') return std::nullopt;
    int semis = kSteps[letter - 'a'];
    size_t i = 1;
    if (p[i] == '#') ++semis, ++i;
    else if (p[i] == 'b' && p.size() > 2) --semis, ++i;
    // The length is compared first, so an input such as "c#", which ends after its sign, is
    // refused before p[i] is read. The same comparison refuses anything after a one-digit octave.
    if (i + 1 != p.size() || !std::isdigit(static_cast<unsigned char>(p[i]))) return std::nullopt;
    return 12 * (p[i] - '0' + 1) + semis;
}

// Equal temperament around note 69 at 440 Hz: twelve notes up doubles the frequency, so 81 gives
// 880 Hz and 57 gives 220 Hz.
double midiHz(int note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }

// A small deterministic noise source, so the drums sound the same on every run.
struct Noise {
    // The generator only shifts and xors its state, so the seed must not be zero: a zero state
    // would stay zero for ever.
    uint64_t state = 0x2545f4914f6cdd1dull;
    double next() {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        // Keeps the top 53 bits, as many as a double holds exactly, and divides by 2 to the 53rd.
        // That gives 0 up to but not including 1, which is then spread over -1 to 1.
        return static_cast<double>(state >> 11) / 9007199254740992.0 * 2 - 1;
    }
};

// Takes a phase in cycles, not radians, and returns -1 to 1. It starts at its peak: phase 0 gives
// 1, 0.25 gives 0 and 0.5 gives -1.
double triangle(double phase) {
    double f = phase - std::floor(phase);
    return 4 * std::abs(f - 0.5) - 1;
}

// One note's samples from its start, `held` seconds long, with its release after that.
double voiceSample(Instrument in, int pitch, double t, double held, Noise& noise, double& lowpass) {
    // Drums ignore held: each hit dies away by its own exponential, however many beats the note
    // lasts.
    if (in == Instrument::Drums) {
        switch (pitch) {
            case 'k': {
                // The phase is the integral of a falling frequency, 50 + 90 * exp(-t / 0.03) Hz,
                // so the drum drops from 140 Hz towards 50 Hz. Multiplying a changing frequency by
                // t instead would bend the pitch differently.
                double phase = 50 * t + 90 * 0.03 * (1 - std::exp(-t / 0.03));
                return std::sin(kTau * phase) * std::exp(-t / 0.16);
            }
            case 's':
                return 0.55 * noise.next() * std::exp(-t / 0.07) +
                       0.35 * std::sin(kTau * 190 * t) * std::exp(-t / 0.05);
            default: {
                double n = noise.next();
                // A one-pole low-pass follows the noise, and subtracting it leaves the bright
                // part. The filter state belongs to the caller and carries over between calls, so
                // samples have to be asked for in time order.
                lowpass += (n - lowpass) * 0.35;
                return 0.4 * (n - lowpass) * std::exp(-t / 0.025);
            }
        }
    }
    const double f = midiHz(pitch);
    const double release = in == Instrument::Chords ? 0.25 : in == Instrument::Bass ? 0.06 : 0.08;
    double env;
    // Each envelope rises linearly from 0 to avoid a click at the start. Chords take 60 ms and
    // then hold level, while bass and lead rise faster and sink towards 0.45 and 0.6 of full
    // level.
    if (in == Instrument::Chords) env = std::min(1.0, t / 0.06) * 0.8;
    else if (in == Instrument::Bass) env = std::min(1.0, t / 0.005) * (0.45 + 0.55 * std::exp(-t / 0.25));
    else env = std::min(1.0, t / 0.01) * (0.6 + 0.4 * std::exp(-t / 0.12));
    // The fade scales whatever level the note had reached, so there is no jump at held. A chord
    // held for 2 s is at half that level at 2.125 s and silent from 2.25 s.
    if (t > held) env *= std::max(0.0, 1 - (t - held) / release);
    double v;
    switch (in) {
        case Instrument::Bass:
            v = std::sin(kTau * f * t) + 0.3 * std::sin(kTau * 2 * f * t) + 0.15 * triangle(f * t);
            break;
        case Instrument::Chords:
            // The second sine is 0.3 percent sharp, so the pair beats slowly: about 1.3 times a
            // second at 440 Hz.
            v = 0.5 * (std::sin(kTau * f * t) + std::sin(kTau * f * 1.003 * t)) + 0.25 * std::sin(kTau * 2 * f * t) +
                0.1 * std::sin(kTau * 3 * f * t);
            break;
        default: {
            // The vibrato waits 0.15 s, so short notes stay straight. Its sine is then partway
            // through a cycle, but its depth is only 0.003 of the phase.
            double vib = t > 0.15 ? 0.003 * std::sin(kTau * 5.5 * t) : 0;
            double phase = f * t * (1 + vib);
            double pulse = phase - std::floor(phase) < 0.25 ? 1 : -1;
            v = 0.7 * triangle(phase) + 0.25 * pulse;
            break;
        }
    }
    return v * env;
}

// How long to go on rendering after a note's held time. For pitched instruments this must be at
// least the release in voiceSample(), or the fade would be cut off: 0.25 s matches the chords, and
// 0.08 s covers both lead and bass.
double tailSeconds(Instrument in) {
    switch (in) {
        case Instrument::Drums: return 0.35;
        case Instrument::Chords: return 0.25;
        default: return 0.08;
    }
}

}  // namespace

std::optional<std::vector<TuneNote>> parseVoice(std::string_view text, bool drums, std::string& error) {
    std::vector<TuneNote> out;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '|')) ++i;
        // Trailing spaces or bar lines end here without producing a note.
        if (i >= text.size()) break;
        size_t end = text.find_first_of(" |", i);
        std::string_view token = text.substr(i, end == std::string_view::npos ? std::string_view::npos : end - i);
        i = end == std::string_view::npos ? text.size() : end;
        size_t slash = token.find('/');
        if (slash == std::string_view::npos) {
            error = "\"" + std::string(token) + "\": a note is NOTE/BEATS";
            return std::nullopt;
        }
        TuneNote note;
        std::string beats(token.substr(slash + 1));
        char* stop = nullptr;
        note.beats = std::strtod(beats.c_str(), &stop);
        // Written as !(beats > 0) so that NaN is refused too, since every comparison with NaN is
        // false. The limit of 64 also stops infinity, and the test on stop refuses text after the
        // number, as in "c4/1x".
        if (beats.empty() || *stop != '\0' || !(note.beats > 0) || note.beats > 64) {
            error = "\"" + std::string(token) + "\": beats must be a number above 0";
            return std::nullopt;
        }
        std::string_view pitches = token.substr(0, slash);
        if (pitches != "r") {
            size_t p = 0;
            // The bound includes the end so that an empty pitch is still examined and refused:
            // "c4+/1" leaves p at 3, equal to the size, and "/1" starts with p and the size both
            // 0.
            while (p <= pitches.size()) {
                size_t plus = pitches.find('+', p);
                std::string_view one =
                    pitches.substr(p, plus == std::string_view::npos ? std::string_view::npos : plus - p);
                if (drums) {
                    if (one != "k" && one != "s" && one != "h") {
                        error = "\"" + std::string(one) + "\": a drum is k, s or h";
                        return std::nullopt;
                    }
                    // Drums store the letter's character code, which voiceSample() switches on, in
                    // the same field that holds MIDI numbers for other voices.
                    note.pitches.push_back(one[0]);
                } else if (auto m = parsePitch(one)) {
                    note.pitches.push_back(*m);
                } else {
                    error = "\"" + std::string(one) + "\": a pitch is a letter a-g, # or b, and an octave 0-9";
                    return std::nullopt;
                }
                if (plus == std::string_view::npos) break;
                p = plus + 1;
            }
        }
        out.push_back(std::move(note));
    }
    // Guarantees that a successful parse has a length above 0 beats, which renderTune() relies on
    // when it divides by beats.
    if (out.empty()) {
        error = "a voice needs at least one note";
        return std::nullopt;
    }
    return out;
}

double voiceBeats(const std::vector<TuneNote>& notes) {
    double b = 0;
    for (const TuneNote& n : notes) b += n.beats;
    return b;
}

const std::vector<Tune>& tunes() { return kTunes; }

// Reads the digits at the end of the name and wraps them round the list: with three tunes "music3"
// gives index 0 and "music4" gives 1. For a name made only of digits d is npos, and d + 1 wraps to
// 0, so the whole name is read. An empty name takes the first tune.
const Tune& tuneFor(std::string_view clipName) {
    size_t d = clipName.find_last_not_of("0123456789");
    size_t index = 0;
    if (d + 1 < clipName.size())
        index = static_cast<size_t>(std::strtoul(std::string(clipName.substr(d + 1)).c_str(), nullptr, 10));
    return kTunes[index % kTunes.size()];
}

void renderTune(const Tune& tune, std::vector<float>& out, int rate) {
    // Cleared before anything can return early, so a tune that cannot be rendered leaves silence
    // rather than old samples.
    std::fill(out.begin(), out.end(), 0.0f);
    if (out.empty() || rate <= 0) return;
    std::vector<std::vector<TuneNote>> voices;
    double beats = 0;
    for (const TuneVoice& v : tune.voices) {
        std::string error;
        auto notes = parseVoice(v.notes, v.instrument == Instrument::Drums, error);
        if (!notes) return;  // the tunes' own test reads every voice
        // The longest voice sets the length of the loop; a shorter one would be silent for the
        // rest of it.
        beats = std::max(beats, voiceBeats(*notes));
        voices.push_back(std::move(*notes));
    }
    // Whole loops fill the clip: the tempo bends a little to make them fit.
    const size_t n = out.size();
    const double natural = beats * 60.0 / tune.bpm * rate;  // samples per loop
    // Rounds to the nearest number of loops, with at least one. For 32 beats at 108 bpm and 44100
    // Hz a loop is naturally 784000 samples; a two-minute clip of 5292000 samples holds 6.75 of
    // them, so it gets 7 loops of 756000, which plays at 112 bpm.
    const size_t loops = std::max<size_t>(1, static_cast<size_t>(std::lround(static_cast<double>(n) / natural)));
    const size_t loopLen = std::max<size_t>(1, n / loops);
    const double samplesPerBeat = static_cast<double>(loopLen) / beats;
    std::vector<double> loop(loopLen, 0.0);
    for (size_t vi = 0; vi < voices.size(); ++vi) {
        const TuneVoice& v = tune.voices[vi];
        // Fresh for each voice but kept across its notes, so successive hits differ while the
        // voice as a whole renders the same every time.
        Noise noise;
        double lowpass = 0;
        double at = 0;  // in beats
        for (const TuneNote& note : voices[vi]) {
            const double held = note.beats * samplesPerBeat / rate;
            // Computed from the running beat total rather than by adding rounded lengths, so
            // rounding errors do not build up along the voice.
            const size_t start = static_cast<size_t>(std::lround(at * samplesPerBeat));
            const size_t count = static_cast<size_t>((held + tailSeconds(v.instrument)) * rate);
            // Chord notes are scaled by one over the square root of their number, so that a chord
            // is not much louder than a single note: three notes get about 0.58 each. A rest takes
            // the 1.0 branch, which avoids dividing by zero.
            const double share = v.instrument == Instrument::Drums || note.pitches.empty()
                                     ? 1.0
                                     : 1.0 / std::sqrt(static_cast<double>(note.pitches.size()));
            for (int pitch : note.pitches)
                for (size_t j = 0; j < count; ++j) {
                    double t = static_cast<double>(j) / rate;
                    // Folded back: a tail past the loop's end rings into its start.
                    loop[(start + j) % loopLen] +=
                        v.volume * share * voiceSample(v.instrument, pitch, t, held, noise, lowpass);
                }
            at += note.beats;
        }
    }
    double peak = 0;
    for (double s : loop) peak = std::max(peak, std::abs(s));
    // Scales the loudest sample of the finished mix to 0.85, whatever the voices' volumes add up
    // to. A silent loop gets gain 0 instead of a division by zero.
    const double gain = peak > 0 ? 0.85 / peak : 0;
    // The samples left over by the division hold the loop's last sample for one sample each, so
    // every join stays continuous.
    const size_t extra = n - loops * loopLen;
    size_t i = 0;
    for (size_t l = 0; l < loops; ++l) {
        for (size_t j = 0; j < loopLen; ++j) out[i++] = static_cast<float>(loop[j] * gain);
        // Only the first extra loops get one more sample, which brings the total to exactly n.
        // With n = 10 and 3 loops, loopLen is 3 and extra is 1, so the loops take 4, 3 and 3
        // samples.
        if (l < extra) out[i++] = static_cast<float>(loop[loopLen - 1] * gain);
    }
}

}  // namespace pb::front
