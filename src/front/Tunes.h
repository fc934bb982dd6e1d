#pragma once
// The game's tunes as note data, and their rendering into a loop.
//
// A voice is a line of notes, each NOTE/BEATS: a pitch as a letter, an optional # or b and an
// octave ("c4", "f#3", "bb2"), "r" for a rest, or several pitches joined by + for a chord
// ("c4+e4+g4/4"). Drum voices use k (kick), s (snare) and h (hat) instead of pitches ("k+h/0.5").
// Bar lines "|" are for the reader. Every voice of a tune spans the same number of beats.
//
// A rendered tune is periodic: the tails of notes that ring past the loop's end are folded back
// onto its start, so the loop repeats without a seam. It is stretched very slightly so that a
// whole number of loops fills the clip exactly.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pb::front {

struct TuneNote {
    std::vector<int> pitches;  // MIDI note numbers, or drum kinds ('k', 's', 'h'); empty for a rest
    double beats = 1;
};

enum class Instrument { Lead, Bass, Chords, Drums };

struct TuneVoice {
    Instrument instrument;
    const char* notes;
    float volume;
};

struct Tune {
    const char* name;
    double bpm;
    std::vector<TuneVoice> voices;
};

// Null with the reason when a line does not parse.
std::optional<std::vector<TuneNote>> parseVoice(std::string_view text, bool drums, std::string& error);
double voiceBeats(const std::vector<TuneNote>& notes);

const std::vector<Tune>& tunes();
// The tune of a music clip: "music3" plays tunes()[3 % count]; a name without a number the first.
const Tune& tuneFor(std::string_view clipName);

// Fills `out` (its size is the clip's length) with whole loops of the tune, at about 1 at most.
void renderTune(const Tune& tune, std::vector<float>& out, int rate);

}  // namespace pb::front
