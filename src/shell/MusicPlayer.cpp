/*
 * Keeps a single player through a static pointer: awake claims it or destroys the newcomer's
 * object, and the later callbacks test it before acting. A repeating check starts a new track once
 * the source has stopped playing, and a scene change picks one straight away.
 */
#include "shell/MusicPlayer.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

#include <algorithm>

namespace pb {

PB_REGISTER(MusicPlayer);

void MusicPlayer::reflect(TypeBuilder<MusicPlayer>& t) {
    t.field("klipy", &MusicPlayer::klipy)
        .field("audio", &MusicPlayer::audio)
        .field("Reklama", &MusicPlayer::Reklama)
        .field("MenuKlip", &MusicPlayer::MenuKlip)
        .field("reklamy", &MusicPlayer::reklamy)
        .field("seconds", &MusicPlayer::seconds)
        .op("check", &MusicPlayer::check)
        .op("playRandom", &MusicPlayer::playRandom)
        .op("reklama", &MusicPlayer::reklama)
        .op("ReklamaFalse", &MusicPlayer::ReklamaFalse);
}

void MusicPlayer::awake() {
    audio = Ref<AudioSource>(gameObject()->getComponent<AudioSource>());
    if (_instance && _instance != this) {
        engine().destroy(gameObject());
        return;
    }
    _instance = this;
    // Mixing in a constant gives a seed that differs from the session's own yet repeats with it.
    tracks_.reseed(engine().random().seed() ^ 0x6d75736963ull);
    engine().dontDestroyOnLoad(gameObject());
    fillReklamy();
}

void MusicPlayer::start() {
    if (_instance != this) return;  // a copy on its way out
    if (audio) audio->ignoreListenerVolume = true;
    playRandom();
    invokeRepeating("check", 1, 3);
}

void MusicPlayer::onDestroy() {
    // A destroyed copy must not clear the pointer to the surviving player.
    if (_instance == this) _instance = nullptr;
}

void MusicPlayer::onSceneLoaded(const Scene&) {
    if (_instance != this) return;
    // Cancelled first so that repeating checks do not pile up with each scene.
    cancelInvoke("check");
    invokeRepeating("check", 1, 3);
    playRandom();
    fillReklamy();
}

void MusicPlayer::check() {
    if (audio && !audio->isPlaying()) playRandom();
}

void MusicPlayer::playRandom() {
    if (!audio || klipy.empty()) return;
    // Eight clips give a last index of 5 and three give 2. The same track can come up twice
    // running.
    int last = std::min(5, static_cast<int>(klipy.size()) - 1);
    audio->clip = klipy[static_cast<size_t>(tracks_.range(0, last))];
    audio->clipLength = 0;  // the track's own length, from the sound list
    audio->stop();
    audio->play();
}

void MusicPlayer::reklama() {
    // A call while the flag is set changes nothing, so it does not extend the 120 seconds.
    if (Reklama) return;
    Reklama = true;
    invoke("ReklamaFalse", 120);
}

void MusicPlayer::fillReklamy() {
    reklamy.assign(2, Ref<GameObject>());
    reklamy[0] = Ref<GameObject>(engine().findWithTag("chartboost"));
    reklamy[1] = Ref<GameObject>(engine().findWithTag("applovin"));
}

}  // namespace pb
