#pragma once
// The menu scene's controller: the pet on its stage, the screens (objects switched on and off in
// indexed lists), the cosmetics shop, level selection, options, links, language and reminders.
// Its code is split by concern: mainmenu.cpp (start, frame, screens, pet poses),
// mainmenu_shop.cpp, mainmenu_levels.cpp, mainmenu_options.cpp, mainmenu_language.cpp,
// mainmenu_online.cpp.
#include "engine/animation/Animation.h"
#include "engine/animation/Animator.h"
#include "engine/core/Component.h"
#include "engine/render/Renderer.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UISlider.h"
#include "platform/rooms/RoomService.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pb {

class MusicPlayer;

using Objects = std::vector<Ref<GameObject>>;
using Labels = std::vector<Ref<UILabel>>;

class mainmenu : public Component {
    PB_COMPONENT(mainmenu)
public:
    // ---- set in the scene ----
    Ref<Renderer> kocka;
    std::vector<Ref<Renderer>> coatRenderers;  // the pet's other fur parts, coated like kocka
    Ref<Animator> kockaAnimator;
    Ref<Animator> kockaAnimPostavi;
    std::vector<std::string> textury;  // coat textures, by coat index
    Ref<GameObject> main_menus, DogSelection, sceneSelection;
    Objects tlacitka;       // 31 buttons and panels; 7 the language panel, 23 the options panel
    Objects tlacitkaBuy;    // 14: a choose (or owned marker) and a buy button per catalogue
    Objects tlacitkaSipky;  // 14: an arrow pair per catalogue
    Objects okno;           // 0 the main window, 1 the level window, 2 the language window
    Ref<GameObject> partikly;
    std::vector<std::string> klipy;  // 0 purchase done, 1 item chosen, 2 not enough coins
    Ref<UILabel> Mycoins;
    Labels labelyENG, labelyRU, labelyBRA, labelyESP, labelyTUR, labelyPOL, labelyITA, labelyGER, labelyIND, labelyFRA,
        labelyProRu;
    Ref<UISlider> SetQualityLevelSlider, SetSoundLevelSlider, SetMusicLevelSlider;
    Objects klobouky, brejle, flags, collars, pendants, kociciDomecky;
    Ref<Animation> AnimaceNaKamere;
    Objects levelyy;
    Objects zamky;               // the lock on each level button, by level number - 1: shown when its scene is missing
    Ref<GameObject> lockedNote;  // says that a locked level cannot be played yet
    Ref<GameObject> gainNote;    // shows what a purchase or a reward gained
    Ref<UILabel> gainText;
    Ref<UISlider> loadingUI;
    Ref<GameObject> dataOkno;
    std::string ImageToShare;
    bool amazon = false;
    Labels inputLabely;  // the menu's name inputs; the first gives the nickname of a room made here
    std::vector<std::string> poleNAzvuLevelu{"dum1MP", "dum2", "dum3", "dum4", "dum5", "dum6", "dum7"};

    // ---- run time ----
    int index = 0;   // coat
    int index2 = 0;  // hat
    int index3 = 0;  // pet house
    int index4 = 0;  // glasses
    int index5 = 0;  // flag
    int index6 = 0;  // collar
    int index7 = 0;  // pendant
    bool zazoomovany = false;
    bool options = false;
    bool odpocet = false;
    float cas = 0;
    float cas2 = 30;
    bool lobbyHeld_ = false;  // the lobby's countdown stands while the consent window is open
    int memory = 0;
    bool Reklama = false;
    int indexLevely = 0;
    int indexCheckboxu = 0;
    std::string errorDialog;  // the menu's copy of the lobby's last error; nothing shows it

    // The game-version string of every connection to the room service: only equal versions meet.
    static constexpr const char* kGameVersion = "0.9";

    static void reflect(TypeBuilder<mainmenu>& t);
    void start() override;
    void update() override;

    // ---- screens (mainmenu.cpp) ----
    void play();
    void playSceneSelection();
    void SceneBack();
    void backAfterAd();
    void back();
    void choose();
    void play2();
    void play3();
    void playMP();
    void playMP2();
    // ---- online (mainmenu_online.cpp) ----
    // The nickname for a room made from the menu: the first name input without spaces, or
    // "Player " and a number when that leaves nothing.
    std::string CheckPlayerNameAndRoom();
    // The nickname rule on its own, `draw` giving the number for an empty name.
    static std::string cleanNickname(std::string_view typed, int draw);
    // What every room this game creates is made with: the options, and the properties with
    // "MapName" = `map` in the order the room's screen reads them.
    static rooms::RoomOptions roomOptions();
    static rooms::Table roomProperties(Engine& engine, const std::string& map);
    void onCreatedRoom();
    void onJoinedRoom();
    void onCreateRoomFailed(const ValueArray& cause);
    void onJoinRoomFailed(const ValueArray& cause);
    void onJoinRandomFailed(const ValueArray& cause);
    void onDisconnectedFromServer(const std::string& reason);
    void No();
    void exit();
    void Options();
    void nahodnaAnimace();
    void reklama();
    void ReklamaFalse() { Reklama = false; }

    // ---- shop (mainmenu_shop.cpp) ----
    // One row per catalogue; one mechanism serves all seven.
    struct Catalogue {
        std::string_view name;
        int count;
        int freeBelow;               // items below this index are free
        std::string_view ownPrefix;  // ownership key = prefix + index (coats: the bare index)
        std::string_view wornKey;    // "" for pet houses, which are not worn
        int price;
        int choosePair;  // tlacitkaBuy index of the choose button (pet houses: owned marker)
        int arrowPair;   // tlacitkaSipky index of the first arrow
        int mainmenu::*browsing;
        Objects mainmenu::*items;                          // null for coats, which are textures
        std::string_view open, right, left, buy, confirm;  // the button operations
        std::string_view reaction;                         // the pet's animator state on confirming
        enum class Pose { RandomRestart, Idle1ZoomOut, Idle2ZoomIn, HouseView } pose;
    };
    static std::span<const Catalogue> catalogues();
    void openCategory(const Catalogue& c);
    void browse(const Catalogue& c, int step);
    void buyItem(const Catalogue& c);
    void confirm(const Catalogue& c);
    void Kocicidum();
    void Kocicidumzpatky();
    void houseViewOpened();
    void houseViewClosed();
    void reapplyAppearance();
    // Whether the catalogue's item is free or bought.
    bool owned(const Catalogue& c, int item) const;
    // The saved worn item, or 0 (with a log line) when it is outside the catalogue.
    int wornItem(const Catalogue& c) const;

    // ---- levels (mainmenu_levels.cpp) ----
    void level(int number);
    void loadLevelAfterAd(std::string_view scene);
    void nextLevels();
    void checkbox(int ignored);
    void PlayLoading(std::string NameLevel);

    // ---- options, links, reminder, consent (mainmenu_options.cpp) ----
    void QualityLevelSlider();
    void QualitySoundSlider();
    void QualityMusicSlider();
    void rate();
    void google();
    void share();
    void moregames();
    void facebook();
    void youtube();
    void watchVideos();
    void Reward();
    void ReklamaRewards();
    void zobrazitOkno();
    // The consent window is on screen: it comes first, so the lobby waits behind it.
    bool askingConsent() const { return dataOkno && dataOkno->activeInHierarchy(); }
    void SbiratData();
    void vypnoutSbiraniDat();
    void learnMore() {}
    void scheduleReminder();

    // ---- language (mainmenu_language.cpp) ----
    void chooseLanguage(int language);
    void SetLangAuto();
    void showLanguages();
    void nastavitJazyk();
    // The saved language's caption set, the others hidden, and its coin caption.
    void showCaptions();
    void nastavCoiny();
    void updateLabel() { nastavCoiny(); }
    Labels* labelList(int language);

    // Whether the level's scene is in this build; a level without one is shown locked.
    bool levelAvailable(int number) const;
    // Shows `text` on the gain note for two seconds.
    void showGain(const std::string& text);
    void hideGain();
    void hideLockedNote();

    // Sets each listed entry of a list on or off; indices outside the list are skipped.
    static void setActive(const Objects& list, std::initializer_list<int> indices, bool on);
    static void setAll(const Objects& list, bool on);
    static void setOne(const Objects& list, int i, bool on);

private:
    // What was shown, object by object, to be put back as it was.
    using Layout = std::vector<std::pair<Ref<GameObject>, bool>>;
    Layout captureLayout() const;
    static void restoreLayout(const Layout& layout);

    void applyScreen(std::string_view op);
    void returnToMainMenu();
    // The main menu exactly as the scene starts it, whichever screen it is reached from; the
    // pet wears its saved look again, whatever was only browsed.
    void showMainMenu();
    void showWornLook();
    // The pet screen as the main menu's PLAY opens it, the wardrobe closed and the saved look on.
    void showPetScreen();
    void poses(std::string_view onlyTrue);
    void zoomIn();
    void zoomOut();
    void showCoat(int coat);
    void playClip(size_t clip);
    void qualitySliderObject(bool on);
    void particles(bool on);
    void loadInterstitial();
    Routine loadingRoutine(std::string scene);

    std::vector<bool> mainLayout_;  // tlacitka as the main menu shows them
    Layout beforeHouseView_;
};

}  // namespace pb
