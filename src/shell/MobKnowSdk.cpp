/*
 * Makes two SDK calls through the phone bridge at start, the activity first and then the key. A
 * BridgeError ends the series with a log line and goes no further.
 */
#include "shell/MobKnowSdk.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "platform/device/PhoneBridge.h"
#include "platform/device/Services.h"

namespace pb {

PB_REGISTER(MobKnowSdk);

void MobKnowSdk::reflect(TypeBuilder<MobKnowSdk>& t) { t.field("MOBKNOWSDK_KEY", &MobKnowSdk::MOBKNOWSDK_KEY); }

void MobKnowSdk::start() {
    Settings& s = engine().settings();
    // An absent setting counts as "desktop", so the bridge is not touched.
    if (s.getString("device.platform", "desktop") != "android") return;
    if (MOBKNOWSDK_KEY.empty()) MOBKNOWSDK_KEY = s.getString("mobknow.key");
    PhoneBridge& bridge = service<PhoneBridge>(engine());
    const BridgeClasses classes = BridgeClasses::fromSettings(engine());
    try {
        std::string activity = bridge.call(classes.activity, "currentActivity");
        bridge.call(classes.mobknow, "setApp", {activity});
        bridge.call(classes.mobknow, "setKey", {MOBKNOWSDK_KEY});
    } catch (const BridgeError& e) {
        logf("MobKnow: {}", e.what());
    }
    // Follows the catch, so the class handle is given back after a BridgeError too.
    bridge.release(classes.mobknow);
}

}  // namespace pb
