/*
 * Keeps SDL_mixer's channels in step with the engine's list of voices. Nothing plays until open()
 * succeeds; after that each sync() compares the voices with channels_, starting a channel for a
 * voice it has no entry for, updating volumes and halting channels whose voice is gone. Clips are
 * synthesised once and stay in clips_ until the destructor. The post-mix callback runs on SDL's
 * audio thread and shares only the atomic peak_ with the rest.
 */
#include "front/SoundPlayer.h"

#include "engine/audio/AudioMixer.h"
#include "engine/core/Engine.h"
#include "front/ClipSynth.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>

#include <fcntl.h>
#include <unistd.h>

namespace pb::front {

namespace {

// The sound libraries below SDL (ALSA, PulseAudio) write their own complaints to stderr when no
// device opens; the game says it in one line of its own, so they are kept quiet while it opens.
class QuietStderr {
public:
    // Redirects the file descriptor itself, because the C libraries write to it directly. The
    // saved copy restores it later, and flushing on both sides of the switch keeps buffered text
    // from landing on the wrong side.
    QuietStderr() {
        std::fflush(stderr);
        saved_ = dup(STDERR_FILENO);
        int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
        if (null >= 0) close(null);
    }
    ~QuietStderr() {
        std::fflush(stderr);
        if (saved_ < 0) return;
        dup2(saved_, STDERR_FILENO);
        close(saved_);
    }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

private:
    int saved_ = -1;
};

}  // namespace

// The callback is removed first because it holds a pointer to this object. Channels stop before
// their chunks are freed, and the chunks are freed while the mixer is still open.
SoundPlayer::~SoundPlayer() {
    if (!open_) return;
    Mix_SetPostMix(nullptr, nullptr);
    Mix_HaltChannel(-1);
    for (auto& [name, clip] : clips_)
        if (clip->chunk) Mix_FreeChunk(clip->chunk);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SoundPlayer::open(std::string& error) {
    QuietStderr quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = std::string("no audio: ") + SDL_GetError();
        return false;
    }
    if (Mix_OpenAudio(kRate, AUDIO_S16SYS, 2, 1024) != 0) {
        error = std::string("no audio device: ") + Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    Mix_AllocateChannels(kChannels);
    Mix_SetPostMix(&SoundPlayer::postMix, this);
    open_ = true;
    return true;
}

void SoundPlayer::postMix(void* self, uint8_t* stream, int bytes) {
    auto* player = static_cast<SoundPlayer*>(self);
    const auto* samples = reinterpret_cast<const int16_t*>(stream);
    int peak = 0;
    for (int i = 0; i < bytes / 2; ++i) peak = std::max(peak, std::abs(static_cast<int>(samples[i])));
    int seen = player->peak_.load();
    // A failed exchange reloads seen, so the loop ends once peak is stored or a larger value is
    // already there.
    while (peak > seen && !player->peak_.compare_exchange_weak(seen, peak)) {}
}

Mix_Chunk* SoundPlayer::chunkFor(const std::string& name, float length) {
    auto& slot = clips_[name];
    if (slot) return slot->chunk;
    slot = std::make_unique<Clip>();
    std::vector<int16_t> mono = synthesize(name, length, kRate);
    // Each mono sample is written to left and right. The chunk then points into this buffer
    // without copying it, so samples must not be resized while the chunk lives.
    slot->samples.resize(mono.size() * 2);
    for (size_t i = 0; i < mono.size(); ++i) slot->samples[2 * i] = slot->samples[2 * i + 1] = mono[i];
    if (!slot->samples.empty())
        slot->chunk = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(slot->samples.data()),
                                        static_cast<Uint32>(slot->samples.size() * sizeof(int16_t)));
    return slot->chunk;
}

void SoundPlayer::sync() {
    if (!open_) return;
    AudioMixer* mixer = engine_.findModule<AudioMixer>();
    std::set<uint64_t> live;
    if (mixer) {
        for (const Voice& v : mixer->voices()) {
            live.insert(v.id);
            int volume =
                static_cast<int>(std::lround(std::clamp(mixer->effectiveVolume(v), 0.0f, 1.0f) * MIX_MAX_VOLUME));
            auto it = channels_.find(v.id);
            // A voice that got no channel has no entry either, so it is tried again at each sync
            // while the engine still lists it.
            if (it == channels_.end()) {
                Mix_Chunk* chunk = chunkFor(v.clip, v.length);
                if (!chunk) continue;
                int channel = Mix_PlayChannel(-1, chunk, v.loop ? -1 : 0);
                if (channel < 0) continue;  // every channel busy: this voice stays silent
                it = channels_.emplace(v.id, Playing{channel, chunk}).first;
            }
            Mix_Volume(it->second.channel, volume);
        }
    }
    for (auto it = channels_.begin(); it != channels_.end();) {
        if (live.count(it->first)) {
            ++it;
            continue;
        }
        // A channel whose sound ran out may already play another voice's.
        int channel = it->second.channel;
        if (Mix_Playing(channel) && Mix_GetChunk(channel) == it->second.chunk) Mix_HaltChannel(channel);
        it = channels_.erase(it);
    }
}

int SoundPlayer::playingChannels() const { return open_ ? Mix_Playing(-1) : 0; }

}  // namespace pb::front
