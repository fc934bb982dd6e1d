#pragma once
// A small level for the props: a data folder made on the spot (a catalogue of empty levels and a
// prefab of two pieces), an engine in single play on one of its levels, a floor, and the pet: a
// carrier with a character controller and the body tagged "Player" with its kockaskript.
#include "QuietLog.h"
#include "engine/core/Engine.h"
#include "engine/physics/Collision.h"
#include "engine/prefs/PrefStore.h"
#include "level/kockaskript.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace pbtest {

// The folder, written once per test run: levels "house", "market", "kancelare", "menu"; the
// prefab "pieces" (two shards, each a small box with a body); the materials "plain" and "burnt";
// the clip "hey"; the animator graph "person" (states "Standidle", "Sitidle").
const std::string& dataDir();

class PropTest : public ::testing::Test {
protected:
    explicit PropTest(const std::string& level = "house");

    void frames(int n);
    void seconds(double s) { frames(static_cast<int>(s * 60 + 0.5)); }
    // A static floor whose top is at y = 0.
    pb::GameObject* floor();
    // A dynamic box of `size` resting (or hanging) at pos.
    pb::GameObject* crate(const std::string& name, pb::Vec3 pos, float size = 0.3f);
    // A collision as the engine hands it: the other object's first collider, that velocity.
    static pb::Collision hit(pb::GameObject* other, pb::Vec3 relativeVelocity);
    // How many live objects have this name.
    int count(const std::string& name) const;

    pbtest::QuietLog quiet;
    std::unique_ptr<pb::Engine> engine;
    pb::kockaskript* pet = nullptr;  // on the body tagged "Player"
    pb::GameObject* body = nullptr;
};

}  // namespace pbtest
