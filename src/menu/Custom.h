#pragma once
// A level's pause panel buttons: pause behind an interstitial, resume, restart, home, the
// quest-complete ad and a bark.
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"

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
    void back2Home() { leaveFor("menu"); }
    void restart_Scene1() { leaveFor("dum1"); }
    void restart_Scene2() { leaveFor("dum1MPZahrada"); }
    void Reload();
    void DogBarking();

private:
    void leaveFor(const char* scene);
    void hideMedium();
};

}  // namespace pb
