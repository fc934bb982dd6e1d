/*
 * Keeps the list of playing voices and works out their state from game time instead of counting it
 * down. A source asks for a clip's length, calls start() and keeps the returned id for later
 * queries. Whether a voice has ended and how far it has played are computed on demand from its
 * start time, pitch and length. Finished voices stay in the list until the end of the frame, so
 * the queries filter them out themselves.
 */
#include "engine/audio/AudioMixer.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/DataReader.h"

#include <algorithm>
#include <cmath>

namespace pb {

namespace {
// The engine's own tolerance for due times, so a voice ends in the frame its destruction is due.
constexpr double kTimeEpsilon = 1e-9;
}  // namespace

bool parseSoundCatalogue(std::string_view text, const std::string& label,
                         std::map<std::string, SoundClip, std::less<>>& out, std::string& error) {
    // Entries collect in a local map, so a bad catalogue leaves the caller's map untouched.
    std::map<std::string, SoundClip, std::less<>> clips;
    bool ok = readData(text, label, error, [&](const DataReader& r, const Json& j) {
        if (!j.is_object()) r.expected("", "an object with \"clips\"", j);
        r.onlyKeys(j, "", {"clips"});
        const Json* c = DataReader::find(j, "clips");
        if (!c) return;
        if (!c->is_object()) r.expected("clips", "an object of name: length", *c);
        for (const auto& item : c->items()) {
            const Json& v = item.value();
            std::string where = "clips." + item.key();
            if (!v.is_number() || !(v.get<double>() > 0)) r.expected(where, "a length in seconds above 0", v);
            // A clip that never ends would hold its voice for good.
            if (!(v.get<double>() <= kMaxClipSeconds))
                r.expected(where, "a length in seconds of at most " + std::to_string(static_cast<int>(kMaxClipSeconds)),
                           v);
            clips[item.key()] = SoundClip{item.key(), v.get<float>()};
        }
    });
    if (ok) out = std::move(clips);
    return ok;
}

AudioMixer::AudioMixer(Engine& engine) : engine_(engine) {
    // The hook captures this mixer's address, so the mixer must stay in place for as long as the
    // engine runs its hooks.
    engine.hooks().endOfFrame.push_back([this] { prune(); });
}

void AudioMixer::loadCatalogue() {
    if (catalogueLoaded_) return;
    // Set before the read, so a missing or bad file is not read again on every lookup.
    catalogueLoaded_ = true;
    std::string path = engine_.config().dataDir + "/sounds.json";
    std::string text, error;
    if (!readTextFile(path, text, error)) {
        // No catalogue is fine: clips can be given their length on the source.
        if (error.rfind("no such file", 0) != 0) catalogueError_ = error;
        return;
    }
    std::map<std::string, SoundClip, std::less<>> read;
    if (!parseSoundCatalogue(text, path, read, catalogueError_)) return;
    for (auto& [name, c] : read) clips_.try_emplace(name, c);  // clips defined in code win
}

const std::string& AudioMixer::catalogueError() {
    loadCatalogue();
    return catalogueError_;
}

const SoundClip* AudioMixer::clip(std::string_view name) {
    loadCatalogue();
    auto it = clips_.find(name);
    return it == clips_.end() ? nullptr : &it->second;
}

// Works before or after the catalogue is loaded: a later load does not overwrite the entry, and an
// earlier one is replaced here.
void AudioMixer::defineClip(std::string name, float length) {
    // The clip takes its copy of the name first, because the next line moves the name into the
    // key.
    SoundClip c{name, length};
    clips_[std::move(name)] = std::move(c);
}

uint64_t AudioMixer::start(AudioSource& source, std::string clip, float length, float volumeScale, float pitch,
                           bool loop, bool oneShot) {
    Voice v;
    // Ids count up from 1 and are not reused, which leaves 0 free for a source to mean that it has
    // no voice.
    v.id = nextId_++;
    v.source = &source;
    v.clip = std::move(clip);
    v.startTime = engine_.time().time;
    v.length = length;
    v.volumeScale = volumeScale;
    // A pitch of 0 or below would keep the clip from ever reaching its end, so it falls back to 1.
    v.pitch = pitch > 0 ? pitch : 1;
    v.loop = loop;
    v.oneShot = oneShot;
    voices_.push_back(std::move(v));
    return voices_.back().id;
}

void AudioMixer::stop(uint64_t id) {
    std::erase_if(voices_, [id](const Voice& v) { return v.id == id; });
}

void AudioMixer::stopAll(const AudioSource& source) {
    std::erase_if(voices_, [&](const Voice& v) { return v.source.get() == &source; });
}

// A voice whose source is gone has ended even if it loops; otherwise a loop ends only by being
// stopped.
bool AudioMixer::ended(const Voice& v) const {
    if (!v.source) return true;
    if (v.loop) return false;
    // Elapsed game time times pitch is the time within the clip: a 1.5 second clip at pitch 2 ends
    // after 0.75 seconds.
    return (engine_.time().time - v.startTime) * v.pitch + kTimeEpsilon >= v.length;
}

// Returns null both for an unknown id and for a voice that has ended but is not yet pruned. The
// pointer goes stale once voices_ changes, so use it at once.
const Voice* AudioMixer::findVoice(uint64_t id) const {
    for (const Voice& v : voices_)
        if (v.id == id) return ended(v) ? nullptr : &v;
    return nullptr;
}

bool AudioMixer::isPlaying(uint64_t id) const { return findVoice(id) != nullptr; }

std::optional<double> AudioMixer::clipTime(uint64_t id) const {
    const Voice* v = findVoice(id);
    if (!v) return std::nullopt;
    double t = (engine_.time().time - v->startTime) * v->pitch;
    // A 2 second loop that has run for 5 clip seconds reports 1. The length check avoids a
    // remainder by zero, which is not a number.
    if (v->loop && v->length > 0) t = std::fmod(t, static_cast<double>(v->length));
    return t;
}

std::vector<Voice> AudioMixer::voices() const {
    std::vector<Voice> out;
    for (const Voice& v : voices_)
        if (!ended(v)) out.push_back(v);
    return out;
}

float AudioMixer::effectiveVolume(const Voice& v) const {
    AudioSource* s = v.source.get();
    if (!s) return 0;
    // A negative scale is silenced, but a scale above 1 is not capped, so the result can exceed 1.
    return s->effectiveVolume() * std::max(0.0f, v.volumeScale);
}

void AudioMixer::prune() {
    std::erase_if(voices_, [this](const Voice& v) { return ended(v); });
}

}  // namespace pb
