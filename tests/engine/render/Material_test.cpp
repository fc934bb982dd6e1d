/*
 * Checks how texture and material definitions become what a renderer draws with. The first tests
 * work on plain values: slots on a material, texels computed from a pattern, and a catalogue
 * parsed from text with exact error messages. The RendererTest cases then run an engine on a small
 * data folder written once for the suite, where a renderer takes its look from a named asset, its
 * own copy, a material set by code or its own fields. They also hold the world matrix to its
 * transforms and load scenes that are right or misspelt. The last test reads the real data folder
 * instead.
 */
#include "engine/render/Material.h"
#include "QuietLog.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderAssets.h"
#include "engine/render/Texture.h"
#include "engine/scene/SceneManager.h"

#include <gtest/gtest.h>
#include <glm/gtc/matrix_transform.hpp>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <functional>

using namespace pb;
namespace fs = std::filesystem;

namespace {

constexpr Color kRed{1, 0, 0, 1};
constexpr Color kBlue{0, 0, 1, 1};

TEST(Material, NamedTextureSlots) {
    Material m;
    struct Step {
        const char* slot;
        const char* texture;
    } steps[] = {{"_MainTex", "grass"}, {"_BlendTex1", "sand"}, {"_BlendTex2", "snow"}, {"_BlendTex2", ""}};
    // The last step writes an empty name over "snow". Reading that slot then gives an empty
    // string, the same answer as for a slot that was never set, so getTexture alone cannot tell
    // the two apart.
    for (const Step& s : steps) m.setTexture(s.slot, s.texture);
    EXPECT_EQ(m.mainTexture, "grass") << "_MainTex is the main texture";
    EXPECT_EQ(m.getTexture("_MainTex"), "grass");
    EXPECT_EQ(m.getTexture("_BlendTex1"), "sand");
    EXPECT_EQ(m.getTexture("_BlendTex2"), "") << "cleared";
    EXPECT_FALSE(m.hasTexture("_Unknown"));
    auto all = m.textures();
    EXPECT_EQ(all.size(), 2u);
    EXPECT_EQ(all.at("_BlendTex1"), "sand");
}

TEST(Texture, PatternsAndSizes) {
    Texture t;
    t.color = kRed;
    t.color2 = kBlue;
    // With cells of 4 texels, x from 0 to 3 is cell 0 and 4 to 7 is cell 1. Checker takes the
    // second colour where the two cell numbers add up to an odd number: (3, 4) is 0 + 1, blue, and
    // (4, 4) is 1 + 1, red. Stripes look at x alone, so (4, 60) is still blue.
    t.cell = 4;
    struct Case {
        TexturePattern pattern;
        int x, y;
        Color expected;
    } cases[] = {
        {TexturePattern::Solid, 5, 9, kRed},    {TexturePattern::Checker, 0, 0, kRed},
        {TexturePattern::Checker, 4, 0, kBlue}, {TexturePattern::Checker, 3, 4, kBlue},
        {TexturePattern::Checker, 4, 4, kRed},  {TexturePattern::Stripes, 3, 0, kRed},
        {TexturePattern::Stripes, 4, 0, kBlue}, {TexturePattern::Stripes, 4, 60, kBlue},
    };
    for (const Case& c : cases) {
        t.pattern = c.pattern;
        EXPECT_EQ(t.texel(c.x, c.y), c.expected) << static_cast<int>(c.pattern) << " at " << c.x << "," << c.y;
    }
    t.width = 64;
    t.height = 2;
    // The index is the limit: each step up to 2 halves the width, and 3 gives the same as 2. The
    // height stops at 1, since halving 2 twice in whole numbers would give a texture with no rows.
    int expectedWidths[] = {64, 32, 16, 16};
    int expectedHeights[] = {2, 1, 1, 1};
    for (int limit = 0; limit <= 3; ++limit) {
        EXPECT_EQ(t.widthAt(limit), expectedWidths[limit]) << limit;
        EXPECT_EQ(t.heightAt(limit), expectedHeights[limit]) << limit;
    }
}

TEST(RenderCatalogue, BadFilesGiveOnePreciseError) {
    struct Case {
        const char* text;
        // The start of the message, not all of it; see the comparison below.
        const char* error;
    } cases[] = {
        {"{", "t.json: not valid JSON"},
        {R"({"texture": {}})", "t.json: top level: unknown key \"texture\""},
        {R"({"textures": {"a": {"color": "red"}}})", "t.json: textures.a.color: expected a colour"},
        {R"({"textures": {"a": {"color": [1, 0]}}})", "t.json: textures.a.color: expected a colour"},
        {R"({"textures": {"a": {"color": "#12345g"}}})", "t.json: textures.a.color: expected a colour"},
        {R"({"textures": {"a": {"pattern": "dots"}}})",
         "t.json: textures.a.pattern: expected \"solid\", \"checker\" or \"stripes\", got \"dots\""},
        {R"({"textures": {"a": {"pattern": "checker", "colors": ["#ffffff"]}}})",
         "t.json: textures.a.colors: expected two colours"},
        {R"({"textures": {"a": {"pattern": "checker", "color": "#ffffff"}}})",
         "t.json: textures.a: a checker texture takes \"colors\""},
        {R"({"textures": {"a": {"cell": 0}}})",
         "t.json: textures.a.cell: expected a whole number within 1..4096, got 0"},
        {R"({"textures": {"a": {"size": [64]}}})", "t.json: textures.a.size: expected [width, height], got [64]"},
        {R"({"textures": {"../a": {}}})", "t.json: textures.../a: \"../a\" is not a plain asset name"},
        {R"({"textures": {"a": {"colour": "#ffffff"}}})", "t.json: textures.a: unknown key \"colour\""},
        {R"({"materials": {"m": {"mainTexture": "chekcer"}}})",
         "t.json: materials.m.mainTexture: unknown texture \"chekcer\""},
        {R"({"textures": {"a": {}}, "materials": {"m": {"textures": {"_BlendTex1": "b"}}}})",
         "t.json: materials.m.textures._BlendTex1: unknown texture \"b\""},
    };
    for (const Case& c : cases) {
        // A new catalogue for each case, so that a texture read in one cannot satisfy a reference
        // in the next.
        RenderCatalogue cat;
        std::string error;
        EXPECT_FALSE(parseRenderCatalogue(c.text, "t.json", cat, error)) << c.text;
        // Compares only as many characters as the case gives, so the parser may add detail after
        // them. A message that is shorter or empty still fails.
        EXPECT_EQ(error.substr(0, std::string(c.error).size()), c.error) << c.text;
    }
}

TEST(RenderCatalogue, ReadsTexturesAndMaterials) {
    RenderCatalogue cat;
    std::string error;
    ASSERT_TRUE(parseRenderCatalogue(R"({"textures": {
            "grass": {"color": [0, 0.5, 0]},
            "tiles": {"pattern": "stripes", "colors": ["#ff0000", "#0000ff80"], "cell": 2, "size": [16, 8]}},
          "materials": {"floor": {"color": "#ff0000", "mainTexture": "tiles", "textures": {"_BlendTex1": "grass"}}}})",
                                     "t.json", cat, error))
        << error;
    const Texture& tiles = cat.textures.at("tiles");
    EXPECT_EQ(tiles.pattern, TexturePattern::Stripes);
    EXPECT_EQ(tiles.color, kRed);
    // The fourth hex pair is alpha: 80 is 128 of 255. Six digits leave it at 1, as the match of
    // tiles.color with kRed shows.
    EXPECT_NEAR(tiles.color2.a, 128 / 255.0f, 1e-6);
    EXPECT_EQ(tiles.width, 16);
    EXPECT_EQ(tiles.height, 8);
    EXPECT_FLOAT_EQ(cat.textures.at("grass").color.g, 0.5f);
    const Material& floor = *cat.materials.at("floor");
    EXPECT_EQ(floor.color, kRed);
    EXPECT_EQ(floor.mainTexture, "tiles");
    EXPECT_EQ(floor.getTexture("_BlendTex1"), "grass");
}

// The data folder is shared by the whole suite, while each test gets a new engine. A test may
// therefore change a loaded material freely, but must not write to the files.
class RendererTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        fs::path d = dataDir();
        // Makes the data folder itself too, as the parent of scenes; without it none of the files
        // below could be opened.
        fs::create_directories(d / "scenes");
        // Each stream is a temporary that closes at the end of its statement, so the text is on
        // disk before any engine is built.
        std::ofstream(d / "textures.json")
            << R"({"textures": {"checker": {"pattern": "checker", "colors": ["#ffffff", "#000000"]}},
            "materials": {"floor": {"color": "#ff0000", "mainTexture": "checker"}}})";
        // The typo and notex scenes each misspell an asset name on purpose, "flor" and "checkr",
        // for the test of refused scenes.
        std::ofstream(d / "scenes/catalogue.json") << R"({"scenes": ["room", "typo", "notex"]})";
        std::ofstream(d / "scenes/room.json") << R"({"objects": [
            {"name": "Ball", "components": [{"type": "MeshRenderer", "shape": "Sphere", "color": "#0000ff"}]},
            {"name": "Floor", "components": [{"type": "MeshRenderer", "shape": "Plane", "material": "floor", "enabled": false}]}]})";
        std::ofstream(d / "scenes/typo.json")
            << R"({"objects": [{"name": "Floor", "components": [{"type": "MeshRenderer", "material": "flor"}]}]})";
        std::ofstream(d / "scenes/notex.json")
            << R"({"objects": [{"name": "Floor", "components": [{"type": "MeshRenderer", "mainTexture": "checkr"}]}]})";
    }
    static void TearDownTestSuite() { fs::remove_all(dataDir()); }
    // The process id keeps test processes that run at the same time out of each other's folder.
    // Within one process each call gives the same path, which setup, engine and teardown rely on.
    static std::string dataDir() {
        return (fs::path(::testing::TempDir()) / ("rd_renderer_data_" + std::to_string(::getpid()))).string();
    }
    // The log outlives a single test, so old messages could satisfy a later contains(). This runs
    // after the members are built, so whatever the engine logged while starting is dropped as
    // well.
    void SetUp() override { Log::instance().clearHistory(); }
    // Declared before the engine, so it is built first and destroyed last and covers the engine's
    // start and end.
    pbtest::QuietLog quiet_;

    // With no material name the renderer draws from its own colour and texture fields.
    MeshRenderer* make(const std::string& name, const std::string& material = "") {
        auto* r = engine.createObject(name)->addComponent<MeshRenderer>();
        r->material = material;
        return r;
    }
    Engine engine{EngineConfig{dataDir(), 1, true}};
};

TEST_F(RendererTest, SharedMaterialsAreSharedUntilARendererTakesItsOwn) {
    MeshRenderer* a = make("A", "floor");
    MeshRenderer* b = make("B", "floor");
    ASSERT_NE(a->sharedMaterial(), nullptr);
    EXPECT_EQ(a->sharedMaterial(), b->sharedMaterial());
    a->sharedMaterial()->color = kBlue;
    EXPECT_EQ(b->sharedMaterial()->color, kBlue) << "a change to the shared asset shows on both";

    // The first call copies the asset and switches this renderer to the copy. The reference is
    // kept, as the address check below needs later calls to return the same object.
    Material& own = a->instanceMaterial();
    own.color = kRed;
    own.setTexture("_BlendTex1", "checker");
    EXPECT_TRUE(a->hasInstanceMaterial());
    EXPECT_EQ(own.name, "floor (Instance)");
    EXPECT_EQ(a->sharedMaterial()->color, kRed) << "it draws with its own copy now";
    EXPECT_EQ(b->sharedMaterial()->color, kBlue) << "the other keeps the asset";
    EXPECT_EQ(b->sharedMaterial()->getTexture("_BlendTex1"), "");
    EXPECT_EQ(&a->instanceMaterial(), &own) << "one copy, made once";
    // Asks the asset store directly: the red written to the copy must not have reached the asset,
    // which keeps the blue set through the first renderer.
    EXPECT_EQ(engine.module<RenderAssets>().material("floor")->color, kBlue);
}

TEST_F(RendererTest, WithoutAnAssetARendererHasItsOwnMaterialFromItsFields) {
    MeshRenderer* r = make("Ball");
    r->color = kRed;
    r->mainTexture = "checker";
    EXPECT_EQ(r->sharedMaterial()->color, kRed);
    EXPECT_EQ(r->sharedMaterial()->mainTexture, "checker");
    r->color = kBlue;
    EXPECT_EQ(r->sharedMaterial()->color, kBlue) << "follows its fields";
    // Assigning the field is enough; the name is looked up at the next read.
    r->material = "floor";
    EXPECT_EQ(r->sharedMaterial(), engine.module<RenderAssets>().material("floor")) << "until it names an asset";
    r->material = "nope";
    // A wrong name set by code gives no material and a log line, and the renderer lives on. The
    // same mistake in a scene file makes the whole load fail.
    EXPECT_EQ(r->sharedMaterial(), nullptr);
    EXPECT_TRUE(Log::instance().contains("renderer /Ball: unknown material \"nope\""));
}

// What a renderer draws with, read without taking its material, is what its material says (or
// its fields, when `material` names no asset), through every way of giving it one.
TEST_F(RendererTest, DrawColourAndTextureAreThoseOfItsMaterial) {
    // One renderer goes through all the steps in order, so each starts from the state the last one
    // left, including whatever it may have kept from earlier reads.
    MeshRenderer* r = make("Vase");
    struct Step {
        const char* what;
        std::function<void()> change;
    } steps[] = {
        {"its own fields",
         [&] {
             r->color = kRed;
             r->mainTexture = "checker";
         }},
        {"its fields changed",
         [&] {
             r->color = kBlue;
             r->mainTexture = "";
         }},
        {"an asset named", [&] { r->material = "floor"; }},
        {"the asset changed", [&] { engine.module<RenderAssets>().material("floor")->color = kRed; }},
        {"its own copy of the asset",
         [&] {
             r->instanceMaterial().color = kBlue;
             r->instanceMaterial().mainTexture = "checker";
         }},
        {"a material set by code",
         [&] {
             auto m = std::make_shared<Material>();
             m->color = Color{0, 1, 0, 1};
             // No catalogue here holds this texture. The draw texture is only a name, so it must
             // come back as written without being looked up.
             m->mainTexture = "floor_tex";
             r->setSharedMaterial(m);
         }},
        {"back to its fields",
         [&] {
             r->material = "";
             r->color = Color{0.5f, 0.5f, 0.5f, 1};
         }},
        {"an unknown asset", [&] { r->material = "nope"; }},
    };
    for (const Step& s : steps) {
        s.change();
        const Color color = r->drawColor();  // read first: it must not lean on an earlier look
        const std::string texture = r->drawTexture();
        const std::shared_ptr<Material> m = r->sharedMaterial();
        // Compares two ways of asking the same renderer rather than fixed colours. For the unknown
        // asset the material is null, and drawing must fall back to the fields.
        EXPECT_EQ(color, m ? m->color : r->color) << s.what;
        EXPECT_EQ(texture, m ? m->mainTexture : r->mainTexture) << s.what;
    }
}

// The world matrix is kept between reads; every change to the renderer's transform or to one
// above it, however the writes and other readers interleave, must show in the next read.
TEST_F(RendererTest, WorldMatrixFollowsEveryChangeAboveIt) {
    GameObject* house = engine.createObject("House");
    GameObject* room = engine.createObject("Room", house);
    MeshRenderer* lamp = engine.createObject("Lamp", room)->addComponent<MeshRenderer>();
    MeshRenderer* other = engine.createObject("Other", house)->addComponent<MeshRenderer>();
    GameObject* elsewhere = engine.createObject("Elsewhere");
    // A shift and a scale of its own, so that moving the lamp under this object visibly changes
    // its matrix.
    elsewhere->transform().setLocalPosition(Vec3(-4, 0, 9));
    elsewhere->transform().setLocalScale(Vec3(0.5f));
    lamp->transform().setLocalPosition(Vec3(0.2f, 1, 0));
    room->transform().setLocalScale(Vec3(2, 1, 3));
    Transform& h = house->transform();
    Transform& r = room->transform();
    Transform& l = lamp->transform();
    struct Step {
        const char* what;
        std::function<void()> change;
    } steps[] = {
        {"nothing changed", [] {}},
        {"its own position", [&] { l.setLocalPosition(Vec3(1, 2, 3)); }},
        {"its own rotation", [&] { l.setLocalEulerAngles(Vec3(0, 45, 0)); }},
        {"its own scale", [&] { l.setLocalScale(Vec3(1, 4, 1)); }},
        {"the parent's scale", [&] { r.setLocalScale(Vec3(1, 1, 0.5f)); }},
        {"the grandparent's rotation", [&] { h.setLocalEulerAngles(Vec3(10, 0, 30)); }},
        {"the grandparent's position, twice before a read",
         [&] {
             h.setLocalPosition(Vec3(5, 0, 0));
             h.setLocalPosition(Vec3(6, 1, -2));
         }},
        {"the parent moved after another renderer was read",
         [&] {
             r.setLocalPosition(Vec3(0, 3, 0));
             (void)other->worldMatrix();
             // The other renderer has just read its matrix between two moves of the room. That
             // read must not use up the change on the lamp's behalf.
             r.setLocalPosition(Vec3(0, 4, 1));
         }},
        {"a change read by another renderer first",
         [&] {
             // Both renderers hang below the house, and the other one reads the turn first; the
             // lamp must still notice it afterwards.
             h.setLocalEulerAngles(Vec3(0, 90, 0));
             (void)other->worldMatrix();
         }},
        {"moved under another parent", [&] { l.gameObject().transform().setParent(&elsewhere->transform(), false); }},
        {"the new parent moved", [&] { elsewhere->transform().setLocalPosition(Vec3(7, 7, 7)); }},
        {"the old parent moved", [&] { r.setLocalPosition(Vec3(-9, 0, 0)); }},
    };
    for (const Step& s : steps) {
        (void)lamp->worldMatrix();  // read before the change, so that a kept matrix could go stale
        s.change();
        // The matrix is defined as translation, rotation and scale of the world values, not as the
        // product of the parents' matrices. The two differ: a lamp turned by 45 degrees in a room
        // scaled (2, 1, 3) would come out sheared from the product, its x and z axes no longer at
        // right angles.
        const glm::mat4 expected =
            glm::scale(glm::translate(glm::mat4(1), l.position()) * glm::mat4_cast(l.rotation()), l.lossyScale());
        const glm::mat4& got = lamp->worldMatrix();
        // glm stores columns first, so c is the column and k the row in a failure message.
        for (int c = 0; c < 4; ++c)
            for (int k = 0; k < 4; ++k)
                EXPECT_NEAR(got[c][k], expected[c][k], 1e-5f) << s.what << " [" << c << "][" << k << "]";
    }
}

TEST_F(RendererTest, ScenesSetShapesAndVisibilityAndRefuseUnknownAssets) {
    // Scenes are loaded by the names in the catalogue, so it has to be read first.
    ASSERT_TRUE(engine.scenes().loadCatalogue());
    ASSERT_TRUE(engine.scenes().loadSceneNow("room"));
    auto* ball = engine.find("Ball")->getComponent<MeshRenderer>();
    auto* floor = engine.find("Floor")->getComponent<Renderer>();  // found through its base
    ASSERT_NE(floor, nullptr);
    EXPECT_EQ(ball->shape, PrimitiveShape::Sphere);
    // The cast holds because the room scene gives Floor a MeshRenderer.
    EXPECT_EQ(static_cast<MeshRenderer*>(floor)->shape, PrimitiveShape::Plane);
    EXPECT_EQ(ball->sharedMaterial()->color, kBlue);
    EXPECT_EQ(floor->sharedMaterial()->mainTexture, "checker");
    EXPECT_TRUE(ball->isVisible());
    EXPECT_FALSE(floor->isVisible()) << "enabled: false";
    ball->setEnabled(false);
    EXPECT_FALSE(ball->isVisible()) << "a disabled component hides too";

    struct Case {
        const char* scene;
        const char* error;
    } cases[] = {
        {"typo", "typo.json: /Floor: MeshRenderer: unknown material \"flor\" (not in textures.json)"},
        {"notex", "notex.json: /Floor: MeshRenderer: unknown texture \"checkr\" (not in textures.json)"},
    };
    for (const Case& c : cases) {
        // Without this a message from the previous scene would still be in the history when the
        // next one is checked.
        Log::instance().clearHistory();
        EXPECT_FALSE(engine.scenes().loadSceneNow(c.scene));
        // The load itself only returns false; the log line is what names the file, the object, the
        // component and the bad name.
        EXPECT_TRUE(Log::instance().contains(c.error)) << Log::instance().history();
    }
}

// Stands outside the fixture, as it needs the real data folder and not the small one written for
// the suite.
TEST(RenderAssetsData, TheShippedCatalogueReads) {
    Engine engine{EngineConfig{PAWBROOK_DATA, 1, true}};
    RenderAssets& assets = engine.module<RenderAssets>();
    // Comes first so that a catalogue that fails to parse shows its own message, not just a
    // missing material.
    EXPECT_EQ(assets.error(), "");
    // Must stop the test when it fails, because the next line reads through this pointer.
    ASSERT_NE(assets.material("floor"), nullptr);
    EXPECT_NE(assets.texture(assets.material("floor")->mainTexture), nullptr);
}

}  // namespace
