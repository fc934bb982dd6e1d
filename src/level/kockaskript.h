#pragma once
// The player's pet in a level: movement and jumping, the level's set-up and quest board, quest
// events, level end, and the pet's actions. One component; its code is split by concern:
//   kockaskript.cpp             registration and the frame step
//   kockaskript_controller.cpp  movement, jumping, animator parameters
//   kockaskript_board.cpp       level set-up and the quest board
//   kockaskript_events.cpp      quest events (contacts, eating, breakage)
//   kockaskript_rides.cpp       rides and actions: skateboards, carousel, slides, water, till
//   kockaskript_end.cpp         level end and rewards
//   kockaskript_scratch.cpp     scratching and the scratch finisher
#include "engine/animation/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/physics/CharacterController.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UISlider.h"
#include "engine/ui/UISprite.h"
#include "level/DurationTimer.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pb {

class kockaskript : public Component {
    PB_COMPONENT(kockaskript)
public:
    static void reflect(TypeBuilder<kockaskript>& t);

    void awake() override;
    void start() override;
    void update() override;

    // ---- Movement and jumping (kockaskript_controller.cpp) -------------------------------------
    Ref<Joystick> joystick;               // forward axis; its vertical speed is the forward speed factor
    Ref<UISlider> skokSlider;             // shows the jump charge
    Ref<UISlider> SliderSkok;             // second charge display; may be absent
    Ref<CharacterController> controller;  // the carrier's, found when the pet is created
    float silaSkoku = 0;                  // jump charge, 0..1
    bool skokk = false;                   // launched and not landed
    bool skokkk = false;                  // requested; blocks charging and a second request until landing
    bool skakani = false;                 // jump pressed and not landed since (read by the online sync)
    bool skakani2 = false;
    bool movement = false;       // the stick is dragged (read by the online sync)
    float jumpSpeedNew = 6;      // launch speed of the next jump
    float gravity = 2;           // per-level gravity factor
    Vec3 moveDirection{0};       // own velocity; y is the vertical speed
    float speedCoefficient = 0;  // forward multiplier, 1..2.7 after the first frame
    float accelerationSpeed = 0.6f;
    float speed = 0.6f;               // kept for level data; no effect
    float jumpSpeed = 0.8f;           // kept for level data; no effect
    DurationTimer Jumptimer;          // 0.2 s from each launch request
    bool trampoline = false;          // bounce mode
    bool kolotoc = false;             // riding the carousel
    bool naSkatu = false;             // riding a skateboard
    bool SkateRPCStart = true;        // within the first 0.5 s after creation
    Ref<GameObject> kocka;            // the body, tilted and re-parented on the carousel
    Ref<GameObject> rootKocka;        // online: the networked player's root
    Ref<GameObject> skluzavkaObjekt;  // online garden: the slide
    Ref<Animator> animation;

    void controllerAwake();  // when the pet is created
    void controllerStart();  // the controller's share of the level start
    // The movement step, once a frame, in two halves: the level's own per-frame work
    // (completion test, countdown) runs between them.
    void controllerMove();
    void controllerLanding();
    void zacatekSkok();  // charge the jump (jump button held, Space)
    void skok();         // request a jump (jump button released, Space)
    void pohyb();        // stick drag start
    void pohyb2();       // stick drag end
    void RPCSkate() { SkateRPCStart = false; }
    // The forward speed factor: the stick's vertical speed setting (1.2 on foot, 2 on a board).
    void setForwardSpeed(float factor);
    bool grounded() const;
    // "" when the level gives the pet what it moves with (stick, charge slider, body, a carrier
    // with a character controller); else what is missing. Part of the load check.
    std::string controllerValidate() const;
    // ---- end of movement and jumping ------------------------------------------------------------

    // ---- Scratching (kockaskript_scratch.cpp) ---------------------------------------------------
    std::vector<Ref<GameObject>> kamery;  // [0] the normal camera, [1] the action close-up

    void skrabani();             // scratch or eat at the offered object: the scratch button
    void skrabani2();            // the finisher, 5 s later: counts the quest and restores the view
    void zrhaniZvuk();           // the scratching sound, every 2 s while scratching
    void closeUp(bool on);       // switches between the normal and the close-up camera
    bool actionRunning = false;  // a 5 s action (scratching, the cooler, the till) holds the controls
    // ---- end of scratching ----------------------------------------------------------------------

    // ---- Level set-up and quest board (kockaskript_board.cpp) -----------------------------------
    // Level kinds, from the scene name at level start.
    bool zahrada = false;     // the garden, in every play mode
    bool market = false;      // the market, single play only
    bool kancly = false;      // the offices, single play only
    bool VanoceBool = false;  // the Christmas level
    int typhry = 0;           // saved "single" at level start
    int lang = 0;             // saved "language" at level start
    int qualityLevel = 0;     // the market reads the graphics quality into it

    // Quest rows: counter, maximum, done flag. Counters only grow; most stop at their maximum.
    int koberce = 0, koberceMax = 3;
    bool koberceDone = false;
    int mysi = 0, mysiMax = 3;
    bool mysiDone = false;
    int vases = 0, maxVases = 6;
    bool vaseDone = false;
    int food = 0, foodMax = 7;  // 19 in the garden and the single-play market
    bool foodDone = false;
    int armchair = 0, armchairMax = 4;
    bool armChairDone = false;
    int ballActual = 0, ballMax = 4;
    bool ballDone = false;
    int popActual = 0, popMax = 15;
    bool popDone = false;
    int rideActual = 0, rideMax = 3;
    bool rideDone = false;
    int trampolineActual = 0, trampolineMax = 3;
    bool trampolineDone = false;
    int ballPoolActual = 0, ballPoolMax = 6;
    bool ballPoolDone = false;
    int pokladnyCount = 0, pokladnyCountMax = 5;
    bool pokladnyDone = false;
    int cedule = 0, ceduleMax = 5;
    bool ceduleDone = false;
    int kose = 0, koseMax = 6;
    bool koseDone = false;
    int tyce = 0, tyceMax = 5;
    bool tyceDone = false;
    int secretFood = 0, secretFoodMax = 8;
    bool secretFoodDone = false;
    int Cooler = 0, CoolerMax = 5;
    bool CoolerDone = false;
    int pavouci = 0, pavouciMax = 8;
    bool pavouciDone = false;
    int monitor = 0, monitorMax = 10;
    bool monitorDone = false;
    int kopirka = 0, kopirkaMax = 3;
    bool kopirkaDone = false;
    int sklad = 0, skladMax = 2;
    bool skladDone = false;

    // The Christmas countdown.
    float timer = 240;   // seconds left
    std::string cass;    // the last time text, "4:00"
    bool konec = false;  // the level has ended: set before the level end runs, so it runs once

    // Board objects, provided by the level.
    std::vector<Ref<UILabel>> questy;    // six caption rows
    std::vector<Ref<UILabel>> questyRU;  // the Russian board: captions live in its labels
    std::vector<Ref<UILabel>> labelyENG, labelyRU, labelyBRA, labelyESP, labelyTUR, labelyPOL, labelyITA, labelyGER,
        labelyIND, labelyFRA;  // the fixed labels, one array per language
    // Cosmetic slots by saved index; all inactive in the level data.
    std::vector<Ref<GameObject>> Cepice, Vlajky, brejle, obojky, privesky;
    // Coats and overlays: texture names.
    std::vector<std::string> textury, noveTextury, TexturyOblecky, TexturyPonozky;
    // The renderers that wear the coat; empty: the renderer on the pet's own object.
    std::vector<Ref<Renderer>> coatRenderers;
    Ref<GameObject> UIRoot;
    std::vector<Ref<GameObject>> reklamy;  // objects tagged "zorvexads", "applovin", "chartboost"

    void boardStart();      // the level start step; it runs the controller's share at step 2
    void nastavitJazyky();  // show the fixed labels of `lang` only
    // The fixed labels of a language (element 12 is its reward label); null outside 0..9.
    const std::vector<Ref<UILabel>>* fixedLabels(int language) const;
    // Caption builders: every row of the board from the prefixes of one language, in board order.
    void mimozahradu(std::span<const std::string_view> prefixes);
    void vzahrade(std::span<const std::string_view> prefixes);
    void vmarketu(std::span<const std::string_view> prefixes);
    void vKancelari(std::span<const std::string_view> prefixes);
    // One quest of the board, wherever it sits.
    enum class Quest {
        Carpets,
        Mice,
        Vases,
        Food,
        Armchairs,  // houses
        BallSlides,
        Balloons,
        Rides,
        Trampoline,
        BallPool,  // the garden (with Food)
        Money,
        Billboards,
        TrashCans,
        Poles,
        SecretFood,  // the market (with Mice)
        Water,
        Spiders,
        Monitors,
        Printers,
        Warehouse,  // the offices (with Armchairs)
    };
    // counter += 1; the first time it reaches its maximum: done, popup, ads; then the clamp.
    void questStep(Quest q);
    void questDone(Quest q);  // the done flag, the popup and the ad requests
    // When a quest event refreshes its row's caption: in single play only, or online too.
    enum class Refresh { InSinglePlay, InEveryMode };
    // One quest event: the step, the pulse of the quest's row and, as asked, its caption refresh.
    void questEvent(Quest q, Refresh refresh);
    int& counter(Quest q);
    int maximum(Quest q) const;
    bool& done(Quest q);
    int row(Quest q) const;       // its position on the board
    void pulseRow(int p);         // play the default animation of questy[p]
    void refreshRow(Quest q);     // the caption refresh of the quest's row, in `lang`
    bool onBoard(Quest q) const;  // the quest is one of this level's board
    void vanoceCountdown();       // the Christmas countdown, once a frame
    void completionTest();        // ends the level once the kind's quests are all done
    void levelKindStep();         // the frame step's level-kind work: completion test or countdown
    std::string validateLoaded() const override;
    // Shared by the board, events and end files.
    const std::string& sceneName() const;  // the active scene's name: it decides the level kind
    bool isSingle() const;                 // saved "single" is 1
    // In single play, or online the local player's own pet: the copies of other players' pets
    // meet the same contacts, but what they earn is not this player's.
    bool isLocalPlayers() const;
    static void setShown(const std::vector<Ref<GameObject>>& list, size_t i, bool on);
    void dress();  // the saved coat
    std::vector<Renderer*> coatTargets() const;
    void russianBoard();  // the Russian board at level start
    // ---- end of level set-up and quest board ----------------------------------------------------

    // ---- Quest events (kockaskript_events.cpp) --------------------------------------------------
    int skore = 0;                     // level score
    Ref<UILabel> scoreLabel;           // shows skore; pulses
    Ref<GameObject> kolidujiciObjekt;  // where an action is offered
    bool koberec = false, kreslo = false, kopirkaTrigger = false, CoolerTrigger = false, pokladna = false;
    bool cooldownNaLidi = false;             // the people-reaction cooldown is running
    bool konecS = false;                     // the carousel's scoring volume has closed
    std::vector<Ref<GameObject>> ovladani;   // [0] scratch, [1] [2] movement, [3] water / till
    std::vector<Ref<GameObject>> middleGUI;  // [0] quest-done popup, [1] [3] level won, [2] double
    std::vector<std::string> klipy;          // sound clips of the pet

    void onTriggerEnter(Collider& other) override;
    void onTriggerExit(Collider& other) override;
    void onCollisionEnter(const Collision& c) override;

    // Score awards and quest steps, the common rules.
    void scoreAward(int r);  // skore += r, coins += skore, show it
    void creditCoins();      // coins += skore, for the local player's own pet only
    void showScore();
    void showPoints(int r);  // "+r" rises on screen from the pet (single play)
    void pulseScore();
    void playClip(int i);  // klipy[i] on the pet's audio source

    void odmena();
    void odmenaTV();
    void odmenaVanoce();
    void Food();
    void cedulee();
    void pridatVazy();
    void rozbitMonitor();
    void zapalitSklad();
    void BallSlide();
    void BallFontana();
    void konecScoreKolotoc();
    void lidiZnova();
    void trampolineKonec();
    void vypniMiddleTest();
    void mouseCaught(GameObject& mouse);
    void spiderBite(GameObject& spider);
    void balloon(GameObject& obj);
    void trampolineEntry(GameObject& obj);
    void knockedOnce(Quest q);  // a trash can or a pole, while its quest is open

    // The rides and actions that contacts offer (kockaskript_rides.cpp): skateboards, the
    // carousel, slides, the water cooler and the till.
    std::string SkateName = "Zadnyskate";        // the offered or ridden board's tag
    std::vector<Ref<GameObject>> skateTlacitka;  // [0] mount button, [1] dismount button
    std::vector<Ref<GameObject>> skateObjekty;   // [0] the board under the pet, [1] the free board
    bool skluzavka = false;                      // on a slide
    bool bezOdmeny = true;                       // the current slide ends without reward
    Ref<GameObject> parentObj;                   // the carrier; its animator holds the slide rides
    Ref<GameObject> mic;                         // the ball carried along on a slide
    bool parentMic = false;                      // a ball has been taken along in this level
    Vec3 PoziceSkatuVector{0};                   // online: where the free board was left
    float yRotaceSkate = 0;                      // online: its heading in degrees
    Ref<Collider> predniKollider;                // the pet's front collider

    void onCollisionStay(const Collision& c) override;  // slides only: a ball comes along
    void nasednoutNaSkate();
    void sesednoutZeSkate();
    void skateOffer(GameObject& board);
    bool slideStart(GameObject& volume);  // false: the heading does not fit, the contact stops
    void skluzavkaKonec();
    // Online copies of the pet mount and dismount by a repeated call until the board's tag is known.
    void nasednoutNaSkate2();
    void sesednoutZeSkate2();
    void nasednoutNaSkateRPC();
    void sesednoutZeSkateRPC();
    void predniCollider();  // the front collider is off within 10 units of the slide
    void carouselMount(GameObject& carousel);
    void carouselDismount();
    void kolotocVypnuto();
    // The water cooler and the till: 5 s at the object, then the quest step.
    void otevreniVody();
    void zavreniVody();
    void otevreniPokladny();
    void zavreniPokladny();
    void actionStart(const char* finisher);
    void actionEnd();
    static void reflectRides(TypeBuilder<kockaskript>& t);
    // ---- end of quest events --------------------------------------------------------------------

    // ---- Level end and rewards (kockaskript_end.cpp) --------------------------------------------
    std::vector<Ref<UISprite>> hvezdy;      // the result panel's three star slots
    Ref<GameObject> label;                  // the no-star label
    Ref<GameObject> controls;               // the root of the in-level controls
    std::vector<Ref<GameObject>> pauseObj;  // [0] pause menu, [1] pause button
    bool pauzaBool = false;
    bool Reklama = false;  // the pet's ad gate
    bool reklama2 = true;  // the first pause sets the gate once

    void ukazKonec();
    void setPlayerprefs(int c);
    void GameWon();
    void doubleSkore();
    void showAdReward();
    void ReklamaFalse();
    void reklama();
    void updateLabel();
    void NextLevel();
    void PlayLoading(const std::string& name);
    void tomenu();
    void pauza();
    Routine playLoading(std::string name);
    // ---- end of level end and rewards -----------------------------------------------------------

private:
    bool skateReplay_ = false;  // the pending relayed dismount reached the pet just after its creation

    // Each concern registers its own fields and operations.
    static void reflectController(TypeBuilder<kockaskript>& t);
    static void reflectScratch(TypeBuilder<kockaskript>& t);
    static void reflectBoard(TypeBuilder<kockaskript>& t);
    static void reflectEvents(TypeBuilder<kockaskript>& t);
    static void reflectEnd(TypeBuilder<kockaskript>& t);

    // Steps of the level start.
    void wearSecondKindOverlays();  // the clothes overlays, for the second pet kind
    void matchMarketShadows();      // the market's shadows follow the device's quality
    void readLevelKind(const std::string& level);
    void showBoard();  // the quest board, in single play

    // Steps of a trigger entered, in order. The floor, the carousel, the squeakers, the cooler, the
    // slide, the printer and the spider; false when the entry ends there.
    bool enterPlaces(GameObject& obj, const std::string& name, bool single);
    void enterFood(GameObject& obj, bool single);  // a meal, a chicken
    // The carpet, the till, the giant mouse, the seats and the people.
    void enterSpots(GameObject& obj, const std::string& name, bool single);
    void enterToys(GameObject& obj);  // the balloon, the rides, the trampoline, the skates
};

}  // namespace pb
