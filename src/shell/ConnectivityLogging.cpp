/*
 * Makes a fixed sequence of SDK calls over the phone bridge, in which the activity handle yields
 * the context and the context yields the instance. The first BridgeError skips the remaining calls
 * and turns the result false.
 */
#include "shell/ConnectivityLogging.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "platform/device/PhoneBridge.h"
#include "platform/device/Services.h"

namespace pb {

bool setConnectivityLogging(Engine& engine, bool on) {
    PhoneBridge& bridge = service<PhoneBridge>(engine);
    const BridgeClasses classes = BridgeClasses::fromSettings(engine);
    bool ok = true;
    try {
        std::string activity = bridge.call(classes.activity, "currentActivity");
        std::string context = bridge.call(classes.activity, "getApplicationContext", {activity});
        bridge.call(classes.connectivity, "getInstance", {context});
        // The answer is discarded; a BridgeError here still stops the sequence before the key is
        // set.
        bridge.call(classes.connectivity, "isDebugMode");
        bridge.call(classes.connectivity, "setAuthenticationKey",
                    {engine.settings().getString("connectivity.auth_key")});
        bridge.call(classes.connectivity, on ? "startLogging" : "stopLogging");
        logLine(on ? "Call startLogging" : "Call stopLogging");
    } catch (const BridgeError& e) {
        ok = false;
        logf("connectivity logging: {}", e.what());
    }
    // Placed after the catch, so the handle is released whether the sequence finished or stopped
    // on a BridgeError.
    bridge.release(classes.connectivity);
    return ok;
}

}  // namespace pb
