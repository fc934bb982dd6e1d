// The pet walks in under every table of the first house from each of its four sides, with the
// stick held as a player would, and must come out again: from wherever it got to, turning round
// and holding the stick takes it back out of the table's footprint. A table the pet can enter it
// can leave.
#include "HouseEngine.h"
#include "QuietLog.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/ui/JoystickKit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

using namespace pb;

namespace {

struct Table {
    std::string name;
    Vec3 centre{0};
    Vec3 half{0};  // of the top, in the world
};

class FurnitureEscapeTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine = pbtest::singlePlayLevel("dum1");
        ASSERT_NE(engine, nullptr);
        controller = engine->findObjectOfType<CharacterController>();
        ASSERT_NE(controller, nullptr);
        carrier = controller->gameObject();
        engine->frame(1.0 / 60);
    }

    // Every table of the house: a piece whose "top" has legs under it, found by the parts' names.
    std::vector<Table> tables() const {
        std::vector<Table> out;
        for (Component* c : engine->findObjectsOfType(typeOf<BoxCollider>())) {
            auto* box = static_cast<BoxCollider*>(c);
            GameObject* piece = box->gameObject()->parent();
            if (box->gameObject()->name() != "top" || !piece || !piece->child("leg 1")) continue;
            const Transform& tr = box->transform();
            out.push_back({piece->name(), tr.position() + box->center, box->size * tr.lossyScale() * 0.5f});
        }
        return out;
    }
    static bool under(const Table& t, const Vec3& p) {
        return std::abs(p.x - t.centre.x) < t.half.x && std::abs(p.z - t.centre.z) < t.half.z;
    }

    // Holds the stick forward for `seconds` with the pet facing `heading` (degrees about y).
    void drive(float heading, double seconds) {
        carrier->transform().setRotation(angleAxis(heading, kUp));
        auto& kit = engine->module<JoystickKit>();
        kit.setHeldAxis(JoystickAxis::Vertical, 1.0f);
        for (int f = 0; f < static_cast<int>(seconds * 60); ++f) engine->frame(1.0 / 60);
        kit.setHeldAxis(JoystickAxis::Vertical, 0.0f);
        engine->frame(1.0 / 60);
    }

    Vec3 at() const { return carrier->transform().position(); }

    pbtest::QuietLog quiet;
    std::unique_ptr<Engine> engine;
    CharacterController* controller = nullptr;
    GameObject* carrier = nullptr;
};

TEST_F(FurnitureEscapeTest, ThePetLeavesEveryTableItWalksUnder) {
    const std::vector<Table> all = tables();
    ASSERT_GE(all.size(), 3u) << "the house's tables were not found by their pieces' names";
    int entered = 0;
    for (const Table& t : all)
        for (int step = 0; step < 24; ++step)
            for (double hold : {0.3, 0.5, 0.8}) {
                // From outside the table, straight at its middle, heading `in` (forward is +z at 0).
                const float in = 15.0f * static_cast<float>(step);
                const Vec3 dir(std::sin(glm::radians(in)), 0, std::cos(glm::radians(in)));
                const Vec3 start =
                    Vec3(t.centre.x, 0.02f, t.centre.z) - dir * (glm::length(Vec3(t.half.x, 0, t.half.z)) + 0.4f);
                carrier->transform().setPosition(start);
                drive(in, hold);
                if (!under(t, at())) continue;  // blocked at the edge, or through and out already
                ++entered;
                const Vec3 inside = at();
                // Back out the way it came, or any other way.
                bool left = false;
                for (int turn = 0; turn < 8 && !left; ++turn) {
                    carrier->transform().setPosition(inside);
                    drive(in + 180.0f + 45.0f * static_cast<float>(turn), 1.0);
                    left = !under(t, at());
                }
                EXPECT_TRUE(left) << t.name << ": heading " << in << ", stuck under it at (" << inside.x << ", "
                                  << inside.y << ", " << inside.z << ")";
            }
    std::printf("tables: %zu, walked under %d times\n", all.size(), entered);
    EXPECT_GT(entered, 0) << "the pet walked under no table at all: the test drove it nowhere";
}

}  // namespace
