// The networked pet's rules on their own and on single objects: score changes while fed and
// starved, food limits, the hunger's starving and the eating break, the cooldown slots, the
// streamed pendant, the hat and flag switching, the name tag's place, and the damage table.
#include "QuietLog.h"
#include "engine/core/Engine.h"
#include "engine/physics/BoxCollider.h"
#include "engine/prefs/PrefStore.h"
#include "engine/ui/UILabel.h"
#include "level/kockaskript.h"
#include "online/DrawPlayerName.h"
#include "online/PlayerDamage.h"
#include "online/RespawnController.h"
#include "online/prenosinfa.h"
#include "online/skriptnaMP.h"

#include <gtest/gtest.h>

namespace pbtest {

using namespace pb;

// Each row gives the kills so far, the reward and whether the pet is starved. A fed pet gains the
// reward: 100 and 400 make 500. A starved one loses it, and the result stops at 0: 1000 less 400
// is 600, but 100 less 400 is 0.
TEST(NetPetScore, FedAddsAndStarvedSubtractsFlooredAtZero) {
    const struct {
        int kills, skore;
        bool starved;
        int want;
    } cases[] = {{100, 400, false, 500}, {100, 400, true, 0}, {1000, 400, true, 600},
                 {0, 25, false, 25},     {30, 30, true, 0},   {0, 10, true, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(prenosinfa::newKills(c.kills, c.skore, c.starved), c.want) << c.kills << " " << c.skore;
}

// The row with 250 tests the cap: 250 + 60 would be 310 and must come back as 300, while a pet
// already at 300 gains nothing.
TEST(NetPetFood, EachItemAddsSixtySecondsUpToFiveMinutes) {
    EXPECT_EQ(prenosinfa::fed(120), 180);
    EXPECT_EQ(prenosinfa::fed(0), 60);
    EXPECT_EQ(prenosinfa::fed(250), 300);
    EXPECT_EQ(prenosinfa::fed(300), 300);
}

// The seconds are not padded, so 9 reads "0:9", and countdownText itself puts the space between
// the prefix and the time.
TEST(NetPetTexts, CountdownAndLanguages) {
    EXPECT_EQ(prenosinfa::countdownText("Wait:", 10), "Wait: 0:10");
    EXPECT_EQ(prenosinfa::countdownText(prenosinfa::waitPrefix(7), 9), "Warten: 0:9");
    EXPECT_STREQ(prenosinfa::waitPrefix(1), "Подождите:");
    EXPECT_STREQ(prenosinfa::foodWord(4), "gıda");
    EXPECT_STREQ(prenosinfa::foodWord(0), "") << "the configured word stays for English";
    EXPECT_STREQ(prenosinfa::hungryText(42), prenosinfa::hungryText(0)) << "an unknown language reads as English";
}

// "kolotoc_karusol" contains "kolotoc" but has its own slot and delay, so the lookup must tell the
// longer name from the shorter. A name without a cooldown gives slot 0 and 0 seconds.
TEST(NetPetCooldown, NamedObjectsAndTheirSlots) {
    const struct {
        const char* name;
        int slot;
        float seconds;
    } cases[] = {{"Pisk1", 2, 10},  {"Pisk2", 3, 10},     {"kolotoc_karusol", 5, 2},
                 {"kolotoc", 4, 5}, {"trampolina", 4, 5}, {"sofa", 0, 0}};
    for (const auto& c : cases) {
        const prenosinfa::Cooldown got = prenosinfa::cooldownFor(c.name);
        EXPECT_EQ(got.slot, c.slot) << c.name;
        EXPECT_EQ(got.seconds, c.seconds) << c.name;
    }
}

// One pet on an engine of its own, with no room joined. Tests either let frames pass with run or
// call the pet's methods directly to look at the state between two frames.
class NetPetObject : public ::testing::Test {
protected:
    void SetUp() override {
        engine = std::make_unique<Engine>(EngineConfig{PAWBROOK_DATA, 1, true});
        GameObject* o = engine->createObject("Pet");
        pet = o->addComponent<prenosinfa>();
        GameObject* l = engine->createObject("countdown");
        countdown = l->addComponent<UILabel>();
        pet->casLabel = {Ref<UILabel>(countdown)};
        // Every test starts one frame into the game, with the countdown label already handed to
        // the pet.
        engine->frame(1.0 / 60);
    }
    // Steps the game by 1/60 s a frame without waiting for the real clock. Adding 0.5 before the
    // cast rounds to the nearest frame, so a product just under a whole number does not lose one:
    // 0.4 s is 24 frames.
    void run(double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5); ++i) engine->frame(1.0 / 60);
    }
    // Holds the objects that pet and countdown point to, so both pointers are good only while this
    // engine lives.
    std::unique_ptr<Engine> engine;
    prenosinfa* pet = nullptr;
    UILabel* countdown = nullptr;
};

TEST_F(NetPetObject, StartsWithTwoMinutesAndStarvesAfterThem) {
    EXPECT_EQ(pet->jidlo, 120);
    run(60);
    EXPECT_NEAR(pet->jidlo, 60, 2);
    EXPECT_FALSE(pet->konec);
    // 122 s in all: enough past the 120 s of food for a tick that comes late, but short enough to
    // read jidlo before the break adds its first food.
    run(62);
    EXPECT_TRUE(pet->konec) << "starved after about 120 s";
    EXPECT_EQ(pet->jidlo, 0) << "the tick stops while starved, and the break has not refilled yet";
}

TEST_F(NetPetObject, StarvingOnABoardDismountsFirstThenTheBreakStarts) {
    pet->naSkatu = true;
    pet->jidlo = 1;
    const double now = engine->time().time;
    // Sets the stored time two seconds back so that the direct call below counts as due; that one
    // tick takes the last unit of food.
    pet->cas = now - 2;
    // Called without a frame so that the moment between the two steps can be seen: starving and
    // dismounting happen inside this call, the break a little later.
    pet->hungerTick(now);
    EXPECT_TRUE(pet->konec);
    EXPECT_FALSE(pet->naSkatu) << "dismounted at once";
    EXPECT_FALSE(pet->zere) << "the break waits 0.3 s";
    run(0.4);
    EXPECT_TRUE(pet->zere);
}

TEST_F(NetPetObject, EatingBreakCountsDownOnceASecondAndRefills) {
    // The starved state is set by hand and the break called directly, which leaves out the hunger
    // tick and the 0.3 s wait before eating.
    pet->konec = true;
    pet->zrani();
    engine->frame(1.0 / 60);
    EXPECT_EQ(countdown->text, "Wait: 0:10");
    // Each second takes one off the label and adds 20 to the food: after 3 s it reads "0:7" and
    // jidlo is 60. The ninth step already reaches 180, so the tenth second, checked apart, just
    // ends the break.
    for (int s = 1; s <= 9; ++s) {
        run(1);
        EXPECT_EQ(countdown->text, "Wait: 0:" + std::to_string(10 - s)) << s;
        EXPECT_EQ(pet->jidlo, 20 * s) << s;
        EXPECT_TRUE(pet->konec) << s;
    }
    run(1);
    EXPECT_FALSE(pet->konec);
    EXPECT_FALSE(pet->zere);
    EXPECT_NEAR(pet->jidlo, 180, 1) << "refilled to three minutes; the hunger's tick may already have run";
    // Taken as the base because it may be 180 or a tick lower at this point.
    const float after = pet->jidlo;
    run(3);
    EXPECT_NEAR(pet->jidlo, after - 3, 1) << "the hunger ticks again after the break";
}

TEST_F(NetPetObject, AnOccupiedSlotEndsTheTriggerAndFreesAfterItsDelay) {
    GameObject* toy = engine->createObject("Pisk1");
    BoxCollider* box = toy->addComponent<BoxCollider>();
    box->isTrigger = true;
    // The contact is delivered by hand, not by the physics. Slot 2 is the one cooldownFor gives
    // for "Pisk1".
    pet->onTriggerEnter(*box);
    EXPECT_TRUE(pet->odmenaVypnuta[2]);
    run(9);
    EXPECT_TRUE(pet->odmenaVypnuta[2]) << "within the ten seconds";
    run(1.5);
    EXPECT_FALSE(pet->odmenaVypnuta[2]);
}

TEST_F(NetPetObject, FoodAddsAndIsRemoved) {
    GameObject* meal = engine->createObject("food");
    meal->setTag("multiItem");
    BoxCollider* box = meal->addComponent<BoxCollider>();
    pet->jidlo = 270;
    // 270 + 60 would be 330, so this meets the cap of 300 as well as the adding.
    pet->onTriggerEnter(*box);
    EXPECT_EQ(pet->jidlo, 300);
    // The food has to be gone after the next frame, not already inside the trigger call.
    engine->frame(1.0 / 60);
    EXPECT_EQ(engine->find("food"), nullptr);
}

TEST(NetPetPath, ConstantWalkIsDrawnOnItsPathBetweenSamples) {
    ReceivedPath path;
    const Vec3 v(3, 0, 1);  // m/s
    for (int k = 0; k <= 10; ++k) {
        const double t = k * 0.1;
        path.receive(v * static_cast<float>(t), t);
        if (k == 1) path.drawn(t, 1);  // the start-up correction, faded out at once
        // A speed needs two samples, so the path is checked from the third on. With the sample at
        // 0.2 s, the point drawn 0.06 s later must be at x = 3 * 0.26 = 0.78.
        if (k < 2) continue;
        for (double dt : {0.0, 0.03, 0.06, 0.09}) {
            const Vec3 at = path.drawn(t + dt, 0.15f);
            EXPECT_LT(glm::distance(at, v * static_cast<float>(t + dt)), 1e-3f) << t << " + " << dt;
        }
    }
}

TEST(NetPetPath, ExtrapolatesForOneIntervalAtMost) {
    ReceivedPath path;
    path.receive(Vec3(0), 0);
    // One metre in 0.1 s gives 10 m/s: 0.05 s after this sample x is 1.5, after a whole interval
    // 2.0, and there it stays.
    path.receive(Vec3(1, 0, 0), 0.1);
    path.drawn(0.1, 1);  // the start-up correction, faded out at once
    EXPECT_NEAR(path.drawn(0.15, 0).x, 1.5f, 1e-4);
    EXPECT_NEAR(path.drawn(0.2, 0).x, 2.0f, 1e-4);
    EXPECT_NEAR(path.drawn(0.9, 0).x, 2.0f, 1e-4) << "no samples: it stops one interval ahead";
}

TEST(NetPetPath, ATurnIsFadedInAndATeleportTakenAtOnce) {
    ReceivedPath path;
    path.receive(Vec3(0), 0);
    path.receive(Vec3(0.3f, 0, 0), 0.1);
    // Carried on from the last two samples, this point is x = 0.6. The next sample says (0.3, 0,
    // 0.3) for the same time, and that gap of about 0.42 m becomes the correction.
    const Vec3 before = path.drawn(0.2, 0);
    path.receive(Vec3(0.3f, 0, 0.3f), 0.2);  // turned a corner
    EXPECT_LT(glm::distance(path.drawn(0.2, 0), before), 1e-4f) << "no jump at the new sample";
    // Each call takes a fifth of the remaining correction away; 0.8 to the power 30 is about
    // 0.001, which leaves less than a millimetre.
    for (int i = 0; i < 30; ++i) path.drawn(0.2, 0.2f);
    EXPECT_LT(glm::distance(path.drawn(0.2, 0), Vec3(0.3f, 0, 0.3f)), 0.01f) << "and the correction fades out";
    path.receive(Vec3(20, 0, 0.3f), 0.3);
    EXPECT_LT(glm::distance(path.drawn(0.3, 0), Vec3(20, 0, 0.3f)), 1e-4f) << "a teleport snaps";
    // A speed taken from the 19.7 m jump in 0.1 s would carry the pet almost 10 m further by now.
    EXPECT_LT(glm::distance(path.drawn(0.35, 0), Vec3(20, 0, 0.3f)), 1e-4f) << "with no speed across it";
}

TEST(NetPetCosmetics, PendantOnlyWithACollar) {
    EXPECT_EQ(skriptnaMP::streamedPendant(0, 7), 0);
    EXPECT_EQ(skriptnaMP::streamedPendant(3, 7), 7);
}

TEST(NetPetCosmetics, HatsSwitchOneAtATimeFlagsStayOn) {
    Engine engine(EngineConfig{PAWBROOK_DATA, 1, true});
    kockaskript* k = engine.createObject("Pet")->addComponent<kockaskript>();
    auto list = [&](const char* name) {
        std::vector<Ref<GameObject>> v;
        for (int i = 0; i < 3; ++i) {
            GameObject* o = engine.createObject(std::string(name) + std::to_string(i));
            // All start switched off, so whatever is on later was switched on by applyCosmetics.
            o->setActive(false);
            v.emplace_back(o);
        }
        return v;
    };
    k->Cepice = list("hat");
    k->Vlajky = list("flag");
    skriptnaMP::applyCosmetics(*k, -1, 1, 1, -1, -1, -1);
    skriptnaMP::applyCosmetics(*k, -1, 2, 2, -1, -1, -1);
    EXPECT_FALSE(k->Cepice[1]->activeSelf());
    EXPECT_TRUE(k->Cepice[2]->activeSelf());
    EXPECT_TRUE(k->Vlajky[1]->activeSelf()) << "flags are only switched on";
    EXPECT_TRUE(k->Vlajky[2]->activeSelf());
    skriptnaMP::applyCosmetics(*k, -1, 9, -1, -1, -1, -1);
    EXPECT_TRUE(k->Cepice[2]->activeSelf()) << "an index outside the list changes nothing";
}

TEST(NetPetNameTag, NoneBehindTheCameraAndRisingWithDistance) {
    EXPECT_FALSE(DrawPlayerName::tagRect({640, 300}, 0));
    EXPECT_FALSE(DrawPlayerName::tagRect({640, 300}, -4));
    // The tag's top lies 5 above the point, less 3 for each unit of depth up to 50: depth 10 gives
    // 30, depth 40 would give 120 and is held at 50. The 200 wide box is centred, so 640 gives a
    // left edge of 540.
    const struct { float depth, top; } cases[] = {{2, 300 - 5 - 6}, {10, 300 - 5 - 30}, {40, 300 - 5 - 50}};
    for (const auto& c : cases) {
        const std::optional<Rect> r = DrawPlayerName::tagRect({640, 300}, c.depth);
        ASSERT_TRUE(r) << c.depth;
        EXPECT_EQ(*r, (Rect{540, c.top, 200, 30})) << c.depth;
    }
}

TEST(NetPetDamage, TouchAndNetworkTables) {
    EXPECT_EQ(PlayerDamage::touchDamage("raketa"), 80);
    EXPECT_EQ(PlayerDamage::touchDamage("bullet"), 2);
    EXPECT_EQ(PlayerDamage::touchDamage("DeadTrigger"), 1000);
    EXPECT_EQ(PlayerDamage::touchDamage("Ball"), 0);
    // A tenth of the value, cut towards zero: 109.7 gives 10, and -25 gives -2 where rounding down
    // would give -3.
    const struct {
        float in;
        int out;
    } cases[] = {{9, 0}, {9.9f, 0}, {100, 10}, {109.7f, 10}, {-25, -2}};
    for (const auto& c : cases) EXPECT_EQ(PlayerDamage::networkDamage(c.in), c.out) << c.in;
}

TEST(NetPetDamage, TouchesKillOnlyBelowZero) {
    QuietLog quiet;
    Engine engine(EngineConfig{PAWBROOK_DATA, 1, true});
    PlayerDamage* d = engine.createObject("Player")->addComponent<PlayerDamage>();
    engine.frame(1.0 / 60);
    d->applyTouchDamage(PlayerDamage::touchDamage("raketa"));
    EXPECT_EQ(d->currentHp, 20);
    // Set so that a hit of 80 lands exactly on 0, the edge between alive and dead.
    d->currentHp = 80;
    d->applyTouchDamage(80);
    EXPECT_EQ(d->currentHp, 0);
    EXPECT_FALSE(d->weKilled) << "exactly 0 is not dead";
    d->currentHp = 100;
    d->applyTouchDamage(PlayerDamage::touchDamage("DeadTrigger"));
    EXPECT_TRUE(d->weKilled);
    EXPECT_EQ(d->currentHp, 0);
    d->applyTouchDamage(80);
    EXPECT_EQ(d->currentHp, 0) << "hits after death are ignored";
}

TEST(NetPetHelpers, RespawnInsideTheRangeAndPokudMpHidesOnline) {
    Engine engine(EngineConfig{PAWBROOK_DATA, 1, true});
    // Set before the first frame, since PokudMp must have hidden its object by the end of it.
    engine.prefs().setInt("single", 0);
    RespawnController* r = engine.createObject("ball")->addComponent<RespawnController>();
    GameObject* hidden = engine.createObject("single only");
    hidden->addComponent<PokudMp>();
    engine.frame(1.0 / 60);
    // The place is drawn at random, so the bounds are tried on twenty draws.
    for (int i = 0; i < 20; ++i) {
        r->respawn();
        const Vec3 p = r->transform().position();
        EXPECT_GE(p.x, -5);
        EXPECT_LE(p.x, 5);
        EXPECT_GE(p.y, 20);
        EXPECT_LE(p.y, 40);
        EXPECT_GE(p.z, -5);
        EXPECT_LE(p.z, 5);
    }
    EXPECT_FALSE(hidden->activeSelf());
}

}  // namespace pbtest
