#pragma once
// Plays the engine's voices through SDL2_mixer: each frame it starts a mixer channel for every
// new voice, follows the voices' volumes and halts the channels of voices that ended. Clips are
// synthesised on first use at the clip's catalogue length. A voice's pitch is not heard (its
// timing is: the engine ends the voice).
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct Mix_Chunk;

namespace pb {
class Engine;
}

namespace pb::front {

class SoundPlayer {
public:
    static constexpr int kRate = 44100;
    static constexpr int kChannels = 32;

    explicit SoundPlayer(Engine& engine) : engine_(engine) {}
    ~SoundPlayer();
    SoundPlayer(const SoundPlayer&) = delete;
    SoundPlayer& operator=(const SoundPlayer&) = delete;

    // False (with the reason) when there is no audio device; the game then runs silent.
    bool open(std::string& error);
    bool isOpen() const { return open_; }
    // Once per frame, after the frame's updates.
    void sync();

    int playingChannels() const;
    // The largest absolute sample the mixer has put out since the last call (0..32767).
    int takeMixedPeak() { return peak_.exchange(0); }

private:
    struct Clip {
        std::vector<int16_t> samples;  // stereo, interleaved
        Mix_Chunk* chunk = nullptr;
    };
    Mix_Chunk* chunkFor(const std::string& clip, float length);
    static void postMix(void* self, uint8_t* stream, int bytes);

    Engine& engine_;
    bool open_ = false;
    std::map<std::string, std::unique_ptr<Clip>> clips_;
    struct Playing {
        int channel;
        Mix_Chunk* chunk;
    };
    std::map<uint64_t, Playing> channels_;  // by voice id
    std::atomic<int> peak_{0};
};

}  // namespace pb::front
