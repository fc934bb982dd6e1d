/*
 * Checks that a screenshot request in a windowed engine waits in ScreenCapture until take()
 * collects its path, while a headless engine keeps no request. The same steps run once in each
 * mode, and headless the capture module may not exist at all.
 */
#include "QuietLog.h"
#include "engine/core/Engine.h"
#include "engine/render/ScreenCapture.h"
#include "platform/device/DesktopDevice.h"

#include <gtest/gtest.h>

using namespace pb;

namespace {

TEST(DesktopScreenshot, AWindowedSessionHandsTheRequestToTheFrontEnd) {
    pbtest::QuietLog quiet;
    for (bool headless : {false, true}) {
        Engine engine(EngineConfig{"", 1, headless});
        DesktopDevice device(engine);
        device.captureScreenshot("/tmp/pb_shot.png");
        ScreenCapture* capture = engine.findModule<ScreenCapture>();
        if (headless) {
            EXPECT_TRUE(!capture || !capture->pending()) << "headless nothing is drawn, so nothing is kept";
        } else {
            ASSERT_NE(capture, nullptr);
            EXPECT_EQ(capture->take(), (std::vector<std::string>{"/tmp/pb_shot.png"}));
        }
    }
}

}  // namespace
