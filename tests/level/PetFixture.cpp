/*
 * Writes a throwaway data folder with one empty level and a small animator graph, starts an engine
 * on it and assembles the pet by hand. A test calls makePet first and then settle, because the
 * carrier begins above the floor. The engine reads from the folder, so TearDown ends the engine
 * before deleting it.
 */
#include "level/PetFixture.h"

#include "engine/input/Input.h"
#include "engine/physics/BoxCollider.h"
#include "engine/prefs/PrefStore.h"
#include "engine/scene/SceneManager.h"

#include <unistd.h>
#include <fstream>

namespace fs = std::filesystem;
using namespace pb;

namespace pbtest {

namespace {

// The pet's animator vocabulary, with the transitions the landing test reads.
const char* kGraph = R"({
  "parameters": { "pohyb": false, "skok": false, "JumpDown": false },
  "layers": [ { "name": "Base", "default": "A_idle",
    "states": [ { "name": "A_idle", "length": 1, "loop": true },
                { "name": "A_run", "length": 0.6, "loop": true },
                { "name": "A_eat", "length": 1, "loop": true },
                { "name": "A_jump_start", "length": 0.1, "loop": false },
                { "name": "A_jump_idle", "length": 0.5, "loop": true } ],
    "transitions": [ { "from": "A_idle", "to": "A_run", "when": { "pohyb": true } },
                     { "from": "A_run", "to": "A_idle", "when": { "pohyb": false } },
                     { "from": "A_jump_start", "to": "A_jump_idle", "exitTime": 1 } ] } ]
})";

// Creates missing folders and replaces an existing file. The stream is a temporary that closes at
// the end of its statement, so the text is on disk before the engine looks for it.
void write(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p) << text;
}

}  // namespace

void PetTest::TearDown() {
    engine.reset();
    // The path stays empty when a test never called makePet, and then there is nothing to remove.
    if (!dir.empty()) fs::remove_all(dir);
}

void PetTest::makePet(const std::string& level, bool single) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The process id and the test's name keep tests that run at the same time out of each other's
    // folder.
    dir = fs::temp_directory_path() / ("pb_pet_" + std::to_string(::getpid()) + "_" + info->name());
    write(dir / "scenes/catalogue.json", "{\"scenes\": [\"" + level + "\"]}");
    write(dir / "scenes" / (level + ".json"), R"({"objects": []})");
    write(dir / "animators/pet.json", kGraph);
    EngineConfig config;
    config.dataDir = dir.string();
    engine = std::make_unique<Engine>(config);
    ASSERT_TRUE(engine->scenes().loadCatalogue());
    ASSERT_TRUE(engine->scenes().loadSceneNow(level));
    engine->prefs().setInt("single", single ? 1 : 0);

    GameObject* floorObj = engine->createObject("Floor");
    // The box is 1 high and centred at -0.5, which puts its top at y = 0.
    floorObj->transform().setPosition(Vec3(0, -0.5f, 0));
    floorObj->addComponent<BoxCollider>()->size = Vec3(200, 1, 200);

    GameObject* ui = engine->createObject("UI Root");
    stick = engine->createObject("Joystick", ui)->addComponent<Joystick>();
    // With its own keys off, the stick moves only as the test holds it.
    stick->useKeys = false;
    slider = engine->createObject("Jump charge", ui)->addComponent<UISlider>();
    slider2 = engine->createObject("Jump charge 2", ui)->addComponent<UISlider>();

    carrier = engine->createObject("Carrier");
    // The capsule's lower end is 0.3 + 0.2 - 0.45 / 2 = 0.275 above the floor, so the pet has to
    // fall before it is grounded.
    carrier->transform().setPosition(Vec3(0, 0.3f, 0));
    cc = carrier->addComponent<CharacterController>();
    cc->height = 0.45f;
    cc->radius = 0.15f;
    cc->center = Vec3(0, 0.2f, 0);
    body = engine->createObject("Pet", carrier);
    body->setTag("Player");
    animator = body->addComponent<Animator>();
    // Names animators/pet.json, written above.
    animator->graph = "pet";
    pet = body->addComponent<kockaskript>();
    pet->joystick = Ref<Joystick>(stick);
    pet->skokSlider = Ref<UISlider>(slider);
    pet->SliderSkok = Ref<UISlider>(slider2);
    pet->kocka = Ref<GameObject>(carrier);  // the body: the carrier with the controller
}

void PetTest::settle() {
    for (int i = 0; i < 120 && !cc->isGrounded(); ++i) frames(1);
    // A failed assertion here leaves only this helper; the calling test carries on.
    ASSERT_TRUE(cc->isGrounded());
}

void PetTest::key(Key k, bool down) { engine->module<Input>().feed().key(k, down); }

}  // namespace pbtest
