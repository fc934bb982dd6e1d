/*
 * Answers bridge calls on the desktop by comparing the class name with the three configured ones
 * and then the method name within that class. Setter methods only flip flags that the accessors
 * report, and the others return fixed text. A call that matches nothing falls through to the throw
 * at the end.
 */
#include "platform/device/PhoneBridge.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "platform/device/DesktopDevice.h"

namespace pb {

BridgeClasses BridgeClasses::fromSettings(Engine& engine) {
    Settings& s = engine.settings();
    return {s.getString("bridge.activity_class", "org.pawbrook.player.PlayerActivity"),
            s.getString("bridge.connectivity_class", "org.pawbrook.netlog.ConnectivityLog"),
            s.getString("bridge.mobknow_class", "org.pawbrook.mobknow.MobKnow")};
}

std::string DesktopPhoneBridge::call(const std::string& cls, const std::string& method,
                                     const std::vector<std::string>& args) {
    // Recorded before anything can throw, so refused calls appear in calls_ too.
    calls_.push_back({cls, method});
    logf("bridge {}.{}", printable(cls), printable(method));
    // Checked access to the arguments: a missing one raises BridgeError, naming the class and
    // method but no argument value.
    auto arg = [&](size_t i) -> const std::string& {
        if (i >= args.size()) throw BridgeError(cls + "." + method + ": missing argument");
        return args[i];
    };
    if (cls == classes_.activity) {
        if (method == "currentActivity") return "activity";
        if (method == "getApplicationContext") return "context";
    } else if (cls == classes_.connectivity) {
        if (method == "getInstance") return arg(0).empty() ? "" : "connectivity-log";
        if (method == "isDebugMode") return "false";
        if (method == "setAuthenticationKey") {
            // Only whether the key was non-empty is kept, never the key itself; an empty one
            // clears the flag.
            loggingKeySet_ = !arg(0).empty();
            return "";
        }
        if (method == "startLogging" || method == "stopLogging") {
            logging_ = method == "startLogging";
            logf("connectivity logging {}", logging_ ? "on" : "off");
            return "";
        }
    } else if (cls == classes_.mobknow) {
        if (method == "setApp") {
            mobknowAppSet_ = !arg(0).empty();
            return mobknowAppSet_ ? "true" : "false";
        }
        if (method == "setKey") {
            mobknowKeySet_ = !arg(0).empty();
            return "";
        }
    }
    // Reached for an unknown class as well as for an unknown method of a known class.
    throw BridgeError("no method " + cls + "." + method);
}

void DesktopPhoneBridge::release(const std::string& cls) { logf("bridge release {}", printable(cls)); }

std::unique_ptr<PhoneBridge> PhoneBridge::makeDesktop(Engine& engine) {
    return std::make_unique<DesktopPhoneBridge>(BridgeClasses::fromSettings(engine));
}

}  // namespace pb
