#pragma once
// A level's pause panel buttons: pause behind an interstitial, resume, restart, home, the
// quest-complete ad and a bark.
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "shell/LevelCatalogue.h"

#include <string>

namespace pb {

class Custom : public Component {
    PB_COMPONENT(Custom)
public:
    Ref<GameObject> pause;
    std::string bark;
    Ref<AudioSource> audios;
    Ref<GameObject> gameplayBTn;

    static void reflect(TypeBuilder<Custom>& t);
    void paused();
    void newPaused();
    void ResumeGame();
    void ShowAd();
    void QuestComAd();
    void LoadQuestAd();
    void back2Home() { leaveFor(kMenuScene); }
    void restart_Scene1() { leaveFor(levelByNumber(1)->scene); }  // the first house
    void restart_Scene2() { leaveFor(levelByNumber(8)->scene); }  // the garden
    void Reload();
    void DogBarking();

private:
    void leaveFor(std::string_view scene);
    void hideMedium();
};

}  // namespace pb
