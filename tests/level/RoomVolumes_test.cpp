// Room volumes: a room draws while the pet is in it or in a room that lists it as a neighbour,
// and its loose props simulate only while the pet is in it. The fixture is three rooms in a row,
// "hall" - "kitchen" - "bath", whose volumes overlap a little in each doorway; the hall and the
// bath see the kitchen, the kitchen sees both.
#include "level/HideShowRender.h"
#include "level/Optimal.h"
#include "props/PropFixture.h"

#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/SceneManager.h"

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <map>

using namespace pb;
using namespace pbtest;
namespace fs = std::filesystem;

namespace {

constexpr float kRoom = 2;        // each room's volume is kRoom wide, tall and deep
constexpr float kOverlap = 0.4f;  // the volumes of neighbouring rooms overlap in the doorway

struct Room {
    GameObject* volume = nullptr;
    HideShowRender* visibility = nullptr;
    Optimal* physics = nullptr;
    std::vector<MeshRenderer*> meshes;  // a wall and the props
    std::vector<Rigidbody*> props;
};

class RoomTest : public PropTest {
protected:
    // The room at x = `at`, as the level generator writes one: "room NAME" with its trigger box
    // and HideShowRender over itself, a wall, and "room NAME props" with the same box and Optimal
    // over two loose boxes held up in the air.
    Room& room(const std::string& name, float at) {
        Room& r = rooms[name];
        r.volume = engine->createObject("room " + name);
        r.volume->transform().setPosition(Vec3(at, kRoom / 2, 0));
        auto trigger = [](GameObject* g) {
            auto* box = g->addComponent<BoxCollider>();
            box->size = Vec3(kRoom);
            box->isTrigger = true;
        };
        trigger(r.volume);
        r.visibility = r.volume->addComponent<HideShowRender>();
        r.visibility->RendererOBject = r.volume;
        GameObject* wall = engine->createObject("wall", r.volume);
        wall->transform().setLocalPosition(Vec3(0, 0, kRoom / 2));
        r.meshes.push_back(wall->addComponent<MeshRenderer>());
        GameObject* props = engine->createObject("room " + name + " props", r.volume);
        trigger(props);
        r.physics = props->addComponent<Optimal>();
        for (int i = 0; i < 2; ++i) {
            GameObject* p = engine->createObject("ObjectZem", props);
            p->setTag("ObjectZem");
            p->transform().setLocalPosition(Vec3(-0.5f + i, 0.5f, 0.5f));
            p->addComponent<BoxCollider>()->size = Vec3(0.2f);
            r.props.push_back(p->addComponent<Rigidbody>());
            r.meshes.push_back(p->addComponent<MeshRenderer>());
        }
        return r;
    }
    void sees(const std::string& from, std::initializer_list<const char*> names) {
        for (const char* n : names) rooms[from].visibility->neighbours.emplace_back(rooms[n].volume);
    }
    // hall at 0, kitchen and bath further along +x.
    void threeRooms() {
        const float step = kRoom - kOverlap;
        room("hall", 0);
        room("kitchen", step);
        room("bath", 2 * step);
        sees("hall", {"kitchen"});
        sees("kitchen", {"hall", "bath"});
        sees("bath", {"kitchen"});
    }
    // The pet's carrier stands at x (floor height, the rooms' middle depth).
    void petAt(float x) { body->parent()->transform().setPosition(Vec3(x, 0.05f, 0)); }
    bool drawn(const std::string& name) {
        const Room& r = rooms[name];
        int on = 0;
        for (MeshRenderer* m : r.meshes) on += m->isVisible();
        EXPECT_TRUE(on == 0 || on == static_cast<int>(r.meshes.size())) << name << " is drawn in part";
        return on > 0;
    }
    std::string drawnRooms() {
        std::string out;
        for (const char* n : {"hall", "kitchen", "bath"})
            if (drawn(n)) out += out.empty() ? n : std::string(" ") + n;
        return out;
    }

    std::map<std::string, Room> rooms;
};

TEST_F(RoomTest, EveryRoomStartsHiddenWithItsPropsHeld) {
    petAt(-10);
    threeRooms();
    frames(2);
    EXPECT_EQ(drawnRooms(), "");
    for (auto& [name, r] : rooms)
        for (Rigidbody* p : r.props) EXPECT_TRUE(p->isKinematic) << name;
    seconds(1);
    EXPECT_NEAR(rooms["hall"].props[0]->transform().position().y, 1.5f, 1e-4f) << "a held prop does not fall";
}

// Walking through the rooms, each stop shows its room and what that room lists, nothing else.
struct WalkStop {
    float x;
    const char* drawn;
};

TEST_F(RoomTest, AWalkThroughTheRoomsShowsWhereThePetIsAndWhatItSees) {
    const float step = kRoom - kOverlap;
    const WalkStop walk[] = {
        {-10, ""},
        {0, "hall kitchen"},
        {step / 2, "hall kitchen bath"},  // in both doorway volumes
        {step, "hall kitchen bath"},
        {1.5f * step, "hall kitchen bath"},
        {2 * step, "kitchen bath"},
        {step, "hall kitchen bath"},  // and back
        {0, "hall kitchen"},
        {-10, ""},
    };
    petAt(-10);
    threeRooms();
    frames(2);
    for (const WalkStop& stop : walk) {
        petAt(stop.x);
        frames(3);
        EXPECT_EQ(drawnRooms(), stop.drawn) << "at x = " << stop.x;
    }
}

// The frame whose physics step reports the pet inside already draws the room; the frame whose
// step reports it gone draws it no more.
TEST_F(RoomTest, EnteringShowsOnTheFirstFrameInsideAndLeavingHidesAtOnce) {
    room("hall", 0);
    petAt(-10);
    frames(2);
    petAt(0);
    int frame = 0;
    for (; frame < 10 && !rooms["hall"].visibility->Enter; ++frame) {
        EXPECT_FALSE(drawn("hall"));
        frames(1);
    }
    ASSERT_TRUE(rooms["hall"].visibility->Enter) << "the pet never entered";
    EXPECT_TRUE(drawn("hall"));
    petAt(-10);
    for (frame = 0; frame < 10 && rooms["hall"].visibility->Enter; ++frame) {
        EXPECT_TRUE(drawn("hall"));
        frames(1);
    }
    ASSERT_FALSE(rooms["hall"].visibility->Enter) << "the pet never left";
    EXPECT_FALSE(drawn("hall"));
}

TEST_F(RoomTest, APetStartingInsideARoomSeesItFromTheStart) {
    petAt(0);
    threeRooms();
    frames(2);
    EXPECT_EQ(drawnRooms(), "hall kitchen");
}

// However one room's exit and the next one's entry are ordered, each group ends up drawn exactly
// while a volume holding the pet shows it.
struct Order {
    const char* name;
    std::vector<std::pair<const char*, bool>> events;  // room, entry (else exit)
    const char* drawn;
};

class RoomOrders : public ::testing::WithParamInterface<Order>, public RoomTest {};

TEST_P(RoomOrders, TheEndStateDoesNotDependOnTheOrder) {
    petAt(-10);
    threeRooms();
    frames(1);
    Collider& pet = *body->getComponent<Collider>();
    for (const auto& [name, entry] : GetParam().events) {
        HideShowRender* v = rooms[name].visibility;
        if (entry) v->onTriggerEnter(pet);
        else v->onTriggerExit(pet);
    }
    EXPECT_EQ(drawnRooms(), GetParam().drawn);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RoomOrders,
    ::testing::Values(
        Order{"EnterNextThenLeave", {{"hall", true}, {"kitchen", true}, {"hall", false}}, "hall kitchen bath"},
        Order{"LeaveThenEnterNext", {{"hall", true}, {"hall", false}, {"kitchen", true}}, "hall kitchen bath"},
        Order{"OnToTheBath",
              {{"hall", true}, {"kitchen", true}, {"hall", false}, {"bath", true}, {"kitchen", false}},
              "kitchen bath"},
        Order{"BathExitBeforeKitchenEntry", {{"bath", true}, {"bath", false}, {"kitchen", true}}, "hall kitchen bath"},
        Order{"OutOfEverything", {{"hall", true}, {"kitchen", true}, {"kitchen", false}, {"hall", false}}, ""},
        Order{"AnExitWithNoEntryCountsNothing", {{"kitchen", false}, {"hall", true}}, "hall kitchen"},
        Order{"ATwiceReportedEntryNeedsTwoExits", {{"bath", true}, {"bath", true}, {"bath", false}}, "kitchen bath"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RoomTest, OnlyThePetCounts) {
    petAt(-10);
    threeRooms();
    frames(1);
    GameObject* ball = engine->createObject("ball");
    ball->setTag("ObjectZem");
    Collider& c = *ball->addComponent<BoxCollider>();
    rooms["hall"].visibility->onTriggerEnter(c);
    rooms["hall"].physics->onTriggerEnter(c);
    EXPECT_EQ(drawnRooms(), "");
    EXPECT_TRUE(rooms["hall"].props[0]->isKinematic);
}

// A prop that hid its own mesh (a broken vase) stays hidden when its room shows again.
TEST_F(RoomTest, ShowingARoomLeavesAMeshItsPropHidHidden) {
    petAt(-10);
    room("hall", 0);
    frames(1);
    MeshRenderer* vase = rooms["hall"].meshes[1];
    vase->visible = false;
    petAt(0);
    frames(3);
    EXPECT_TRUE(rooms["hall"].meshes[0]->isVisible());
    EXPECT_FALSE(vase->isVisible());
}

TEST_F(RoomTest, AVolumeSwitchedOffWithThePetInsideStopsShowing) {
    petAt(0);
    threeRooms();
    frames(2);
    ASSERT_EQ(drawnRooms(), "hall kitchen");
    rooms["hall"].visibility->setEnabled(false);
    EXPECT_EQ(drawnRooms(), "");
}

TEST_F(RoomTest, PropsSimulateOnlyWhileThePetIsInTheirRoom) {
    floor();
    petAt(-10);
    threeRooms();
    frames(2);
    const float held = rooms["hall"].props[0]->transform().position().y;
    petAt(0);
    seconds(1);
    EXPECT_FALSE(rooms["hall"].props[0]->isKinematic);
    EXPECT_LT(rooms["hall"].props[0]->transform().position().y, held - 0.3f) << "it fell";
    EXPECT_TRUE(rooms["kitchen"].props[0]->isKinematic) << "a room the pet only sees keeps its props held";
    EXPECT_TRUE(rooms["bath"].props[0]->isKinematic);
    petAt(-10);
    frames(3);
    for (Rigidbody* p : rooms["hall"].props) EXPECT_TRUE(p->isKinematic);
}

}  // namespace

namespace {

// The room shape the level generator writes, read from a scene file: the volume's references
// resolve, and at the start the rooms are hidden and their props held.
TEST(RoomSceneFile, TheGeneratedRoomShapeLoadsAndStartsHidden) {
    QuietLog quiet;
    const fs::path dir = fs::temp_directory_path() / ("pb_roomscene_" + std::to_string(::getpid()));
    fs::create_directories(dir / "scenes");
    std::ofstream(dir / "scenes/catalogue.json") << R"({"scenes": ["rooms"]})";
    auto room = [](const std::string& name, float x, const std::string& neighbour) {
        const std::string box =
            R"({"type": "BoxCollider", "isTrigger": true, "center": [0, 1.3, 0], "size": [5, 2.6, 5]})";
        return R"({"name": "room )" + name + R"(", "transform": {"position": [)" + std::to_string(x) +
               R"(, 0, 0]}, "components": [)" + box + R"(, {"type": "HideShowRender", "RendererOBject": "@/room )" +
               name + R"(", "neighbours": ["@/room )" + neighbour + R"("]}],
                 "children": [{"name": "floor", "tag": "podlaha", "components": [{"type": "MeshRenderer"}]},
                              {"name": "room )" +
               name + R"( props", "components": [)" + box + R"(, {"type": "Optimal"}],
                               "children": [{"name": "cup", "tag": "ObjectZem", "transform": {"position": [0, 1, 0]},
                                             "components": [{"type": "BoxCollider"}, {"type": "Rigidbody"},
                                                            {"type": "MeshRenderer"}]}]}]})";
    };
    std::ofstream(dir / "scenes/rooms.json")
        << R"({"objects": [)" << room("hall", 0, "kitchen") << "," << room("kitchen", 5, "hall") << "]}";
    EngineConfig c;
    c.dataDir = dir.string();
    Engine engine(c);
    ASSERT_TRUE(engine.scenes().loadCatalogue());
    ASSERT_TRUE(engine.scenes().loadSceneNow("rooms")) << Log::instance().history();
    engine.frame(1.0 / 60);
    for (const char* name : {"room hall", "room kitchen"}) {
        GameObject* r = engine.find(name);
        ASSERT_NE(r, nullptr) << name;
        auto* v = r->getComponent<HideShowRender>();
        ASSERT_NE(v, nullptr) << name;
        EXPECT_EQ(v->RendererOBject.get(), r);
        ASSERT_EQ(v->neighbours.size(), 1u);
        EXPECT_NE(v->neighbours[0].get(), nullptr) << name << ": its neighbour resolves";
        EXPECT_NE(v->neighbours[0].get(), r);
        EXPECT_EQ(v->renderers.size(), 2u) << name << ": the floor and the cup";
        for (const Ref<Renderer>& m : v->renderers) EXPECT_FALSE(m->isVisible()) << name;
        GameObject* cup = r->child(std::string(name) + " props")->child("cup");
        EXPECT_TRUE(cup->getComponent<Rigidbody>()->isKinematic) << name;
    }
    fs::remove_all(dir);
}

}  // namespace
