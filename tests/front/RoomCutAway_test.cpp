// The two ways a shape drops out of the view do not meet: a room hidden by its volume draws
// nothing (and is not counted as cut away), and the camera boom's cut-away only leaves a shape out
// of one frame's view, never switching the renderer, so the room shows again as it was.
#include "QuietLog.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/CameraBoom.h"
#include "engine/render/MeshRenderer.h"
#include "front/SceneView.h"
#include "level/HideShowRender.h"

#include <gtest/gtest.h>

using namespace pb;

namespace {

size_t drawn(const front::SceneView& v) { return v.instanceCount(); }

TEST(RoomCutAway, AHiddenRoomIsNotCutAwayAndTheCutAwayDoesNotHideTheRoom) {
    pbtest::QuietLog quiet;
    Engine engine;
    GameObject* pet = engine.createObject("pet");
    pet->setTag("Player");
    Collider& petCollider = *pet->addComponent<CapsuleCollider>();
    GameObject* eye = engine.createObject("Main");
    eye->addComponent<Camera>();
    eye->addComponent<CameraBoom>()->target = pet;
    // The room's one wall stands between the boom's camera (behind and above the pet) and the pet.
    GameObject* room = engine.createObject("room hall");
    auto* volume = room->addComponent<HideShowRender>();
    volume->RendererOBject = room;
    GameObject* wall = engine.createObject("wall", room);
    wall->transform().setPosition(Vec3(0, 0.8f, -0.9f));
    wall->transform().setLocalScale(Vec3(3, 3, 0.1f));
    auto* mesh = wall->addComponent<MeshRenderer>();
    // Something of no room, in plain sight beside the pet.
    GameObject* ball = engine.createObject("ball");
    ball->transform().setPosition(Vec3(0.8f, 0, 1.5f));
    ball->transform().setLocalScale(Vec3(0.3f));
    ball->addComponent<MeshRenderer>()->shape = PrimitiveShape::Sphere;
    engine.frame(1.0 / 60);
    front::SceneView view;

    front::gatherScene(engine, 1280, 720, view);
    EXPECT_FALSE(mesh->isVisible());
    EXPECT_EQ(view.cutAway, 0u) << "a hidden room is not in the view to cut away";
    EXPECT_EQ(drawn(view), 1u) << "the ball only";

    volume->onTriggerEnter(petCollider);
    ASSERT_TRUE(mesh->isVisible());
    for (int frame = 0; frame < 3; ++frame) {
        engine.frame(1.0 / 60);
        front::gatherScene(engine, 1280, 720, view);
        EXPECT_EQ(view.cutAway, 1u) << "the wall in the way is cut away";
        EXPECT_EQ(drawn(view), 1u);
        EXPECT_TRUE(mesh->isVisible()) << "the cut-away leaves the renderer on";
    }

    volume->onTriggerExit(petCollider);
    front::gatherScene(engine, 1280, 720, view);
    EXPECT_FALSE(mesh->isVisible());
    EXPECT_EQ(view.cutAway, 0u);
}

}  // namespace
