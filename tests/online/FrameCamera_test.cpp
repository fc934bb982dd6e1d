// The frame's camera: one look-up a frame, the same answer within it, a new one the next frame,
// and a camera destroyed or switched off within the frame is not handed out.
#include "online/FrameCamera.h"
#include "engine/core/Engine.h"
#include "engine/render/Camera.h"

#include <gtest/gtest.h>

namespace pbtest {

using namespace pb;

TEST(FrameCamera, KeptForTheFrameAndLookedUpAgainWhenItGoes) {
    Engine e;
    e.frame(1.0 / 60);
    EXPECT_EQ(FrameCamera::of(e), nullptr) << "no camera yet";

    Camera* low = e.createObject("low")->addComponent<Camera>();
    EXPECT_EQ(FrameCamera::of(e), nullptr) << "within the frame the answer stands";
    e.frame(1.0 / 60);
    EXPECT_EQ(FrameCamera::of(e), low) << "the next frame looks again";

    Camera* high = e.createObject("high")->addComponent<Camera>();
    high->depth = low->depth + 1;
    EXPECT_EQ(FrameCamera::of(e), low);
    e.frame(1.0 / 60);
    EXPECT_EQ(FrameCamera::of(e), high) << "the deepest enabled camera, as Camera::current";

    high->setEnabled(false);
    EXPECT_EQ(FrameCamera::of(e), low) << "a camera switched off is not handed out";
    e.destroy(low->gameObject());
    e.frame(1.0 / 60);
    EXPECT_EQ(FrameCamera::of(e), nullptr) << "nor a destroyed one";
}

}  // namespace pbtest
