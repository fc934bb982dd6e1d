#pragma once
// The online half of the pet, on the pet's body beside kockaskript, one copy per pet on every
// client. The owner's copy keeps the hunger (`jidlo`, seconds of food) and its bar, runs the
// eating break when the pet starves, streams the coat, hat and body transform, turns the level's
// rewards into changes of the owner's "Kills" and relays board mounts and dismounts as buffered
// calls. The other copies smooth the received transform.
//
// Calls from the network carry the service's stamp of their real sender: a score change counts
// only when it comes from this pet's owner and arrives at the owner's own copy, and a mount or
// dismount only when the pet's owner sent it.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Routine.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UISlider.h"
#include "platform/rooms/NetworkStream.h"

#include <string>
#include <vector>

namespace pb {

class kockaskript;
class NetworkView;

// Where a remote copy draws a streamed position: the latest sample carried on along the last
// two samples' velocity for at most one interval, with the correction at each new sample
// faded out rather than jumped; a sample far from the drawn place (a teleport) is taken at once.
class ReceivedPath {
public:
    static constexpr float kSnap = 2;  // metres
    // The sender's interval between samples. Arrival times jitter by a frame or so; samples that
    // arrive about one interval apart are taken as sent exactly one interval apart.
    double interval = 0.1;

    void receive(Vec3 p, double now);
    // The drawn position at `now`, after fading the correction by `fade` (0..1) of itself.
    Vec3 drawn(double now, float fade);
    bool empty() const { return !haveLast_; }

private:
    Vec3 predicted(double now) const;
    Vec3 last_{0}, prev_{0};
    double lastT_ = 0, prevT_ = 0;
    bool haveLast_ = false, havePrev_ = false;
    Vec3 offset_{0};
};

class prenosinfa : public Component, public NetworkObserved {
    PB_COMPONENT(prenosinfa)
public:
    Ref<kockaskript> kocka;
    Ref<GameObject> player;  // the streamed body; this object when unset
    int skinn = 0, hat = 0;
    int skinnn = 0, hatt = 0;
    Vec3 position{0};
    Quat rotation{1, 0, 0, 0};
    float smoothing = 10;
    float jidlo = 120;
    double cas = 0;
    bool konec = false;
    bool zere = false;
    bool naSkatu = false;
    std::vector<bool> odmenaVypnuta = std::vector<bool>(9, false);
    std::string Wait = "Wait";
    int jazyk = 0;
    std::vector<Ref<UILabel>> casLabel;  // 0 countdown, 1 hungry message, 2 food word
    Ref<UISlider> foodSlider;
    Ref<GameObject> spawnjidlo;
    Ref<GameObject> joystick;
    Ref<Joystick> joystick2;
    Ref<GameObject> skateIcon, GUIzrani, miska;
    std::string zraniZvuk, ChramstZvuk;
    std::string ruskyFont;
    int cekaniKrok = 0;  // the waiting routine's next step

    static constexpr float kStartFood = 120, kMaxFood = 300, kFoodPerItem = 60, kBarFull = 300;
    static constexpr int kBreakPenalty = 400;
    static constexpr int kLanguages = 10;

    static void reflect(TypeBuilder<prenosinfa>& t);
    void awake() override;
    void start() override;
    void update() override;
    void onTriggerEnter(Collider& other) override;
    void onCollisionEnter(const Collision& c) override;
    void onSerializeNetworkView(NetworkStream& stream) override;

    // ---- rules on their own ----
    // The owner's new "Kills" for a change of `skore`: added while fed, taken away (not below 0)
    // while starved.
    static int newKills(int kills, int skore, bool starved);
    // Food after eating one item: +60 s, at most 300 s.
    static float fed(float food) { return std::min(food + kFoodPerItem, kMaxFood); }
    // The countdown label: the prefix, a space and "0:s".
    static std::string countdownText(const std::string& prefix, int seconds);
    // Per-language texts; an index outside 0..9 reads as 0. foodWord is "" for 0 (the
    // configured text stays).
    static const char* hungryText(int language);
    static const char* foodWord(int language);
    static const char* waitPrefix(int language);
    // The cooldown slot and its delay for a trigger named so; slot 0 when the name has none.
    struct Cooldown {
        int slot = 0;
        float seconds = 0;
    };
    static Cooldown cooldownFor(const std::string& name);

    // ---- operations ----
    void prenos(int skore);
    void odmena();
    void odmenaTV();
    void Skate();
    void SkateZesednout();
    void odmenaZapnuta1() { freeSlot(1); }
    void odmenaZapnuta2() { freeSlot(2); }
    void odmenaZapnuta3() { freeSlot(3); }
    void odmenaZapnuta4() { freeSlot(4); }
    void odmenaZapnuta5() { freeSlot(5); }
    void zrani();
    void Cekani();
    // Remote calls: skore and the named player (an actor), none, none.
    void doSkore(const ValueArray& args);
    void SkateRPC();
    void SkateRPCZesednout();

    // The hunger tick at game time `now`, once a frame.
    void hungerTick(double now);
    // One frame of the smoothing of a remote copy towards the received transform.
    void smoothStep(float dt);
    bool isMine() const;

private:
    NetworkView* view() const;
    GameObject& body() const;
    Routine smoothReceived();
    ReceivedPath path_;
    void freeSlot(int s);
    bool takeSlot(int s, float seconds);
    void setBar();
    void setCountdown(int seconds);
    void toEatingSpot();
    bool fromOwner(const char* call) const;
    void applyLanguage();
};

}  // namespace pb
