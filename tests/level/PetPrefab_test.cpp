// The shipped pet and level-interface prefabs, instantiated together as a level does.
#include "QuietLog.h"
#include "engine/animation/Animator.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Rigidbody.h"
#include "engine/prefs/PrefStore.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderAssets.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/JoystickKit.h"
#include "engine/ui/JumpButton.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UILabel.h"
#include "level/kockaskript.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <fmt/format.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

using namespace pb;

namespace {

// Instantiates the shipped kit afresh for each test, without running a frame. A test that needs
// the level start, which reads the saved state and detaches the interface, has to run the first
// frame itself.
class PetPrefabTest : public ::testing::Test {
protected:
    void SetUp() override {
        EngineConfig config;
        config.dataDir = PAWBROOK_DATA;
        engine = std::make_unique<Engine>(config);
        engine->prefs().setInt("single", 1);
        // Emptied just before the kit is built, so the history printed with a failure, or searched
        // by a test, holds only lines from this kit.
        Log::instance().clearHistory();
        kit = engine->scenes().instantiate("level_kit");
        ASSERT_NE(kit, nullptr) << Log::instance().history();
        body = engine->findWithTag("Player");
        ASSERT_NE(body, nullptr);
        pet = body->getComponent<kockaskript>();
        ASSERT_NE(pet, nullptr);
    }
    // The level start detaches the interface from the kit, so its paths start at the pet's UIRoot.
    GameObject* at(const std::string& path) {
        const std::string ui = "UI Root/";
        Transform* t = path.starts_with(ui) && pet->UIRoot ? pet->UIRoot->transform().find(path.substr(ui.size()))
                                                           : kit->transform().find(path);
        return t ? &t->gameObject() : nullptr;
    }
    // What an item looks like: the shape, place, size and colour of every part.
    static std::string look(GameObject& item) {
        std::string out;
        for (Transform* c : item.transform().children()) {
            auto* r = c->gameObject().getComponent<MeshRenderer>();
            // Children without a renderer add nothing, so an item with no visible part gives the
            // empty string.
            if (!r) continue;
            Vec3 p = c->localPosition(), s = c->localScale();
            out += fmt::format("{} {} {} {} {} {} {} {} {} {};", static_cast<int>(r->shape), p.x, p.y, p.z, s.x, s.y,
                               s.z, r->color.r, r->color.g, r->color.b);
        }
        return out;
    }

    // A floor under the pet, and strong gravity so that it stands on it quickly; the carrier.
    GameObject* onFloor() {
        GameObject* floor = engine->createObject("Floor");
        floor->transform().setPosition(Vec3(0, -0.5f, 0));
        floor->addComponent<BoxCollider>()->size = Vec3(100, 1, 100);
        // Replaces the prefab's own gravity, so tests that use this floor must not draw
        // conclusions about real jump heights.
        pet->gravity = 40;
        return body->parent();
    }

    pbtest::QuietLog quiet_;
    std::unique_ptr<Engine> engine;
    GameObject* kit = nullptr;
    GameObject* body = nullptr;
    kockaskript* pet = nullptr;
};

TEST_F(PetPrefabTest, TheBodyIsAKinematicTaggedPetUnderACarrierWithTheController) {
    GameObject* carrier = body->parent();
    ASSERT_NE(carrier, nullptr);
    // The pet's reference has to lead to the controller on its own parent; one that pointed
    // elsewhere would move something other than the visible pet.
    EXPECT_EQ(pet->controller.get(), carrier->getComponent<CharacterController>());
    ASSERT_NE(pet->controller.get(), nullptr);
    ASSERT_NE(body->getComponent<CapsuleCollider>(), nullptr);
    EXPECT_FALSE(body->getComponent<CapsuleCollider>()->isTrigger);
    auto* rb = body->getComponent<Rigidbody>();
    ASSERT_NE(rb, nullptr);
    EXPECT_TRUE(rb->isKinematic);
    EXPECT_EQ(pet->kocka.get(), carrier) << "the body the carousel carries holds the controller";
    EXPECT_NE(pet->joystick.get(), nullptr);
    EXPECT_NE(pet->skokSlider.get(), nullptr);
    EXPECT_EQ(pet->SliderSkok.get(), nullptr) << "one charge display: the ring round the jump button";
    ASSERT_NE(pet->skokSlider.get(), nullptr);
    EXPECT_TRUE(pet->skokSlider->ring);
    // An action's close-up hides the movement controls; the charge ring goes with the jump button.
    ASSERT_GE(pet->ovladani.size(), 3u);
    ASSERT_NE(pet->ovladani[2].get(), nullptr);
    pet->ovladani[2]->setActive(false);
    // Asks for the state in the hierarchy, because hiding a parent does not change the child's own
    // active flag.
    EXPECT_FALSE(pet->skokSlider->gameObject()->activeInHierarchy());
    pet->ovladani[2]->setActive(true);
    EXPECT_TRUE(pet->skokSlider->gameObject()->activeInHierarchy());
    for (const char* part : {"Torso", "Head/Skull", "Head/Ear L", "Head/Ear R", "Leg FL", "Leg BR", "Tail"})
        EXPECT_NE(body->transform().find(std::string("Model/") + part), nullptr) << part;
}

TEST_F(PetPrefabTest, TheAnimatorsHoldEveryStateAndParameterThePetPlays) {
    auto* anim = body->getComponent<Animator>();
    ASSERT_NE(anim, nullptr);
    const AnimatorGraph* g = anim->graphData();
    ASSERT_NE(g, nullptr) << Log::instance().history();
    // An index below 0 means that the graph has no state of that name.
    for (const char* s :
         {"A_idle", "A_eat", "A_run", "A_jump_start", "A_jump_idle", "A_cry", "B_cry", "HRANI", "D_chodai"})
        EXPECT_GE(g->layers[0].stateIndex(s), 0) << s;
    for (const char* p : {"pohyb", "skok", "JumpDown"}) EXPECT_GE(g->parameterIndex(p), 0) << p;
    // Every state moves the model, and every part it poses is there: a misspelt path would leave
    // that part still without a word.
    for (const AnimatorState& s : g->layers[0].states) {
        EXPECT_FALSE(s.tracks.empty()) << s.name << " poses nothing";
        for (const PoseTrack& t : s.tracks)
            EXPECT_NE(body->transform().find(t.path), nullptr) << s.name << ": " << t.path;
    }

    // The carrier has an animator of its own, apart from the body's, and it holds the slide rides.
    auto* rides = body->parent()->getComponent<Animator>();
    ASSERT_NE(rides, nullptr);
    const AnimatorGraph* r = rides->graphData();
    ASSERT_NE(r, nullptr) << Log::instance().history();
    for (const char* s : {"Zluta_skluzavka", "Modra_skluzavka", "Oranzova_skluzavka", "Zelena_skluzavka"}) {
        int i = r->layers[0].stateIndex(s);
        ASSERT_GE(i, 0) << s;
        // Without root motion the state would play while the carrier stayed where it is.
        EXPECT_FALSE(r->layers[0].states[i].rootMotion.empty()) << s;  // the ride carries the pet
    }
}

// Saved outfit numbers are child indices under these holders, so the counts must be exact: 18 hats
// are indices 0 to 17. Only neighbours are compared, so two items further apart may look alike.
TEST_F(PetPrefabTest, CosmeticSlotsMatchTheShopAndNeighboursLookDifferent) {
    struct Slot {
        const char* path;
        int count;
    } slots[] = {
        {"Head/Hats", 18}, {"Neck/Flags", 28}, {"Head/Glasses", 34}, {"Neck/Collars", 26}, {"Neck/Pendants", 17}};
    for (const Slot& s : slots) {
        Transform* holder = body->transform().find(std::string("Model/") + s.path);
        ASSERT_NE(holder, nullptr) << s.path;
        ASSERT_EQ(holder->childCount(), s.count) << s.path;
        std::string previous = "none";
        for (int i = 0; i < s.count; ++i) {
            GameObject& item = holder->child(i)->gameObject();
            // Nothing is worn until the level start picks one item in each slot.
            EXPECT_FALSE(item.activeSelf()) << s.path << " " << i;
            std::string l = look(item);
            if (i == 0) {
                EXPECT_EQ(l, "") << s.path << ": item 0 is none";
            } else {
                EXPECT_NE(l, previous) << s.path << " " << i;
            }
            // Item 0 leaves the empty string here, so item 1 also has to show at least one part to
            // differ from it.
            previous = l;
        }
    }
}

TEST_F(PetPrefabTest, CoatsAreNineDistinctPatternsPerListAndTheFurWearsTheFirst) {
    RenderAssets& assets = engine->module<RenderAssets>();
    for (const char* list : {"pet_coat_", "pet_coat2_", "pet_clothes_", "pet_socks_"}) {
        std::set<std::string> seen;
        for (int i = 0; i < 9; ++i) {
            const Texture* t = assets.texture(list + std::to_string(i));
            ASSERT_NE(t, nullptr) << list << i;
            // The key joins the pattern, both colours and the cell size, so two coats count as the
            // same only when all of these agree. Nine textures must therefore leave nine keys in
            // the set.
            seen.insert(fmt::format("{} {} {} {} {} {} {} {}", static_cast<int>(t->pattern), t->color.r, t->color.g,
                                    t->color.b, t->color2.r, t->color2.g, t->color2.b, t->cell));
        }
        EXPECT_EQ(seen.size(), 9u) << list;
    }
    auto* torso = body->transform().find("Model/Torso")->gameObject().getComponent<MeshRenderer>();
    ASSERT_NE(torso->sharedMaterial(), nullptr);
    // Read before any frame has run, so this is the coat the prefab itself carries and not one put
    // on from saved state.
    EXPECT_EQ(torso->sharedMaterial()->mainTexture, "pet_coat_0");
}

TEST_F(PetPrefabTest, FixedLabelsExistInEveryLanguageAndTheRussianBoardHoldsItsCaptions) {
    const char* langs[] = {"ENG", "RU", "BRA", "ESP", "TUR", "POL", "ITA", "GER", "IND", "FRA"};
    const char* places[] = {"Pause menu/Title",
                            "Pause menu/Resume",
                            "Pause menu/Menu",
                            "Level won/Title",
                            "Level won buttons/Next level",
                            "Level won/Double reward",
                            "Quest done/Title",
                            "Board/Title",
                            "Score/Caption",
                            "Controls/Jump",
                            "Controls/Scratch",
                            "Controls/Action",
                            "Level won/Reward"};
    for (const char* place : places) {
        // Collects the distinct texts of the ten languages. Three are enough to pass, since
        // related languages may share a word, while one text copied to all of them would leave a
        // single entry.
        std::set<std::string> words;
        for (const char* lang : langs) {
            GameObject* g = at(fmt::format("UI Root/{}/Text {}", place, lang));
            ASSERT_NE(g, nullptr) << place << " " << lang;
            // All languages start hidden, as no frame has run yet to choose one.
            EXPECT_FALSE(g->activeSelf()) << place << " " << lang;
            auto* l = g->getComponent<UILabel>();
            ASSERT_NE(l, nullptr);
            EXPECT_FALSE(l->text.empty()) << place << " " << lang;
            words.insert(l->text);
        }
        EXPECT_GE(words.size(), 3u) << place << ": written in several languages, not copied";
    }
    GameObject* ru = at("UI Root/Board RU");
    ASSERT_NE(ru, nullptr);
    // The highest index read below is 28, so at least 29 children are needed.
    ASSERT_GE(ru->transform().childCount(), 29);
    for (int i : {5, 6, 7, 8, 9, 10, 15, 17, 21, 22, 23, 28}) {
        auto* l = ru->transform().child(i)->gameObject().getComponent<UILabel>();
        ASSERT_NE(l, nullptr);
        // Cyrillic letters are two bytes in UTF-8, led by 0xD0 or 0xD1.
        EXPECT_NE(l->text.find('\xD0'), std::string::npos) << i << ": " << l->text;
    }
}

TEST_F(PetPrefabTest, TheStickTurnsAndDrivesThePetAndTheJumpButtonFiresAFullJump) {
    GameObject* carrier = onFloor();
    // One second for the pet to fall and land, since the checks that follow need it grounded.
    for (int i = 0; i < 60; ++i) engine->frame(1.0 / 60);
    ASSERT_TRUE(pet->controller->isGrounded());

    auto* stick = at("UI Root/Controls/Joystick")->getComponent<Joystick>();
    // Starting the drag is what sets movement; the held axes then say where the pet goes.
    stick->beginDrag();
    EXPECT_TRUE(pet->movement);
    engine->module<JoystickKit>().setHeldAxis(JoystickAxis::Vertical, 1);
    engine->module<JoystickKit>().setHeldAxis(JoystickAxis::Horizontal, 1);
    for (int i = 0; i < 60; ++i) engine->frame(1.0 / 60);
    // Angles are in degrees, and y is the heading: a second of full sideways stick must turn the
    // carrier by more than 60.
    EXPECT_GT(carrier->transform().eulerAngles().y, 60);  // the stick turns the carrier
    EXPECT_GT(glm::length(carrier->transform().position()), 0.5f);
    // A held axis keeps its value from frame to frame, so both are set back to zero before the
    // jump is measured.
    engine->module<JoystickKit>().setHeldAxis(JoystickAxis::Vertical, 0);
    engine->module<JoystickKit>().setHeldAxis(JoystickAxis::Horizontal, 0);
    stick->endDrag();
    EXPECT_FALSE(pet->movement);

    auto* jump = at("UI Root/Controls/Jump")->getComponent<JumpButton>();
    jump->hold();
    int frames = 0;
    // Counts the frames until the charge is full. The limit of 120 ends the loop when it never
    // fills, and the expectations after it then fail.
    while (!pet->skokk && frames < 120) {
        engine->frame(1.0 / 60);
        ++frames;
    }
    jump->release();
    EXPECT_FLOAT_EQ(pet->jumpSpeedNew, 13.2f);
    // A full charge takes 1 / 1.2 = 0.833 seconds, which is 50 frames at 60 a second; two frames
    // either way allow 48 to 52.
    EXPECT_NEAR(frames / 60.0, 1 / 1.2, 2 / 60.0);
}

// A carousel ride takes the whole pet along and gives it back whole: the model and its collider
// stay on the carrier the stick steers.
TEST_F(PetPrefabTest, ACarouselRideCarriesTheWholePetAndTheStickStillSteersIt) {
    GameObject* carrier = onFloor();
    GameObject* platform = engine->createObject("Carousel");
    platform->transform().setPosition(Vec3(4, 0, 4));
    GameObject* seat = engine->createObject("Seat", platform);
    seat->setTag("karusel");
    seat->transform().setLocalPosition(Vec3(1.5f, 0.3f, 0));
    seat->addComponent<BoxCollider>()->isTrigger = true;
    for (int i = 0; i < 30; ++i) engine->frame(1.0 / 60);
    // The model's place relative to its carrier before the ride. The last check compares against
    // it, so a model left behind or shifted by the ride is noticed.
    const Vec3 modelOffset = body->transform().position() - carrier->transform().position();

    Collider& seatCollider = *seat->getComponent<Collider>();
    // The handler is called directly, so boarding does not depend on the pet reaching the seat
    // through the physics.
    pet->onTriggerEnter(seatCollider);
    // The carrier is what hangs on the seat, and the body stays its child; moving the body alone
    // would part the visible pet from its controller.
    EXPECT_EQ(carrier->parent(), seat);
    EXPECT_NEAR(glm::length(carrier->transform().position() - seat->transform().position()), 0, 1e-4);
    pet->onTriggerExit(seatCollider);
    // Frames run after the exit, so the parent and the controller are checked once the pet has
    // settled off the seat.
    for (int i = 0; i < 30; ++i) engine->frame(1.0 / 60);
    EXPECT_EQ(body->parent(), carrier);
    EXPECT_EQ(pet->controller->gameObject(), carrier);

    // Taken after the ride, so the distance below comes from the stick alone.
    const Vec3 before = body->transform().position();
    auto* stick = at("UI Root/Controls/Joystick")->getComponent<Joystick>();
    stick->beginDrag();
    engine->module<JoystickKit>().setHeldAxis(JoystickAxis::Vertical, 1);
    for (int i = 0; i < 60; ++i) engine->frame(1.0 / 60);
    stick->endDrag();
    EXPECT_GT(glm::length(body->transform().position() - before), 0.5f) << "the visible pet moves with its body";
    // The offset can be compared in world space because only the forward axis is held and the
    // carrier keeps its heading.
    EXPECT_NEAR(glm::length(body->transform().position() - carrier->transform().position() - modelOffset), 0, 0.01f);
}

// The interface's buttons reach the pet: each press, in this order, and what it shows.
TEST_F(PetPrefabTest, TheInterfaceButtonsDriveThePet) {
    engine->frame(1.0 / 60);  // the level start
    GameObject* popup = at("UI Root/Quest done");
    ASSERT_NE(popup, nullptr);
    // The popup is shown by hand, so that its own click has something to hide.
    popup->setActive(true);
    struct Step {
        const char* button;
        const char* shown;  // an object the press shows ("" for none)
        const char* hidden;
        double timeScale;
    } steps[] = {
        {"UI Root/Quest done", "", "UI Root/Quest done", 1},
        {"UI Root/Pause button", "UI Root/Pause menu", "UI Root/Pause button", 0},
        {"UI Root/Pause menu/Resume", "UI Root/Pause button", "UI Root/Pause menu", 1},
    };
    // The steps build on each other: the resume button can only bring the time scale back to 1
    // after the pause button has set it to 0.
    for (const Step& s : steps) {
        GameObject* b = at(s.button);
        ASSERT_NE(b, nullptr) << s.button;
        // The click has to report true, so a button that refuses the press stops the test here and
        // not at a later, less telling check.
        ASSERT_TRUE(b->getComponent<UIButton>()->click()) << s.button;
        if (*s.shown) {
            EXPECT_TRUE(at(s.shown)->activeSelf()) << s.button;
        }
        EXPECT_FALSE(at(s.hidden)->activeSelf()) << s.button;
        EXPECT_EQ(engine->time().timeScale, s.timeScale) << s.button;
    }
    // Scratching is offered by a carpet and started by its button.
    GameObject* carpet = engine->createObject("carpet_test");
    carpet->addComponent<BoxCollider>()->isTrigger = true;
    // Entering the trigger is what offers the scratch button, so this must come before the button
    // is looked at or clicked.
    pet->onTriggerEnter(*carpet->getComponent<Collider>());
    GameObject* scratch = at("UI Root/Controls/Scratch");
    ASSERT_TRUE(scratch->activeSelf());
    ASSERT_TRUE(scratch->getComponent<UIButton>()->click());
    // Scratching switches from the first camera to the second.
    EXPECT_FALSE(pet->kamery[0]->activeSelf());
    EXPECT_TRUE(pet->kamery[1]->activeSelf());
    // The new name no longer begins with "carpet", so the same carpet cannot be matched by that
    // prefix a second time.
    EXPECT_EQ(carpet->name(), "xx");
}

// A level whose kit lacks what the pet moves with fails to load with a line that says what,
// rather than running a pet that cannot move. The level is a scene over the shipped data.
TEST(PetPrefabLoad, AKitWithoutTheStickFailsTheLoadPrecisely) {
    pbtest::QuietLog quiet;
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("pb_petkit_" + std::to_string(::getpid()));
    fs::create_directories(dir / "scenes");
    // Links the shipped folders and files instead of copying them, so the two scenes load the real
    // kit while the catalogue and the scene files are the test's own.
    for (const char* shared : {"prefabs", "animators", "textures.json", "sounds.json"})
        fs::create_directory_symlink(fs::path(PAWBROOK_DATA) / shared, dir / shared);
    std::ofstream(dir / "scenes/catalogue.json") << R"({"scenes": ["good", "nostick"]})";
    std::ofstream(dir / "scenes/good.json") << R"({"objects": [{"prefab": "level_kit"}]})";
    std::ofstream(dir / "scenes/nostick.json")
        << R"({"objects": [{"prefab": "level_kit", "overrides": {"PetCarrier/Pet:kockaskript.joystick": null}}]})";
    {
        // The engine lives in an inner scope, so it is gone before the folder it reads from is
        // removed.
        EngineConfig config;
        config.dataDir = dir.string();
        Engine engine(config);
        ASSERT_TRUE(engine.scenes().loadCatalogue());
        Log::instance().clearHistory();
        // The untouched kit has to load first: it shows that the folder is complete, so the later
        // failure comes from the missing stick alone.
        EXPECT_TRUE(engine.scenes().loadSceneNow("good")) << Log::instance().history();
        Log::instance().clearHistory();
        EXPECT_FALSE(engine.scenes().loadSceneNow("nostick"));
        EXPECT_TRUE(Log::instance().contains("kockaskript: joystick: no Joystick")) << Log::instance().history();
        // A failed load leaves the previous scene active, so the player is not dropped into a
        // half-built level.
        EXPECT_EQ(engine.scenes().activeScene().name, "good");
    }
    // Removes the links themselves and does not follow them, so the shipped data stays in place.
    fs::remove_all(dir);
}

// One saved state and what the pet must look like after it. The cases are filled in by position,
// so the order of the members has to match the lists further down.
struct OutfitCase {
    const char* name;
    int cepice, brejle, flags, collar, pendant, skin, typKocky;
    std::vector<std::string> worn;  // items shown, as paths below Model
    std::string coat;
    // Parts of log lines that must appear. An empty list means more than no demand: the test then
    // requires that no saved index was complained about.
    std::vector<std::string> logged;
};

// Reuses the kit fixture and adds the parameter, so each case starts from a newly built pet with a
// cleared log.
class PetOutfitTest : public PetPrefabTest, public ::testing::WithParamInterface<OutfitCase> {};

// The level start dresses the shipped pet from saved state; indices the prefab has no item or
// coat for leave the slot empty or wear coat 0, and say so.
TEST_P(PetOutfitTest, TheSavedOutfitIsWornAndIndicesOutsideTheCataloguesAreNotTrusted) {
    const OutfitCase& c = GetParam();
    PrefStore& prefs = engine->prefs();
    // The kit already exists, but its level start has not run; values stored after the first frame
    // would come too late to dress the pet.
    prefs.setInt("cepice", c.cepice);
    prefs.setInt("brejle", c.brejle);
    prefs.setInt("flags", c.flags);
    prefs.setInt("collar", c.collar);
    prefs.setInt("pendant", c.pendant);
    prefs.setInt("skin", c.skin);
    prefs.setInt("typKocky", c.typKocky);
    engine->frame(1.0 / 60);  // the level start

    std::vector<std::string> worn;
    // Gathers every active item, so two items shown in one slot would also fail. The vector is
    // compared in order, which is why the cases list hats, glasses, flags, collars and pendants in
    // this sequence.
    for (const char* holder : {"Head/Hats", "Head/Glasses", "Neck/Flags", "Neck/Collars", "Neck/Pendants"}) {
        Transform* h = body->transform().find(std::string("Model/") + holder);
        ASSERT_NE(h, nullptr) << holder;
        for (Transform* item : h->children())
            if (item->gameObject().activeSelf()) worn.push_back(std::string(holder) + "/" + item->gameObject().name());
    }
    EXPECT_EQ(worn, c.worn);
    // A sample of the fur, including parts nested below a leg and the tail, so a coat put only on
    // the top level of the model is noticed.
    for (const char* part : {"Torso", "Head/Skull", "Head/Ear L", "Leg BR/Shank", "Tail/Brush"}) {
        auto* r = body->transform().find(std::string("Model/") + part)->gameObject().getComponent<MeshRenderer>();
        EXPECT_EQ(r->sharedMaterial()->mainTexture, c.coat) << part;
    }
    auto* eye = body->transform().find("Model/Head/Eye L")->gameObject().getComponent<MeshRenderer>();
    EXPECT_EQ(eye->sharedMaterial()->mainTexture, "") << "only the fur wears the coat";
    for (const std::string& line : c.logged) EXPECT_TRUE(Log::instance().contains(line)) << line;
    if (c.logged.empty()) {
        // Looks for the common start of the complaints, so an outfit within range must not log any
        // of them.
        EXPECT_FALSE(Log::instance().contains("kockaskript: saved")) << Log::instance().history();
    }
}

// The bounds follow from the slot counts: with 18 hats, 17 is the last that can be worn and 18 the
// first that cannot. A typKocky of 1 takes the coat from the second list, so skin 4 gives
// pet_coat2_4. The negative case mixes bad and good values to show that a rejected hat or flag
// leaves the glasses, collar and pendant on.
INSTANTIATE_TEST_SUITE_P(
    Outfits, PetOutfitTest,
    ::testing::Values(
        OutfitCase{"FirstRun",
                   0,
                   0,
                   0,
                   0,
                   0,
                   0,
                   0,
                   {"Head/Hats/Hats 0", "Head/Glasses/Glasses 0", "Neck/Flags/Flags 0", "Neck/Collars/Collars 0",
                    "Neck/Pendants/Pendants 0"},
                   "pet_coat_0",
                   {}},
        OutfitCase{"LastOfEach",
                   17,
                   33,
                   27,
                   25,
                   16,
                   8,
                   0,
                   {"Head/Hats/Hats 17", "Head/Glasses/Glasses 33", "Neck/Flags/Flags 27", "Neck/Collars/Collars 25",
                    "Neck/Pendants/Pendants 16"},
                   "pet_coat_8",
                   {}},
        OutfitCase{"SecondCoatList",
                   3,
                   0,
                   0,
                   0,
                   0,
                   4,
                   1,
                   {"Head/Hats/Hats 3", "Head/Glasses/Glasses 0", "Neck/Flags/Flags 0", "Neck/Collars/Collars 0",
                    "Neck/Pendants/Pendants 0"},
                   "pet_coat2_4",
                   {}},
        OutfitCase{"PastTheEnd",
                   18,
                   34,
                   28,
                   26,
                   17,
                   9,
                   0,
                   {},
                   "pet_coat_0",
                   {"saved hat 18 has no object in this level (18 slots)", "saved glasses 34 has no object",
                    "saved flag 28 has no object", "saved collar 26 has no object", "saved pendant 17 has no object",
                    "saved coat 9 is not in this level's 9 coats; coat 0 worn"}},
        OutfitCase{"Negative",
                   -1,
                   2,
                   -5,
                   1,
                   1,
                   -3,
                   0,
                   {"Head/Glasses/Glasses 2", "Neck/Collars/Collars 1", "Neck/Pendants/Pendants 1"},
                   "pet_coat_0",
                   {"saved hat -1 has no object", "saved flag -5 has no object", "saved coat -3 is not in"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
