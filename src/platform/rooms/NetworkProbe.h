#pragma once
// A small observed component for the room service's own end-to-end checks and sample scenes:
// streams its object's position and a number, counts the calls it hears and remembers who sent
// the last one.
#include "engine/core/Component.h"
#include "platform/rooms/NetworkStream.h"

#include <string>

namespace pb {

class NetworkProbe : public Component, public NetworkObserved {
    PB_COMPONENT(NetworkProbe)
public:
    int number = 0;      // streamed with the position
    int hits = 0;        // calls of "hit" heard
    int total = 0;       // the sum of their arguments
    int lastSender = 0;  // the actor that sent the last call
    int updates = 0;     // stream updates read
    std::string words;   // the text of the last "say" call

    static void reflect(TypeBuilder<NetworkProbe>& t);
    void onSerializeNetworkView(NetworkStream& stream) override;
    void hit(int amount);
    void say(const std::string& text);
};

}  // namespace pb
