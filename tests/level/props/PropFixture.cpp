/*
 * Builds the small world in which the prop tests run. dataDir() writes a temporary data folder on
 * its first call; the PropTest constructor points an engine at it, loads the catalogue and then
 * the level, and adds the pet. After that a test moves time on with frames(), places objects with
 * floor() and crate(), and makes collisions with hit() to pass to a prop itself.
 */
#include "PropFixture.h"

#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/SceneManager.h"

#include <unistd.h>
#include <filesystem>
#include <fstream>

using namespace pb;
namespace fs = std::filesystem;

namespace pbtest {

namespace {

// The stream is a temporary, so the file is flushed and closed by the end of the statement, before
// anything reads it.
void writeFile(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p) << text;
}

}  // namespace

const std::string& dataDir() {
    // The lambda runs once per process, when the static is first initialised. The process id in
    // the folder name keeps test programs that run side by side out of each other's files.
    static const std::string dir = [] {
        const fs::path root = fs::temp_directory_path() / ("pb_props_" + std::to_string(::getpid()));
        writeFile(root / "scenes/catalogue.json",
                  R"({"scenes": ["house", "market", "kancelare", "dum1MPZahrada", "Vanoce_level", "menu"]})");
        // These names repeat the catalogue's list above; a new level has to be added to both.
        for (const char* level : {"house", "market", "kancelare", "dum1MPZahrada", "Vanoce_level", "menu"})
            writeFile(root / "scenes" / (std::string(level) + ".json"), R"({"objects": []})");
        // %X marks the x position, filled in separately for each copy: -0.1 and 0.1, which sets
        // the two shards 0.2 apart.
        const std::string shard =
            R"({"name": "shard", "transform": {"position": [%X, 0.1, 0], "scale": [0.1, 0.1, 0.1]},
              "components": [{"type": "BoxCollider"}, {"type": "Rigidbody", "mass": 0.5}]})";
        std::string a = shard, b = shard;
        a.replace(a.find("%X"), 2, "-0.1");
        b.replace(b.find("%X"), 2, "0.1");
        writeFile(root / "prefabs/pieces.json", R"({"name": "pieces", "children": [)" + a + "," + b + "]}");
        writeFile(root / "textures.json", R"({"textures": {}, "materials": {"plain": {"color": "#ffffff"},
                                                              "burnt": {"color": "#202020"}}})");
        writeFile(root / "sounds.json", R"({"clips": {"hey": 1}})");
        writeFile(root / "animators/person.json", R"({"layers": [{"name": "Base", "default": "Standidle",
            "states": [{"name": "Standidle", "length": 2, "loop": true}, {"name": "Sitidle", "length": 2, "loop": true}]}]})");
        return root.string();
    }();
    return dir;
}

// Uses EXPECT because GoogleTest's ASSERT macros return from the function, which a constructor
// does not allow. The catalogue is loaded before the level that it lists.
PropTest::PropTest(const std::string& level) {
    EngineConfig c;
    c.dataDir = dataDir();
    engine = std::make_unique<Engine>(c);
    EXPECT_TRUE(engine->scenes().loadCatalogue());
    EXPECT_TRUE(engine->scenes().loadSceneNow(level));
    // Single play is the starting state; tests of online play write 0 over it later.
    engine->prefs().setInt("single", 1);

    GameObject* carrier = engine->createObject("Pet");
    carrier->transform().setPosition(Vec3(-3, 0, -3));
    auto* cc = carrier->addComponent<CharacterController>();
    // A centre at half the height, 0.225 of 0.45, puts the bottom of the controller at the
    // carrier's own position, level with the floor.
    cc->height = 0.45f;
    cc->radius = 0.14f;
    cc->center = Vec3(0, 0.225f, 0);
    body = engine->createObject("kocka", carrier);
    body->setTag("Player");
    // The capsule spans 0.015 to 0.435 in height with radius 0.13, so it lies just inside the
    // controller's shape.
    auto* capsule = body->addComponent<CapsuleCollider>();
    capsule->radius = 0.13f;
    capsule->height = 0.42f;
    capsule->center = Vec3(0, 0.225f, 0);
    // Kinematic, so forces and impacts do not move the body away from its carrier.
    body->addComponent<Rigidbody>()->isKinematic = true;
    pet = body->addComponent<kockaskript>();
}

// The fixed step makes waiting times exact numbers of frames: 60 to a second.
void PropTest::frames(int n) {
    for (int i = 0; i < n; ++i) engine->frame(1.0 / 60);
}

// The box is 1 thick and centred at -0.5, hence the top at 0. It has no Rigidbody, so a hit() with
// the floor carries a null rigidbody.
GameObject* PropTest::floor() {
    GameObject* g = engine->createObject("floor");
    g->transform().setPosition(Vec3(0, -0.5f, 0));
    g->addComponent<BoxCollider>()->size = Vec3(40, 1, 40);
    return g;
}

// pos is the centre: to rest on the floor a box needs y = size / 2, which is 0.15 for the default
// size.
GameObject* PropTest::crate(const std::string& name, Vec3 pos, float size) {
    GameObject* g = engine->createObject(name);
    g->transform().setPosition(pos);
    g->addComponent<BoxCollider>()->size = Vec3(size);
    g->addComponent<Rigidbody>();
    return g;
}

// Only fills in the record; the caller passes it to a prop's onCollisionEnter. The other object
// need not be near the prop or moving.
Collision PropTest::hit(GameObject* other, Vec3 relativeVelocity) {
    Collision c;
    c.gameObject = other;
    c.collider = other->getComponent<Collider>();
    c.rigidbody = other->getComponent<Rigidbody>();
    c.relativeVelocity = relativeVelocity;
    return c;
}

int PropTest::count(const std::string& name) const {
    int n = 0;
    // Objects already marked for destruction are left out, so one destroyed earlier in the same
    // frame counts as gone.
    for (GameObject* g : engine->allObjects()) n += (g->name() == name && !g->destroyPending()) ? 1 : 0;
    return n;
}

}  // namespace pbtest
