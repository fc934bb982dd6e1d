/*
 * Makes network traffic observable: synchronised state and remote calls end up in reflected
 * fields, along with counters and the last caller.
 */
#include "platform/rooms/NetworkProbe.h"

#include "engine/core/Engine.h"
#include "platform/rooms/RoomService.h"

namespace pb {

PB_REGISTER(NetworkProbe);

void NetworkProbe::reflect(TypeBuilder<NetworkProbe>& t) {
    t.field("number", &NetworkProbe::number)
        .field("hits", &NetworkProbe::hits)
        .field("total", &NetworkProbe::total)
        .field("lastSender", &NetworkProbe::lastSender)
        .field("updates", &NetworkProbe::updates)
        .field("words", &NetworkProbe::words)
        .op("hit", &NetworkProbe::hit)
        .networkCallable()
        .op("say", &NetworkProbe::say)
        .networkCallable();
}

// Reading must take the values in the order they were written, position and then number. Only
// reads raise updates, so it counts received states.
void NetworkProbe::onSerializeNetworkView(NetworkStream& stream) {
    if (stream.isWriting()) {
        stream.write(transform().position());
        stream.write(number);
        return;
    }
    transform().setPosition(stream.readVec3());
    number = stream.readInt();
    ++updates;
}

void NetworkProbe::hit(int amount) {
    ++hits;
    total += amount;
    // Without a RoomService module lastSender keeps its earlier value, while the hit is still
    // counted.
    if (const RoomService* rooms = engine().findModule<RoomService>()) lastSender = rooms->callSender();
}

void NetworkProbe::say(const std::string& text) {
    words = text;
    if (const RoomService* rooms = engine().findModule<RoomService>()) lastSender = rooms->callSender();
}

}  // namespace pb
