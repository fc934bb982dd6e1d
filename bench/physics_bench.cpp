// Physics hot paths: one fixed step of a busy room, and one character-controller move in it.
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

using namespace pb;

namespace {

GameObject* staticBox(Engine& e, Vec3 pos, Vec3 size, bool trigger = false) {
    GameObject* g = e.createObject("S");
    g->transform().setPosition(pos);
    auto* c = g->addComponent<BoxCollider>();
    c->size = size;
    c->isTrigger = trigger;
    return g;
}

// 300 static colliders (100 floor tiles, 200 obstacles), 20 triggers and 50 dynamic bodies.
struct Room {
    Engine engine;
    std::vector<Rigidbody*> bodies;
    CharacterController* player = nullptr;

    Room() {
        Log::instance().setEcho(false);
        for (int x = 0; x < 10; ++x)
            for (int z = 0; z < 10; ++z) staticBox(engine, Vec3(x * 2 - 9, -0.5f, z * 2 - 9), Vec3(2, 1, 2));
        for (int i = 0; i < 200; ++i) {
            float x = -9.5f + static_cast<float>((i * 37) % 190) / 10;
            float z = -9.5f + static_cast<float>((i * 53) % 190) / 10;
            staticBox(engine, Vec3(x, 0.25f, z), Vec3(0.5f));
        }
        for (int i = 0; i < 20; ++i)
            staticBox(engine, Vec3(-8 + (i % 5) * 4, 1, -8 + (i / 5) * 4), Vec3(1, 2, 1), true);
        for (int i = 0; i < 50; ++i) {
            GameObject* g = engine.createObject("D");
            g->transform().setPosition(Vec3(-8 + (i % 10) * 1.7f, 1.5f + (i / 10) * 1.2f, -6 + (i % 7) * 1.9f));
            if (i % 2) g->addComponent<BoxCollider>()->size = Vec3(0.6f);
            else g->addComponent<SphereCollider>()->radius = 0.3f;
            bodies.push_back(g->addComponent<Rigidbody>());
        }
        GameObject* p = engine.createObject("Player");
        p->transform().setPosition(Vec3(0, 1.05f, 0));
        player = p->addComponent<CharacterController>();
        for (int i = 0; i < 200; ++i) engine.frame(0.02);  // settle
    }
};

}  // namespace

// One frame holding one fixed step: sync, Bullet's step, write-back and contact callbacks.
static void BM_PhysicsStep(benchmark::State& state) {
    Room room;
    const bool keepAwake = state.range(0) != 0;
    for (auto _ : state) {
        if (keepAwake)
            for (Rigidbody* rb : room.bodies) rb->wakeUp();
        room.engine.frame(0.02);
    }
    state.SetLabel(keepAwake ? "bodies kept awake" : "bodies settled");
    // Bodies still in the room (none rolled off the floor's edge), and those awake at the end.
    int inRoom = 0, awake = 0;
    for (Rigidbody* rb : room.bodies) {
        inRoom += rb->transform().position().y > -1 ? 1 : 0;
        awake += rb->isSleeping() ? 0 : 1;
    }
    state.counters["inRoom"] = inRoom;
    state.counters["awake"] = awake;
}
BENCHMARK(BM_PhysicsStep)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// One move of the controller walking in circles among the obstacles.
static void BM_ControllerMove(benchmark::State& state) {
    Room room;
    float angle = 0;
    for (auto _ : state) {
        angle += 0.05f;
        room.player->move(Vec3(std::cos(angle) * 0.06f, -0.05f, std::sin(angle) * 0.06f));
    }
}
BENCHMARK(BM_ControllerMove)->Unit(benchmark::kMicrosecond);
