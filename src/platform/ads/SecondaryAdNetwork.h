#pragma once
// The secondary ad network: initialise, load and show a placement, each with its listener.
// Listener calls are handled where they arrive; the desktop simulation delivers them on the
// main thread.
#include <memory>
#include <string>

namespace pb {

enum class SecondaryInitError { Internal, InvalidArgument, AdBlockerDetected };
enum class SecondaryLoadError { Initialize, Internal, InvalidArgument, NoFill, Timeout };
enum class SecondaryShowError {
    NotInitialized,
    NotReady,
    VideoPlayerError,
    InvalidArgument,
    NoConnection,
    AlreadyShowing,
    Internal
};
enum class ShowCompletionState { Skipped, Completed, Unknown };
const char* errorName(SecondaryInitError e);
const char* errorName(SecondaryLoadError e);
const char* errorName(SecondaryShowError e);

class SecondaryInitListener {
public:
    virtual ~SecondaryInitListener() = default;
    virtual void OnInitializationComplete() = 0;
    virtual void OnInitializationFailed(SecondaryInitError error, const std::string& message) = 0;
};

class SecondaryLoadListener {
public:
    virtual ~SecondaryLoadListener() = default;
    virtual void OnAdsAdLoaded(const std::string& placement) = 0;
    virtual void OnAdsFailedToLoad(const std::string& placement, SecondaryLoadError error,
                                   const std::string& message) = 0;
};

class SecondaryShowListener {
public:
    virtual ~SecondaryShowListener() = default;
    virtual void OnAdsShowFailure(const std::string& placement, SecondaryShowError error,
                                  const std::string& message) = 0;
    virtual void OnAdsShowStart(const std::string& placement) = 0;
    virtual void OnAdsShowClick(const std::string& placement) = 0;
    virtual void OnAdsShowComplete(const std::string& placement, ShowCompletionState state) = 0;
};

// Listeners are held weakly: one that is gone by the time its call is due hears nothing.
class SecondaryAdNetwork {
public:
    virtual ~SecondaryAdNetwork() = default;
    virtual void initialize(const std::string& gameId, bool testMode,
                            std::weak_ptr<SecondaryInitListener> listener) = 0;
    // A null listener loads without telling anyone.
    virtual void load(const std::string& placement, std::weak_ptr<SecondaryLoadListener> listener) = 0;
    virtual void show(const std::string& placement, std::weak_ptr<SecondaryShowListener> listener) = 0;
};

}  // namespace pb
