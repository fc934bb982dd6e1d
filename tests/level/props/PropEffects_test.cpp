// The shipped props show what happens to them: broken things leave a puff among their pieces, a
// popped balloon throws confetti, and the fire burns while it is shown.
#include "QuietLog.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/Particles.h"
#include "engine/scene/SceneManager.h"

#include <gtest/gtest.h>

#include <string>

using namespace pb;

namespace {

// Runs on the data folder given by the PAWBROOK_DATA macro rather than the fixture's temporary
// one, so a renamed prefab or child breaks these tests. quiet_ is declared before engine and is
// therefore constructed first and destroyed last.
class PropEffects : public ::testing::Test {
protected:
    // Gives null for a null root, an unknown path or an object without Particles, so callers have
    // one pointer to assert on.
    Particles* effect(GameObject* root, const std::string& path) {
        Transform* t = root ? root->transform().find(path) : nullptr;
        return t ? t->gameObject().getComponent<Particles>() : nullptr;
    }
    // Steps of 1/30 s, twice those of PropTest: 60 frames are 2 s.
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine.frame(1.0 / 30);
    }
    pbtest::QuietLog quiet_;
    Engine engine{EngineConfig{PAWBROOK_DATA, 3, true}};
};

// The puff has to show after one frame and be empty 2 s later. A failed ASSERT ends the whole
// test, so the prefabs after it in the list are not tried.
TEST_F(PropEffects, BrokenThingsPuffAmongTheirPieces) {
    for (const char* pieces : {"vase_pieces", "food_pieces", "gnome_pieces"}) {
        GameObject* g = engine.scenes().instantiate(pieces);
        ASSERT_NE(g, nullptr) << pieces << ": " << Log::instance().history();
        Particles* puff = effect(g, "puff");
        ASSERT_NE(puff, nullptr) << pieces;
        frames(1);
        EXPECT_GT(puff->alive(), 0) << pieces << " breaks without a puff";
        frames(60);
        EXPECT_EQ(puff->alive(), 0) << pieces << ": the puff clears";
    }
}

// Activating "burst" by hand plays the part of the pop. The confetti is looked up while still
// idle, and more than 10 particles must be out one frame after the activation.
TEST_F(PropEffects, APoppedBalloonThrowsConfetti) {
    GameObject* balloon = engine.scenes().instantiate("balloon");
    ASSERT_NE(balloon, nullptr) << Log::instance().history();
    Particles* confetti = effect(balloon, "burst/confetti");
    ASSERT_NE(confetti, nullptr);
    frames(1);
    EXPECT_EQ(confetti->alive(), 0) << "nothing before the pop";
    balloon->transform().find("burst")->gameObject().setActive(true);
    frames(1);
    EXPECT_GT(confetti->alive(), 10);
}

// After 1 s of burning the fire is hidden, and a single frame later no particle may be left: they
// are cleared, not left to fade out.
TEST_F(PropEffects, TheFireBurnsWhileShown) {
    GameObject* fire = engine.scenes().instantiate("flames");
    ASSERT_NE(fire, nullptr) << Log::instance().history();
    Particles* flames = fire->getComponent<Particles>();
    ASSERT_NE(flames, nullptr);
    frames(30);
    EXPECT_GT(flames->alive(), 10);
    fire->setActive(false);
    frames(1);
    EXPECT_EQ(flames->alive(), 0);
}

}  // namespace
