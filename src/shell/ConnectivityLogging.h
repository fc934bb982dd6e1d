#pragma once
// Starts or stops the outside connectivity-logging SDK through the phone bridge: the player
// activity's application context, the SDK's instance for it, its debug test, the authentication
// key (the setting `connectivity.auth_key`) and the start or stop call, then the class handle is
// released. An SDK error ends the sequence after the release, with a log line; it is not raised
// into the frame.
namespace pb {

class Engine;

// False when an SDK call failed.
bool setConnectivityLogging(Engine& engine, bool on);

}  // namespace pb
