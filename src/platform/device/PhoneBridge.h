#pragma once
// The engine's bridge to phone (Android) classes: a call names a class and a method; an object
// the bridge handed out is called through its class. Every call is recorded by class and method
// only: arguments carry keys, so they are never recorded or logged.
//
// On the desktop the outside SDKs are stand-ins behind their class names (settings):
//   bridge.activity_class      the engine's player activity: "currentActivity", "getApplicationContext"
//   bridge.connectivity_class  the connectivity-logging SDK: "getInstance", "isDebugMode",
//                              "setAuthenticationKey", "startLogging", "stopLogging"
//   bridge.mobknow_class       the MobKnow SDK: "setApp", "setKey"
// A class or method nobody answers throws BridgeError, as the phone's bridge raises.
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace pb {

class Engine;

class BridgeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct BridgeCall {
    std::string className;
    std::string method;
    bool operator==(const BridgeCall&) const = default;
};

class PhoneBridge {
public:
    virtual ~PhoneBridge() = default;
    // The answer as text: an object handle, "true"/"false", or "" for nothing.
    virtual std::string call(const std::string& className, const std::string& method,
                             const std::vector<std::string>& args = {}) = 0;
    // Lets go of the class handle.
    virtual void release(const std::string& className) = 0;
    virtual const std::vector<BridgeCall>& calls() const = 0;
    static std::unique_ptr<PhoneBridge> makeDesktop(Engine& engine);
};

// The class names in use, from the settings.
struct BridgeClasses {
    std::string activity;
    std::string connectivity;
    std::string mobknow;
    static BridgeClasses fromSettings(Engine& engine);
};

class DesktopPhoneBridge : public PhoneBridge {
public:
    explicit DesktopPhoneBridge(BridgeClasses classes) : classes_(std::move(classes)) {}
    std::string call(const std::string& className, const std::string& method,
                     const std::vector<std::string>& args = {}) override;
    void release(const std::string& className) override;
    const std::vector<BridgeCall>& calls() const override { return calls_; }

    // What the stand-ins were told.
    bool logging() const { return logging_; }
    bool loggingKeySet() const { return loggingKeySet_; }
    bool mobknowAppSet() const { return mobknowAppSet_; }
    bool mobknowKeySet() const { return mobknowKeySet_; }

private:
    BridgeClasses classes_;
    std::vector<BridgeCall> calls_;
    bool logging_ = false, loggingKeySet_ = false, mobknowAppSet_ = false, mobknowKeySet_ = false;
};

}  // namespace pb
