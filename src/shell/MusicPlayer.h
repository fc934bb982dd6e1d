#pragma once
// The one music player, kept across scenes: a random track, a new one whenever a track ends and
// after every scene change. Its source ignores the listener's volume, so the sound slider never
// changes the music. It also carries the 120-second ad cooldown flag.
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Random.h"

#include <string>
#include <vector>

namespace pb {

class MusicPlayer : public Component {
    PB_COMPONENT(MusicPlayer)
public:
    static inline MusicPlayer* _instance = nullptr;

    std::vector<std::string> klipy;  // tracks 0..5 are played
    Ref<AudioSource> audio;
    bool Reklama = false;
    std::string MenuKlip;                  // held
    std::vector<Ref<GameObject>> reklamy;  // held
    float seconds = 0;                     // held

    static void reflect(TypeBuilder<MusicPlayer>& t);
    void awake() override;
    void start() override;
    void onDestroy() override;
    void onSceneLoaded(const Scene& scene) override;

    void check();
    void playRandom();
    void reklama();
    void ReklamaFalse() { Reklama = false; }

private:
    void fillReklamy();
    // Its own draws, seeded from the session's seed: the tracks never shift the game's random
    // sequence, so a run with a given seed plays out the same with or without the music player.
    Random tracks_;
};

}  // namespace pb
